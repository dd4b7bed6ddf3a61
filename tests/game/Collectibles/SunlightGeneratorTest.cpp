/*
 * Tests how sun tokens enter the level: dropped from the sky on a timer, or made singly on
 * request. The services start first, then the generator is created and runs one frame, in which it
 * makes its pool and looks up the counter; StartLevelScene does all of this. Sky drops begin with
 * StartGenerator or the closing of the seed selection, and wait while the level selection is
 * shown. Tests advance time with FrameLoop and RunSeconds, then read the live tokens, the idle
 * count of the Sun pool and the captured log.
 */
#include "game/Collectibles/SunlightGenerator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectQuery.h"
#include "engine/render/Camera.h"
#include "game/Managers/UIManager.h"
#include "tests/game/support/EconomyWorldTest.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Time;
using engine::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using SunState = Sunlight::SunState;

// The camera at (0, 0, -10) with the default 16:9 view, 8 units tall.
class SunlightGeneratorTest : public testing::EconomyWorldTest {
protected:
    // With a fall speed of zero a falling token keeps its Falling state without moving, so both
    // its state and its first position can be checked later.
    void SetUp() override {
        EconomyWorldTest::SetUp();
        // Made tokens stay where they are put, so a test can count and place them.
        sunSettings()->fallSpeed = 0.0f;
        sunSettings()->lifeTime = 1000.0f;
        sunSettings()->minAutoCollectTime = 1000.0f;
        sunSettings()->maxAutoCollectTime = 1000.0f;
        GameObject* eye = GameObject::Create("Main Camera");
        eye->SetTag(engine::Camera::kMainCameraTag);
        eye->transform()->SetPosition({0.0f, 0.0f, -10.0f});
        camera = eye->AddComponent<engine::Camera>();
        // This is half the height of the view. At 16:9 the width is 8 * 16 / 9, about 14.22 units,
        // which the viewport numbers below are built on.
        camera->SetOrthographicSize(4.0f);
    }
    // The object is inactive while the component is added and its template chosen, so the
    // generator becomes active with its template already in place. Fields read in the first tick
    // can still be changed between this call and the first FrameLoop::Step.
    SunlightGenerator* CreateGenerator(bool withTemplate = true) {
        GameObject* object = GameObject::Create("SunlightGenerator");
        object->SetActive(false);
        generator = object->AddComponent<SunlightGenerator>();
        generator->sunlightPrefab = withTemplate ? sunTemplate : nullptr;
        object->SetActive(true);
        return generator;
    }
    // Services, the generator and its first tick.
    SunlightGenerator* StartLevelScene() {
        // The services have to exist before the generator's first tick, which looks for the pools
        // and the counter.
        StartServices();
        CreateGenerator();
        FrameLoop::Step();
        return generator;
    }
    static std::vector<Sunlight*> Tokens() { return engine::FindObjectsOfType<Sunlight>(); }
    Vector3 View(const Vector3& world) const { return camera->WorldToViewportPoint(world); }

    engine::Camera* camera = nullptr;
    SunlightGenerator* generator = nullptr;
};

TEST_F(SunlightGeneratorTest, TheFirstTickMakesThePoolAndFindsTheCounter) {
    StartServices();
    LogCapture log;
    CreateGenerator();
    // Set after activation yet still honoured, because the pool is made in the first tick.
    generator->initialPoolSize = 4;
    FrameLoop::Step();

    EXPECT_EQ(4, pools->IdleCount("Sun"));
    EXPECT_EQ(counter->transform(), generator->sunlightCollectionPoint.Get());
    EXPECT_FALSE(generator->IsGenerating());
    EXPECT_THAT(
        log.Messages(LogLevel::Info),
        ElementsAre("阳光对象池已创建，初始大小: 4，最大容量: 50，扩展大小: 5，自动扩展: 已启用"));
    EXPECT_THAT(log.Messages(LogLevel::Error), IsEmpty());
}

