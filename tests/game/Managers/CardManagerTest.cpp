/*
 * Checks how cards are chosen before a level, by driving a card manager through its panel, slots
 * and buttons. Each test writes plants and builds the panel with StartSelection, opens it to
 * generate the panel cards, then taps cards and runs simulated time so that flights can land.
 * Results are read back from the slots, the selected cards, the button states and the captured
 * log. Panel cards can be looked up only once the panel is open, and slot cards only once a tap
 * has filled the slot.
 */
#include "game/Managers/CardManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/Managers/UIManager.h"
#include "game/UI/GloveButton.h"
#include "game/UI/ShovelButton.h"
#include "tests/game/support/SeedBankWorldTest.h"

namespace lawnkeep {
namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using ::testing::Contains;
using ::testing::ElementsAre;

// The seed bank world with a selection panel, its card container and its three buttons, and
// plants p0, p1, ... (unlocked, in that catalogue order) plus one locked plant.
class CardManagerTest : public testing::SeedBankWorldTest {
protected:
    void StartSelection(int unlockedPlants, bool panelOnCanvas = true) {
        for (int i = 0; i < unlockedPlants; ++i) {
            const std::string id = "p" + std::to_string(i);
            // The raw string pieces are joined around the number to form the JSON fields, so plant
            // 3 is named 植物3 and has sortingOrder 3. The rising order is what makes panel card i
            // the plant "p" + i.
            WritePlant(
                id, id,
                R"("plantName": "植物)" + std::to_string(i) +
                    R"(", "sunCost": 50, "cooldown": 5, "unlocked": true, "sortingOrder": )" +
                    std::to_string(i) +
                    R"(, "prefab": "Prefabs/Plants/Pea", "dragPrefab": "Prefabs/Plants/PeaDrag")");
        }
        WritePlant("locked", "locked", R"("plantName": "锁", "sunCost": 50, "sortingOrder": 99)");
        StartBank(300, [this, panelOnCanvas](CardManager& manager) {
            // A null parent makes the panel a root object with no canvas above it, which the test
            // of a landing without a flight depends on.
            GameObject* panel =
                GameObject::Create("Panel", panelOnCanvas ? canvas->transform() : nullptr);
            manager.cardSelectionPanel = panel->AddComponent<engine::RectTransform>();
            manager.cardSelectionPanel->SetAnchoredPosition({0.0f, 40.0f});
            GameObject* content = GameObject::Create("Content", panel->transform());
            content->AddComponent<engine::RectTransform>();
            manager.cardContentTransform = content->transform();
            manager.startGameButton = MakeButton(panel, "Start");
            manager.resetSelectionButton = MakeButton(panel, "Reset");
            manager.randomSelectionButton = MakeButton(panel, "Random");
        });
    }
    static engine::Button* MakeButton(GameObject* panel, const char* name) {
        GameObject* object = GameObject::Create(name, panel->transform());
        object->AddComponent<engine::RectTransform>();
        return object->AddComponent<engine::Button>();
    }
    void Open() {
        cards->OnShowChoosePlantsPanel();
        engine::FrameLoop::Step();  // the panel cards look their plants up
    }
    // There is no bounds check, so the panel must be open and the index below the number of
    // generated cards.
    SeedCard* PanelCard(int index) const {
        return cards->GeneratedCards()[static_cast<size_t>(index)].Get();
    }
    // Calls the card's click handler directly, past its Button component. A tap on a card whose
    // button is disabled still arrives, so a refusal has to come from the card or the manager.
    static void Tap(SeedCard* card) { card->OnPointerClick(engine::PointerEventData{}); }
    // The slot card in a slot, or null when the slot is free.
    SeedCard* SlotCard(int slot) const {
        // The card is the first child of the slot and hangs there from the tap on, so a non-null
        // result does not mean that its flight has ended.
        engine::Transform* holder = cards->cardSlots[static_cast<size_t>(slot)]->transform();
        return holder->childCount() > 0
                   ? holder->GetChild(0)->gameObject()->GetComponent<SeedCard>()
                   : nullptr;
    }
    // Lists the cards the manager counts as chosen, in its own order. A card still flying to its
    // slot is not among them.
    std::vector<std::string> SelectedIds() const {
        std::vector<std::string> ids;
        for (const SeedCard* card : cards->SelectedCards()) {
            ids.push_back(card->GetPlantId());
        }
        return ids;
    }
    bool StartEnabled() const { return cards->startGameButton->interactable(); }
};

