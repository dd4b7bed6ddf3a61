/*
 * Runs the choosing of plant cards before a level and hands the chosen bank over to play. The UI
 * manager's show event builds a grid of cards from the plant list and slides the panel in; the
 * hide event slides it out and switches the cards to game mode. Picks live in two places, the
 * selectedCards_ list and the children of the card slots, and clearing has to empty both.
 * isGameMode_ tells choosing from play and gates the start button and cooldowns, while
 * isAnimating_ lets one panel slide run at a time. The start button notifies the UI manager, then
 * starts two timed routines, one dropping the first suns and one loading and starting the level.
 */
#include "game/Managers/CardManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectQuery.h"
#include "engine/core/Random.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/UiTweens.h"
#include "game/Collectibles/SunlightGenerator.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/DialogueManager.h"
#include "game/Managers/GameManager.h"
#include "game/Managers/LevelConfigSO.h"
#include "game/Managers/LevelManager.h"
#include "game/Managers/PlantDataSO.h"
#include "game/Managers/PlantManager.h"
#include "game/Managers/UIManager.h"
#include "game/UI/GloveButton.h"
#include "game/UI/SeedCard.h"
#include "game/UI/ShovelButton.h"

namespace lawnkeep {

using engine::GameObject;
using engine::Log;
using engine::NextFrame;
using engine::WaitForSeconds;

namespace {

// Ten tries with 0.1 s between them give the UI manager about one second to appear before
// RegisterUIEvents gives up.
constexpr int kUiRegistrationTries = 10;
constexpr float kUiRegistrationWait = 0.1f;
constexpr float kRandomPickInterval = 0.25f;
// Counted from the start click, the suns fall at about 1.5, 2.3 and 3.1 seconds, so the first
// comes after the level start delay of 1.0 second has run out.
constexpr float kFirstSunDelay = 1.5f;
constexpr float kSunInterval = 0.8f;
constexpr int kInitialSunCount = 3;
constexpr float kLevelStartDelay = 1.0f;
constexpr float kDialogueDelay = 0.5f;
// Passed as the z of the viewport point, which a perspective camera needs to turn a screen
// position into a world one.
constexpr float kDepthFromCamera = 10.0f;

// Destruction waits for the end of the frame; taken out of its slot first, a card frees the
// slot for the next pick in the same frame.
void DestroyAtOnce(engine::Transform& child) {
    child.SetParent(nullptr);
    engine::Object::Destroy(child.gameObject());
}

}  // namespace

// A duplicate that fails to claim the instance returns before it adds listeners or clears slots,
// so the scene objects both might refer to are touched by one manager only.
void CardManager::Awake() {
    if (!ClaimInstance()) {
        return;
    }
    InitializeCardSystem();
}

void CardManager::InitializeCardSystem() {
    ValidateReferences();
    // A card lands in the bank as its flight ends, which may be after play has begun.
    selectedCards_.reserve(static_cast<size_t>(std::max(maxSelectedCards, 0)));
    if (cardSelectionPanel) {
        // Only the x of the stored position is used later; the y always comes from startYPosition
        // or targetYPosition. The panel is parked at the start height here so that it is out of
        // place before the first slide.
        originalPosition_ = cardSelectionPanel->anchoredPosition();
        cardSelectionPanel->SetAnchoredPosition({originalPosition_.x, startYPosition});
    } else {
        Log::Error("卡片选择面板未分配！请在Inspector中设置cardSelectionPanel引用");
    }
    // Registration runs as a routine because the UI manager may wake after this object.
    StartCoroutine(RegisterUIEvents());
    InitializeStartGameButton();
    if (resetSelectionButton) {
        resetSelectionButton->onClick.Add(this, &CardManager::ResetCardSelection);
    } else {
        Log::Warning("重新选卡按钮未分配，跳过初始化");
    }
    if (randomSelectionButton) {
        randomSelectionButton->onClick.Add(this, &CardManager::RandomCardSelection);
    } else {
        Log::Warning("随机选卡按钮未分配，跳过初始化");
    }
    // Comes last so that cards left under the slots in the scene are removed and the start button
    // ends up disabled, whatever the earlier steps did.
    ClearSelectedCards();
}

// Reports missing references but stops nothing; the methods that use them make their own checks
// and return early.
void CardManager::ValidateReferences() const {
    if (!cardSelectionPanel) {
        Log::Error("卡片选择面板(cardSelectionPanel)未设置！请在Inspector中分配引用");
    }
    if (cardPrefab == nullptr) {
        Log::Error("卡片预制体(cardPrefab)未设置！请在Inspector中分配引用");
    }
    if (!cardContentTransform) {
        Log::Error("卡片容器(cardContentTransform)未设置！请在Inspector中分配引用");
    }
    if (!seedBankTransform) {
        Log::Error("SeedBank容器(seedBankTransform)未设置！请在Inspector中分配引用");
    }
    if (!HasSlots()) {
        Log::Error("卡片槽位(cardSlots)未设置！请在Inspector中分配至少一个槽位");
    }
}

void CardManager::InitializeStartGameButton() {
    if (!startGameButton) {
        Log::Error("开始游戏按钮未分配！请在Inspector中设置startGameButton引用");
        return;
    }
    startGameButton->onClick.Add(this, &CardManager::OnStartGameButtonClicked);
    UpdateStartGameButton();
}

// The button can be pressed exactly when the selection list has an entry. The methods that change
// the list call this afterwards, and a new one that changes it has to do the same or the button
// goes stale.
void CardManager::UpdateStartGameButton() {
    if (startGameButton) {
        startGameButton->SetInteractable(!selectedCards_.empty());
    }
}

// Polls until the UI manager exists or the tries run out. If it is already there, the loop is
// skipped and both handlers are added without a wait.
engine::Routine CardManager::RegisterUIEvents() {
    int retries = 0;
    while (UIManager::Instance() == nullptr && retries < kUiRegistrationTries) {
        ++retries;
        co_await WaitForSeconds{kUiRegistrationWait};
        if (debugMode) {
            Log::Info("等待UIManager初始化，重试次数: {0}/{1}", retries, kUiRegistrationTries);
        }
    }
    // Asked for again after the loop, since the loop ends both on success and on running out of
    // tries, and only this pointer tells which.
    UIManager* ui = UIManager::Instance();
    if (ui == nullptr) {
        Log::Warning("无法获取UIManager实例，将不会响应UI事件");
        co_return;
    }
    if (debugMode) {
        Log::Info("成功获取UIManager实例，注册事件");
    }
    ui->OnShowChoosePlantsPanel.Add(this, &CardManager::OnShowChoosePlantsPanel);
    ui->OnHideChoosePlantsPanel.Add(this, &CardManager::OnHideChoosePlantsPanel);
}

void CardManager::Start() {
    if (Instance() != this) {
        return;  // a duplicate on its way out
    }
    if (autoShowOnStart) {
        StartCoroutine(DelayedShowCards());
    }
}

// Takes back the two handlers added by RegisterUIEvents, so the UI manager does not call into a
// destroyed object. On shutdown the UI manager may be gone first, hence the test.
void CardManager::OnDestroy() {
    if (UIManager* ui = UIManager::Instance()) {
        ui->OnShowChoosePlantsPanel.Remove(this, &CardManager::OnShowChoosePlantsPanel);
        ui->OnHideChoosePlantsPanel.Remove(this, &CardManager::OnHideChoosePlantsPanel);
    }
}

// The show path without a UI event, used when autoShowOnStart is set. The one frame of waiting
// lets the other objects finish their own Start before the plant list is read; with no unlocked
// plant nothing is shown.
engine::Routine CardManager::DelayedShowCards() {
    co_await NextFrame{};
    const PlantManager* plants = PlantManager::Instance();
    if (plants == nullptr || plants->GetUnlockedPlants().empty()) {
        if (debugMode) {
            Log::Warning("没有找到已解锁的植物，无法显示卡片");
        }
        co_return;
    }
    GenerateCards();
    ShowCardSelection();
    InitializeCardSlots();
    if (debugMode) {
        Log::Info("已手动初始化卡片选择界面");
    }
}

void CardManager::OnShowChoosePlantsPanel() {
    if (debugMode) {
        Log::Info("收到显示植物选择面板事件");
    }
    GenerateCards();
    ShowCardSelection();
    // Has to be cleared before InitializeCardSlots, which reads it to choose the mode of the
    // cards. It also arms the start button again after an earlier level.
    isGameMode_ = false;
    InitializeCardSlots();
}

void CardManager::OnHideChoosePlantsPanel() {
    if (debugMode) {
        Log::Info("收到隐藏植物选择面板事件");
    }
    HideCardSelection();
    // From here on a further start tap is ignored and StartCardCooldown is accepted.
    isGameMode_ = true;
    // The list and the slots are walked separately, since a card may be in one and not the other;
    // a card found in both is switched twice. Only those in slots also have their slot flag
    // cleared.
    for (SeedCard* card : SelectedCards()) {
        card->SwitchToGameMode();
    }
    for (const auto& slot : cardSlots) {
        if (!slot) {
            continue;
        }
        for (engine::Transform* child : slot->transform()->children()) {
            if (auto* card = child->gameObject()->GetComponent<SeedCard>()) {
                card->SwitchToGameMode();
                card->SetSlotCard(false);
            }
        }
    }
}

// Rebuilds the grid from nothing on each showing, so reopening the panel does not double the
// cards. The old ones go before the checks, which means a failed check leaves the grid empty.
void CardManager::GenerateCards() {
    ClearGeneratedCards();
    if (cardPrefab == nullptr || !cardContentTransform) {
        Log::Error("卡片预制体或内容容器未设置！");
        return;
    }
    const PlantManager* plants = PlantManager::Instance();
    if (plants == nullptr) {
        Log::Error("找不到PlantManager实例！");
        return;
    }
    std::vector<const PlantManager::PlantData*> selectable;
    for (const PlantManager::PlantData& plant : plants->GetAllPlants()) {
        // A plant is offered only if it has an asset and that asset agrees to be shown; the unlock
        // state is not tested here.
        const PlantDataSO* asset = plants->GetPlantAsset(plant.plantId);
        if (asset != nullptr && asset->ShouldShowInCardSelection()) {
            selectable.push_back(&plant);
        }
    }
    if (debugMode) {
        Log::Info("找到 {0} 个已解锁的植物", selectable.size());
    }
    for (const PlantManager::PlantData* plant : selectable) {
        GameObject* object = GameObject::Instantiate(*cardPrefab, cardContentTransform.Get());
        // The object's name is the only place where this method puts the plant's id.
        object->SetName(plant->plantId);
        auto* card = object->GetComponent<SeedCard>();
        if (card == nullptr) {
            continue;
        }
        card->SwitchToSelectionMode();
        generatedCards_.emplace_back(card);
        if (debugMode) {
            Log::Info("已创建卡片: " + plant->plantName + " (ID: " + plant->plantId + ")");
        }
    }
    // The layout pass goes before ArrangeCards, so the positions computed there are the last ones
    // written.
    if (auto* content = cardContentTransform->gameObject()->GetComponent<engine::RectTransform>()) {
        engine::LayoutRebuilder::RebuildImmediate(content);
        if (debugMode) {
            Log::Info("已更新Content布局");
        }
    }
    ArrangeCards();
}

void CardManager::ClearGeneratedCards() {
    // A card may have been destroyed elsewhere, in which case its handle tests false and is
    // skipped. The list is emptied at once even though the objects last until the end of the
    // frame.
    for (const auto& card : generatedCards_) {
        if (card) {
            engine::Object::Destroy(card->gameObject());
        }
    }
    generatedCards_.clear();
}

// Places the cards row by row from the top left corner, then makes the content large enough to
// hold them.
void CardManager::ArrangeCards() {
    if (!cardContentTransform || generatedCards_.empty()) {
        return;
    }
    auto* content = cardContentTransform->gameObject()->GetComponent<engine::RectTransform>();
    if (content == nullptr) {
        Log::Error("Content容器没有RectTransform组件!");
        return;
    }
    // A setting of zero or less counts as one card per row, which keeps the division and the
    // remainder below from dividing by zero.
    const int32_t perRow = std::max(cardsPerRow, 1);
    const auto count = static_cast<int32_t>(generatedCards_.size());
    // Division rounded up: 10 cards at 4 per row give (10 + 3) / 4 = 3 rows, the last one holding
    // 2.
    const int32_t rows = (count + perRow - 1) / perRow;
    for (int32_t i = 0; i < count; ++i) {
        SeedCard* card = generatedCards_[static_cast<size_t>(i)].Get();
        auto* rect = card != nullptr ? card->GetComponent<engine::RectTransform>() : nullptr;
        if (rect == nullptr) {
            continue;
        }
        // The remainder gives the column and the quotient the row. With 4 per row, card 5 lands in
        // column 1 of row 1; at a width of 100 and a spacing of 10 its x is 110.
        const float x = (cardSize.x + cardSpacing.x) * static_cast<float>(i % perRow);
        const float y = -(cardSize.y + cardSpacing.y) * static_cast<float>(i / perRow);
        rect->SetSizeDelta(cardSize);
        // Anchors and pivot all sit at the top left corner, so x counts rightwards from the
        // content's edge and rows go down as y turns negative. With another anchor the same
        // numbers would land elsewhere.
        rect->SetAnchorMin({0.0f, 1.0f});
        rect->SetAnchorMax({0.0f, 1.0f});
        rect->SetPivot({0.0f, 1.0f});
        rect->SetAnchoredPosition({x, y});
        if (debugMode) {
            Log::Info("Card {0} position: {1}, {2}", i, x, y);
        }
    }
    // There is one gap fewer than there are cells: 4 columns of 100 with a spacing of 10 need 4 *
    // 100 + 3 * 10 = 430. The width is that of a full row even if fewer cards exist.
    const engine::Vector2 needed{
        cardSize.x * static_cast<float>(perRow) + cardSpacing.x * static_cast<float>(perRow - 1),
        cardSize.y * static_cast<float>(rows) + cardSpacing.y * static_cast<float>(rows - 1)};
    const engine::Vector2 size = content->sizeDelta();
    // The content only grows. A size set larger in the scene, or left by a longer list, is kept on
    // each axis.
    if (size.x < needed.x || size.y < needed.y) {
        content->SetSizeDelta({std::max(size.x, needed.x), std::max(size.y, needed.y)});
    }
}

// Brings the generated cards into the mode that isGameMode_ names; the cards in the slots are not
// touched. Callers therefore set the flag and generate the cards first.
void CardManager::InitializeCardSlots() {
    if (!HasSlots() || generatedCards_.empty()) {
        return;
    }
    for (const auto& card : generatedCards_) {
        if (!card) {
            continue;
        }
        if (isGameMode_) {
            card->SwitchToGameMode();
        } else {
            card->SwitchToSelectionMode();
        }
    }
    if (debugMode) {
        Log::Info("已为 {0} 张卡片设置模式，当前模式：{1}", generatedCards_.size(),
                  isGameMode_ ? "游戏模式" : "选卡模式");
    }
}

void CardManager::ShowCardSelection() {
    if (!cardSelectionPanel) {
        Log::Error("无法显示卡片选择面板：cardSelectionPanel未设置");
        return;
    }
    // A call made while the panel is sliding either way is dropped, not queued, so two tweens
    // never pull at the same position.
    if (isAnimating_) {
        return;
    }
    isAnimating_ = true;
    // Activated before the slide, because a finished HideCardSelection leaves the panel inactive.
    // The position is then reset so that each slide starts from the same height.
    cardSelectionPanel->gameObject()->SetActive(true);
    cardSelectionPanel->SetAnchoredPosition({originalPosition_.x, startYPosition});
    engine::UiTweens::AnchorPosY(cardSelectionPanel.Get(), targetYPosition, animationDuration)
        .SetEase(animationEase)
        .OnComplete([self = engine::Handle<CardManager>(this)] {
            if (self) {
                self->isAnimating_ = false;
                Log::Info("卡片选择面板动画完成");
            }
        });
    if (debugMode) {
        Log::Info("开始播放卡片面板动画");
    }
}

void CardManager::HideCardSelection() {
    if (!cardSelectionPanel || isAnimating_) {
        return;
    }
    isAnimating_ = true;
    // The panel may outlive this manager (a scene change), so the tween holds a handle.
    engine::UiTweens::AnchorPosY(cardSelectionPanel.Get(), startYPosition, animationDuration)
        .SetEase(engine::Ease::InBack)
        .OnComplete([self = engine::Handle<CardManager>(this)] {
            if (!self) {
                return;
            }
            self->isAnimating_ = false;
            // The panel is switched off only once the slide has ended, or it would vanish at once;
            // it is tested again because it may have been destroyed during the tween.
            if (self->cardSelectionPanel) {
                self->cardSelectionPanel->gameObject()->SetActive(false);
            }
            Log::Info("卡片选择面板已隐藏");
        });
}

// More slots than maxSelectedCards still take a card; only the selection list is capped.
engine::RectTransform* CardManager::GetNextAvailableCardSlot() const {
    if (!HasSlots()) {
        Log::Warning("没有可用的卡片槽位");
        return nullptr;
    }
    for (const auto& slot : cardSlots) {
        // A slot is free when it has no child. DestroyAtOnce detaches a card before destroying it
        // for this test: a card still attached would hold its slot until the end of the frame.
        if (slot && slot->transform()->childCount() == 0) {
            return slot.Get();
        }
    }
    // Both branches lead to the same null result; the count only decides whether it is logged as
    // an ordinary full bank or as a mismatch between list and slots.
    if (static_cast<int32_t>(selectedCards_.size()) >= maxSelectedCards) {
        Log::Info("所有卡片槽位已满，无法添加更多卡片");
    } else {
        Log::Warning("找不到可用的卡片槽位，但选中的卡片数量小于最大允许数量");
    }
    return nullptr;
}

// Refuses null, a card already listed, and any card beyond the cap: with a maximum of 6 the
// seventh call changes nothing. The caller gets no sign of a refusal.
void CardManager::AddSelectedCard(SeedCard* card) {
    if (card == nullptr || static_cast<int32_t>(selectedCards_.size()) >= maxSelectedCards) {
        return;
    }
    const engine::Handle<SeedCard> handle(card);
    if (std::find(selectedCards_.begin(), selectedCards_.end(), handle) != selectedCards_.end()) {
        return;
    }
    selectedCards_.push_back(handle);
    Log::Info("卡片 {0} 已添加到选择列表，当前选中: {1}/{2}", card->GetPlantId(),
              selectedCards_.size(), maxSelectedCards);
    UpdateStartGameButton();
}

// Passes the card's plant to the plant manager together with the current level's configuration,
// and does nothing unless both managers and a configuration are there.
void CardManager::PreparePlantsOfCard(const std::string& plantId) const {
    const LevelManager* levels = LevelManager::Instance();
    PlantManager* plants = PlantManager::Instance();
    if (plants != nullptr && levels != nullptr && levels->CurrentLevelConfig() != nullptr) {
        plants->PreparePlantCopies(plantId, *levels->CurrentLevelConfig());
    }
}

void CardManager::RemoveSelectedCard(SeedCard* card) {
    const auto found =
        std::find(selectedCards_.begin(), selectedCards_.end(), engine::Handle<SeedCard>(card));
    // The null test stands beside the search result so that a null argument erases nothing,
    // whatever the search found, and is not dereferenced for the log line.
    if (card == nullptr || found == selectedCards_.end()) {
        return;
    }
    selectedCards_.erase(found);
    Log::Info("卡片 {0} 已从选择列表移除，当前选中: {1}/{2}", card->GetPlantId(),
              selectedCards_.size(), maxSelectedCards);
    UpdateStartGameButton();
}

// Leaves out cards that have been destroyed, so the result may be shorter than the list. The raw
// pointers are for use at once, not for keeping across a wait.
std::vector<SeedCard*> CardManager::SelectedCards() const {
    std::vector<SeedCard*> cards;
    for (const auto& card : selectedCards_) {
        if (card) {
            cards.push_back(card.Get());
        }
    }
    return cards;
}

// The cards go back at once, without a return flight.
void CardManager::ResetCardSelection() {
    Log::Info("重新选卡，清空当前选择");
    for (const auto& slot : cardSlots) {
        if (!slot) {
            continue;
        }
        // A copy, because DestroyAtOnce detaches each child and so changes the slot's own list
        // while the loop is running.
        const std::vector<engine::Transform*> children = slot->transform()->children();
        for (engine::Transform* child : children) {
            auto* card = child->gameObject()->GetComponent<SeedCard>();
            // The original is deselected while the slot's card still exists to lead to it.
            // RandomCardSelection depends on this, since it passes over cards that remain
            // selected.
            if (card != nullptr && card->OriginalCard() != nullptr) {
                card->OriginalCard()->DeselectCard();
            }
            DestroyAtOnce(*child);
        }
    }
    selectedCards_.clear();
    UpdateStartGameButton();
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayButtonClickSound();
    }
}

