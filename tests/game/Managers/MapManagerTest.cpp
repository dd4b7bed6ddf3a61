/*
 * Checks which of two maps, day or night, a MapManager shows, and what it logs when one is absent.
 * The fixture builds the manager with its maps as children and wakes it last; a test then steps a
 * frame so that start-up is over, calls the manager, and reads back the maps' active state, the
 * current scene and the captured log. Start-up runs from a table of cases; the later tests cover
 * switching, missing and destroyed maps, replacement maps and a second manager.
 */
#include "game/Managers/MapManager.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "tests/support/WorldTest.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;

const std::string kNoDayMap = "未设置白天场景，请在Inspector中拖入白天场景预制体";
const std::string kNoNightMap = "未设置夜晚场景，请在Inspector中拖入夜晚场景预制体";

// A map manager with the maps asked for, both shown at first, as authoring leaves them.
class MapManagerTest : public testing::WorldTest {
protected:
    MapManager* MakeMaps(bool withDay, bool withNight, bool startAtNight) {
        GameObject* holder = GameObject::Create("MapManager");
        // The holder stays inactive until its fields are filled in, so the manager wakes with its
        // maps, mode and debug flag already set.
        holder->SetActive(false);
        map = holder->AddComponent<MapManager>();
        if (withDay) {
            day = GameObject::Create("DayMap", holder->transform());
            map->dayScene = day;
        }
        if (withNight) {
            night = GameObject::Create("NightMap", holder->transform());
            map->nightScene = night;
        }
        map->isNightTime = startAtNight;
        map->debugMode = true;
        holder->SetActive(true);
        return map;
    }

    // Counts whole-message matches only, so the expected text must equal the logged line exactly.
    static int Count(const LogCapture& log, LogLevel level, const std::string& text) {
        int n = 0;
        for (const std::string& message : log.Messages(level)) {
            n += message == text ? 1 : 0;
        }
        return n;
    }

    // Null until MakeMaps runs; day and night stay null when that map was not asked for.
    MapManager* map = nullptr;
    GameObject* day = nullptr;
    GameObject* night = nullptr;
};

// The first three flags are the authored set-up, the rest what must hold after one frame. At most
// one of dayShown and nightShown may be true, as the test derives the current scene from them.
struct StartCase {
    const char* what;
    bool withDay;
    bool withNight;
    bool startAtNight;
    bool dayShown;
    bool nightShown;
    bool nightAfter;
    int dayWarnings;
    int nightWarnings;
};

class MapStartTest : public MapManagerTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(MapStartTest, ShowsOneMapAndWarnsOfEachMissingOne) {
    const StartCase& c = GetParam();
    // Capturing starts before the manager is made, so warnings from its waking are counted along
    // with those of the first frame.
    LogCapture log;
    MakeMaps(c.withDay, c.withNight, c.startAtNight);
    FrameLoop::Step();

    if (day != nullptr) {
        EXPECT_EQ(c.dayShown, day->activeSelf());
    }
    if (night != nullptr) {
        EXPECT_EQ(c.nightShown, night->activeSelf());
    }
    EXPECT_EQ(c.nightAfter, map->IsNightTime());
    GameObject* shown = c.dayShown ? day : c.nightShown ? night : nullptr;
    EXPECT_EQ(shown, map->GetCurrentScene());
    EXPECT_EQ(c.dayWarnings, Count(log, LogLevel::Warning, kNoDayMap));
    EXPECT_EQ(c.nightWarnings, Count(log, LogLevel::Warning, kNoNightMap));
    const std::string mode = c.nightAfter ? "夜晚" : "白天";
    EXPECT_TRUE(log.Contains(LogLevel::Info, "地图管理器初始化完成，当前场景模式：" + mode));
}