TEST_F(CardManagerTest, TheUnlockedPlantsAreLaidOutInRowsOfTheGivenLength) {
    StartSelection(10);
    Open();

    ASSERT_EQ(cards->GeneratedCards().size(), 10u) << "the locked plant is not offered";
    EXPECT_EQ(PanelCard(0)->gameObject()->name(), "p0");
    EXPECT_EQ(PanelCard(9)->gameObject()->name(), "p9");
    // The positions follow from four cards to a row, a column step of 88.5 (78.5 of width and a
    // gap of 10) and a row step of 120. Counting from 0, card 5 is in row 1, column 1, at (88.5,
    // -120), and card 9 is in row 2, column 1, at (88.5, -240).
    struct Place {
        int card;
        float x, y;
    };
    for (const Place& place : {Place{0, 0.0f, 0.0f}, Place{3, 265.5f, 0.0f},
                               Place{5, 88.5f, -120.0f}, Place{9, 88.5f, -240.0f}}) {
        SCOPED_TRACE(place.card);
        auto* rect = PanelCard(place.card)->GetComponent<engine::RectTransform>();
        EXPECT_FLOAT_EQ(rect->anchoredPosition().x, place.x);
        EXPECT_FLOAT_EQ(rect->anchoredPosition().y, place.y);
        EXPECT_FLOAT_EQ(rect->sizeDelta().x, 78.5f);
        EXPECT_FLOAT_EQ(rect->pivot().y, 1.0f);
    }
    auto* content =
        cards->cardContentTransform->gameObject()->GetComponent<engine::RectTransform>();
    // The width reaches the right edge of the fourth column: 3 * 88.5 + 78.5 = 344. Ten cards need
    // three rows, so the height is two row steps of 120 plus 110 for the last row.
    EXPECT_FLOAT_EQ(content->sizeDelta().x, 344.0f);
    EXPECT_FLOAT_EQ(content->sizeDelta().y, 350.0f);
    EXPECT_TRUE(PanelCard(0)->IsInSelectionMode());
}

TEST_F(CardManagerTest, CardsFlyIntoTheSlotsInOrderUntilTheBankIsFull) {
    StartSelection(7);
    Open();
    EXPECT_FALSE(StartEnabled());

    Tap(PanelCard(0));
    EXPECT_NE(SlotCard(0), nullptr) << "the slot is taken at once";
    EXPECT_FALSE(StartEnabled()) << "a card counts once its flight has ended";
    // 0.6 s is enough for a flight to end, here and in the other tests. Checking before and after
    // it separates taking the slot from counting the card.
    RunSeconds(0.6f);
    EXPECT_TRUE(StartEnabled());
    EXPECT_EQ(SlotCard(0)->gameObject()->name(), "p0_SlotCard");
    EXPECT_TRUE(SlotCard(0)->gameObject()->activeSelf());
    EXPECT_FALSE(PanelCard(0)->GetComponent<engine::Button>()->interactable());

    // Each card lands before the next tap, so the seventh tap meets a bank full of counted cards.
    // That is what selects the full-bank message.
    for (int i = 1; i < kSlots; ++i) {
        Tap(PanelCard(i));
        RunSeconds(0.6f);
    }
    EXPECT_THAT(SelectedIds(), ElementsAre("p0", "p1", "p2", "p3", "p4", "p5"));
    LogCapture log;
    Tap(PanelCard(6));
    EXPECT_THAT(log.Messages(LogLevel::Info), Contains("所有卡片槽位已满，无法添加更多卡片"));
    EXPECT_THAT(log.Messages(LogLevel::Warning), ElementsAre("获取下一个可用卡槽失败，返回null"));
    EXPECT_FALSE(PanelCard(6)->IsSelected());
}

TEST_F(CardManagerTest, ATapWhileTheLastFreeSlotsCardStillFliesIsRefusedWithTheOtherWarning) {
    StartSelection(7);
    Open();
    // No time runs between these taps, so every slot is taken while no card has landed. The
    // seventh tap finds no free slot although the chosen count is still below the limit, hence the
    // first of the two warnings.
    for (int i = 0; i < kSlots; ++i) {
        Tap(PanelCard(i));
    }
    LogCapture log;
    Tap(PanelCard(6));
    EXPECT_THAT(log.Messages(LogLevel::Warning),
                ElementsAre("找不到可用的卡片槽位，但选中的卡片数量小于最大允许数量",
                            "获取下一个可用卡槽失败，返回null"));
    RunSeconds(0.6f);
    EXPECT_EQ(cards->SelectedCards().size(), 6u);
}

