#include "game/UI/SeedCard.h"
#include "game/Managers/AudioManager.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "engine/render/Sprite.h"

namespace lawnkeep {

using engine::Log;
using ResourceType = ResourceManager::ResourceType;

namespace {

constexpr float kEnabledAlpha = 1.0f;
constexpr float kDisabledAlpha = 0.6f;

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

void SeedCard::Awake() {
    backgroundImage_ = GetComponent<engine::Image>();
    cardButton_ = GetComponent<engine::Button>();
    isInSelectionMode_ = true;
    isSelected_ = false;
    isOnCooldown_ = false;
    if (cooldownMask) {
        cooldownMask->SetFillAmount(0.0f);
    }
}

void SeedCard::Start() {
    InitializeCard();
}

std::string SeedCard::GetPlantIdFromName(const std::string& objectName) {
    std::string id = objectName;
    for (const char* role : {"_SlotCard", "_FlyingCard", "_ReturnFlyingCard"}) {
        if (id.find(role) == std::string::npos) {
            continue;
        }
        const size_t underscore = id.find('_');
        if (underscore != std::string::npos && underscore > 0) {
            id = id.substr(0, underscore);
        }
        break;
    }
    if (id.rfind("Card_", 0) == 0) {
        id = id.substr(5);
    }
    if (const size_t clone = id.find("(Clone)"); clone != std::string::npos) {
        id = Trimmed(id.erase(clone, 7));
    }
    const PlantManager* plants = PlantManager::Instance();
    if (plants != nullptr && plants->GetPlantById(id) == nullptr) {
        for (const PlantManager::PlantData& record : plants->GetAllPlants()) {
            if (EqualsIgnoringCase(record.plantName, id)) {
                return record.plantId;
            }
        }
    }
    return id;
}

const PlantManager::PlantData* SeedCard::GetPlantData() const {
    const PlantManager* plants = PlantManager::Instance();
    return plants != nullptr ? plants->GetPlantById(plantId_) : nullptr;
}

void SeedCard::InitializeCard() {
    plantId_ = GetPlantIdFromName(gameObject()->name());
    if (PlantManager::Instance() == nullptr) {
        Log::Error("PlantManager实例不存在");
        return;
    }
    const PlantManager::PlantData* plant = GetPlantData();
    if (plant == nullptr) {
        Log::Error("卡牌 " + gameObject()->name() + " 无法找到对应的植物数据");
        return;
    }
    sunCost_ = plant->sunCost;
    cooldownTime_ = plant->cooldown;
    UpdateCardUI();
    if (ResourceManager* resources = ResourceManager::Instance(); resources && !subscribed_) {
        resources->OnResourceChanged.Add(this, &SeedCard::OnResourceChanged);
        subscribed_ = true;
    }
    UpdateCardAvailability();
}

void SeedCard::OnDestroy() {
    if (ResourceManager* resources = ResourceManager::Instance(); resources && subscribed_) {
        resources->OnResourceChanged.Remove(this, &SeedCard::OnResourceChanged);
    }
}

void SeedCard::UpdateCardUI() {
    if (sunCostText) {
        sunCostText->SetText(std::to_string(sunCost_));
    }
    const PlantManager::PlantData* plant = GetPlantData();
    if (iconImage && plant != nullptr && plant->icon != nullptr) {
        iconImage->SetSprite(plant->icon);
    }
    UpdateCardBackground();
}

// A card of 500 or more without a legendary sprite takes the rare one.
void SeedCard::UpdateCardBackground() {
    if (!backgroundImage_) {
        return;
    }
    if (sunCost_ >= LEGENDARY_COST && legendaryBackground != nullptr) {
        backgroundImage_->SetSprite(legendaryBackground);
    } else if (sunCost_ >= RARE_COST && rareBackground != nullptr) {
        backgroundImage_->SetSprite(rareBackground);
    } else if (normalBackground != nullptr) {
        backgroundImage_->SetSprite(normalBackground);
    }
}

void SeedCard::UpdateCardAvailability() {
    if (isInSelectionMode_) {
        SetCardEnabled(!isSelected_);
        return;
    }
    const ResourceManager* resources = ResourceManager::Instance();
    const bool affordable =
        resources != nullptr && resources->HasEnoughResource(ResourceType::Sunlight, sunCost_);
    SetCardEnabled(affordable && !isOnCooldown_);
    if (sunCostText) {
        sunCostText->SetColor(affordable ? engine::Color{0.0f, 0.0f, 0.0f, 1.0f}
                                         : engine::Color{1.0f, 0.0f, 0.0f, 1.0f});
    }
}

void SeedCard::SetCardEnabled(bool enabled) {
    if (cardButton_) {
        cardButton_->SetInteractable(enabled);
    }
    if (backgroundImage_) {
        engine::Color color = backgroundImage_->color();
        color.a = enabled ? kEnabledAlpha : kDisabledAlpha;
        backgroundImage_->SetColor(color);
    }
}

void SeedCard::OnResourceChanged(ResourceType type, int32_t /*oldAmount*/, int32_t /*newAmount*/) {
    if (type == ResourceType::Sunlight) {
        UpdateCardAvailability();
    }
}

void SeedCard::StartCooldown() {
    if (cooldownTime_ <= 0.0f) {
        return;
    }
    currentCooldown_ = cooldownTime_;
    isOnCooldown_ = true;
    if (cooldownMask) {
        cooldownMask->SetFillAmount(1.0f);
    }
    UpdateCardAvailability();
}

void SeedCard::ResetCooldown() {
    isOnCooldown_ = false;
    currentCooldown_ = 0.0f;
    if (cooldownMask) {
        cooldownMask->SetFillAmount(0.0f);
    }
    UpdateCardAvailability();
}

void SeedCard::SwitchToGameMode() {
    isInSelectionMode_ = false;
    UpdateCardAvailability();
}

void SeedCard::Update() {
    UpdateCooldown();
}

void SeedCard::UpdateCooldown() {
    if (!isOnCooldown_ || currentCooldown_ <= 0.0f) {
        return;
    }
    currentCooldown_ -= engine::Time::deltaTime();
    if (cooldownMask) {
        cooldownMask->SetFillAmount(currentCooldown_ / cooldownTime_);
    }
    if (currentCooldown_ <= 0.0f) {
        isOnCooldown_ = false;
        currentCooldown_ = 0.0f;
        UpdateCardAvailability();
    }
}

void SeedCard::OnPointerEnter(const engine::PointerEventData& /*data*/) {
    AudioManager* audio = AudioManager::Instance();
    if (audio != nullptr && cardButton_ && cardButton_->interactable()) {
        audio->PlayButtonHoverSound();
    }
}

void SeedCard::OnPointerClick(const engine::PointerEventData& /*data*/) {
    Log::Info(
        "卡牌 {0} 被点击，isSlotCard={1}, isInSelectionMode={2}, isSelected={3}, cardSlot={4}",
        gameObject()->name(), TrueFalse(isSlotCard_), TrueFalse(isInSelectionMode_),
        TrueFalse(isSelected_), TrueFalse(false));
    // Without the audio service the tap goes on and the checks below refuse what the greyed
    // state stands for.
    if (AudioManager* audio = AudioManager::Instance()) {
        if (cardButton_ && !cardButton_->interactable()) {
            audio->PlayDisabledSound();
            return;
        }
        audio->PlayPlantCardClickSound(isInSelectionMode_);
    }
    if (!isInSelectionMode_) {
        TryPlantCard();
    }
}

void SeedCard::TryPlantCard() {
    const PlantManager::PlantData* plant = GetPlantData();
    if (plant == nullptr) {
        Log::Error("卡牌 " + gameObject()->name() + " 的植物数据为空");
        return;
    }
    PlantManager* plants = PlantManager::Instance();
    // A second tap on the card whose plant is on the pointer puts it back.
    if (plants->IsDragging() && plants->CurrentSelectedPlant()->plantId == plantId_) {
        plants->CancelPlanting();
        return;
    }
    if (isOnCooldown_) {
        Log::Info("卡牌 " + plant->plantName + " 正在冷却中");
        return;
    }
    const ResourceManager* resources = ResourceManager::Instance();
    if (resources == nullptr || !resources->HasEnoughResource(ResourceType::Sunlight, sunCost_)) {
        Log::Info("阳光不足，无法使用 " + plant->plantName + " 卡牌");
        return;
    }
    if (plants->StartPlantingProcess(plantId_)) {
        Log::Info("开始 " + plant->plantName + " 的种植流程");
    }
}

void SeedCard::Reflect() {
    engine::Reflect<SeedCard>("SeedCard")
        .Field("cooldownMask", &SeedCard::cooldownMask)
        .Field("sunCostText", &SeedCard::sunCostText)
        .Field("iconImage", &SeedCard::iconImage)
        .Field("normalBackground", &SeedCard::normalBackground)
        .Field("rareBackground", &SeedCard::rareBackground)
        .Field("legendaryBackground", &SeedCard::legendaryBackground);
}

}  // namespace lawnkeep