// With a single map the manager changes mode to fit it: night only in day mode ends at night, with
// the day warning logged twice and the night one not at all. With neither map it stays in day
// mode, warns twice of the day map and once of the night map, and has no current scene.
INSTANTIATE_TEST_SUITE_P(
    Authored, MapStartTest,
    ::testing::Values(
        StartCase{"both, day", true, true, false, true, false, false, 0, 0},
        StartCase{"both, night", true, true, true, false, true, true, 0, 0},
        StartCase{"night only, day mode", false, true, false, false, true, true, 2, 0},
        StartCase{"day only, night mode", true, false, true, true, false, false, 0, 2},
        StartCase{"none", false, false, false, false, false, false, 2, 1}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "both, day" becomes
        // "both__day".
        std::string name = info.param.what;
        for (char& ch : name) {
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

TEST_F(MapManagerTest, SwitchingShowsExactlyTheMapAskedFor) {
    MakeMaps(true, true, false);
    FrameLoop::Step();

    map->SetNightScene();
    EXPECT_FALSE(day->activeSelf());
    EXPECT_TRUE(night->activeSelf());
    EXPECT_EQ(night, map->GetCurrentScene());

    // Capture begins after the first switch, so the one line expected below belongs to the
    // repeated call: asking for the shown map again still reports.
    LogCapture log;
    map->SetNightScene();
    EXPECT_TRUE(night->activeSelf());
    EXPECT_EQ((std::vector<std::string>{"已切换到夜晚场景"}), log.Messages(LogLevel::Info));

    map->ToggleScene();
    EXPECT_TRUE(day->activeSelf());
    EXPECT_FALSE(night->activeSelf());
    EXPECT_FALSE(map->IsNightTime());
}

TEST_F(MapManagerTest, AMissingMapIsAnErrorThatKeepsTheShownOne) {
    // Starting in night mode with only a night map needs no fallback, so the failed switch is the
    // only thing tested.
    MakeMaps(false, true, true);
    FrameLoop::Step();
    LogCapture log;

    map->SetDayScene();

    EXPECT_TRUE(log.Contains(LogLevel::Error, "无法切换到白天场景：白天场景未设置"));
    EXPECT_TRUE(night->activeSelf());
    EXPECT_TRUE(map->IsNightTime());
    EXPECT_EQ(night, map->GetCurrentScene());
}

TEST_F(MapManagerTest, ADestroyedMapCountsAsMissing) {
    MakeMaps(true, true, false);
    FrameLoop::Step();
    engine::Object::Destroy(night);
    FrameLoop::Step();
    LogCapture log;

    map->ToggleScene();

    EXPECT_TRUE(log.Contains(LogLevel::Error, "无法切换到夜晚场景：夜晚场景未设置"));
    EXPECT_TRUE(day->activeSelf());
}

TEST_F(MapManagerTest, ANewMapForTheShownModeIsShownInPlaceOfTheOld) {
    MakeMaps(true, true, false);
    FrameLoop::Step();
    GameObject* otherDay = GameObject::Create("OtherDay");
    // Hidden beforehand, so only the manager can have made it active below.
    otherDay->SetActive(false);

    map->SetDaySceneObject(otherDay);

    EXPECT_FALSE(day->activeSelf());
    EXPECT_TRUE(otherDay->activeSelf());
    EXPECT_EQ(otherDay, map->GetCurrentScene());
    EXPECT_EQ(otherDay, map->GetDayScene());
}

TEST_F(MapManagerTest, ANewMapForTheHiddenModeStaysHidden) {
    MakeMaps(true, true, false);
    FrameLoop::Step();
    GameObject* otherNight = GameObject::Create("OtherNight");
    otherNight->SetActive(false);

    map->SetNightSceneObject(otherNight);

    EXPECT_FALSE(otherNight->activeSelf());
    EXPECT_TRUE(day->activeSelf());
    EXPECT_EQ(day, map->GetCurrentScene());
    EXPECT_EQ(otherNight, map->GetNightScene());
}

TEST_F(MapManagerTest, ALaterMapManagerRemovesItselfAndKeepsTheFirst) {
    MakeMaps(true, true, false);
    // A handle, because the object is gone after the step and a plain pointer could not be asked
    // about it.
    engine::Handle<GameObject> second = GameObject::Create("SecondMap");
    second->AddComponent<MapManager>();
    FrameLoop::Step();

    EXPECT_EQ(map, MapManager::Instance());
    EXPECT_FALSE(second);
}

}  // namespace
}  // namespace lawnkeep