void CardManager::RandomCardSelection() {
    Log::Info("开始随机选卡");
    // Starts from an empty bank, so the slots are free and the earlier picks can be drawn again.
    ResetCardSelection();
    if (generatedCards_.empty()) {
        Log::Warning("没有可供选择的卡片");
        return;
    }
    std::vector<engine::Handle<SeedCard>> candidates;
    for (const auto& card : generatedCards_) {
        if (card && !card->IsSelected()) {
            candidates.push_back(card);
        }
    }
    ShuffleList(candidates);
    // The smallest of three limits wins: with a maximum of 6, 9 candidates and 4 slots, 4 cards
    // are picked. Without the slot limit the last clicks would find no place.
    auto count = std::min(maxSelectedCards, static_cast<int32_t>(candidates.size()));
    if (HasSlots()) {
        count = std::min(count, static_cast<int32_t>(cardSlots.size()));
    }
    Log::Info("随机选择 {0} 张卡片，共有 {1} 张可选卡片", count, candidates.size());
    // The shuffled list is moved into the routine, which outlives this call, so the candidates
    // must not be used after this line.
    StartCoroutine(SelectCardsWithDelay(std::move(candidates), count));
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayButtonClickSound();
    }
}

// Fisher-Yates from the end.
template <class T>
void CardManager::ShuffleList(std::vector<T>& list) {
    auto n = static_cast<int>(list.size());
    while (n > 1) {
        // The pick is made from the part not yet settled, including its last element, and swapped
        // to the end of it. With 4 elements the index runs from 0 to 3 and the element drawn goes
        // to 3; the next round leaves that one alone. Drawing its own place leaves an element
        // where it is, which an even shuffle needs.
        const int k = engine::Random::Range(0, n);
        --n;
        std::swap(list[static_cast<size_t>(k)], list[static_cast<size_t>(n)]);
    }
}

