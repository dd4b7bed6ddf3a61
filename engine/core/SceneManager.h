#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

class GameObject;
class Object;
class Scene;

// The active scene, the persistent scene of objects kept across loads, and scene loading.
class SceneManager {
public:
    // Fills a fresh scene; false when the scene cannot be made.
    using Builder = std::function<bool(const std::string& name, Scene& scene)>;

    // A builder for one scene name; it wins over the general loader.
    static void RegisterBuilder(const std::string& name, Builder builder);
    // The loader for every other name (scene files).
    static void SetLoader(Builder loader);

    // Between frames the scene is replaced at once; inside a frame, at the end of it, so the
    // caller is not destroyed under its own feet.
    static void LoadScene(const std::string& name);
    static Scene& GetActiveScene();
    static Scene& PersistentScene();
    // Running scenes: the active one, then the persistent one.
    static const std::vector<Scene*>& RunningScenes();
    static void DontDestroyOnLoad(GameObject* object);
    // Moves a root object, with its tree, into the scene; objects waiting in a scene that does
    // not run join a running one this way. A child stays with its parent.
    static void MoveGameObjectToScene(GameObject* object, Scene& scene);

    static Event<void(Scene&)>& OnSceneLoaded();

    // Frame plumbing: the deferred destroys and the pending load.
    static void QueueDestroy(Object* object);
    static void ReserveDestroys(size_t objects);
    // A scene that goes away (a template store shutting down) takes its queued objects along.
    static void ForgetQueuedDestroys(const Scene& scene);
    static void FlushDestroyed();
    static void ProcessPendingLoad();
    // Drops every scene and object at once (tests, shutdown).
    static void Reset();

private:
    static bool Load(const std::string& name);
};

}  // namespace engine