TEST_F(SunlightGeneratorTest, WithoutATemplateNothingIsMadeAndSkyDropsNeverCome) {
    StartServices();
    LogCapture log;
    CreateGenerator(false);
    FrameLoop::Step();
    generator->StartGenerator();
    // Long enough for two drops at the default interval of 10 seconds.
    RunSeconds(25.0f);

    EXPECT_FALSE(pools->HasPool("Sun"));
    EXPECT_EQ(nullptr, generator->GenerateSingleSunlight({0.0f, 0.0f, 0.0f}, false));
    EXPECT_THAT(Tokens(), IsEmpty());
    // ElementsAre compares the whole list, so the number of errors is fixed at four as well as
    // their text.
    EXPECT_THAT(log.Messages(LogLevel::Error),
                ElementsAre("阳光预制体未设置!", "阳光预制体未设置!", "阳光预制体未设置!",
                            "阳光预制体未设置!"));
}

struct TimingCase {
    const char* name;
    float timeScale;
    float interval;
    float seconds;  // of real time
    int drops;
};

class SunlightGeneratorTimingTest : public SunlightGeneratorTest,
                                    public ::testing::WithParamInterface<TimingCase> {};

// The interval counts game time while RunSeconds counts real time: 10.1 real seconds at double
// speed are 20.2 of game time, hence two drops, and a scale of 0 gives none however long the wait.
// The running cases stop a little before or after a due time, so that frame rounding cannot change
// the count.
TEST_P(SunlightGeneratorTimingTest, DropsOneTokenEachIntervalOfGameTime) {
    const TimingCase& c = GetParam();
    StartLevelScene();
    generator->generationInterval = c.interval;
    Time::SetTimeScale(c.timeScale);
    generator->StartGenerator();

    RunSeconds(c.seconds);

    EXPECT_EQ(c.drops, static_cast<int>(Tokens().size()));
}

// The last argument names the cases. gtest accepts only letters, digits and underscores there, and
// each name must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    Cases, SunlightGeneratorTimingTest,
    ::testing::Values(TimingCase{"JustBeforeTheFirst", 1.0f, 10.0f, 9.9f, 0},
                      TimingCase{"TheFirstAfterAFullInterval", 1.0f, 10.0f, 10.1f, 1},
                      TimingCase{"ThenOneEachInterval", 1.0f, 10.0f, 30.1f, 3},
                      TimingCase{"TwiceAsFastAtDoubleSpeed", 2.0f, 10.0f, 10.1f, 2},
                      TimingCase{"NoneWhilePaused", 0.0f, 10.0f, 60.0f, 0},
                      TimingCase{"AShortInterval", 1.0f, 0.5f, 2.05f, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// The closing of the seed selection starts the sky drops; a generator that finds no UI manager
// to hear it from gives up after ten tries 0.2 s apart and never starts by itself.
TEST_F(SunlightGeneratorTest, WithoutAUiManagerTheSkyDropsWaitForAnExplicitStart) {
    StartLevelScene();
    LogCapture log;
    // Ten tries 0.2 seconds apart take 2 seconds, so the warning must be absent at 1.9 and present
    // at 2.1.
    RunSeconds(1.9f);
    EXPECT_THAT(log.Messages(LogLevel::Warning), IsEmpty()) << "still trying";
    RunSeconds(0.2f);
    EXPECT_THAT(log.Messages(LogLevel::Warning),
                ElementsAre("无法找到UIManager实例，阳光生成器将无法自动启动"));
    RunSeconds(20.0f);
    EXPECT_FALSE(generator->IsGenerating());
    EXPECT_THAT(Tokens(), IsEmpty());
}

// A UI manager that keeps the level selection panel given.
class SunlightGeneratorUiTest : public SunlightGeneratorTest {
protected:
    void CreateUi() {
        GameObject* holder = GameObject::Create("UIManager");
        selectionPanel = GameObject::Create("LevelSelectionPanel", holder->transform());
        ui = holder->AddComponent<UIManager>();
        ui->levelSelectionPanel = selectionPanel;
        // Starts hidden, because a shown level selection holds back the sky drops.
        selectionPanel->SetActive(false);
    }
    UIManager* ui = nullptr;
    GameObject* selectionPanel = nullptr;
};

TEST_F(SunlightGeneratorUiTest, TheSeedSelectionsClosingStartsTheSkyDrops) {
    CreateUi();
    LogCapture log;
    StartLevelScene();
    // The tries come 0.2 seconds apart, so at least one falls into this time and finds the UI
    // manager.
    RunSeconds(0.3f);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "阳光生成器成功订阅了选卡面板关闭事件"));
    EXPECT_FALSE(generator->IsGenerating());

    ui->HideChoosePlantsPanel();
    // No frame runs in between: the closing reaches the generator within the call itself.
    EXPECT_TRUE(generator->IsGenerating());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "选卡完成，阳光生成器已启动"));
    RunSeconds(9.9f);
    EXPECT_THAT(Tokens(), IsEmpty()) << "one full interval after the close";
    RunSeconds(0.2f);
    EXPECT_EQ(1u, Tokens().size());
    EXPECT_THAT(log.Messages(LogLevel::Warning), IsEmpty());
}