// Each click claims its slot at once, so the flights overlap without competing for slots.
engine::Routine CardManager::SelectCardsWithDelay(std::vector<engine::Handle<SeedCard>> cards,
                                                  int32_t count) {
    // The list is held by value and therefore lives across the waits, but the cards in it may not:
    // a handle that has gone empty is skipped, though its interval still passes. Five picks are
    // clicked at 0, 0.25, 0.5, 0.75 and 1.0 seconds.
    for (int32_t i = 0; i < count && i < static_cast<int32_t>(cards.size()); ++i) {
        if (SeedCard* card = cards[static_cast<size_t>(i)].Get()) {
            // Goes through the same click handler as a player's tap, so a random pick follows the
            // same path as a manual one.
            card->OnPointerClick(engine::PointerEventData{});
        }
        co_await WaitForSeconds{kRandomPickInterval};
    }
}

void CardManager::OnStartGameButtonClicked() {
    // A tap that meets the button again as the panel slides away must not start the level a
    // second time: the first start already put the bank in play.
    if (isGameMode_) {
        return;
    }
    if (selectedCards_.empty()) {
        Log::Info("请至少选择一张卡片！");
        return;
    }
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayButtonClickSound();
    }
    // Glove and shovel are optional: a missing one is logged and the start goes on. A missing UI
    // manager further down ends it before either routine is started.
    if (GloveButton* glove = GloveButton::Instance()) {
        glove->EnableButton();
    } else {
        Log::Warning("无法启用手套按钮，GloveButton.Instance为null");
    }
    if (ShovelButton* shovel = ShovelButton::Instance()) {
        shovel->EnableButton();
    } else {
        Log::Warning("无法启用铲子按钮，ShovelButton.Instance为null");
    }
    UIManager* ui = UIManager::Instance();
    if (ui == nullptr) {
        if (debugMode) {
            Log::Warning("无法通知UI管理器结束选卡：UIManager.Instance为null");
        }
        return;
    }
    // The UI manager is told first, then both routines run side by side on their own delays;
    // neither waits for the other.
    ui->OnFinishChoosingPlantsButtonClicked();
    StartCoroutine(DropInitialSunlight());
    StartCoroutine(StartLevelAfterUITransition());
}

