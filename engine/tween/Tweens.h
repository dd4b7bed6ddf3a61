#pragma once

#include <optional>
#include <utility>

#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/Vector3.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenRunner.h"

namespace engine {

class Transform;

// Makes tweens. Each animates one property of one target from its value when the tween first
// moves to the given end value, over a duration in seconds of game time.
class Tweens {
public:
    static Tween Move(Transform* target, Vector3 to, float duration);
    static Tween LocalMove(Transform* target, Vector3 to, float duration);
    static Tween LocalMoveY(Transform* target, float to, float duration);
    static Tween Scale(Transform* target, Vector3 to, float duration);

    // Any property: get reads it from the target, set writes it. V needs +, - and * float.
    template <class T, class V, class Get, class Set>
    static Tween To(T* target, V to, float duration, Get get, Set set) {
        if (target == nullptr) {
            Log::Warning("Tween: no target to animate");
            return Tween();
        }
        TweenTrack track;
        track.target = Handle<Object>(static_cast<Object*>(target));
        track.duration = duration > 0.0f ? duration : 0.0f;
        track.apply = [handle = Handle<T>(target), start = std::optional<V>(), to, get, set](
                          float progress, bool finished) mutable {
            T* object = handle.Get();
            if (object == nullptr) {
                return;
            }
            if (!start) {
                start = get(*object);
            }
            set(*object, finished ? to : *start + (to - *start) * progress);
        };
        TweenRunner::Record& record = TweenRunner::Make(false);
        record.tracks.push_back(std::move(track));
        return Tween(record.id);
    }

    // Ends every tween and sequence animating the target, silently; how many ended.
    static int Kill(const Object* target);
    static bool IsTweening(const Object* target);
    static int activeCount();
};

}  // namespace engine
