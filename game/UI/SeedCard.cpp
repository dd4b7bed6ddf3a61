/*
 * Runs one seed card in its two lives: picked in the selection panel, and planted from during a
 * level. In selection mode a tap clones the card into a slot and flies a copy there, and a tap on
 * that slot card flies a copy back to the panel card it came from. In game mode a tap starts
 * planting if the cooldown and sunlight allow it. Both modes meet in UpdateCardAvailability, which
 * must run after a change to the mode, selection, cooldown or sunlight for the card to look and
 * respond correctly. The plant id comes from the object's name, so that name has to be set before
 * Start.
 */
#include "game/UI/SeedCard.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "engine/render/Sprite.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/CardManager.h"
#include "game/Shared/Vector3Text.h"

namespace lawnkeep {

using engine::Log;
using ResourceType = ResourceManager::ResourceType;

namespace {

constexpr float kEnabledAlpha = 1.0f;
constexpr float kDisabledAlpha = 0.6f;
// A flight rises a little first, then crosses: 30 % and 70 % of flyDuration.
constexpr float kFlightRise = 20.0f;
constexpr float kRiseShare = 0.3f;
constexpr float kCrossShare = 0.7f;

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    // The size test comes first because std::equal reads as many characters from b as a has. The
    // casts are needed because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Strips spaces only, not tabs. For two spaces, "ab" and one space, first is 2 and the last letter
// is at 3, so 3 - 2 + 1 = 2 characters remain; text of spaces alone gives an empty string.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Null when no canvas lies above the object; the callers then finish their move without a flight.
engine::Transform* RootCanvasAbove(const engine::GameObject& object) {
    const auto* canvas = object.GetComponentInParent<engine::Canvas>();
    engine::Canvas* root = canvas != nullptr ? canvas->rootCanvas() : nullptr;
    return root != nullptr ? root->transform() : nullptr;
}

// Rise by kFlightRise, then cross to the target; false when the tweens cannot be queued.
engine::Sequence FlightTo(engine::Transform* flying, const engine::Vector3& target, float duration,
                          engine::Ease crossEase) {
    engine::Sequence flight = engine::Sequence::Create();
    // The rise is measured in the parent's local units, while the crossing ends at a world
    // position. A duration of 1 gives 0.3 for the rise and 0.7 for the crossing.
    const bool queued =
        flight.Append(engine::Tweens::LocalMoveY(flying, flying->localPosition().y + kFlightRise,
                                                 duration * kRiseShare)
                          .SetEase(engine::Ease::OutQuad)) &&
        flight.Append(
            engine::Tweens::Move(flying, target, duration * kCrossShare).SetEase(crossEase));
    if (!queued) {
        flight.Kill();
    }
    return flight;
}

}  // namespace

void SeedCard::Awake() {
    // The mode and flags are set afresh because a clone can start with its source's values. The
    // slot flag and the link to the original are left alone; SelectCard writes them after cloning.
    backgroundImage_ = GetComponent<engine::Image>();
    cardButton_ = GetComponent<engine::Button>();
    isInSelectionMode_ = true;
    isSelected_ = false;
    isOnCooldown_ = false;
    // A slot card is a clone of a subscribed panel card; it has not subscribed itself.
    subscribed_ = false;
    if (cooldownMask) {
        cooldownMask->SetFillAmount(0.0f);
    }
}

void SeedCard::Start() {
    // Start rather than Awake, because SelectCard and SeedBank name a clone only after making it
    // and the name decides the plant.
    InitializeCard();
}

// Cut down as a view first: a card that lands in the bank in the middle of play makes no copy
// of its long name.
std::string SeedCard::GetPlantIdFromName(const std::string& objectName) {
    std::string_view name = objectName;
    for (const char* role : {"_SlotCard", "_FlyingCard", "_ReturnFlyingCard"}) {
        if (name.find(role) == std::string_view::npos) {
            continue;
        }
        // The cut is at the first underscore, not where the role begins: "Rose_SlotCard" has it at
        // 4 and leaves "Rose". A name that begins with an underscore is left whole.
        const size_t underscore = name.find('_');
        if (underscore != std::string_view::npos && underscore > 0) {
            name = name.substr(0, underscore);
        }
        break;
    }
    // "Card_Rose" loses its 5-character prefix here and becomes "Rose".
    if (name.rfind("Card_", 0) == 0) {
        name.remove_prefix(5);
    }
    std::string id(name);
    // The marker is 7 characters long, and trimming removes a space left before it, so "Rose
    // (Clone)" becomes "Rose".
    if (const size_t clone = id.find("(Clone)"); clone != std::string::npos) {
        id = Trimmed(id.erase(clone, 7));
    }
    const PlantManager* plants = PlantManager::Instance();
    // Text that is no known id is tried as a plant name, ignoring case, and replaced by that
    // record's id. Text that matches neither is returned as it stands, and InitializeCard then
    // reports it.
    if (plants != nullptr && plants->GetPlantById(id) == nullptr) {
        for (const PlantManager::PlantData& record : plants->GetAllPlants()) {
            if (EqualsIgnoringCase(record.plantName, id)) {
                return record.plantId;
            }
        }
    }
    return id;
}

// Looked up anew on each call. The result is null without a PlantManager or for an unknown id, so
// callers have to check it.
const PlantManager::PlantData* SeedCard::GetPlantData() const {
    const PlantManager* plants = PlantManager::Instance();
    return plants != nullptr ? plants->GetPlantById(plantId_) : nullptr;
}

void SeedCard::InitializeCard() {
    // The id must be set first, since GetPlantData searches by it. Both error returns leave the
    // card unsubscribed, so it does not follow later sunlight changes.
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
    // The cost is copied before UpdateCardUI, which uses it for both the text and the background.
    sunCost_ = plant->sunCost;
    cooldownTime_ = plant->cooldown;
    UpdateCardUI();
    // The flag keeps a repeated call from adding the handler twice, and tells OnDestroy whether
    // there is one to remove.
    if (ResourceManager* resources = ResourceManager::Instance(); resources && !subscribed_) {
        resources->OnResourceChanged.Add(this, &SeedCard::OnResourceChanged);
        subscribed_ = true;
    }
    UpdateCardAvailability();
}

void SeedCard::OnDestroy() {
    // A copy destroyed before its Start has subscribed nothing, so it removes nothing.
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
    // Tiers are tested from the dearest down, and a missing sprite falls through to the next one.
    // If none fits, the image keeps the sprite it has.
    if (sunCost_ >= LEGENDARY_COST && legendaryBackground != nullptr) {
        backgroundImage_->SetSprite(legendaryBackground);
    } else if (sunCost_ >= RARE_COST && rareBackground != nullptr) {
        backgroundImage_->SetSprite(rareBackground);
    } else if (normalBackground != nullptr) {
        backgroundImage_->SetSprite(normalBackground);
    }
}

void SeedCard::UpdateCardAvailability() {
    // While picking, only an earlier pick disables the card; cost and cooldown count in game mode
    // alone.
    if (isInSelectionMode_) {
        SetCardEnabled(!isSelected_);
        return;
    }
    const ResourceManager* resources = ResourceManager::Instance();
    // Without a ResourceManager nothing is affordable, so the card is disabled and its cost turns
    // red.
    const bool affordable =
        resources != nullptr && resources->HasEnoughResource(ResourceType::Sunlight, sunCost_);
    SetCardEnabled(affordable && !isOnCooldown_);
    if (sunCostText) {
        // The colour follows sunlight alone: a card that is affordable but cooling down is
        // disabled with a black cost.
        sunCostText->SetColor(affordable ? engine::Color{0.0f, 0.0f, 0.0f, 1.0f}
                                         : engine::Color{1.0f, 0.0f, 0.0f, 1.0f});
    }
}

void SeedCard::SetCardEnabled(bool enabled) {
    if (cardButton_) {
        cardButton_->SetInteractable(enabled);
    }
    if (backgroundImage_) {
        // The current colour is read back so that only its alpha changes and any tint survives.
        engine::Color color = backgroundImage_->color();
        color.a = enabled ? kEnabledAlpha : kDisabledAlpha;
        backgroundImage_->SetColor(color);
    }
}

void SeedCard::OnResourceChanged(ResourceType type, int32_t /*oldAmount*/, int32_t /*newAmount*/) {
    // The amounts are ignored because UpdateCardAvailability asks the ResourceManager itself.
    if (type == ResourceType::Sunlight) {
        UpdateCardAvailability();
    }
}

void SeedCard::StartCooldown() {
    // A plant without a cooldown stays ready. This also guarantees that UpdateCooldown divides by
    // a positive time.
    if (cooldownTime_ <= 0.0f) {
        return;
    }
    currentCooldown_ = cooldownTime_;
    isOnCooldown_ = true;
    if (cooldownMask) {
        cooldownMask->SetFillAmount(1.0f);
    }
    // Disables the card at once; while the cooldown runs, Update moves only the mask.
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

void SeedCard::SwitchToSelectionMode() {
    isInSelectionMode_ = true;
    isSelected_ = false;
    // The mode and selection are set first because ResetCooldown ends by refreshing the
    // availability from them.
    ResetCooldown();
}

void SeedCard::SwitchToGameMode() {
    isInSelectionMode_ = false;
    // A cooldown already running is kept, unlike in the switch to selection mode.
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
        // The mask shows the share still to wait: 2.5 seconds left of 10 fill 0.25 of it.
        cooldownMask->SetFillAmount(currentCooldown_ / cooldownTime_);
    }
    // Availability is refreshed once, on the frame the time runs out, after the flag is cleared;
    // otherwise the card would stay disabled.
    if (currentCooldown_ <= 0.0f) {
        isOnCooldown_ = false;
        currentCooldown_ = 0.0f;
        UpdateCardAvailability();
    }
}

void SeedCard::OnPointerEnter(const engine::PointerEventData& /*data*/) {
    AudioManager* audio = AudioManager::Instance();
    // Disabled cards make no hover sound, nor does a card without a button.
    if (audio != nullptr && cardButton_ && cardButton_->interactable()) {
        audio->PlayButtonHoverSound();
    }
}

void SeedCard::OnPointerClick(const engine::PointerEventData& /*data*/) {
    Log::Info(
        "卡牌 {0} 被点击，isSlotCard={1}, isInSelectionMode={2}, isSelected={3}, cardSlot={4}",
        gameObject()->name(), TrueFalse(isSlotCard_), TrueFalse(isInSelectionMode_),
        TrueFalse(isSelected_), TrueFalse(static_cast<bool>(cardSlot_)));
    // Without the audio service the tap goes on and the checks below refuse what the greyed
    // state stands for.
    if (AudioManager* audio = AudioManager::Instance()) {
        // A disabled card answers with its own sound and goes no further, so neither picking nor
        // planting is tried.
        if (cardButton_ && !cardButton_->interactable()) {
            audio->PlayDisabledSound();
            return;
        }
        audio->PlayPlantCardClickSound(isInSelectionMode_);
    }
    // Must come before the picking branch: a slot card is in selection mode too and is not marked
    // selected, so it would otherwise try to take another slot.
    if (isInSelectionMode_ && isSlotCard_) {
        RemoveFromSlot();
        return;
    }
    if (isInSelectionMode_) {
        if (isSelected_) {
            Log::Info("卡牌 " + gameObject()->name() + " 已被选中，无法再次选择");
            return;
        }
        Log::Info("卡牌 {0} 尝试选卡，cardSlot = {1}", gameObject()->name(),
                  TrueFalse(static_cast<bool>(cardSlot_)));
        SelectCard();
        return;
    }
    TryPlantCard();
}

// The slot card is made at once, so the slot counts as taken while this card flies there.
void SeedCard::SelectCard() {
    CardManager* cards = CardManager::Instance();
    if (cards == nullptr) {
        Log::Error("找不到CardManager实例，无法选择卡牌");
        return;
    }
    Log::Info("开始选择卡牌，准备获取下一个可用卡槽");
    engine::RectTransform* slot = cards->GetNextAvailableCardSlot();
    // Returns before isSelected_ is set, so with no free slot the card stays available.
    if (slot == nullptr) {
        Log::Warning("获取下一个可用卡槽失败，返回null");
        return;
    }
    const engine::Vector3 slotPosition = slot->transform()->position();
    Log::Info("成功获取到下一个可用卡槽，位置: {0}", Vector3Text(slotPosition));
    // Set before the flight starts, so a second tap during it cannot take another slot.
    isSelected_ = true;

    engine::GameObject* slotObject =
        engine::GameObject::Instantiate(*gameObject(), slot->transform());
    slotObject->SetName(gameObject()->name() + "_SlotCard");
    // Hidden until the flying copy lands, though it already occupies its slot as a child.
    slotObject->SetActive(false);
    slotObject->transform()->SetLocalPosition({0.0f, 0.0f, 0.0f});
    slotObject->transform()->SetLocalScale({1.0f, 1.0f, 1.0f});
    if (auto* rect = slotObject->GetComponent<engine::RectTransform>()) {
        // The card is placed before landing is read below, so the flight ends where the slot card
        // will appear.
        rect->SetAnchoredPosition({0.0f, 0.0f});
        rect->Sync();
    }
    // Where the flying copy covers the slot card exactly, whatever the card's pivot.
    const engine::Vector3 landing = slotObject->transform()->position();
    auto* slotCard = slotObject->GetComponent<SeedCard>();
    // This link is how RemoveFromSlot later finds the panel card to release.
    slotCard->originalCard_ = this;
    slotCard->isInSelectionMode_ = true;
    slotCard->isSlotCard_ = true;
    cards->PreparePlantsOfCard(plantId_);

    engine::Transform* canvas = RootCanvasAbove(*gameObject());
    // Without a canvas there is nowhere to fly, so the slot card appears and the pick is
    // registered at once.
    if (canvas == nullptr) {
        Log::Error("找不到根Canvas对象，无法创建临时飞行卡牌");
        slotObject->SetActive(true);
        // The panel card is registered, not the slot clone; RemoveSelectedCard is given the same
        // card when the pick is undone.
        cards->AddSelectedCard(this);
        UpdateCardAvailability();
        return;
    }
    Log::Info("创建飞行卡牌，从位置 {0} 飞向 {1}", Vector3Text(transform()->position()),
              Vector3Text(slotPosition));
    engine::GameObject* flying = MakeFlyingCopy(canvas, "_FlyingCard");
    Log::Info("开始播放飞行卡牌动画");
    // The callback runs after the flight, when any of these objects may be gone. It therefore
    // holds handles and tests each one before use.
    const engine::Handle<engine::GameObject> flyingHandle(flying);
    const engine::Handle<engine::GameObject> slotHandle(slotObject);
    const engine::Handle<SeedCard> self(this);
    FlightTo(flying->transform(), landing, flyDuration, engine::Ease::OutQuad)
        .OnComplete([flyingHandle, slotHandle, self] {
            Log::Info("飞行动画完成");
            if (flyingHandle) {
                engine::Object::Destroy(flyingHandle.Get());
            }
            if (slotHandle) {
                slotHandle->SetActive(true);
            }
            SeedCard* card = self.Get();
            // The flying copy is removed and the slot card shown before this check, so both happen
            // even if the panel card has been destroyed.
            if (card == nullptr) {
                return;
            }
            const PlantManager::PlantData* plant = card->GetPlantData();
            Log::Info("卡片 {0} 已添加到选卡槽",
                      plant != nullptr ? plant->plantName : card->plantId_);
            // The pick is registered only on landing, later than the slot is taken.
            if (CardManager* manager = CardManager::Instance()) {
                manager->AddSelectedCard(card);
            }
            if (AudioManager* audio = AudioManager::Instance()) {
                audio->PlayCardSelectSound();
            }
        });
    Log::Info("动画序列创建完成，设置回调");
    // Greys the panel card now instead of when the flight ends.
    UpdateCardAvailability();
}

void SeedCard::RemoveFromSlot() {
    SeedCard* original = originalCard_.Get();
    // Without its panel card there is nothing to release, so the slot card stays where it is.
    if (original == nullptr) {
        Log::Warning("卡槽卡牌没有关联的原始卡牌，无法取消选择");
        return;
    }
    engine::Transform* canvas = RootCanvasAbove(*gameObject());
    if (canvas == nullptr) {
        // DeselectCard clears the flag, unregisters the pick and refreshes the panel card in one
        // step, as there is no flight to wait for.
        original->DeselectCard();
        engine::Object::Destroy(gameObject());
        return;
    }
    // Made while this card still sits in its slot, because the copy takes its starting position
    // from it.
    engine::GameObject* flying = MakeFlyingCopy(canvas, "_ReturnFlyingCard");
    // The pick is undone now, but the panel card is refreshed only when the copy lands, so it
    // stays grey during the flight.
    original->isSelected_ = false;
    if (CardManager* cards = CardManager::Instance()) {
        cards->RemoveSelectedCard(original);
    }
    // This slot card is destroyed before the flight ends, so the callback captures no pointer to
    // it.
    const engine::Handle<engine::GameObject> flyingHandle(flying);
    const engine::Handle<SeedCard> originalHandle(original);
    FlightTo(flying->transform(), original->transform()->position(), flyDuration,
             engine::Ease::InQuad)
        .OnComplete([flyingHandle, originalHandle] {
            if (flyingHandle) {
                engine::Object::Destroy(flyingHandle.Get());
            }
            SeedCard* card = originalHandle.Get();
            if (card == nullptr) {
                return;
            }
            card->UpdateCardAvailability();
            if (AudioManager* audio = AudioManager::Instance()) {
                audio->PlayCardSelectSound();
            }
            const PlantManager::PlantData* plant = card->GetPlantData();
            Log::Info("卡片 " + (plant != nullptr ? plant->plantName : card->plantId_) +
                      " 已从选卡槽移除");
        });
    // Out of the slot at once, so the slot is free for the next pick.
    gameObject()->SetActive(false);
    // Destroy takes effect only at the end of the frame, so detaching is what empties the slot
    // now.
    transform()->SetParent(nullptr);
    engine::Object::Destroy(gameObject());
}

// Clones this card under the canvas as a picture for a flight. The caller has to destroy it, which
// both callers do when the flight completes.
engine::GameObject* SeedCard::MakeFlyingCopy(engine::Transform* canvas, const std::string& suffix) {
    const engine::Vector3 from = transform()->position();
    engine::GameObject* flying = engine::GameObject::Instantiate(*gameObject(), canvas);
    flying->SetName(gameObject()->name() + suffix);
    flying->SetActive(true);
    if (auto* card = flying->GetComponent<SeedCard>()) {
        // With its card and button components disabled, the copy is meant to be seen, not used,
        // while it travels.
        card->SetEnabled(false);
    }
    if (auto* button = flying->GetComponent<engine::Button>()) {
        button->SetEnabled(false);
    }
    // Cloning under another parent need not keep the place on screen, so the world position is
    // restored.
    flying->transform()->SetPosition(from);
    return flying;
}

void SeedCard::DeselectCard() {
    // A card that is not selected has nothing to undo, so a repeated call does not unregister it
    // twice.
    if (!isSelected_) {
        return;
    }
    isSelected_ = false;
    if (CardManager* cards = CardManager::Instance()) {
        cards->RemoveSelectedCard(this);
    }
    UpdateCardAvailability();
}

void SeedCard::TryPlantCard() {
    const PlantManager::PlantData* plant = GetPlantData();
    if (plant == nullptr) {
        Log::Error("卡牌 " + gameObject()->name() + " 的植物数据为空");
        return;
    }
    // Needs no null check: GetPlantData returns a record only when the PlantManager exists.
    PlantManager* plants = PlantManager::Instance();
    // A second tap on the card whose plant is on the pointer puts it back.
    if (plants->IsDragging() && plants->CurrentSelectedPlant()->plantId == plantId_) {
        // Comes before the cooldown and sunlight tests, which do not matter for putting a plant
        // back.
        plants->CancelPlanting();
        return;
    }
    if (isOnCooldown_) {
        Log::Info("卡牌 " + plant->plantName + " 正在冷却中");
        return;
    }
    const ResourceManager* resources = ResourceManager::Instance();
    // Checked again here because a tap can arrive without the interactable test when there is no
    // AudioManager.
    if (resources == nullptr || !resources->HasEnoughResource(ResourceType::Sunlight, sunCost_)) {
        Log::Info("阳光不足，无法使用 " + plant->plantName + " 卡牌");
        return;
    }
    // Only the planting process begins here. This card neither spends sunlight nor starts its
    // cooldown at this point; the cooldown comes through SeedBank::StartCardCooldown.
    if (plants->StartPlantingProcess(plantId_)) {
        Log::Info("开始 " + plant->plantName + " 的种植流程");
    }
}

void SeedCard::Reflect() {
    // Mode, selection, cooldown and slot state are not registered; they are set while the game
    // runs.
    engine::Reflect<SeedCard>("SeedCard")
        .Field("cooldownMask", &SeedCard::cooldownMask)
        .Field("sunCostText", &SeedCard::sunCostText)
        .Field("iconImage", &SeedCard::iconImage)
        .Field("normalBackground", &SeedCard::normalBackground)
        .Field("rareBackground", &SeedCard::rareBackground)
        .Field("legendaryBackground", &SeedCard::legendaryBackground)
        .Field("flyDuration", &SeedCard::flyDuration);
}

}  // namespace lawnkeep