engine::Routine CardManager::DropInitialSunlight() {
    co_await WaitForSeconds{kFirstSunDelay};
    for (int i = 0; i < kInitialSunCount; ++i) {
        // Looked up again after every wait: the scene may have been left and loaded anew.
        auto* generator = engine::FindObjectOfType<SunlightGenerator>();
        if (generator == nullptr) {
            Log::Warning("未找到阳光生成器，无法生成初始阳光");
            co_return;
        }
        // Viewport coordinates run from 0 to 1 across the screen, so the point falls in the middle
        // three fifths of the width and in the upper part of the height.
        const engine::Vector3 view{engine::Random::Range(0.2f, 0.8f),
                                   engine::Random::Range(0.6f, 0.9f), kDepthFromCamera};
        const engine::Camera* camera = engine::Camera::main();
        // With no main camera the viewport numbers are used unchanged as a world position.
        const engine::Vector3 point = camera != nullptr ? camera->ViewportToWorldPoint(view) : view;
        static_cast<void>(generator->GenerateSingleSunlight(point, true));
        co_await WaitForSeconds{kSunInterval};
    }
}

// Loading again stops the first run the UI hand-over started; the level then starts anew.
engine::Routine CardManager::StartLevelAfterUITransition() {
    co_await WaitForSeconds{kLevelStartDelay};
    LevelManager* levels = LevelManager::Instance();
    if (levels == nullptr) {
        Log::Error("场景中没有LevelManager组件，无法启动关卡");
        co_return;
    }
    const GameManager* game = GameManager::Instance();
    // The level is at least 1: a missing game manager gives 1, an index of 0 becomes 1, and an
    // index of 3 stays 3.
    const int32_t level = std::max(game != nullptr ? game->CurrentLevelIndex() : 1, 1);
    // A level that fails to load ends the routine here, before any change of music and before
    // StartGame.
    if (!levels->LoadLevel(level)) {
        Log::Error("无法加载关卡配置，请确保Resources/config/Level下有Level_{0}.asset文件", level);
        co_return;
    }
    engine::AssetStore* store = engine::AssetStore::Main();
    // The asset is fetched for its music and dialogue. If it is missing, the level still starts,
    // with the general gameplay music and no dialogue.
    const LevelConfigSO* config =
        store != nullptr ? store->Load<LevelConfigSO>(std::string(LevelConfigSO::RESOURCE_FOLDER) +
                                                      "/" + LevelConfigSO::FileName(level))
                         : nullptr;
    if (config != nullptr) {
        if (AudioManager* audio = AudioManager::Instance()) {
            audio->SwitchToBattleMusicByLevel(config);
            if (debugMode) {
                Log::Info("已切换到关卡 {0} 的战斗音乐：{1}", level, config->battleMusicKey);
            }
        }
        // The dialogue manager is checked before the wait too, so a scene without one loses no
        // time.
        if (config->hasDialogue && DialogueManager::Instance() != nullptr) {
            if (debugMode) {
                Log::Info("关卡 {0} 配置了对话，先显示对话再开始游戏", level);
            }
            co_await WaitForSeconds{kDialogueDelay};
            // The manager belongs to the scene: it may be gone after the wait. The level's
            // asset is not: the store keeps what it loaded for the whole run.
            if (DialogueManager* shown = DialogueManager::Instance()) {
                shown->StartDialogue(config->dialogues);
            }
        }
    } else {
        Log::Error("无法加载关卡配置 " + LevelConfigSO::FileName(level));
        if (AudioManager* audio = AudioManager::Instance()) {
            audio->SwitchToGameplayMusic();
        }
    }
    levels = LevelManager::Instance();  // the dialogue's wait may have outlived it
    if (levels == nullptr) {
        co_return;
    }
    levels->StartGame();
    if (debugMode) {
        Log::Info("关卡 {0} 已加载，开始生成僵尸", level);
    }
}

