#include "game/UI/SunCounter.h"

#include <string>

#include "engine/data/Reflect.h"

namespace lawnkeep {

using ResourceType = ResourceManager::ResourceType;

// Start, not Awake: the resource service is made by the bootstrap, which may come later in the
// scene than this counter.
void SunCounter::Start() {
    ResourceManager* resources = ResourceManager::Instance();
    if (resources == nullptr) {
        return;
    }
    resources->OnResourceChanged.Add(this, &SunCounter::OnResourceChanged);
    subscribed_ = true;
    UpdateSunCount(resources->GetResourceAmount(ResourceType::Sunlight));
}

void SunCounter::OnDestroy() {
    if (ResourceManager* resources = ResourceManager::Instance(); resources && subscribed_) {
        resources->OnResourceChanged.Remove(this, &SunCounter::OnResourceChanged);
    }
}

void SunCounter::UpdateSunCount(int32_t count) {
    if (sunCountText) {
        sunCountText->SetText(std::to_string(count));
    }
}

void SunCounter::OnResourceChanged(ResourceType type, int32_t /*oldAmount*/, int32_t newAmount) {
    if (type == ResourceType::Sunlight) {
        UpdateSunCount(newAmount);
    }
}

void SunCounter::Reflect() {
    engine::Reflect<SunCounter>("SunCounter").Field("sunCountText", &SunCounter::sunCountText);
}

}  // namespace lawnkeep