TEST_F(CardManagerTest, WithoutACanvasAboveThePanelTheCardLandsAtOnce) {
    StartSelection(2, false);
    Open();
    LogCapture log;
    Tap(PanelCard(0));
    EXPECT_THAT(log.Messages(LogLevel::Error),
                ElementsAre("找不到根Canvas对象，无法创建临时飞行卡牌"));
    // No simulated time has run, so the card must be active and counted by the time the tap
    // returns.
    EXPECT_TRUE(SlotCard(0)->gameObject()->activeSelf());
    EXPECT_THAT(SelectedIds(), ElementsAre("p0"));
    EXPECT_TRUE(StartEnabled());
}

TEST_F(CardManagerTest, WithoutTheSeedSelectionATapSelectsNothing) {
    StartSelection(2);
    Open();
    // Fetched first, because PanelCard reads the manager that is about to be destroyed.
    SeedCard* card = PanelCard(0);
    engine::Object::Destroy(cards->gameObject());
    engine::FrameLoop::Step();
    LogCapture log;
    Tap(card);
    EXPECT_THAT(log.Messages(LogLevel::Error), ElementsAre("找不到CardManager实例，无法选择卡牌"));
    EXPECT_FALSE(card->IsSelected());
}

TEST_F(CardManagerTest, ASelectedPanelCardRefusesASecondTap) {
    StartSelection(2);
    Open();
    Tap(PanelCard(0));
    LogCapture log;
    // The first card is still in flight, so the refusal has to work before the landing.
    Tap(PanelCard(0));
    EXPECT_THAT(log.Messages(LogLevel::Info), Contains("卡牌 p0 已被选中，无法再次选择"));
    EXPECT_EQ(SlotCard(1), nullptr);
}

TEST_F(CardManagerTest, ATappedSlotCardFliesBackAndFreesItsSlot) {
    StartSelection(3);
    Open();
    Tap(PanelCard(0));
    Tap(PanelCard(1));
    RunSeconds(0.6f);

    // The slot and the choice are given up by the tap itself, while the panel card's button is
    // checked only after the flight back has had time to end.
    Tap(SlotCard(0));
    EXPECT_EQ(SlotCard(0), nullptr) << "the slot is free at once";
    EXPECT_THAT(SelectedIds(), ElementsAre("p1"));
    EXPECT_FALSE(PanelCard(0)->IsSelected());
    RunSeconds(0.6f);
    EXPECT_TRUE(PanelCard(0)->GetComponent<engine::Button>()->interactable());

    // Slot 1 still holds p1, so p2 landing in slot 0 shows that a gap is filled before the slots
    // behind it.
    Tap(PanelCard(2));
    RunSeconds(0.6f);
    EXPECT_EQ(SlotCard(0)->GetPlantId(), "p2") << "the freed slot is the next one filled";
    // Slot 0 holds p2 and slot 1 holds p1. The start button must go off without waiting for their
    // flights back.
    Tap(SlotCard(0));
    Tap(SlotCard(1));
    EXPECT_FALSE(StartEnabled()) << "nothing chosen any more";
}

TEST_F(CardManagerTest, ChoosingAgainReturnsEveryCardAtOnce) {
    StartSelection(3);
    Open();
    Tap(PanelCard(0));
    Tap(PanelCard(2));
    RunSeconds(0.6f);

    // Going through the button's event also checks that the manager listens to it. No time runs
    // afterwards, so the panel cards must be usable again as soon as the call returns.
    cards->resetSelectionButton->onClick.Invoke();

    EXPECT_TRUE(cards->SelectedCards().empty());
    EXPECT_EQ(SlotCard(0), nullptr);
    EXPECT_EQ(SlotCard(1), nullptr);
    EXPECT_FALSE(StartEnabled());
    EXPECT_FALSE(PanelCard(0)->IsSelected());
    EXPECT_TRUE(PanelCard(2)->GetComponent<engine::Button>()->interactable());
}

// The expected count is the smaller of the plants and the six slots: 4 plants give 4 cards, 9 give
// 6.
struct RandomCase {
    int plants;
    size_t chosen;
};

class CardManagerRandomTest : public CardManagerTest,
                              public ::testing::WithParamInterface<RandomCase> {};

// The pick fills as many slots as it can with distinct cards, one every 0.25 s.
TEST_P(CardManagerRandomTest, TheRandomPickChoosesDistinctUnlockedCardsForTheFreeSlots) {
    const RandomCase c = GetParam();
    StartSelection(c.plants);
    Open();
    Tap(PanelCard(0));  // chosen before: the pick starts over
    RunSeconds(0.6f);
    // A fixed seed repeats the same pick on each run, so a failure can be reproduced.
    engine::Random::InitState(5);

    cards->randomSelectionButton->onClick.Invoke();
    RunSeconds(0.1f);
    EXPECT_EQ(SlotCard(1), nullptr) << "the second card comes 0.25 s after the first";
    // The run has to cover every start and the last flight. With six cards the last one starts
    // about 1.25 s after the first, and 0.25 * 6 + 0.6 gives 2.1 s.
    RunSeconds(0.25f * static_cast<float>(c.chosen) + 0.6f);

    const std::vector<std::string> ids = SelectedIds();
    EXPECT_EQ(ids.size(), c.chosen);
    // The set drops duplicates, so the sizes match only if each id occurs once.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), c.chosen);
    EXPECT_THAT(ids, ::testing::Not(Contains("locked")));
}