// Finds the card by plant id among the slots' children and cools down the first match only.
// Outside game mode, with an empty id or with no match, it logs a warning and changes nothing.
void CardManager::StartCardCooldown(const std::string& plantId) {
    if (plantId.empty()) {
        Log::Warning("尝试启动冷却的植物ID为空");
        return;
    }
    if (!isGameMode_ || !HasSlots()) {
        Log::Warning("当前不是游戏模式或种子槽未设置，无法启动卡片冷却");
        return;
    }
    for (const auto& slot : cardSlots) {
        if (!slot) {
            continue;
        }
        for (engine::Transform* child : slot->transform()->children()) {
            auto* card = child->gameObject()->GetComponent<SeedCard>();
            if (card != nullptr && card->GetPlantId() == plantId) {
                card->StartCooldown();
                Log::Info("卡片 {0} 开始冷却", plantId);
                return;
            }
        }
    }
    Log::Warning("未在种子槽中找到ID为 {0} 的卡片，无法启动冷却", plantId);
}

// The start button goes dark with the selection, so a restarted level asks for cards again.
void CardManager::ClearSelectedCards() {
    selectedCards_.clear();
    DestroySlotChildren();
    UpdateStartGameButton();
}

void CardManager::ClearAllCardSlots() {
    ClearSelectedCards();
    if (debugMode) {
        Log::Info("已清理所有卡槽中的卡牌");
    }
}

