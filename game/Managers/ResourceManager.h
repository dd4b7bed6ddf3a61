#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "game/Shared/Singleton.h"

namespace engine {
class AudioClip;
class GameObject;
class Sprite;
}  // namespace engine

namespace lawnkeep {

// The player's resource amounts (sun above all), each with a cap. Every change raises
// OnResourceChanged and is flushed to the preference store before the call returns, so the
// balance carries over between levels and runs. Lives for the whole run.
class ResourceManager : public engine::ComponentOf<ResourceManager, engine::Behaviour>,
                        public Singleton<ResourceManager> {
public:
    enum class ResourceType : int32_t {
        Sunlight = 0,
        Coins = 1,
        Gems = 2,
        Energy = 3,
        Fertilizer = 4
    };

    using ResourceChangedHandler = void(ResourceType type, int32_t oldAmount, int32_t newAmount);
    using ResourceMaxedHandler = void(ResourceType type);

    // "Resource_" + the kind's name.
    static constexpr const char* RESOURCE_KEY_PREFIX = "Resource_";

    std::map<ResourceType, int32_t> resourceAmounts;
    // A negative cap means no cap.
    std::map<ResourceType, int32_t> resourceMaxAmounts;
    engine::Event<ResourceChangedHandler> OnResourceChanged;
    // Raised when an addition would go past the cap, before the amount is cut to it.
    engine::Event<ResourceMaxedHandler> OnResourceMaxed;

    // 0 for a kind without an entry.
    int32_t GetResourceAmount(ResourceType type) const;
    // -1 for a kind without an entry.
    int32_t GetResourceMaxAmount(ResourceType type) const;
    bool HasEnoughResource(ResourceType type, int32_t amount) const;
    // The new amount; a non-positive amount changes nothing and returns the current one.
    int32_t AddResource(ResourceType type, int32_t amount);
    // False (with a warning) when the balance is short; a non-positive amount is a free success.
    [[nodiscard]] bool ConsumeResource(ResourceType type, int32_t amount);
    // Clamped to 0 and the cap; raises the change event even when nothing changed.
    void SetResourceAmount(ResourceType type, int32_t amount);
    // Lasts until the next start; an amount above a new non-negative cap drops to it.
    void SetResourceMaxAmount(ResourceType type, int32_t maxAmount);
    // Pays costAmount of costType and receives gainAmount of gainType, or does nothing.
    [[nodiscard]] bool TryResourceTransaction(ResourceType costType, int32_t costAmount,
                                              ResourceType gainType, int32_t gainAmount);
    void SaveAllResources();
    // Every kind back to its default, its stored key deleted.
    void ResetResources();

    // One asset by path, or null with a warning.
    [[nodiscard]] engine::Sprite* LoadSprite(const std::string& path);
    [[nodiscard]] engine::AudioClip* LoadAudio(const std::string& path);
    [[nodiscard]] engine::GameObject* LoadPrefab(const std::string& path);

    // The kind's name, "Sunlight"; the number for a value outside the enumeration.
    static std::string ToString(ResourceType type);
    static std::string PreferenceKey(ResourceType type);
    static void Reflect();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void InitializeResources();
    void SaveResourceAmount(ResourceType type);
    void OnApplicationPause(bool paused);
    std::string keyScratch_;
};

}  // namespace lawnkeep