TEST_F(SunlightGeneratorUiTest, NoSkyDropWhileTheLevelSelectionIsShown) {
    CreateUi();
    StartLevelScene();
    generator->StartGenerator();
    selectionPanel->SetActive(true);
    // A running timer would come due twice in this time.
    RunSeconds(25.0f);
    EXPECT_THAT(Tokens(), IsEmpty());
    selectionPanel->SetActive(false);
    // The panel was shown in the same frame as the start, so the timer still has its full 10
    // seconds to go.
    RunSeconds(10.1f);
    EXPECT_EQ(1u, Tokens().size()) << "the timer stood still behind the menu";
}

TEST_F(SunlightGeneratorUiTest, AGoneGeneratorNoLongerHearsTheClosing) {
    CreateUi();
    StartLevelScene();
    RunSeconds(0.3f);
    engine::Object::Destroy(generator->gameObject());
    // Gives the destruction a frame to complete before the panel closes.
    FrameLoop::Step();
    LogCapture log;
    ui->HideChoosePlantsPanel();
    EXPECT_FALSE(log.Contains("选卡完成，阳光生成器已启动"));
}

TEST_F(SunlightGeneratorTest, NothingDropsBeforeTheStartOrAfterTheStop) {
    StartLevelScene();
    // At the default interval this stretch would hold two drops, and so would the one after the
    // stop.
    RunSeconds(25.0f);
    EXPECT_THAT(Tokens(), IsEmpty());

    LogCapture log;
    generator->StartGenerator();
    RunSeconds(10.1f);
    generator->StopGenerator();
    RunSeconds(25.0f);

    EXPECT_EQ(1u, Tokens().size()) << "the token already made stays";
    // Exactly these two lines: the drop in between writes nothing at Info level.
    EXPECT_THAT(log.Messages(LogLevel::Info), ElementsAre("阳光生成器已启动", "阳光生成器已停止"));
}

TEST_F(SunlightGeneratorTest, StartingAgainRestartsTheInterval) {
    StartLevelScene();
    generator->StartGenerator();
    RunSeconds(9.0f);

    // Without a restart the first drop would be due 1 second from here. With it a full 10 are
    // needed, so 9 more show nothing and 10.1 show one.
    generator->StartGenerator();
    RunSeconds(9.0f);
    EXPECT_THAT(Tokens(), IsEmpty());
    RunSeconds(1.1f);
    EXPECT_EQ(1u, Tokens().size());
}

TEST_F(SunlightGeneratorTest, WithRandomDropsOffTheTimerCyclesButOnlyRequestsMakeTokens) {
    StartLevelScene();
    generator->generateRandomly = false;
    generator->StartGenerator();
    RunSeconds(30.0f);
    EXPECT_THAT(Tokens(), IsEmpty());

    // The flag holds back only the timed drops; a request for a single token does not depend on
    // it.
    EXPECT_NE(nullptr, generator->GenerateSingleSunlight({0.0f, 0.0f, 0.0f}, true));
    EXPECT_EQ(1u, Tokens().size());
}

