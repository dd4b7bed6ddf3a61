/*
 * Keeps a balance and a cap for each resource kind in two maps and mirrors the balances in the
 * preference store. One table of defaults drives startup, reset and naming. Adding, consuming and
 * setting share a path: work out the new amount, write it to the map, raise the change event, then
 * save. The save reads the map again, so if a listener changes the balance during the event, the
 * latest value is what gets stored. The asset loaders stand apart from this and share one
 * template.
 */
#include "game/Managers/ResourceManager.h"

#include <algorithm>
#include <limits>

#include "engine/audio/AudioClip.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/AssetStore.h"
#include "engine/data/PreferenceStore.h"
#include "engine/data/Reflect.h"
#include "engine/render/Sprite.h"

namespace lawnkeep {

using engine::Log;
using engine::PreferenceStore;
using ResourceType = ResourceManager::ResourceType;

namespace {

// One row per kind. The name is also the tail of the stored key, so renaming a kind would leave
// its saved balance behind under the old key. The amount applies only when nothing is stored.
struct ResourceDefaults {
    ResourceType type;
    const char* name;
    int32_t amount;
    int32_t maxAmount;
};

// In ascending order of value, the order every walk over the kinds uses.
constexpr ResourceDefaults kResources[] = {
    {ResourceType::Sunlight, "Sunlight", 50, 9999},
    {ResourceType::Coins, "Coins", 100, 99999},
    {ResourceType::Gems, "Gems", 5, 999},
    {ResourceType::Energy, "Energy", 10, 100},
    {ResourceType::Fertilizer, "Fertilizer", 3, 99},
};

// Gives null for a value without a row; ToString relies on that to fall back to the number.
const ResourceDefaults* DefaultsOf(ResourceType type) {
    for (const ResourceDefaults& entry : kResources) {
        if (entry.type == type) {
            return &entry;
        }
    }
    return nullptr;
}

// A kind without a cap can be added to past the int range; it stops at the top instead.
int32_t SaturatingSum(int32_t a, int32_t b) {
    // Widened before adding, because signed overflow in 32 bits is undefined: 2147483647 + 1
    // becomes 2147483648 here and is then clamped back to 2147483647.
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// A missing store and a failed load end alike: one warning with the path, and null for the caller.
template <class T>
T* LoadAsset(const std::string& path, const char* warning) {
    engine::AssetStore* store = engine::AssetStore::Main();
    T* asset = store != nullptr ? store->Load<T>(path) : nullptr;
    if (asset == nullptr) {
        Log::Warning(warning + path);
    }
    return asset;
}

}  // namespace

void ResourceManager::Awake() {
    if (!ClaimInstance()) {
        return;
    }
    InitializeResources();
    Log::Info("资源管理器初始化完成");
    engine::Application::OnPause().Add(this, &ResourceManager::OnApplicationPause);
    engine::Application::OnQuit().Add(this, &ResourceManager::SaveAllResources);
}

void ResourceManager::OnDestroy() {
    // Pairs with the Add calls in Awake; left in place, the application events would go on calling
    // a destroyed object.
    engine::Application::OnPause().Remove(this, &ResourceManager::OnApplicationPause);
    engine::Application::OnQuit().Remove(this, &ResourceManager::SaveAllResources);
}

// A resume saves nothing: nothing can have changed while the app was away.
void ResourceManager::OnApplicationPause(bool paused) {
    if (paused) {
        SaveAllResources();
    }
}

// Stored amounts are taken as they are, even above the cap: the next addition cuts them.
// Every balance may change in play: its key and the store's entry for it are made here.
void ResourceManager::InitializeResources() {
    PreferenceStore& prefs = PreferenceStore::Main();
    for (const ResourceDefaults& entry : kResources) {
        const std::string key = PreferenceKey(entry.type);
        // Written straight to the maps, so loading raises no change event and saves nothing. The
        // cap comes from the table on each start, since only balances are stored.
        resourceAmounts[entry.type] = prefs.GetInt(key, entry.amount);
        resourceMaxAmounts[entry.type] = entry.maxAmount;
        prefs.MakeRoomFor(key);
        // A smaller reserve never shrinks a string in C++20, so the room left after the loop fits
        // the longest key, the 19 characters of "Resource_Fertilizer".
        keyScratch_.reserve(key.size());
    }
}

int32_t ResourceManager::GetResourceAmount(ResourceType type) const {
    // Uses find because operator[] would insert an entry for an unknown kind, and SaveAllResources
    // would then store it.
    auto found = resourceAmounts.find(type);
    return found != resourceAmounts.end() ? found->second : 0;
}

int32_t ResourceManager::GetResourceMaxAmount(ResourceType type) const {
    auto found = resourceMaxAmounts.find(type);
    return found != resourceMaxAmounts.end() ? found->second : -1;
}

bool ResourceManager::HasEnoughResource(ResourceType type, int32_t amount) const {
    // An unknown kind counts as 0, so for it only an amount of 0 or less passes.
    return GetResourceAmount(type) >= amount;
}

int32_t ResourceManager::AddResource(ResourceType type, int32_t amount) {
    const int32_t oldAmount = GetResourceAmount(type);
    if (amount <= 0) {
        return oldAmount;
    }
    int32_t newAmount = SaturatingSum(oldAmount, amount);
    const int32_t cap = GetResourceMaxAmount(type);
    // With Energy at 95 and a cap of 100, adding 20 gives 115: the maxed event fires and 100 is
    // kept. Adding 5 lands exactly on the cap and does not fire it. Listeners of the maxed event
    // still read the old balance, since the map is written afterwards.
    if (cap >= 0 && newAmount > cap) {
        OnResourceMaxed.Invoke(type);
        newAmount = cap;
    }
    // The map is written before the event so that a listener calling GetResourceAmount sees the
    // new balance.
    resourceAmounts[type] = newAmount;
    OnResourceChanged.Invoke(type, oldAmount, newAmount);
    SaveResourceAmount(type);
    return newAmount;
}

bool ResourceManager::ConsumeResource(ResourceType type, int32_t amount) {
    // Without this exit a negative amount would raise the balance: consuming -5 would add 5.
    if (amount <= 0) {
        return true;
    }
    const int32_t oldAmount = GetResourceAmount(type);
    // Tested before anything is written, so a refused payment leaves the balance, the listeners
    // and the store untouched.
    if (oldAmount < amount) {
        Log::Warning("资源不足: {0}, 需要 {1}, 当前仅有 {2}", ToString(type), amount, oldAmount);
        return false;
    }
    const int32_t newAmount = oldAmount - amount;
    resourceAmounts[type] = newAmount;
    OnResourceChanged.Invoke(type, oldAmount, newAmount);
    SaveResourceAmount(type);
    return true;
}

void ResourceManager::SetResourceAmount(ResourceType type, int32_t amount) {
    const int32_t oldAmount = GetResourceAmount(type);
    const int32_t cap = GetResourceMaxAmount(type);
    // The cap is applied first and the floor second. For Gems with a cap of 999, 1500 becomes 999
    // and -3 becomes 0; a negative cap skips the upper limit.
    int32_t newAmount = cap >= 0 && amount > cap ? cap : amount;
    newAmount = std::max(newAmount, 0);
    resourceAmounts[type] = newAmount;
    OnResourceChanged.Invoke(type, oldAmount, newAmount);
    SaveResourceAmount(type);
}

void ResourceManager::SetResourceMaxAmount(ResourceType type, int32_t maxAmount) {
    // The cap must be stored first, because SetResourceAmount reads it to clamp. Lowering it to 40
    // with a balance of 60 sets the balance to 40, with the event and save that brings; raising it
    // leaves the balance alone.
    resourceMaxAmounts[type] = maxAmount;
    if (maxAmount >= 0 && GetResourceAmount(type) > maxAmount) {
        SetResourceAmount(type, maxAmount);
    }
}

bool ResourceManager::TryResourceTransaction(ResourceType costType, int32_t costAmount,
                                             ResourceType gainType, int32_t gainAmount) {
    // Checking here first makes a short balance a quiet refusal, without the warning
    // ConsumeResource would log.
    if (GetResourceAmount(costType) < costAmount) {
        return false;
    }
    if (!ConsumeResource(costType, costAmount)) {
        return false;
    }
    // The gain obeys its own cap, so it can add less than gainAmount.
    AddResource(gainType, gainAmount);
    return true;
}

void ResourceManager::SaveAllResources() {
    for (const auto& entry : resourceAmounts) {
        SaveResourceAmount(entry.first);
    }
}

void ResourceManager::ResetResources() {
    PreferenceStore& prefs = PreferenceStore::Main();
    for (const ResourceDefaults& entry : kResources) {
        SetResourceAmount(entry.type, entry.amount);
        // Deleted after the set, because SetResourceAmount saves and would create the key again.
        prefs.DeleteKey(PreferenceKey(entry.type));
    }
    prefs.Save();
}

void ResourceManager::SaveResourceAmount(ResourceType type) {
    PreferenceStore& prefs = PreferenceStore::Main();
    // Every change of a balance lands here: the key is built into kept room.
    keyScratch_ = RESOURCE_KEY_PREFIX;
    // Must build the same text as PreferenceKey, which InitializeResources uses to read the
    // balance back.
    keyScratch_ += ToString(type);
    prefs.SetInt(keyScratch_, GetResourceAmount(type));
    prefs.Save();
}

engine::Sprite* ResourceManager::LoadSprite(const std::string& path) {
    return LoadAsset<engine::Sprite>(path, "ResourceManager：无法加载图片资源：");
}

engine::AudioClip* ResourceManager::LoadAudio(const std::string& path) {
    return LoadAsset<engine::AudioClip>(path, "ResourceManager：无法加载音效资源：");
}

engine::GameObject* ResourceManager::LoadPrefab(const std::string& path) {
    return LoadAsset<engine::GameObject>(path, "ResourceManager：无法加载预制体资源：");
}

std::string ResourceManager::ToString(ResourceType type) {
    const ResourceDefaults* entry = DefaultsOf(type);
    // A value of 7, for instance, gives "7", and so the key "Resource_7".
    return entry != nullptr ? entry->name : std::to_string(static_cast<int32_t>(type));
}

std::string ResourceManager::PreferenceKey(ResourceType type) {
    return RESOURCE_KEY_PREFIX + ToString(type);
}

void ResourceManager::Reflect() {
    engine::ReflectEnum<ResourceType>("ResourceType", {{"Sunlight", ResourceType::Sunlight},
                                                       {"Coins", ResourceType::Coins},
                                                       {"Gems", ResourceType::Gems},
                                                       {"Energy", ResourceType::Energy},
                                                       {"Fertilizer", ResourceType::Fertilizer}});
    engine::Reflect<ResourceManager>("ResourceManager");
}

}  // namespace lawnkeep
