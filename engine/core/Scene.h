#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

// Owns its game objects. A running scene gets lifecycle calls and frames; a scene that is not
// running (a template holder) only stores objects to copy from.
class Scene {
public:
    // A holder of sleeping objects that leave it one by one (a pool's reserve) need not keep
    // them in order, and then an object leaves it in one step instead of shifting the rest.
    enum class Order { Creation, None };

    Scene(std::string name, bool running, Order order = Order::Creation);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    bool running() const { return running_; }
    // Every object, roots and children, in creation order (in no order for Order::None).
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    std::vector<GameObject*> GetRootGameObjects() const;
    // Room for `more` objects beyond what was already made room for: objects prepared in a
    // holder that will move here one by one in play.
    void ReserveArrivals(size_t more) { objects_.reserve(objects_.capacity() + more); }

private:
    friend class GameObject;
    friend class Object;
    friend class SceneManager;
    void Adopt(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> Release(GameObject* object);
    void EraseFinalized();
    void RenumberFrom(size_t first);

    std::string name_;
    bool running_;
    Order order_;
    std::vector<std::unique_ptr<GameObject>> objects_;
};

}  // namespace engine
