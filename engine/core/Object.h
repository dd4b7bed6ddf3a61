#pragma once

#include <cstdint>

namespace engine {

class GameObject;
class Scene;
class Transform;
struct Vector3;

// Base of everything that lives in a scene: game objects and their components.
// Each object owns a slot in the handle table; destroying it empties every handle at once.
class Object {
public:
    Object();
    Object(const Object& other);  // a copy is a new object with its own identity
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Unique for the whole run, never reused.
    int64_t GetInstanceID() const { return instanceId_; }
    // True from the moment Destroy is called, though the memory lives to the end of the frame.
    bool IsDestroyed() const { return destroyed_; }

    // Deferred to the end of the frame; handles read as empty at once. Safe on null.
    static void Destroy(Object* object);

    // Deep copy of a tree; references inside the tree point at the copies. The copy goes into
    // the parent's scene, or the active scene without a parent.
    static GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    static GameObject* Instantiate(const GameObject& original, const Vector3& position,
                                   Transform* parent = nullptr);
    // The copy as a root of the given scene.
    static GameObject* Instantiate(const GameObject& original, Scene& scene);

protected:
    virtual void RequestDestroy() = 0;
    static GameObject* InstantiateAt(const GameObject& original, Transform* parent,
                                     const Vector3* position, Scene* into = nullptr);
    void MarkDestroyed();

private:
    friend class HandleBase;
    friend class CloneContext;
    friend class GameObject;  // marks whole trees at once
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
    int64_t instanceId_ = 0;
    bool destroyed_ = false;
};

}  // namespace engine
