/*
 * Tests a seed card from its looks to its part in planting. The fixtures write plant definitions
 * to the content folder, start a level with a given amount of sun and add cards by plant id; the
 * tests then tap bank slots and lawn cells and read the card's state, the log and the sun.
 * Definitions must be written before the level starts. A derived fixture adds sound clips and a
 * recording audio backend, and a separate parameterised test covers how an object name is turned
 * into a plant id.
 */
#include "game/UI/SeedCard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/Managers/AudioManager.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/game/support/SeedBankWorldTest.h"

namespace lawnkeep {
namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vector2;
using ::testing::ElementsAre;

// Black is the cost colour when the sun covers the price, red when it falls short.
const engine::Color kBlack{0.0f, 0.0f, 0.0f, 1.0f};
const engine::Color kRed{1.0f, 0.0f, 0.0f, 1.0f};

// The seed bank world with the planting test plants: a free one, and one for each background.
class SeedCardTest : public testing::SeedBankWorldTest {
protected:
    void SetUp() override {
        SeedBankWorldTest::SetUp();
        WriteStandardPlants();
        // The zero cooldown is the point of this plant: it lets a test plant it and find its card
        // ready again at once.
        WritePlant("quick", "quick", R"("plantName": "快速", "sunCost": 10, "cooldown": 0,
                   "unlocked": true, "sortingOrder": 5, "prefab": "Prefabs/Plants/Pea",
                   "dragPrefab": "Prefabs/Plants/PeaDrag")");
        // The costs sit on both sides of the limits at 200 and 500, and 600 is kept for the case
        // without a legendary sprite.
        for (int cost : {199, 200, 499, 500, 600}) {
            const std::string id = "cost" + std::to_string(cost);
            WritePlant(
                id, id,
                R"("unlocked": true, "sortingOrder": 9, "sunCost": )" + std::to_string(cost));
        }
    }
    void StartLevel(int32_t sun) { StartBank(sun); }
};

TEST_F(SeedCardTest, ACardShowsItsPlantsCostAndIcon) {
    StartLevel(300);
    SeedCard* card = AddCard("pea");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->gameObject()->name(), "pea");
    EXPECT_EQ(card->GetPlantId(), "pea");
    EXPECT_FALSE(card->IsInSelectionMode());
    EXPECT_EQ(card->sunCostText->text(), "100");
    EXPECT_EQ(Mask(card), 0.0f);
}

// The sun and the cooldown flag are set up by the test; the last three fields are what the card
// must then show. The cost colour follows the sun alone, while the enabled flag and the alpha need
// both enough sun and no cooldown.
struct StateCase {
    const char* what;
    int32_t sun;
    bool coolingDown;
    bool enabled;
    float alpha;
    engine::Color cost;
};

TEST_F(SeedCardTest, TheCardGreysOutWhileSunIsShortOrWhileItCoolsDown) {
    const StateCase cases[] = {
        {"exactly affordable", 100, false, true, 1.0f, kBlack},
        {"one sun short", 99, false, false, 0.6f, kRed},
        {"cooling down, affordable", 300, true, false, 0.6f, kBlack},
        {"cooling down and short", 20, true, false, 0.6f, kRed},
    };
    StartLevel(0);
    SeedCard* card = AddCard("pea");
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows share one card, so the cooldown left by an earlier row has to be cleared before
        // the next is set up.
        card->ResetCooldown();
        SetSun(c.sun);
        if (c.coolingDown) {
            card->StartCooldown();
        }
        EXPECT_EQ(Enabled(card), c.enabled);
        EXPECT_FLOAT_EQ(Alpha(card), c.alpha);
        EXPECT_EQ(CostColor(card), c.cost);
    }
}

