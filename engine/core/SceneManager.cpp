/*
 * Owns the active scene and the persistent one, switches between scenes and carries out queued
 * destruction. LoadScene loads at once outside a frame; inside one it only stores the name, which
 * ProcessPendingLoad picks up. Load empties the old scene through Object::Destroy and
 * FlushDestroyed before building its successor. All of this works on one shared State, whose queue
 * is filled by QueueDestroy and drained by FlushDestroyed.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>
#include <map>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {
namespace {

struct State {
    std::unique_ptr<Scene> active = std::make_unique<Scene>("Untitled", true);
    std::unique_ptr<Scene> persistent = std::make_unique<Scene>("DontDestroyOnLoad", true);
    // Non-owning, with the active scene at index 0. It must be declared after the two scenes,
    // because members are initialized in declaration order.
    std::vector<Scene*> running{active.get(), persistent.get()};
    std::map<std::string, SceneManager::Builder, std::less<>> builders;
    SceneManager::Builder loader;
    std::string pendingLoad;
    std::vector<Object*> pendingDestroy;
    // From here to owners, the lists are scratch space for FlushDestroyed, kept so that their
    // capacity is reused.
    std::vector<Object*> batch;
    std::vector<Scene*> touchedScenes;
    std::vector<GameObject*> objects;
    std::vector<Component*> components;
    std::vector<GameObject*> owners;
    Event<void(Scene&)> sceneLoaded;
};

State& S() {
    static State state;
    return state;
}

void DestroyAllIn(Scene& scene) {
    // Walks a separate list of roots, so changes to the scene's own list do not disturb the loop.
    for (GameObject* root : scene.GetRootGameObjects()) {
        Object::Destroy(root);
    }
}

}  // namespace

void SceneManager::RegisterBuilder(const std::string& name, Builder builder) {
    S().builders[name] = std::move(builder);
}

void SceneManager::SetLoader(Builder loader) {
    S().loader = std::move(loader);
}

void SceneManager::LoadScene(const std::string& name) {
    if (FrameLoop::InFrame()) {
        // A later request in the same frame replaces an earlier one.
        S().pendingLoad = name;
    } else {
        Load(name);
    }
}

bool SceneManager::Load(const std::string& name) {
    State& s = S();
    auto builder = s.builders.find(name);
    // A builder registered under the name comes before the general loader. The choice is made
    // before anything is destroyed, so an unknown name leaves the current scene as it was.
    const Builder* build =
        builder != s.builders.end() ? &builder->second : (s.loader ? &s.loader : nullptr);
    if (build == nullptr) {
        Log::Error("SceneManager: no scene named \"{0}\"", name);
        return false;
    }
    DestroyAllIn(*s.active);
    // Flushed while the old scene is still the active one, so teardown callbacks do not see its
    // successor.
    FlushDestroyed();
    s.active = std::make_unique<Scene>(name, true);
    // The old scene was freed by the assignment above, so its pointer here must be replaced before
    // anyone walks the running scenes.
    s.running[0] = s.active.get();
    if (!(*build)(name, *s.active)) {
        Log::Error("SceneManager: scene \"{0}\" could not be built", name);
        // The new scene stays active, with whatever was built so far, and sceneLoaded is not
        // raised.
        return false;
    }
    s.sceneLoaded.Invoke(*s.active);
    return true;
}

Scene& SceneManager::GetActiveScene() {
    return *S().active;
}

Scene& SceneManager::PersistentScene() {
    return *S().persistent;
}

const std::vector<Scene*>& SceneManager::RunningScenes() {
    return S().running;
}

void SceneManager::DontDestroyOnLoad(GameObject* object) {
    if (object == nullptr || object->IsDestroyed()) {
        return;
    }
    // Moves from the root, so asking for a child keeps its whole tree.
    object->transform()->root()->gameObject()->MoveToScene(S().persistent.get());
}

void SceneManager::MoveGameObjectToScene(GameObject* object, Scene& scene) {
    // Only roots can move: an object with a parent is ignored.
    if (object == nullptr || object->IsDestroyed() || object->transform()->parent() != nullptr) {
        return;
    }
    object->MoveToScene(&scene);
}

Event<void(Scene&)>& SceneManager::OnSceneLoaded() {
    return S().sceneLoaded;
}

void SceneManager::ReserveDestroys(size_t objects) {
    S().pendingDestroy.reserve(objects);
}

// Stores a bare pointer: the object must stay alive until the flush, or be dropped by
// ForgetQueuedDestroys.
void SceneManager::QueueDestroy(Object* object) {
    S().pendingDestroy.push_back(object);
}

void SceneManager::ForgetQueuedDestroys(const Scene& scene) {
    std::erase_if(S().pendingDestroy, [&](Object* object) {
        auto* gameObject = dynamic_cast<GameObject*>(object);
        if (gameObject == nullptr) {
            // What is not a GameObject in the queue is taken to be a Component, which the
            // unchecked cast relies on.
            gameObject = static_cast<Component*>(object)->gameObject();
        }
        return gameObject != nullptr && gameObject->scene() == &scene;
    });
}

// OnDisable / OnDestroy may destroy more; keep sweeping until nothing is left. Objects are
// sorted first: erasing components frees them, so nothing may look at them afterwards.
void SceneManager::FlushDestroyed() {
    State& s = S();
    while (!s.pendingDestroy.empty()) {
        // Swapping leaves an empty queue, so objects destroyed by the callbacks below gather there
        // for the next pass.
        s.batch.swap(s.pendingDestroy);
        for (Object* object : s.batch) {
            if (auto* gameObject = dynamic_cast<GameObject*>(object)) {
                s.objects.push_back(gameObject);
            } else {
                s.components.push_back(static_cast<Component*>(object));
            }
        }
        // Finalizing comes before any erasing, so callbacks run while the whole batch is still in
        // memory.
        for (GameObject* gameObject : s.objects) {
            gameObject->FinalizeTree();
        }
        for (Component* component : s.components) {
            component->Finalize();
        }
        for (Component* component : s.components) {
            GameObject* owner = component->gameObject();
            // Owners that are finalized themselves are skipped, as they go with their components
            // below. Listing each remaining owner once means one sweep for it, however many
            // components it loses.
            if (owner != nullptr && !owner->finalized_ &&
                std::find(s.owners.begin(), s.owners.end(), owner) == s.owners.end()) {
                s.owners.push_back(owner);
            }
        }
        for (GameObject* owner : s.owners) {
            owner->EraseFinalizedComponents();
        }
        for (GameObject* gameObject : s.objects) {
            // Detached before the scene frees it. Scenes are gathered the same way, so each is
            // swept once per pass.
            gameObject->transform_.Detach();
            Scene* scene = gameObject->scene();
            if (scene != nullptr && std::find(s.touchedScenes.begin(), s.touchedScenes.end(),
                                              scene) == s.touchedScenes.end()) {
                s.touchedScenes.push_back(scene);
            }
        }
        for (Scene* scene : s.touchedScenes) {
            scene->EraseFinalized();
        }
        s.touchedScenes.clear();
        s.owners.clear();
        s.objects.clear();
        s.components.clear();
        s.batch.clear();
    }
}

void SceneManager::ProcessPendingLoad() {
    State& s = S();
    if (!s.pendingLoad.empty()) {
        std::string name = std::move(s.pendingLoad);
        // Cleared before loading, so that a name stored by a LoadScene call during the load is not
        // wiped afterwards.
        s.pendingLoad.clear();
        Load(name);
    }
}

// Destroys through the normal queue first, so objects get their callbacks, then swaps in fresh
// scenes. Registered builders and the loader stay; sceneLoaded listeners and a pending load are
// dropped.
void SceneManager::Reset() {
    State& s = S();
    DestroyAllIn(*s.active);
    DestroyAllIn(*s.persistent);
    FlushDestroyed();
    s.active = std::make_unique<Scene>("Untitled", true);
    s.persistent = std::make_unique<Scene>("DontDestroyOnLoad", true);
    // Both scenes were replaced, so both pointers are renewed.
    s.running = {s.active.get(), s.persistent.get()};
    s.pendingLoad.clear();
    s.sceneLoaded.Clear();
}

}  // namespace engine