INSTANTIATE_TEST_SUITE_P(FewerAndMorePlantsThanSlots, CardManagerRandomTest,
                         ::testing::Values(RandomCase{4, 4u}, RandomCase{9, 6u}),
                         [](const ::testing::TestParamInfo<RandomCase>& info) {
                             return std::to_string(info.param.plants) + "Plants";
                         });

TEST_F(CardManagerTest, TheStartNeedsAChosenCard) {
    StartSelection(2);
    Open();
    LogCapture log;
    // Called directly because the button is disabled while nothing is chosen; the handler has to
    // make its own check.
    cards->OnStartGameButtonClicked();
    EXPECT_THAT(log.Messages(LogLevel::Info), ElementsAre("请至少选择一张卡片！"));
    EXPECT_FALSE(cards->IsGameMode());
}

// The glove and the shovel stay disabled until the start; a scene without them is warned about.
TEST_F(CardManagerTest, TheStartEnablesTheGloveAndTheShovel) {
    for (const bool withTools : {true, false}) {
        SCOPED_TRACE(withTools ? "with the tools" : "without them");
        StartSelection(2);
        std::vector<engine::Button*> tools;
        if (withTools) {
            for (const char* name : {"GloveButton", "ShovelButton"}) {
                GameObject* tool = GameObject::Create(name);
                tools.push_back(tool->AddComponent<engine::Button>());
            }
            tools[0]->gameObject()->AddComponent<GloveButton>();
            tools[1]->gameObject()->AddComponent<ShovelButton>();
        }
        Open();
        RunSeconds(1.6f);
        Tap(PanelCard(0));
        RunSeconds(0.6f);
        for (const engine::Button* tool : tools) {
            EXPECT_FALSE(tool->interactable());
        }
        LogCapture log;
        cards->OnStartGameButtonClicked();
        for (const engine::Button* tool : tools) {
            EXPECT_TRUE(tool->interactable()) << tool->gameObject()->name();
        }
        EXPECT_EQ(log.Contains(LogLevel::Warning, "无法启用手套按钮，GloveButton.Instance为null"),
                  !withTools);
        EXPECT_EQ(log.Contains(LogLevel::Warning, "无法启用铲子按钮，ShovelButton.Instance为null"),
                  !withTools);
        // Everything built in this pass goes before the next one builds its own bank. Tools left
        // behind could still be found and would keep the second pass from warning.
        for (engine::Button* tool : tools) {
            engine::Object::Destroy(tool->gameObject());
        }
        engine::Object::Destroy(cards->gameObject());
        engine::FrameLoop::Step();
    }
}

// The UI manager opens the selection and closes it on start; without one, start goes nowhere.
TEST_F(CardManagerTest, TheSelectionFollowsTheUiManagersEvents) {
    for (const bool withUi : {true, false}) {
        SCOPED_TRACE(withUi ? "with a UI manager" : "without one");
        StartSelection(2);
        UIManager* ui = nullptr;
        if (withUi) {
            ui = GameObject::Create("UIManager")->AddComponent<UIManager>();
        }
        LogCapture log;
        // The UI manager is created after the bank, so the card manager has to find it while
        // running. By 1.1 s the search has either succeeded or given up with the warning.
        RunSeconds(1.1f);
        EXPECT_EQ(log.Contains(LogLevel::Warning, "无法获取UIManager实例，将不会响应UI事件"),
                  !withUi);
        if (ui != nullptr) {
            ui->ShowChoosePlantsPanel();
            engine::FrameLoop::Step();
        } else {
            Open();
        }
        ASSERT_EQ(cards->GeneratedCards().size(), 2u);
        RunSeconds(1.6f);
        Tap(PanelCard(0));
        RunSeconds(0.6f);
        cards->OnStartGameButtonClicked();
        EXPECT_EQ(cards->IsGameMode(), withUi) << "the closing event puts the bank in play";
        if (ui != nullptr) {
            engine::Object::Destroy(ui->gameObject());
        }
        engine::Object::Destroy(cards->gameObject());
        engine::FrameLoop::Step();
    }
}

