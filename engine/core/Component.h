#pragma once

#include <memory>
#include <string>

#include "engine/core/Object.h"

namespace engine {

class Behaviour;
class GameObject;
class Transform;

// Something attached to a game object. The engine calls the lifecycle hooks: Awake once when
// the object is first active, OnEnable / OnDisable as "active and enabled" flips, OnDestroy
// when the component goes away.
class Component : public Object {
public:
    Component() = default;
    Component(const Component& other);  // the copy is unattached and not yet awake
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    bool CompareTag(const std::string& tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy of a running scene.
    bool isActiveAndEnabled() const { return live_; }

    template <class T>
    T* GetComponent() const;  // defined with GameObject

    // The component as a behaviour, or null: a message to every behaviour of an object asks
    // this of each component, far cheaper than a dynamic_cast.
    virtual Behaviour* AsBehaviour() { return nullptr; }

    // Every concrete component copies itself; derive from ComponentOf to get this for free.
    virtual std::unique_ptr<Component> Clone() const = 0;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    void RequestDestroy() override;

private:
    friend class GameObject;
    friend class Scene;
    friend class SceneManager;
    // Brings Awake / OnEnable / OnDisable up to date with the object's state.
    void Refresh();
    void Finalize();
    virtual void OnAttached() {}
    virtual void OnDestroyRequested() {}

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awake_ = false;
    bool live_ = false;
    bool finalized_ = false;
};

// Gives a concrete component its Clone: class Foo : public ComponentOf<Foo, Behaviour>.
template <class Derived, class Base>
class ComponentOf : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace engine