TEST_F(SunlightGeneratorTest, SkyTokensStartAboveTheViewAcrossItsMiddle) {
    StartLevelScene();
    // Three frames between drops, well inside the ten that RunUntil allows. Twenty drops also go
    // past the ten tokens the pool starts with, so it has to grow.
    generator->generationInterval = 0.05f;
    generator->StartGenerator();
    std::vector<float> across;
    for (int drop = 0; drop < 20; ++drop) {
        const size_t before = Tokens().size();
        ASSERT_TRUE(FrameLoop::RunUntil([&] { return Tokens().size() > before; }, 10));
        // Relies on FindObjectsOfType listing the newest token last.
        Sunlight* sun = Tokens().back();
        const Vector3 view = View(sun->transform()->position());
        across.push_back(view.x);
        EXPECT_GE(view.x, 0.1f);
        EXPECT_LE(view.x, 0.9f);
        // A view height of 1.1 is 0.6 of 8 units above the middle, a world y of 4.8.
        EXPECT_NEAR(1.1f, view.y, 1e-4f) << "just above the top edge";
        EXPECT_FLOAT_EQ(0.0f, sun->transform()->position().z) << "10 in front of the camera";
        EXPECT_EQ(SunState::Falling, sun->CurrentState());
        EXPECT_EQ(counter->transform(), sun->collectPoint.Get());
    }
    const auto [low, high] = std::minmax_element(across.begin(), across.end());
    // The allowed band is 0.8 wide, so twenty random positions are all but sure to span more than
    // 0.3, while a fixed or clustered x would fail.
    EXPECT_GT(*high - *low, 0.3f) << "spread across the view";
}

TEST_F(SunlightGeneratorTest, ASkyDropWithoutACameraIsSkippedWithAnError) {
    // The camera has to be gone before the generator's first tick, so StartLevelScene is not used.
    // That tick logs the first of the three errors, and the drops due at 1 and 2 seconds log one
    // each.
    engine::Object::Destroy(camera->gameObject());
    FrameLoop::Step();
    StartServices();
    LogCapture log;
    CreateGenerator();
    FrameLoop::Step();
    generator->generationInterval = 1.0f;
    generator->StartGenerator();

    RunSeconds(2.05f);

    EXPECT_THAT(Tokens(), IsEmpty());
    EXPECT_THAT(log.Messages(LogLevel::Error),
                ElementsAre("未找到主摄像机，阳光生成可能会出现问题",
                            "未找到主摄像机，无法生成阳光", "未找到主摄像机，无法生成阳光"));
    // Single tokens are still made, where they were asked for.
    GameObject* token = generator->GenerateSingleSunlight({30.0f, -20.0f, 3.0f}, false);
    ASSERT_NE(nullptr, token);
    // With no view to measure against, the point is not pulled in, and its depth is kept too.
    EXPECT_EQ(Vector3(30.0f, -20.0f, 3.0f), token->transform()->position());
}

struct ClampCase {
    const char* name;
    Vector3 asked;
    Vector3 expectedView;  // x, y across the view; z the depth from the camera
};

class SunlightGeneratorClampTest : public SunlightGeneratorTest,
                                   public ::testing::WithParamInterface<ClampCase> {};

