/*
 * Hands out reusable clones of template objects from queues keyed by the template's name, and
 * takes them back. A take finds or makes the pool, grows it by one step if the queue is empty and
 * growth is allowed, then activates the oldest idle object; a return deactivates the object and
 * queues it again. New clones pass through two stages: they are copied into a staging scene, then
 * woken under the pool's parent with their components switched off. Reserving does the first stage
 * ahead of time and leaves the second to later growth or forced takes.
 */
#include "game/Managers/ObjectPoolManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/data/Reflect.h"

namespace lawnkeep {

using engine::GameObject;
using engine::Log;
using engine::Transform;

namespace {

constexpr std::string_view kCloneSuffix = "(Clone)";
constexpr std::string_view kParentSuffix = "Pool";

// The search resumes where the text was cut, so repeated suffixes go too: in "Bomb(Clone)(Clone)"
// both are found at index 4, leaving "Bomb".
std::string WithoutCloneSuffixes(const std::string& name) {
    std::string key = name;
    for (size_t at = key.find(kCloneSuffix); at != std::string::npos;
         at = key.find(kCloneSuffix, at)) {
        key.erase(at, kCloneSuffix.size());
    }
    return key;
}

// Bounds from above only: 1500 becomes 1000 with an error, while zero and negative values pass
// through for the caller to deal with.
int32_t Bounded(std::string_view key, const char* what, int32_t value) {
    if (value <= ObjectPoolManager::kMaxBatch) {
        return value;
    }
    Log::Error("对象池 {0} 的{1} {2} 超出上限 {3}，按上限处理", key, what, value,
               ObjectPoolManager::kMaxBatch);
    return ObjectPoolManager::kMaxBatch;
}

std::string ParentName(std::string_view key) {
    std::string name(key);
    name += kParentSuffix;
    return name;
}

}  // namespace

ObjectPoolManager::ObjectPoolManager() = default;

// A copy is a fresh manager with the same settings; pools belong to the scene they were made in.
ObjectPoolManager::ObjectPoolManager(const ObjectPoolManager& other)
    : ComponentOf(other),
      defaultPoolSize(other.defaultPoolSize),
      defaultMaxPoolSize(other.defaultMaxPoolSize),
      defaultExpandSize(other.defaultExpandSize),
      autoExpand(other.autoExpand),
      debugMode(other.debugMode) {}

ObjectPoolManager::~ObjectPoolManager() = default;

void ObjectPoolManager::Awake() {
    ClaimInstance();
}

// Until this runs poolContainer_ is empty and FindPoolParent finds nothing. A parent made earlier
// does not hang under the container, so the pool gets a new one here when it next grows.
void ObjectPoolManager::Start() {
    poolContainer_ = GameObject::Create("ObjectPools", transform())->transform();
}

// The name alone identifies a pool, so a second template with the same name gets no pool of its
// own: the first template stays and the new sizes are ignored.
void ObjectPoolManager::CreatePool(GameObject* prefab, int32_t size, int32_t maxSize,
                                   int32_t expandSize, bool enableAutoExpand) {
    if (prefab == nullptr || prefab->IsDestroyed()) {
        Log::Error("无法创建对象池: 预制体为空");
        return;
    }
    const std::string& key = prefab->name();
    if (FindPool(key) != nullptr) {
        if (debugMode) {
            Log::Warning("对象池 " + key + " 已存在，无需重复创建");
        }
        return;
    }
    // Defaults go in before the bounds, so an authored default is bounded as well. With the
    // initial defaults, a request of 0, 0, 2000 gives size 10, maximum 100 and expand size 1000.
    // The maximum needs no bound because it can only lower a growth step, here to 100.
    size = size <= 0 ? defaultPoolSize : size;
    maxSize = maxSize <= 0 ? defaultMaxPoolSize : maxSize;
    expandSize = expandSize <= 0 ? defaultExpandSize : expandSize;
    size = Bounded(key, "初始大小", size);
    expandSize = Bounded(key, "扩展大小", expandSize);

    GameObject* parent = CreatePoolParent(key);
    Pool pool{{}, PoolParams(maxSize, expandSize, enableAutoExpand), prefab, parent, {}};
    // A default of zero or below can reach this point, and a negative value cast to size_t would
    // ask for an enormous amount of room.
    pool.idle.Reserve(static_cast<size_t>(std::max(size, 0)));
    // A pool being created has no sleeping stock yet, so its first objects are cloned directly
    // instead of through MakeObject.
    for (int32_t i = 0; i < size; ++i) {
        pool.idle.Push(CreateNewObject(*prefab, parent->transform()));
    }
    pool.made = size;
    pools_.emplace(key, std::move(pool));
    if (debugMode) {
        Log::Info("成功创建对象池 {0}，初始大小: {1}，最大容量: {2}，扩展大小: {3}，自动扩展: {4}",
                  key, size, maxSize, expandSize, engine::BoolText(enableAutoExpand));
    }
}

// The pool of the template, made with the default sizes when it has none yet.
ObjectPoolManager::Pool* ObjectPoolManager::PoolOfTemplate(GameObject* prefab) {
    if (prefab == nullptr || prefab->IsDestroyed()) {
        Log::Error("无法从对象池获取对象: 预制体为空");
        return nullptr;
    }
    // The zeros make CreatePool pick each default. Growth is switched on here whatever the
    // autoExpand setting says; that setting applies to pools made by a return.
    if (FindPool(prefab->name()) == nullptr) {
        CreatePool(prefab, 0, 0, 0, true);
    }
    return FindPool(prefab->name());
}

GameObject* ObjectPoolManager::GetObjectFromPool(GameObject* prefab) {
    std::string error;
    GameObject* object = GetObjectFromPool(prefab, error);
    // The text is filled only when HandOut meets a destroyed object. The other failures have
    // already logged their own message, so nothing is reported twice.
    if (!error.empty()) {
        Log::Error(error);
    }
    return object;
}

GameObject* ObjectPoolManager::GetObjectFromPool(GameObject* prefab, std::string& error) {
    Pool* pool = PoolOfTemplate(prefab);
    if (pool == nullptr) {
        return nullptr;
    }
    const std::string& key = prefab->name();
    if (!pool->idle.empty()) {
        return HandOut(*pool, key, error);
    }
    if (!pool->params.autoExpand) {
        Log::Warning("对象池 " + key + " 已空，且不允许自动扩展");
        return nullptr;
    }
    // The whole step is queued before one object is taken: with an expand size of 5, five objects
    // are made, the first goes to the caller and four wait for later takes.
    const int32_t added = Expand(*pool, key, *prefab);
    if (added == 0) {
        return nullptr;
    }
    if (debugMode) {
        Log::Info("对象池 {0} 自动扩展了 {1} 个对象", key, added);
    }
    return HandOut(*pool, key, error);
}

GameObject* ObjectPoolManager::GetObjectFromPoolByKey(std::string_view key) {
    std::string error;
    GameObject* object = GetObjectFromPoolByKey(key, error);
    if (!error.empty()) {
        Log::Error(error);
    }
    return object;
}

GameObject* ObjectPoolManager::GetObjectFromPoolByKey(std::string_view key, std::string& error) {
    Pool* pool = FindPool(key);
    if (pool == nullptr) {
        Log::Warning("尝试从不存在的对象池 " + std::string(key) + " 获取对象");
        return nullptr;
    }
    // Idle objects are served before the template is looked at, so a pool whose template is gone
    // still hands out what it holds. Just growth needs the template.
    if (!pool->idle.empty()) {
        return HandOut(*pool, key, error);
    }
    GameObject* prefab = pool->prefab.Get();
    if (prefab == nullptr) {
        Log::Warning("对象池 " + std::string(key) + " 已空，且没有预制体引用，无法自动创建对象");
        return nullptr;
    }
    if (!pool->params.autoExpand) {
        Log::Warning("对象池 " + std::string(key) + " 已空，且不允许自动扩展");
        return nullptr;
    }
    const int32_t added = Expand(*pool, key, *prefab);
    if (added == 0) {
        return nullptr;
    }
    if (debugMode) {
        Log::Info("对象池 {0} 已空，自动扩展了 {1} 个对象", key, added);
    }
    return HandOut(*pool, key, error);
}

GameObject* ObjectPoolManager::GetObjectFromPoolForceCreate(GameObject* prefab) {
    Pool* pool = PoolOfTemplate(prefab);
    if (pool == nullptr) {
        return nullptr;
    }
    const std::string& key = prefab->name();
    GameObject* parent = FindOrCreatePoolParent(*pool, key);
    // This may wake a reserved clone instead of making one. pool.made is left alone because it
    // counts objects made for the queue, and Reserve relies on that when it works out what is
    // lacking.
    GameObject* object = MakeObject(*pool, key, *prefab, parent->transform());
    object->SetActive(true);
    if (debugMode) {
        Log::Info("对象池 " + key + " 强制创建了一个新对象");
    }
    return object;
}

void ObjectPoolManager::Reserve(GameObject* prefab, int32_t count, StagedHook makeRoom) {
    Pool* pool = PoolOfTemplate(prefab);
    if (pool != nullptr) {
        const std::string& key = prefab->name();
        count = Bounded(key, "预留数量", count);
        // The pool grows a whole step at a time, so the stock covers whole steps.
        const int32_t step = GrowthStep(*pool);
        // Rounds what is lacking up to whole growth steps. With 10 made, a step of 5 and a count
        // of 23, 13 are lacking, so (13 + 4) / 5 * 5 = 15 are kept and three steps reach 25. A
        // step of zero or less keeps none, which also avoids dividing by zero.
        const int32_t lacking = std::max(count - pool->made, 0);
        KeepAsleep(*pool, *prefab, step > 0 ? (lacking + step - 1) / step * step : 0, makeRoom);
    }
}

void ObjectPoolManager::ReserveNew(GameObject* prefab, int32_t count) {
    Pool* pool = PoolOfTemplate(prefab);
    if (pool != nullptr) {
        // Objects already made are not subtracted, since forced takes never use the queue. The
        // count is a level to top up to, not an amount to add: with 15 already asleep, asking for
        // 10 stages nothing.
        KeepAsleep(*pool, *prefab, Bounded(prefab->name(), "预留数量", count));
    }
}

// Tops the sleeping stock up to `count`, and the room of the queue and of the pool's parent up
// to every object the pool can then hold, so that none of them grows in play.
void ObjectPoolManager::KeepAsleep(Pool& pool, const GameObject& prefab, int32_t count,
                                   StagedHook makeRoom) {
    // Set even when nothing has to be staged, so that the first clone made past the stock still
    // warns.
    pool.reserved = true;
    if (count > static_cast<int32_t>(pool.asleep.size())) {
        // The staging scene is shared by the pools, so its size is noted before cloning; the
        // difference afterwards is what this call added. The scene may not exist yet, but the loop
        // below runs at least once and creates it.
        const size_t staged = staging_ != nullptr ? staging_->objects().size() : 0;
        pool.asleep.Reserve(static_cast<size_t>(count));
        while (static_cast<int32_t>(pool.asleep.size()) < count) {
            GameObject* clone = StageClone(prefab);
            if (makeRoom != nullptr) {
                makeRoom(*clone);
            }
            pool.asleep.Push(clone);
        }
        // Each clone moves into the pool's scene when it wakes.
        if (GameObject* parent = FindOrCreatePoolParent(pool, prefab.name())) {
            parent->scene()->ReserveArrivals(staging_->objects().size() - staged);
        }
    }
    const size_t everyObject = static_cast<size_t>(pool.made) + pool.asleep.size();
    pool.idle.Reserve(everyObject);
    if (GameObject* parent = FindOrCreatePoolParent(pool, prefab.name())) {
        parent->transform()->ReserveChildren(everyObject);
    }
    if (debugMode) {
        Log::Info("对象池 {0} 预留了 {1} 个未唤醒的对象", prefab.name(), pool.asleep.size());
    }
}

void ObjectPoolManager::ReturnObjectToPool(GameObject* object) {
    if (object == nullptr || object->IsDestroyed()) {
        Log::Warning("无法归还空对象或已销毁的对象到对象池");
        return;
    }
    // Objects of this manager carry their template's name; only foreign clones need a copy.
    const bool foreign = object->name().find(kCloneSuffix) != std::string::npos;
    const std::string strippedKey = foreign ? WithoutCloneSuffixes(object->name()) : std::string();
    const std::string& key = foreign ? strippedKey : object->name();

    Pool* pool = FindPool(key);
    if (pool == nullptr) {
        Log::Warning("尝试归还对象到不存在的对象池 " + key + "，将自动创建池");
        GameObject* parent = CreatePoolParent(key);
        // The returned object itself becomes the template that later growth clones. The made count
        // stays 0, as the pool did not wake this object.
        pool =
            &pools_
                 .emplace(key, Pool{{},
                                    PoolParams(defaultMaxPoolSize, defaultExpandSize, autoExpand),
                                    object,
                                    parent,
                                    {}})
                 .first->second;
        if (debugMode) {
            Log::Info("为对象池 " + key + " 保存了预制体引用");
        }
    }
    object->SetActive(false);
    // With no parent under the container the object stays where it is in the hierarchy, but it is
    // still queued and can be taken again.
    if (GameObject* parent = FindPoolParent(*pool, key)) {
        object->transform()->SetParent(parent->transform());
    }
    pool->idle.Push(object);
}

// Objects that were handed out and moved elsewhere survive this. Returning one later makes a new
// pool under the same name, with that object as its template.
void ObjectPoolManager::ClearPool(std::string_view key) {
    auto found = pools_.find(key);
    if (found == pools_.end()) {
        return;
    }
    Pool& pool = found->second;
    while (!pool.idle.empty()) {
        engine::Object::Destroy(pool.idle.Pop().Get());
    }
    // Sleeping clones live in the staging scene, so destroying the pool's parent would not reach
    // them.
    while (!pool.asleep.empty()) {
        engine::Object::Destroy(pool.asleep.Pop().Get());
    }
    // Looked up before the erase, because FindPoolParent reads and updates the pool entry that the
    // erase destroys.
    GameObject* parent = FindPoolParent(pool, key);
    pools_.erase(found);
    engine::Object::Destroy(parent);
}

void ObjectPoolManager::ClearAllPools() {
    // The names are copied first because ClearPool erases entries, which would invalidate both the
    // iterator of a loop over the map and any view of the erased key.
    std::vector<std::string> keys;
    keys.reserve(pools_.size());
    for (const auto& entry : pools_) {
        keys.push_back(entry.first);
    }
    for (const std::string& key : keys) {
        ClearPool(key);
    }
}

bool ObjectPoolManager::HasPool(std::string_view key) const {
    return FindPool(key) != nullptr;
}

int ObjectPoolManager::IdleCount(std::string_view key) const {
    const Pool* pool = FindPool(key);
    return pool != nullptr ? static_cast<int>(pool->idle.size()) : 0;
}

int ObjectPoolManager::AsleepCount(std::string_view key) const {
    const Pool* pool = FindPool(key);
    if (pool == nullptr) {
        return 0;
    }
    return static_cast<int>(pool->asleep.size());
}

// Map entries do not move when others are added, so the pointer stays valid while an Awake run
// during growth creates another pool. It ends when this key is cleared.
ObjectPoolManager::Pool* ObjectPoolManager::FindPool(std::string_view key) {
    auto found = pools_.find(key);
    return found != pools_.end() ? &found->second : nullptr;
}

const ObjectPoolManager::Pool* ObjectPoolManager::FindPool(std::string_view key) const {
    auto found = pools_.find(key);
    return found != pools_.end() ? &found->second : nullptr;
}

GameObject* ObjectPoolManager::FindPoolParent(Pool& pool, std::string_view key) {
    Transform* container = poolContainer_.Get();
    if (container == nullptr) {
        return nullptr;
    }
    // The remembered parent spares a name search (and its string) on every return.
    if (GameObject* known = pool.parent.Get();
        known != nullptr && known->transform()->parent() == container) {
        return known;
    }
    // Matches the name in two pieces, without building the joined string: for key "Sun" a child
    // must have 3 + 4 characters, start with "Sun" and end with "Pool". The length test comes
    // first so that both compare offsets lie inside the name. A match is remembered for the next
    // call.
    for (Transform* child : container->children()) {
        const std::string& name = child->gameObject()->name();
        if (!child->IsDestroyed() && name.size() == key.size() + kParentSuffix.size() &&
            name.compare(0, key.size(), key) == 0 &&
            name.compare(key.size(), kParentSuffix.size(), kParentSuffix) == 0) {
            pool.parent = child->gameObject();
            return child->gameObject();
        }
    }
    return nullptr;
}

GameObject* ObjectPoolManager::FindOrCreatePoolParent(Pool& pool, std::string_view key) {
    if (GameObject* found = FindPoolParent(pool, key)) {
        return found;
    }
    pool.parent = CreatePoolParent(key);
    return pool.parent.Get();
}

// Before the container exists the parent hangs at the root of this manager's own scene, which
// is kept across loads, so early pools survive a scene change.
GameObject* ObjectPoolManager::CreatePoolParent(std::string_view key) {
    if (Transform* container = poolContainer_.Get()) {
        return GameObject::Create(ParentName(key), container);
    }
    if (gameObject() != nullptr && gameObject()->scene() != nullptr) {
        return GameObject::Create(*gameObject()->scene(), ParentName(key));
    }
    return GameObject::Create(ParentName(key));
}

// An expand size of 5 with a maximum of 3 gives 3; a maximum of zero or less means no cap and
// gives 5. Reserve uses the same figure as Expand, so its stock matches the steps really taken.
int32_t ObjectPoolManager::GrowthStep(const Pool& pool) {
    const int32_t count = pool.params.expandSize;
    return pool.params.maxSize > 0 ? std::min(count, pool.params.maxSize) : count;
}

int32_t ObjectPoolManager::Expand(Pool& pool, std::string_view key, const GameObject& prefab) {
    const int32_t count = GrowthStep(pool);
    if (count <= 0) {
        Log::Warning("对象池 " + std::string(key) + " 已空，且扩展大小不大于0，无法自动扩展");
        return 0;
    }
    // Resolved once for the whole batch, so the search by name is not repeated for each object.
    Transform* parent = FindOrCreatePoolParent(pool, key)->transform();
    pool.idle.Reserve(pool.idle.size() + static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        pool.idle.Push(MakeObject(pool, key, prefab, parent));
    }
    pool.made += count;
    return count;
}

// The oldest sleeping clone woken now, as a clone made now would wake, so that objects keep
// the order they are handed out in; a new clone when none is left.
GameObject* ObjectPoolManager::MakeObject(Pool& pool, std::string_view key,
                                          const GameObject& prefab, Transform* parent) {
    // A sleeper that no longer exists is dropped and the next one tried; cloning starts only when
    // the stock is used up.
    while (!pool.asleep.empty()) {
        if (GameObject* sleeper = pool.asleep.Pop().Get()) {
            WakeUnder(*sleeper, parent);
            return sleeper;
        }
    }
    WarnPastReserve(pool, key);
    return CreateNewObject(prefab, parent);
}

// Warns once in the pool's lifetime, as a later reservation does not reset the flag. Pools that
// were never reserved clone silently.
void ObjectPoolManager::WarnPastReserve(Pool& pool, std::string_view key) {
    if (pool.reserved && !pool.warnedPastReserve) {
        pool.warnedPastReserve = true;
        Log::Warning("对象池 {0} 超出了预留的数量，在运行中创建新对象", key);
    }
}

GameObject* ObjectPoolManager::CreateNewObject(const GameObject& prefab, Transform* parent) {
    GameObject* clone = StageClone(prefab);
    WakeUnder(*clone, parent);
    return clone;
}

// The clone is made in a scene that does not run, where nothing of it wakes. It is a root
// there: a clone leaving a shared parent of a thousand sleepers would look through them all.
GameObject* ObjectPoolManager::StageClone(const GameObject& prefab) {
    if (staging_ == nullptr) {
        staging_ =
            std::make_unique<engine::Scene>("ObjectPoolStaging", false, engine::Scene::Order::None);
    }
    GameObject* clone = engine::Object::Instantiate(prefab, *staging_);
    // A return finds the pool by the object's name, so the clone has to carry its template's name.
    clone->SetName(prefab.name());
    clone->SetActive(true);  // clones of an inactive template are woken too
    return clone;
}

// Woken under its pool's parent with its components switched off: Awake runs now, OnEnable
// only when the pool hands it out.
void ObjectPoolManager::WakeUnder(GameObject& clone, Transform* parent) {
    // An Awake below may take from a pool and wake another clone: each call works on its own
    // end of the list, by index.
    const size_t first = switchedOff_.size();
    clone.GetComponentsInChildren(switchedOff_, true);
    // Components the template had disabled are dropped from the list, so the last loop does not
    // switch them on.
    const auto disabled = std::remove_if(switchedOff_.begin() + static_cast<std::ptrdiff_t>(first),
                                         switchedOff_.end(),
                                         [](const engine::Component* c) { return !c->enabled(); });
    switchedOff_.erase(disabled, switchedOff_.end());
    const size_t last = switchedOff_.size();
    for (size_t i = first; i < last; ++i) {
        switchedOff_[i]->SetEnabled(false);
    }
    // Joining the parent is what wakes the clone, with its components already off. It is
    // deactivated before they are switched back on, so OnEnable waits for the SetActive of a take.
    clone.transform()->SetParent(parent, false);
    clone.SetActive(false);
    for (size_t i = first; i < last; ++i) {
        switchedOff_[i]->SetEnabled(true);
    }
    // Cuts the list back to where the caller's part ends. If an outer call holds entries 0 to 2, a
    // nested one starts at 3 and shrinks the list to 3 again, leaving the outer entries in place
    // for its last loop.
    switchedOff_.resize(first);
}

GameObject* ObjectPoolManager::HandOut(Pool& pool, std::string_view key, std::string& error) {
    // The entry leaves the queue whether or not its object still exists, so one destroyed object
    // costs one failed take and the next call moves on. Popping before activation also keeps a
    // take made from OnEnable from getting this same object.
    GameObject* object = pool.idle.Pop().Get();
    if (object == nullptr) {
        error = "对象池 " + std::string(key) + " 中等待的对象已被销毁";
        return nullptr;
    }
    object->SetActive(true);
    return object;
}

// Lists the same five settings that the copy constructor carries over; a setting added in one
// place belongs in the other too. Pools and staged clones are run-time state and stay out of both.
void ObjectPoolManager::Reflect() {
    engine::Reflect<ObjectPoolManager>("ObjectPoolManager")
        .Field("defaultPoolSize", &ObjectPoolManager::defaultPoolSize)
        .Field("defaultMaxPoolSize", &ObjectPoolManager::defaultMaxPoolSize)
        .Field("defaultExpandSize", &ObjectPoolManager::defaultExpandSize)
        .Field("autoExpand", &ObjectPoolManager::autoExpand)
        .Field("debugMode", &ObjectPoolManager::debugMode);
}

}  // namespace lawnkeep