// Works on a copy of each slot's children for the same reason as ResetCardSelection: detaching a
// child alters the list it came from.
void CardManager::DestroySlotChildren() {
    for (const auto& slot : cardSlots) {
        if (!slot) {
            continue;
        }
        const std::vector<engine::Transform*> children = slot->transform()->children();
        for (engine::Transform* child : children) {
            DestroyAtOnce(*child);
        }
    }
}

// Registers the fields that can be set from outside under their string names. The running state,
// such as the selection list and the two mode flags, is left out, so a new setting needs a line
// here while new state does not.
void CardManager::Reflect() {
    engine::Reflect<CardManager>("CardManager")
        .Field("cardScrollView", &CardManager::cardScrollView)
        .Field("cardSelectionPanel", &CardManager::cardSelectionPanel)
        .Field("animationDuration", &CardManager::animationDuration)
        .Field("startYPosition", &CardManager::startYPosition)
        .Field("targetYPosition", &CardManager::targetYPosition)
        .Field("animationEase", &CardManager::animationEase)
        .Field("cardPrefab", &CardManager::cardPrefab)
        .Field("cardContentTransform", &CardManager::cardContentTransform)
        .Field("seedBankTransform", &CardManager::seedBankTransform)
        .Field("cardSlots", &CardManager::cardSlots)
        .Field("maxSelectedCards", &CardManager::maxSelectedCards)
        .Field("cardSize", &CardManager::cardSize)
        .Field("cardSpacing", &CardManager::cardSpacing)
        .Field("cardsPerRow", &CardManager::cardsPerRow)
        .Field("startGameButton", &CardManager::startGameButton)
        .Field("resetSelectionButton", &CardManager::resetSelectionButton)
        .Field("randomSelectionButton", &CardManager::randomSelectionButton)
        .Field("autoShowOnStart", &CardManager::autoShowOnStart)
        .Field("debugMode", &CardManager::debugMode);
}

}  // namespace lawnkeep