TEST_F(SeedCardTest, BackgroundsFollowTheCost) {
    StartLevel(0);
    struct Case {
        const char* plantId;
        const engine::Sprite* background;
    };
    // The limits belong to the higher tier: 199 is still normal and 200 already rare, 499 is still
    // rare and 500 already legendary.
    const Case cases[] = {
        {"cost199", &normal_}, {"cost200", &rare_}, {"cost499", &rare_}, {"cost500", &legendary_}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plantId);
        SeedCard* card = AddCard(c.plantId);
        EXPECT_EQ(card->GetComponent<engine::Image>()->sprite(), c.background);
    }
    // Without a legendary sprite a dear plant takes the rare one.
    cardTemplate_->GetComponent<SeedCard>()->legendaryBackground = nullptr;
    // The change to the template counts for cards added from now on, so a new card is needed to
    // see the fallback.
    SeedCard* dear = AddCard("cost600");
    EXPECT_EQ(dear->GetComponent<engine::Image>()->sprite(), &rare_);
}

TEST_F(SeedCardTest, ATapStartsPlantingAndASecondTapPutsThePlantBack) {
    StartLevel(300);
    AddCard("pea");
    LogCapture log;

    TapSlot(0);
    EXPECT_TRUE(plants->IsDragging());
    // The whole list is matched, so the order counts and an extra info line would fail the test.
    EXPECT_THAT(log.Messages(LogLevel::Info),
                ElementsAre("卡牌 pea 被点击，isSlotCard=False, isInSelectionMode=False, "
                            "isSelected=False, cardSlot=False",
                            "开始拖动植物: 豌豆", "开始 豌豆 的种植流程"));

    log.Clear();
    TapSlot(0);
    EXPECT_FALSE(plants->IsDragging());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "种植过程已取消"));
    // Starting and cancelling cost nothing; sun is not taken for a plant that never reaches the
    // lawn.
    EXPECT_EQ(Sun(), 300);
}

TEST_F(SeedCardTest, APressOnAWidgetOverTheLawnIsNoPlanting) {
    StartLevel(300);
    AddCard("pea");
    GameObject* panel = GameObject::Create("Panel", bankStrip->transform());
    auto* rect = panel->AddComponent<engine::RectTransform>();
    rect->SetSizeDelta({400.0f, 400.0f});
    // Puts the panel over the cell: the cell centre is turned into a screen position, and half of
    // a 1920 by 1080 screen is taken off because the anchored position counts from the middle.
    rect->SetAnchoredPosition(ScreenOf(CellCentre({3, 1})) - Vector2{960.0f, 540.0f});
    panel->AddComponent<engine::Image>();
    // Picks the plant up before the capture opens, so the log should stay empty unless the press
    // on the panel does something.
    TapSlot(0);
    LogCapture log;

    TapAt(CellCentre({3, 1}));

    EXPECT_EQ(grid->GetPlantAt({3, 1}), nullptr);
    // The press is swallowed by the panel rather than treated as a cancel, so the plant is still
    // in hand.
    EXPECT_TRUE(plants->IsDragging());
    EXPECT_THAT(log.Messages(LogLevel::Info), ::testing::IsEmpty());
    EXPECT_EQ(Sun(), 300);
}

TEST_F(SeedCardTest, APlantingCoolsTheCardDownForThePlantsCooldown) {
    StartLevel(300);
    SeedCard* card = AddCard("pea");
    TapSlot(0);
    TapAt(CellCentre({3, 1}));
    ASSERT_NE(grid->GetPlantAt({3, 1}), nullptr);

    EXPECT_TRUE(card->IsOnCooldown());
    EXPECT_FALSE(Enabled(card));
    // The mask shows the share of the cooldown still to run, so it is close to 1 right after
    // planting; the tolerance allows for the frames the tap takes.
    EXPECT_NEAR(Mask(card), 1.0f, 0.01f);
    LogCapture log;
    TapSlot(0);
    EXPECT_THAT(log.Messages(LogLevel::Info), ::testing::Contains("卡牌 豌豆 正在冷却中"));
    EXPECT_FALSE(plants->IsDragging());

    // Half of the 7.5 second cooldown, hence a mask near 0.5. The next run brings the total to
    // 7.55 seconds, just past the end.
    RunSeconds(3.75f);
    EXPECT_NEAR(Mask(card), 0.5f, 0.02f);
    RunSeconds(3.8f);
    EXPECT_FALSE(card->IsOnCooldown());
    EXPECT_EQ(Mask(card), 0.0f);
    EXPECT_TRUE(Enabled(card)) << "200 sun still pays for it";
}