// A tap that meets the start button again while the panel slides away must not start the
// level twice (two first waves, twice the first sun); the next selection starts again.
TEST_F(CardManagerTest, TheStartIsTakenOncePerSelection) {
    StartSelection(2);
    auto* ui = GameObject::Create("UIManager")->AddComponent<UIManager>();
    // Counts the closing events. A second start taken within the first selection would make it 2
    // where 1 is expected.
    int hidden = 0;
    ui->OnHideChoosePlantsPanel.Add([&] { ++hidden; });
    RunSeconds(1.1f);
    for (const int selection : {1, 2}) {
        SCOPED_TRACE(selection == 1 ? "first selection" : "after a restart");
        ui->ShowChoosePlantsPanel();
        RunSeconds(1.6f);
        // Only the first pass taps. A start needs a chosen card, so the second pass relies on the
        // first one's card still being in the bank.
        if (selection == 1) {
            Tap(PanelCard(0));
            RunSeconds(0.6f);
        }
        cards->OnStartGameButtonClicked();
        RunSeconds(0.1f);
        cards->OnStartGameButtonClicked();
        EXPECT_EQ(hidden, selection);
        RunSeconds(1.6f);
    }
}

TEST_F(CardManagerTest, AfterAPlantingOnlyTheFirstBankCardOfThatPlantCoolsDown) {
    StartSelection(2);
    Open();
    Tap(PanelCard(0));
    RunSeconds(0.6f);
    LogCapture log;
    // The card is in the bank but the selection is still open, so the request is refused with a
    // warning and nothing cools down.
    cards->StartCardCooldown("p0");
    EXPECT_THAT(log.Messages(LogLevel::Warning),
                ElementsAre("当前不是游戏模式或种子槽未设置，无法启动卡片冷却"));
    EXPECT_FALSE(SlotCard(0)->IsOnCooldown());

    SeedCard* second = AddCard("p0");  // also ends the selection
    log.Clear();
    struct Case {
        const char* plantId;
        const char* warning;  // none when the first card cools down
    };
    // The two refused requests run first, and p0 last. The bank then holds p0 twice, and only the
    // earlier card may be cooling.
    for (const Case& c :
         {Case{"", "尝试启动冷却的植物ID为空"},
          Case{"p1", "未在种子槽中找到ID为 p1 的卡片，无法启动冷却"}, Case{"p0", nullptr}}) {
        SCOPED_TRACE(c.plantId);
        log.Clear();
        cards->StartCardCooldown(c.plantId);
        if (c.warning != nullptr) {
            EXPECT_THAT(log.Messages(LogLevel::Warning), ElementsAre(c.warning));
        } else {
            EXPECT_THAT(log.Messages(LogLevel::Info), ElementsAre("卡片 p0 开始冷却"));
        }
    }
    EXPECT_TRUE(SlotCard(0)->IsOnCooldown());
    EXPECT_FALSE(second->IsOnCooldown());
}

TEST_F(CardManagerTest, ClosingTheSelectionPutsTheBankInGameMode) {
    StartSelection(2);
    Open();
    RunSeconds(1.6f);  // a slide is never cut short
    Tap(PanelCard(1));
    RunSeconds(0.6f);
    ASSERT_TRUE(SlotCard(0)->IsSlotCard());

    cards->OnHideChoosePlantsPanel();

    // Game mode and the flags of the bank card and the panel card change within the call; the
    // panel itself is hidden only after its slide.
    EXPECT_TRUE(cards->IsGameMode());
    EXPECT_FALSE(SlotCard(0)->IsSlotCard());
    EXPECT_FALSE(SlotCard(0)->IsInSelectionMode());
    EXPECT_FALSE(PanelCard(1)->IsInSelectionMode());
    RunSeconds(1.6f);
    EXPECT_FALSE(cards->cardSelectionPanel->gameObject()->activeSelf()) << "slid away";
}

TEST_F(CardManagerTest, EmptyingTheBankLeavesThePanelCards) {
    StartSelection(2);
    Open();
    Tap(PanelCard(0));
    RunSeconds(0.6f);
    ASSERT_TRUE(StartEnabled());

    // Clears the slots and the choice in one call, with no flights to wait for. The two generated
    // panel cards have to survive it.
    cards->ClearAllCardSlots();

    EXPECT_FALSE(StartEnabled()) << "nothing is chosen any more";
    EXPECT_EQ(SlotCard(0), nullptr);
    EXPECT_TRUE(cards->SelectedCards().empty());
    EXPECT_EQ(cards->GeneratedCards().size(), 2u);
}

}  // namespace
}  // namespace lawnkeep
