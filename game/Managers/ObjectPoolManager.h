#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Scene.h"
#include "game/Shared/RingQueue.h"
#include "game/Shared/Singleton.h"

namespace lawnkeep {

// Keyed pools of inactive objects cloned from templates, so that zombies, bullets, effects and
// sun tokens are reused instead of made and destroyed. A pool's key is its template's name.
//
// Scene layout: this object > "ObjectPools" > "<key>Pool" > the pool's objects. Idle objects
// are inactive children of their pool's parent; a handed-out object stays its child until the
// caller moves it.
class ObjectPoolManager : public engine::ComponentOf<ObjectPoolManager, engine::Behaviour>,
                          public Singleton<ObjectPoolManager> {
public:
    struct PoolParams {
        int32_t maxSize;     // caps one growth step; never the pool's total
        int32_t expandSize;  // objects made when an empty pool grows
        bool autoExpand;
        PoolParams(int32_t maxSize_, int32_t expandSize_, bool autoExpand_)
            : maxSize(maxSize_), expandSize(expandSize_), autoExpand(autoExpand_) {}
    };

    // The most objects one pool makes at once (created or grown): far above any pool of the
    // game, and a bound on what an authored size can make us clone.
    static constexpr int32_t kMaxBatch = 1000;

    ObjectPoolManager();
    ObjectPoolManager(const ObjectPoolManager& other);
    ~ObjectPoolManager() override;

    // Authored settings.
    int32_t defaultPoolSize = 10;
    int32_t defaultMaxPoolSize = 100;
    int32_t defaultExpandSize = 5;
    bool autoExpand = true;  // for pools made when an unknown object is given back
    bool debugMode = false;

    // Values <= 0 take the defaults; a size or expand size above kMaxBatch is an error and
    // takes kMaxBatch. A pool that exists already is left as it is.
    void CreatePool(engine::GameObject* prefab, int32_t size, int32_t maxSize, int32_t expandSize,
                    bool enableAutoExpand);
    // An active object of the template's pool (made with the defaults when missing), or null.
    // A take whose idle object was destroyed while it waited fails with an error, logged here.
    [[nodiscard]] engine::GameObject* GetObjectFromPool(engine::GameObject* prefab);
    // As above, but such an error goes to the caller, in `error`, to report as it sees fit.
    [[nodiscard]] engine::GameObject* GetObjectFromPool(engine::GameObject* prefab,
                                                        std::string& error);
    // Never makes a pool; grows one from its stored template. Errors as GetObjectFromPool.
    [[nodiscard]] engine::GameObject* GetObjectFromPoolByKey(std::string_view key);
    [[nodiscard]] engine::GameObject* GetObjectFromPoolByKey(std::string_view key,
                                                             std::string& error);
    // A new active object, never one from the queue; it joins the queue when given back.
    [[nodiscard]] engine::GameObject* GetObjectFromPoolForceCreate(engine::GameObject* prefab);
    // Sizing ahead of play, so that taking clones nothing. Clones are made now and left asleep
    // apart from the pool; whenever the pool grows or a forced take needs a new object, one of
    // them wakes instead of a clone being made, at the same moment and in the same order, so
    // the game runs as it would have. Reserve keeps enough that the pool (made with the
    // defaults when missing) can grow, step by step, to `count` objects made for its queue,
    // waiting or out;
    // ReserveNew keeps `count` for forced takes. Both draw on one stock. A reserved pool that
    // runs out warns once and clones as before. Counts above kMaxBatch take it. `makeRoom`,
    // when given, sees each clone this call stages, asleep, to size what it will need in play.
    using StagedHook = void (*)(engine::GameObject& clone);
    void Reserve(engine::GameObject* prefab, int32_t count, StagedHook makeRoom = nullptr);
    void ReserveNew(engine::GameObject* prefab, int32_t count);
    // Deactivates the object and queues it under its name with every "(Clone)" removed,
    // making that pool when there is none.
    void ReturnObjectToPool(engine::GameObject* object);
    // Destroys the idle objects and the pool's parent, with whatever is still under it.
    void ClearPool(std::string_view key);
    void ClearAllPools();

    bool HasPool(std::string_view key) const;
    // Idle objects waiting in the pool's queue (0 for no pool).
    int IdleCount(std::string_view key) const;
    // Reserved clones still asleep (0 for no pool).
    int AsleepCount(std::string_view key) const;
    // "ObjectPools", once the first frame has begun.
    engine::Transform* PoolContainer() const { return poolContainer_.Get(); }

    static void Reflect();

protected:
    void Awake() override;
    void Start() override;

private:
    struct Pool {
        RingQueue<engine::Handle<engine::GameObject>> idle;
        PoolParams params;
        engine::Handle<engine::GameObject> prefab;
        engine::Handle<engine::GameObject> parent;  // the last "<key>Pool" object found or made
        RingQueue<engine::Handle<engine::GameObject>> asleep;  // in the staging scene
        int32_t made = 0;                                      // objects woken for the queue
        bool reserved = false;
        bool warnedPastReserve = false;
    };
    using PoolMap = std::map<std::string, Pool, std::less<>>;

    Pool* FindPool(std::string_view key);
    Pool* PoolOfTemplate(engine::GameObject* prefab);
    const Pool* FindPool(std::string_view key) const;
    // The pool's parent when it hangs under the container; null otherwise.
    engine::GameObject* FindPoolParent(Pool& pool, std::string_view key);
    engine::GameObject* FindOrCreatePoolParent(Pool& pool, std::string_view key);
    engine::GameObject* CreatePoolParent(std::string_view key);
    // An empty pool grows by expandSize, at most maxSize; the number made, 0 when it cannot.
    int32_t Expand(Pool& pool, std::string_view key, const engine::GameObject& prefab);
    static int32_t GrowthStep(const Pool& pool);
    // Making objects in play for a pool that was reserved: the estimate was short.
    void WarnPastReserve(Pool& pool, std::string_view key);
    engine::GameObject* CreateNewObject(const engine::GameObject& prefab,
                                        engine::Transform* parent);
    engine::GameObject* StageClone(const engine::GameObject& prefab);
    void WakeUnder(engine::GameObject& clone, engine::Transform* parent);
    void KeepAsleep(Pool& pool, const engine::GameObject& prefab, int32_t count,
                    StagedHook makeRoom = nullptr);
    engine::GameObject* MakeObject(Pool& pool, std::string_view key,
                                   const engine::GameObject& prefab, engine::Transform* parent);
    // Hands out the oldest idle object; null, with the error, when it was destroyed while it
    // waited (it is never touched).
    static engine::GameObject* HandOut(Pool& pool, std::string_view key, std::string& error);

    PoolMap pools_;
    engine::Handle<engine::Transform> poolContainer_;
    // Clones are made here, where nothing runs, before they join a pool.
    std::unique_ptr<engine::Scene> staging_;
    std::vector<engine::Component*> switchedOff_;  // kept to spare an allocation a clone
};

}  // namespace lawnkeep