TEST_F(SeedCardTest, ACardWhosePlantHasNoCooldownIsReadyAtOnce) {
    StartLevel(300);
    SeedCard* card = AddCard("quick");
    TapSlot(0);
    TapAt(CellCentre({3, 1}));
    ASSERT_NE(grid->GetPlantAt({3, 1}), nullptr);
    // A zero cooldown must count as none at all, not as one that starts and needs a frame to run
    // out.
    EXPECT_FALSE(card->IsOnCooldown());
    EXPECT_TRUE(Enabled(card));
}

TEST_F(SeedCardTest, ATapOnACardShortOfSunIsRefusedByTheCard) {
    // One sun below the cost of 100, so the card is disabled, yet the tap still reaches it and is
    // answered with a log line.
    StartLevel(99);
    AddCard("pea");
    LogCapture log;
    TapSlot(0);
    EXPECT_THAT(log.Messages(LogLevel::Info), ::testing::Contains("阳光不足，无法使用 豌豆 卡牌"));
    EXPECT_FALSE(plants->IsDragging());
}

// With the audio service a card speaks for itself: a greyed one only buzzes, a live one lifts.
class SeedCardSoundTest : public SeedCardTest {
protected:
    void SetUp() override {
        SeedCardTest::SetUp();
        engine::RegisterAudioTypes();
        for (const char* clip : {"UI/buzzer", "UI/bleep", "UI/seedlift"}) {
            // A clip name such as UI/buzzer becomes Audio/Sounds/UI/buzzer.wav below the content
            // root. The folder has to exist before the bytes are written.
            const auto file = content.root() / "Audio/Sounds" / (std::string(clip) + ".wav");
            std::filesystem::create_directories(file.parent_path());
            testing::WriteBytes(file, testing::MakeWav(0.1f));
        }
        auto backend = std::make_unique<engine::NullAudioBackend>();
        // The raw pointer is taken before ownership moves to the audio system; it serves only to
        // read the recorded plays and must not be used after TearDown.
        backend_ = backend.get();
        engine::Audio::SetBackend(std::move(backend));
    }
    void TearDown() override {
        // The world is taken down while the backend is still installed, and only then is the
        // backend removed, so objects that go with the world do not lose it first.
        SeedCardTest::TearDown();
        engine::Audio::SetBackend(nullptr);
    }
    void StartLevelWithAudio(int32_t sun) {
        StartLevel(sun);  // the store is up: the service finds its clips
        GameObject::Create("AudioManager")->AddComponent<AudioManager>();
    }
    // Lists the clips in the order the backend recorded them, since the start of the test. The
    // names come without the folder, so UI/buzzer is heard as buzzer.
    std::vector<std::string> Heard() const {
        std::vector<std::string> names;
        for (const engine::AudioPlay& play : backend_->plays()) {
            names.push_back(play.clip->name());
        }
        return names;
    }

    engine::NullAudioBackend* backend_ = nullptr;
};

TEST_F(SeedCardSoundTest, AGreyedCardOnlyBuzzes) {
    StartLevelWithAudio(99);
    AddCard("pea");
    LogCapture log;

    TapSlot(0);

    // The exact list shows that a greyed card does not bleep under the pointer either.
    EXPECT_EQ(Heard(), std::vector<std::string>{"buzzer"});
    // With the audio service present the buzz takes the place of the refusal line that the same
    // tap logs without it.
    EXPECT_THAT(log.Messages(LogLevel::Info),
                ::testing::Not(::testing::Contains("阳光不足，无法使用 豌豆 卡牌")));
    EXPECT_FALSE(plants->IsDragging());
}

