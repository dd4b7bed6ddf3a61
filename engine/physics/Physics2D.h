#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/core/Vector2.h"
#include "engine/physics/RaycastHit2D.h"

namespace engine {

class Collider2D;

// Queries on the colliders of the running scenes, gravity, and which layers report trigger
// contacts.
//
// Every query first brings the colliders up to date with their transforms, so it sees a move
// made just before it (see SetAutoSyncTransforms). Results list colliders in ascending creation
// order (GetInstanceID); single-result forms return the oldest match. Disabled colliders, colliders
// of inactive objects and destroyed ones are never returned; triggers are. Shapes that touch
// overlap. The pointers are valid until the end of the frame.
class Physics2D {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    static Collider2D* OverlapPoint(Vector2 point, LayerMask mask = LayerMask::Everything());
    static std::vector<Collider2D*> OverlapPointAll(Vector2 point,
                                                    LayerMask mask = LayerMask::Everything());
    // What a tap at the point lands on: the newest collider there, the one made last being the
    // one drawn last among sprites of equal order. Null when there is none.
    static Collider2D* TopmostColliderAt(Vector2 point, LayerMask mask = LayerMask::Everything());

    static Collider2D* OverlapCircle(Vector2 center, float radius,
                                     LayerMask mask = LayerMask::Everything());
    // Fills the buffer with the oldest matches and returns how many it wrote; allocates nothing
    // once warm.
    static int OverlapCircle(Vector2 center, float radius, std::span<Collider2D*> results,
                             LayerMask mask = LayerMask::Everything());
    static std::vector<Collider2D*> OverlapCircleAll(Vector2 center, float radius,
                                                     LayerMask mask = LayerMask::Everything());
    // Replaces the buffer's contents with every match. A buffer the caller keeps from query to
    // query allocates nothing once it has held the most matches.
    static void OverlapCircleAll(Vector2 center, float radius, std::vector<Collider2D*>& results,
                                 LayerMask mask = LayerMask::Everything());
    // The same matches in no particular order (the same order for the same scene history),
    // for a caller whose use of them does not depend on it. With `keep`, only the colliders
    // whose instance id it accepts, asked before their shapes are tested.
    static void OverlapCircleAllUnordered(Vector2 center, float radius,
                                          std::vector<Collider2D*>& results,
                                          LayerMask mask = LayerMask::Everything(),
                                          const std::function<bool(int64_t id)>& keep = {});

    // A box of the full size, turned by angle degrees counter-clockwise about its center.
    static Collider2D* OverlapBox(Vector2 center, Vector2 size, float angle,
                                  LayerMask mask = LayerMask::Everything());
    static std::vector<Collider2D*> OverlapBoxAll(Vector2 center, Vector2 size, float angle,
                                                  LayerMask mask = LayerMask::Everything());
    // As the circle form: every match, into the caller's reused buffer.
    static void OverlapBoxAll(Vector2 center, Vector2 size, float angle,
                              std::vector<Collider2D*>& results,
                              LayerMask mask = LayerMask::Everything());

    // Whether any collider that a query could return is on a layer of the mask: with none, every
    // query on the mask finds nothing, and a caller can skip working out where to look.
    static bool AnyOn(LayerMask mask);

    // The first collider along the ray within the distance (the oldest on a tie). A zero
    // direction, a negative distance or a non-finite origin hits nothing.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = kInfinity,
                                LayerMask mask = LayerMask::Everything());

    // Brings every collider up to date with its transform. Queries do this themselves unless
    // auto-sync is off: that suits a batch of queries with nothing moving in between (sync once,
    // then query), since the check costs a look at every collider. Each physics step syncs
    // either way; a new world starts with auto-sync on.
    static void SyncTransforms();
    static bool autoSyncTransforms();
    static void SetAutoSyncTransforms(bool sync);
    // Makes room for every collider and body in existence, asleep in a pool or not, to be live
    // at once: ahead of play, so that waking them allocates nothing.
    static void ReserveLiveRoom();

    // Pulls dynamic bodies, scaled by each body's gravity scale; (0, -9.81) by default.
    static Vector2 gravity();
    static void SetGravity(Vector2 gravity);

    // Which layer pairs report trigger contacts; all of them by default. Layers outside 0..31
    // are refused with an error.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    static LayerMask GetLayerCollisionMask(int layer);
    static void SetLayerCollisionMask(int layer, LayerMask mask);
};

}  // namespace engine