// Points are pulled into the band from 0.1 to 0.9 of the view on both axes, and a pulled point is
// put at depth 10, world z 0. Asking for (20, 0, 5) means view x 0.5 + 20 / 14.22 = 1.91, which is
// cut to 0.9, while its depth of 15 becomes 10.
TEST_P(SunlightGeneratorClampTest, ASingleTokenOutsideTheMiddleOfTheViewIsPulledIn) {
    const ClampCase& c = GetParam();
    StartLevelScene();

    GameObject* token = generator->GenerateSingleSunlight(c.asked, false);

    ASSERT_NE(nullptr, token);
    const Vector3 view = View(token->transform()->position());
    EXPECT_NEAR(c.expectedView.x, view.x, 1e-4f);
    EXPECT_NEAR(c.expectedView.y, view.y, 1e-4f);
    EXPECT_NEAR(c.expectedView.z, view.z, 1e-4f);
    auto* sun = token->GetComponent<Sunlight>();
    EXPECT_EQ(SunState::Idle, sun->CurrentState());
    EXPECT_EQ(counter->transform(), sun->collectPoint.Get());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SunlightGeneratorClampTest,
    ::testing::Values(ClampCase{"BeyondTheRightEdge", {20.0f, 0.0f, 5.0f}, {0.9f, 0.5f, 10.0f}},
                      ClampCase{"BelowTheBottomLeft", {-20.0f, -20.0f, 0.0f}, {0.1f, 0.1f, 10.0f}},
                      ClampCase{"InTheTopBand", {0.0f, 3.9f, 0.0f}, {0.5f, 0.9f, 10.0f}},
                      // Inside the band the point stays exactly as asked, depth included.
                      ClampCase{"Inside",
                                {1.0f, 1.0f, 2.0f},
                                {0.5f + 1.0f / (8.0f * 16.0f / 9.0f), 0.625f, 12.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SunlightGeneratorTest, ASingleTokenFallsWhenAsked) {
    StartLevelScene();
    auto* sun =
        generator->GenerateSingleSunlight({0.0f, 2.0f, 0.0f}, true)->GetComponent<Sunlight>();
    // The second argument picks the first state: Falling here, Idle in the clamp cases.
    EXPECT_EQ(SunState::Falling, sun->CurrentState());
}

TEST_F(SunlightGeneratorTest, ASingleTokenIsTakenFromTheWaitingOnes) {
    StartLevelScene();
    ASSERT_EQ(10, pools->IdleCount("Sun"));

    ASSERT_NE(generator->GenerateSingleSunlight({0.0f, 0.0f, 0.0f}, false), nullptr);

    EXPECT_EQ(9, pools->IdleCount("Sun"));
}

TEST_F(SunlightGeneratorTest, WithoutRecyclingANewTokenIsMadeThatLaterJoinsThePool) {
    StartLevelScene();
    ASSERT_EQ(10, pools->IdleCount("Sun"));

    GameObject* token =
        generator->GenerateSingleSunlightWithoutRecycling({1.0f, 1.0f, 0.0f}, false);

    ASSERT_NE(nullptr, token);
    EXPECT_EQ(10, pools->IdleCount("Sun")) << "no waiting token was taken";
    EXPECT_TRUE(token->activeInHierarchy());
    EXPECT_EQ(Vector3(1.0f, 1.0f, 0.0f), token->transform()->position());
    token->GetComponent<Sunlight>()->OnMouseDown();
    // The flight of 4 units to the counter takes half a second, so 60 frames are ample. The token
    // then joins the ten waiting ones, and its 25 sun raise the total from 50 to 75.
    FrameLoop::Run(60);
    EXPECT_EQ(11, pools->IdleCount("Sun"));
    EXPECT_EQ(75, Sun());
}

TEST_F(SunlightGeneratorTest, WithoutThePoolServiceTokensAreClonedAtTheirPlace) {
    StartServices();
    // Removed before the generator exists, so even its first tick finds no pools, and both kinds
    // of request have to clone the template.
    engine::Object::Destroy(pools->gameObject());
    CreateGenerator();
    FrameLoop::Step();

    for (bool recycle : {true, false}) {
        GameObject* token =
            recycle ? generator->GenerateSingleSunlight({1.0f, 1.0f, 0.0f}, false)
                    : generator->GenerateSingleSunlightWithoutRecycling({1.0f, 1.0f, 0.0f}, false);
        ASSERT_NE(nullptr, token);
        EXPECT_EQ(Vector3(1.0f, 1.0f, 0.0f), token->transform()->position());
        EXPECT_EQ(SunState::Idle, token->GetComponent<Sunlight>()->CurrentState());
    }
    // The two clones live side by side; the second request does not reuse the first token.
    EXPECT_EQ(2u, Tokens().size());
}

}  // namespace
}  // namespace lawnkeep