TEST_F(SeedCardSoundTest, ALiveCardBleepsUnderThePointerAndLiftsItsSeedOnATap) {
    StartLevelWithAudio(300);
    AddCard("pea");

    TapSlot(0);

    // A tap first brings the pointer over the card and then presses it, which gives the two sounds
    // in this order.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"bleep", "seedlift"}));
    EXPECT_TRUE(plants->IsDragging());
}

TEST_F(SeedCardTest, SunComingInLightsTheCardUp) {
    StartLevel(50);
    SeedCard* card = AddCard("pea");
    ASSERT_FALSE(Enabled(card));
    // 50 and 50 make exactly the cost of 100. Nothing else touches the card, so it must have
    // reacted to the change in sun itself.
    resources->AddResource(ResourceType::Sunlight, 50);
    EXPECT_TRUE(Enabled(card));
    EXPECT_EQ(CostColor(card), kBlack);
}

// A seed-bank card is a clone of the panel card, made after the panel card has subscribed.
TEST_F(SeedCardTest, SunComingInLightsUpACardClonedFromALiveOne) {
    StartLevel(50);
    SeedCard* card = AddCard("pea");
    GameObject* copy =
        engine::Object::Instantiate(*card->gameObject(), card->transform()->parent());
    copy->SetName("pea_SlotCard");
    cards->OnHideChoosePlantsPanel();
    // Gives the clone a frame of its own before its state is read.
    engine::FrameLoop::Step();
    auto* clone = copy->GetComponent<SeedCard>();
    // The clone must start out grey, or lighting up would prove nothing; the 50 sun added next
    // brings it to the cost of 100.
    ASSERT_FALSE(Enabled(clone));
    resources->AddResource(ResourceType::Sunlight, 50);
    EXPECT_TRUE(Enabled(clone));
}

TEST_F(SeedCardTest, ACardWithoutAPlantStaysInertAndSaysSoOnEveryTap) {
    StartLevel(300);
    LogCapture log;
    // No definition is written for this id, so the card is still created but reports at once that
    // it found no plant data.
    AddCard("rose");
    EXPECT_THAT(log.Messages(LogLevel::Error), ElementsAre("卡牌 rose 无法找到对应的植物数据"));
    log.Clear();
    // Two taps must give two errors: the message is repeated, not given once and then held back.
    TapSlot(0);
    TapSlot(0);
    EXPECT_THAT(log.Messages(LogLevel::Error),
                ElementsAre("卡牌 rose 的植物数据为空", "卡牌 rose 的植物数据为空"));
    EXPECT_FALSE(plants->IsDragging());
}

struct NameCase {
    const char* objectName;
    const char* plantId;
};

// Works on the plainer planting world, since the lookup is a static function that needs the plant
// catalogue but no card or bank.
class SeedCardNameTest : public testing::PlantingWorldTest,
                         public ::testing::WithParamInterface<NameCase> {};

TEST_P(SeedCardNameTest, TheObjectNameGivesThePlantId) {
    WriteStandardPlants();
    // The catalogue has to be loaded first, because a display name can only be turned into an id
    // by looking it up.
    StartCatalogue();
    EXPECT_EQ(SeedCard::GetPlantIdFromName(GetParam().objectName), GetParam().plantId);
}

// Known suffixes, the Card_ prefix and clone marks are dropped, even two in a row:
// pea_SlotCard_FlyingCard gives pea. A display name gives the id of its plant and capitals are
// lowered, while rose, which has no plant, comes back unchanged.
INSTANTIATE_TEST_SUITE_P(Names, SeedCardNameTest,
                         ::testing::Values(NameCase{"pea", "pea"}, NameCase{"pea_SlotCard", "pea"},
                                           NameCase{"pea_SlotCard_FlyingCard", "pea"},
                                           NameCase{"pea_ReturnFlyingCard", "pea"},
                                           NameCase{"Card_pea(Clone)", "pea"},
                                           NameCase{"pea (Clone)", "pea"}, NameCase{"豌豆", "pea"},
                                           NameCase{"GHOST", "ghost"}, NameCase{"rose", "rose"}));

}  // namespace
}  // namespace lawnkeep
