#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"

namespace lawnkeep {

// Whether the one instance outlives scene loads.
enum class SingletonLifetime { KeepAcrossScenes, SceneOnly };
// What a later duplicate destroys: its whole scene object, or only itself.
enum class SingletonDuplicate { DestroyGameObject, DestroyComponent };

// The manager rule: the first instance registers itself, a later duplicate destroys itself.
// Derive a component from it next to its engine base and call ClaimInstance() first thing in
// Awake:
//
//   class GameManager : public engine::ComponentOf<GameManager, engine::Behaviour>,
//                       public Singleton<GameManager> { ... };
//   void GameManager::Awake() { if (!ClaimInstance()) return; ... }
//
// Instance() reads null as soon as the instance is destroyed, so a new world starts clean.
template <class T, SingletonLifetime Lifetime = SingletonLifetime::KeepAcrossScenes,
          SingletonDuplicate Duplicate = SingletonDuplicate::DestroyGameObject>
class Singleton {
public:
    static T* Instance() { return instance_.Get(); }

protected:
    // True when this component is (now) the instance; a duplicate is destroyed and gets false.
    bool ClaimInstance() {
        T* self = static_cast<T*>(this);
        T* current = instance_.Get();
        if (current != nullptr && current != self) {
            if constexpr (Duplicate == SingletonDuplicate::DestroyGameObject) {
                engine::Object::Destroy(self->gameObject());
            } else {
                engine::Object::Destroy(self);
            }
            return false;
        }
        instance_ = engine::Handle<T>(self);
        if constexpr (Lifetime == SingletonLifetime::KeepAcrossScenes) {
            engine::SceneManager::DontDestroyOnLoad(self->gameObject());
        }
        return true;
    }

private:
    static inline engine::Handle<T> instance_;
};

}  // namespace lawnkeep
