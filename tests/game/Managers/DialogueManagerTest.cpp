/*
 * Checks a dialogue manager that types lines into a panel, advances them by timer or by button,
 * and shows a level's dialogue when the level starts. The fixture builds the panel part by part,
 * and the tests then step frames and read the labels, the panel and the captured log. Typing,
 * display times and fades are measured in scaled game time, to within about one frame. The last
 * group writes level files to a content folder and raises the game manager's level start event,
 * which the dialogue manager answers one frame later.
 */
#include "game/Managers/DialogueManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/AssetStore.h"
#include "engine/render/Sprite.h"
#include "game/GameTypes.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/GameManager.h"
#include "tests/engine/data/ContentFolder.h"
#include "tests/game/support/PreferenceWorldTest.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Time;
using Line = DialogueManager::DialogueData;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

constexpr float kFrame = Time::kFixedStep;
// The audio service logs this warning for each tap it is asked to play, so counting the warnings
// counts the taps.
const std::string kTap = "音效 'tap2' 未找到";  // the service here has no clips

// A display time of 0 makes an untimed line, which stays until it is continued; a positive one
// advances by itself.
Line MakeLine(std::string content, float displayTime, std::string speaker = "园丁老王") {
    Line line;
    line.speakerName = std::move(speaker);
    line.content = std::move(content);
    line.displayTime = displayTime;
    return line;
}

// Counts the characters of UTF-8 text.
size_t Characters(const std::string& text) {
    size_t n = 0;
    for (char c : text) {
        // Bytes of the form 10xxxxxx continue a character, so only the other bytes are counted. 花
        // is E8 8A B1: E8 counts, 8A and B1 do not, which gives 1.
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

// Counts exact matches only; a message that merely contains the text is left out.
int Count(const LogCapture& log, LogLevel level, const std::string& text) {
    int n = 0;
    for (const std::string& message : log.Messages(level)) {
        n += message == text ? 1 : 0;
    }
    return n;
}

// Which parts of the panel the scene authors.
struct Parts {
    bool panel = true;
    bool labels = true;
    bool button = true;
};

// A dialogue manager with its whole panel, as the level scene authors it.
class DialogueManagerTest : public testing::PreferenceWorldTest {
protected:
    // Builds only the requested parts. The pointers of the others stay null, so a test that leaves
    // parts out must not read them.
    DialogueManager* Create(Parts parts = Parts{}) {
        GameObject* holder = GameObject::Create("DialogueManager");
        // The manager stays inactive until its references are assigned. Were it active from the
        // start, it would check its parts too early and report as missing what is only added
        // further down.
        holder->SetActive(false);
        dialogue = holder->AddComponent<DialogueManager>();
        if (parts.panel) {
            panel = GameObject::Create("DialoguePanel", holder->transform());
            dialogue->dialoguePanel = panel;
            box = panel->AddComponent<engine::Image>();
            dialogue->dialogueBox = box;
        }
        // Without a panel, the labels and the button hang from the manager's own object, so they
        // can still be tested on their own.
        GameObject* under = parts.panel ? panel : holder;
        if (parts.labels) {
            speaker =
                GameObject::Create("Speaker", under->transform())->AddComponent<engine::Text>();
            text = GameObject::Create("Text", under->transform())->AddComponent<engine::Text>();
            avatar =
                GameObject::Create("Avatar", under->transform())->AddComponent<engine::Image>();
            dialogue->speakerNameText = speaker;
            dialogue->dialogueText = text;
            dialogue->avatarImage = avatar;
        }
        if (parts.button) {
            button =
                GameObject::Create("Continue", under->transform())->AddComponent<engine::Button>();
            dialogue->continueButton = button;
        }
        // Activation is the moment the manager checks its parts, so messages about missing ones
        // are logged before Create returns.
        holder->SetActive(true);
        return dialogue;
    }
    // The game state manager, then the dialogue after its first frame (the panel hidden).
    DialogueManager* CreateStarted(Parts parts = Parts{}) {
        // The game manager has to exist before the dialogue's first frame, or the dialogue manager
        // logs an error.
        game = GameObject::Create("GameManager")->AddComponent<GameManager>();
        Create(parts);
        FrameLoop::Run(15);  // past the 0.2 s hide of the start
        return dialogue;
    }

    bool ButtonShown() const { return button->gameObject()->activeSelf(); }
    // Runs until the predicate holds; the scaled time it took.
    static float RunUntil(const std::function<bool()>& done, float limit = 20.0f) {
        // The limit is turned into a number of frames, so the loop ends even when scaled time
        // stands still. A predicate that never holds fails the test, but the elapsed time is still
        // returned.
        const float start = Time::time();
        EXPECT_TRUE(FrameLoop::RunUntil(done, static_cast<int>(limit / kFrame)));
        return Time::time() - start;
    }
    // The wait after each character of the line being typed, then after the last one.
    std::vector<float> TypingWaits() {
        std::vector<float> waits;
        size_t shown = Characters(text->text());
        float since = Time::time();
        while (dialogue->IsTyping()) {
            FrameLoop::Step();
            const size_t now = Characters(text->text());
            // Typing ends without a new character, so the second condition is needed to record the
            // wait after the last one.
            if (now != shown || !dialogue->IsTyping()) {
                waits.push_back(Time::time() - since);
                since = Time::time();
                shown = now;
            }
        }
        return waits;
    }

    GameManager* game = nullptr;
    DialogueManager* dialogue = nullptr;
    GameObject* panel = nullptr;
    engine::Image* box = nullptr;
    engine::Text* speaker = nullptr;
    engine::Text* text = nullptr;
    engine::Image* avatar = nullptr;
    engine::Button* button = nullptr;
};

// --- typing ------------------------------------------------------------------------------------

struct TypingCase {
    const char* name;
    const char* content;
    std::vector<float> waits;  // after each character, the last one included
};

class DialogueTypingTest : public DialogueManagerTest,
                           public ::testing::WithParamInterface<TypingCase> {};

TEST_P(DialogueTypingTest, WaitsLongerAfterASentenceMarkThatIsNotTheLastCharacter) {
    const TypingCase& c = GetParam();
    CreateStarted();
    dialogue->StartDialogue({MakeLine(c.content, 0)});
    EXPECT_EQ(1u, Characters(text->text()));  // the first character comes at once

    const std::vector<float> waits = TypingWaits();

    ASSERT_EQ(c.waits.size(), waits.size());
    for (size_t i = 0; i < waits.size(); ++i) {
        // Waits are sampled once a frame, so each may be off by up to one frame; the small extra
        // absorbs float rounding.
        EXPECT_NEAR(c.waits[i], waits[i], kFrame + 1e-4f) << "after character " << i;
    }
    EXPECT_EQ(c.content, text->text());
}

// A stop in the middle of a line waits 0.2 s, the same stop at its end the usual 0.05 s. EveryMark
// has 13 characters with a mark at every second place, so the long waits fall on the six marks.
// The full-width comma is one of them, while the ASCII comma in the last case is not.
INSTANTIATE_TEST_SUITE_P(
    Lines, DialogueTypingTest,
    ::testing::Values(
        TypingCase{"IdeographicStopInTheMiddle", "花开。了快", {0.05f, 0.05f, 0.2f, 0.05f, 0.05f}},
        TypingCase{"IdeographicStopAtTheEnd", "花开了快。", {0.05f, 0.05f, 0.05f, 0.05f, 0.05f}},
        TypingCase{
            "EveryMark",
            "a.b!c?d，e！f？g",
            {0.05f, 0.2f, 0.05f, 0.2f, 0.05f, 0.2f, 0.05f, 0.2f, 0.05f, 0.2f, 0.05f, 0.2f, 0.05f}},
        TypingCase{"OtherPunctuationDoesNotPause",
                   "a,b、c；",
                   {0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogueManagerTest, EachLetterOrDigitTapsAndTheVoicePlaysOnce) {
    GameObject::Create("AudioManager")->AddComponent<AudioManager>();
    CreateStarted();
    // Of these characters only 你, 好, A and 1 should tap. The comma, the exclamation mark and both
    // spaces are typed without a sound.
    Line line = MakeLine("你好, A1! ", 0);
    line.voiceKey = "hello_voice";
    // Capturing starts before the dialogue because the first character, and its tap, come within
    // StartDialogue.
    LogCapture log;

    dialogue->StartDialogue({line});
    RunUntil([&] { return !dialogue->IsTyping(); });

    EXPECT_EQ(4, Count(log, LogLevel::Warning, kTap));  // 你 好 A 1
    EXPECT_EQ(1, Count(log, LogLevel::Warning, "音效 'hello_voice' 未找到"));
}

TEST_F(DialogueManagerTest, WithoutTheAudioServiceTheLineIsTypedSilently) {
    CreateStarted();
    LogCapture log;
    dialogue->StartDialogue({MakeLine("安静地打字。", 0)});
    RunUntil([&] { return !dialogue->IsTyping(); });
    EXPECT_EQ("安静地打字。", text->text());
    EXPECT_THAT(log.Messages(LogLevel::Warning), ::testing::IsEmpty());
}

TEST_F(DialogueManagerTest, TypingStandsStillWhilePaused) {
    CreateStarted();
    dialogue->StartDialogue({MakeLine("暂停一下", 0)});
    // Sixty frames pass with no scaled time, so only the character typed at the start may be
    // visible. The scale has to go back to 1 before the wait below, or the typing would never end.
    Time::SetTimeScale(0.0f);
    FrameLoop::Run(60);
    EXPECT_EQ(1u, Characters(text->text()));
    Time::SetTimeScale(1.0f);
    RunUntil([&] { return !dialogue->IsTyping(); });
    EXPECT_EQ("暂停一下", text->text());
}

// --- showing and advancing ---------------------------------------------------------------------

TEST_F(DialogueManagerTest, ALineShowsItsSpeakerAndPortraitOrHidesTheEmptyPortrait) {
    CreateStarted();
    // The sprite needs no picture, since only its address is compared. It has to live as long as
    // the line that points to it is shown.
    engine::Sprite portrait(static_cast<const engine::Texture*>(nullptr), engine::Rect{0, 0, 1, 1});
    Line first = MakeLine("有头像", 0, "向日老葵");
    first.avatarSprite = &portrait;
    Line second = MakeLine("没头像", 0, "园丁老王");

    dialogue->StartDialogue({first, second});
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(dialogue->IsDialogueActive());
    EXPECT_EQ("向日老葵", speaker->text());
    EXPECT_EQ(&portrait, avatar->sprite());
    EXPECT_TRUE(avatar->gameObject()->activeSelf());

    dialogue->ContinueDialogue();  // completes the typing
    dialogue->ContinueDialogue();
    EXPECT_EQ("园丁老王", speaker->text());
    EXPECT_FALSE(avatar->gameObject()->activeSelf());
}

TEST_F(DialogueManagerTest, ThePanelGrowsAndTheBoxFadesInOverAThirdOfASecond) {
    CreateStarted();
    dialogue->StartDialogue({MakeLine("你好", 0)});
    // The opening starts from a scale of 0.8 and a transparent box within the call itself; twenty
    // frames later both have reached 1.
    EXPECT_FLOAT_EQ(0.8f, panel->transform()->localScale().x);
    EXPECT_FLOAT_EQ(0.0f, box->color().a);
    FrameLoop::Run(20);
    EXPECT_NEAR(1.0f, panel->transform()->localScale().x, 1e-4f);
    EXPECT_NEAR(1.0f, box->color().a, 1e-4f);
}

TEST_F(DialogueManagerTest, ATimedLineAdvancesItsDisplayTimeAfterTypingEnds) {
    CreateStarted();
    dialogue->StartDialogue({MakeLine("三秒", 3), MakeLine("下一句", 3)});
    EXPECT_FALSE(ButtonShown());

    // Typing is waited out first, so that the measured time holds the display time alone. A timer
    // started together with the typing would come out short of 3 s.
    RunUntil([&] { return !dialogue->IsTyping(); });
    const float shown = RunUntil([&] { return dialogue->CurrentDialogueIndex() == 1; });

    EXPECT_NEAR(3.0f, shown, kFrame + 1e-4f);
    EXPECT_EQ("下", text->text());
    EXPECT_FALSE(ButtonShown());
}

TEST_F(DialogueManagerTest, ContinueWhileTypingShowsTheWholeLineAndTheDisplayTimeCountsFromThen) {
    CreateStarted();
    dialogue->StartDialogue({MakeLine("一句很长很长的话。", 3), MakeLine("第二句", 3)});
    // Four frames are too few to type the nine characters, so the call below meets a line that is
    // still being typed.
    FrameLoop::Run(4);
    ASSERT_TRUE(dialogue->IsTyping());

    dialogue->ContinueDialogue();

    EXPECT_EQ("一句很长很长的话。", text->text());
    EXPECT_FALSE(dialogue->IsTyping());
    EXPECT_EQ(0, dialogue->CurrentDialogueIndex());
    FrameLoop::Run(10);
    EXPECT_EQ("一句很长很长的话。", text->text());  // the stopped typing writes no more
    const float shown = RunUntil([&] { return dialogue->CurrentDialogueIndex() == 1; });
    // Ten frames of the display time went by before the measurement began, so they are added back
    // to reach 3 s.
    EXPECT_NEAR(3.0f, shown + 10 * kFrame, kFrame + 1e-4f);
}

TEST_F(DialogueManagerTest, AnUntimedLineWaitsForTheContinueButtonShownFromTheStart) {
    CreateStarted();
    dialogue->StartDialogue({MakeLine("点继续", 0), MakeLine("好的", 0)});
    EXPECT_TRUE(ButtonShown());
    EXPECT_TRUE(dialogue->IsTyping());

    // The wait is far longer than the typing needs. Staying at index 0 shows that a display time
    // of 0 means no timer, not one that runs out at once.
    FrameLoop::Run(600);
    EXPECT_EQ(0, dialogue->CurrentDialogueIndex());
    EXPECT_TRUE(ButtonShown());

    button->onClick.Invoke();
    EXPECT_EQ(1, dialogue->CurrentDialogueIndex());
    EXPECT_EQ("好", text->text());
}

TEST_F(DialogueManagerTest, ContinueOnTheLastLineEndsAndHidesThePanelOverAFifthOfASecond) {
    CreateStarted();
    dialogue->StartDialogue({MakeLine("最后", 0)});
    RunUntil([&] { return !dialogue->IsTyping(); });
    // Lets the opening animation finish, so that the closing one starts from full size and an
    // opaque box.
    FrameLoop::Run(20);

    dialogue->ContinueDialogue();

    EXPECT_FALSE(dialogue->IsDialogueActive());
    // Ending does not move the index past the last line. The dialogue counts as inactive at once,
    // while the panel stays active until it has shrunk.
    EXPECT_EQ(0, dialogue->CurrentDialogueIndex());
    EXPECT_TRUE(panel->activeSelf());  // still shrinking
    const float hidden = RunUntil([&] { return !panel->activeSelf(); });
    EXPECT_NEAR(0.2f, hidden, kFrame + 1e-4f);
    EXPECT_NEAR(0.8f, panel->transform()->localScale().x, 1e-4f);
    EXPECT_NEAR(0.0f, box->color().a, 1e-4f);
}

TEST_F(DialogueManagerTest, SkippingEndsAnActiveDialogueAndItsTimers) {
    CreateStarted();
    dialogue->StartDialogue({MakeLine("跳过", 1), MakeLine("不会出现", 1)});
    dialogue->SkipAllDialogues();
    EXPECT_FALSE(dialogue->IsDialogueActive());
    // Long enough for the typing and the 1 s timers to have run out. The text still showing only
    // its first character proves that the typing was stopped as well.
    FrameLoop::Run(300);
    EXPECT_EQ("跳", text->text());
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(DialogueManagerTest, ADialogueStartedOverAnotherIsNotAdvancedByTheOldTimer) {
    CreateStarted();
    dialogue->StartDialogue({MakeLine("旧", 0.5f), MakeLine("旧二", 0.5f)});
    FrameLoop::Run(20);
    dialogue->StartDialogue({MakeLine("新", 0), MakeLine("新二", 0)});
    // The old line's 0.5 s timer would run out within these frames. The new lines are untimed, so
    // a move to index 1 could only come from that timer.
    FrameLoop::Run(120);
    EXPECT_EQ(0, dialogue->CurrentDialogueIndex());
    EXPECT_EQ("新", text->text());
}

TEST_F(DialogueManagerTest, AStartRightAfterAnEndKeepsThePanelShown) {
    CreateStarted();
    dialogue->StartDialogue({MakeLine("一", 0)});
    dialogue->EndDialogue();
    // One frame into the 0.2 s hide, the new start has to cancel it. The thirty frames below
    // outlast the hide, so a hide still pending would switch the panel off.
    FrameLoop::Step();
    dialogue->StartDialogue({MakeLine("二", 0)});
    FrameLoop::Run(30);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_NEAR(1.0f, panel->transform()->localScale().x, 1e-4f);
}

// Lines are copied over the room of earlier ones: a shorter dialogue after a longer one, or
// after the level's lines were prepared, ends after its own last line.
TEST_F(DialogueManagerTest, AShorterDialogueAfterALongerOneEndsAfterItsOwnLines) {
    CreateStarted();
    dialogue->PrepareLines({MakeLine("准备一", 0), MakeLine("准备二", 0), MakeLine("准备三", 0)});
    EXPECT_FALSE(dialogue->IsDialogueActive()) << "preparing starts nothing";
    dialogue->StartDialogue({MakeLine("长一", 0), MakeLine("长二", 0), MakeLine("长三", 0)});
    dialogue->EndDialogue();
    dialogue->StartDialogue({MakeLine("短", 0)});
    RunUntil([&] { return !dialogue->IsTyping(); });
    EXPECT_EQ("短", text->text());

    // The dialogue has one line, so continuing must end it. If the earlier three were still
    // counted, it would move on to index 1 and show 长二 instead.
    dialogue->ContinueDialogue();
    EXPECT_FALSE(dialogue->IsDialogueActive());
}

TEST_F(DialogueManagerTest, PreparingTheLevelsLinesLeavesARunningDialogueAlone) {
    CreateStarted();
    dialogue->StartDialogue({MakeLine("正在说", 0), MakeLine("第二句", 0)});
    // The prepared set has one line and the running dialogue two. Had the running lines been
    // replaced, the continue below would end the dialogue instead of reaching index 1.
    dialogue->PrepareLines({MakeLine("别的关卡", 0)});
    RunUntil([&] { return !dialogue->IsTyping(); });
    EXPECT_EQ("正在说", text->text());
    dialogue->ContinueDialogue();
    EXPECT_EQ(1, dialogue->CurrentDialogueIndex());
    EXPECT_TRUE(dialogue->IsDialogueActive());
}

// --- failures ----------------------------------------------------------------------------------

TEST_F(DialogueManagerTest, AnEmptyDialogueWarnsAndShowsNothing) {
    CreateStarted();
    LogCapture log;
    // The request is dropped with a warning, and neither the active state nor the panel changes.
    dialogue->StartDialogue({});
    EXPECT_THAT(log.Messages(LogLevel::Warning), ElementsAre("尝试开始空对话！"));
    EXPECT_FALSE(dialogue->IsDialogueActive());
    EXPECT_FALSE(panel->activeSelf());
}

// Holds the messages expected while the manager is created, per level and in the order they are
// logged.
struct MissingCase {
    const char* name;
    Parts parts;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

class DialogueMissingPartsTest : public DialogueManagerTest,
                                 public ::testing::WithParamInterface<MissingCase> {};

TEST_P(DialogueMissingPartsTest, CreationReportsWhatIsMissingAndTheDialogueStillRuns) {
    const MissingCase& c = GetParam();
    game = GameObject::Create("GameManager")->AddComponent<GameManager>();
    // Capturing has to start before Create, so this test cannot use CreateStarted. Whole lists are
    // compared, so an extra message fails it too.
    LogCapture log;
    Create(c.parts);
    EXPECT_EQ(c.errors, log.Messages(LogLevel::Error));
    EXPECT_EQ(c.warnings, log.Messages(LogLevel::Warning));

    FrameLoop::Step();
    // A timed line ends the dialogue by itself, which matters in the cases without a continue
    // button. The test waits only on the active state, because the label pointers may be null.
    dialogue->StartDialogue({MakeLine("照样说话", 0.1f)});
    EXPECT_TRUE(dialogue->IsDialogueActive());
    RunUntil([&] { return !dialogue->IsDialogueActive(); });
}

// The flags stand for panel, labels and button, in that order. A missing panel or label is an
// error, a missing button only a warning.
INSTANTIATE_TEST_SUITE_P(
    Authoring, DialogueMissingPartsTest,
    ::testing::Values(
        MissingCase{"Complete", {true, true, true}, {}, {}},
        MissingCase{"NoPanel", {false, true, true}, {"DialogueManager未分配对话面板！"}, {}},
        MissingCase{
            "NoLabels", {true, false, true}, {"DialogueManager未分配所有必要的UI组件！"}, {}},
        MissingCase{"NoButton", {true, true, false}, {}, {"DialogueManager未分配继续按钮！"}},
        MissingCase{"Nothing",
                    {false, false, false},
                    {"DialogueManager未分配对话面板！", "DialogueManager未分配所有必要的UI组件！"},
                    {"DialogueManager未分配继续按钮！"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogueManagerTest, WithoutTheGameStateManagerItSaysSoBeforeTheFirstFrame) {
    Create();
    // Capturing starts after Create, so the error has to come from the first frame and not from
    // the activation.
    LogCapture log;
    FrameLoop::Step();
    EXPECT_THAT(log.Messages(LogLevel::Error),
                ElementsAre("DialogueManager无法找到GameManager实例！"));
}

// --- a restarted level -------------------------------------------------------------------------

class DialogueRestartTest : public DialogueManagerTest {
protected:
    void SetUp() override {
        DialogueManagerTest::SetUp();
        RegisterGameTypes();
        content_.Write("config/Level/Level_1.json", R"({
          "type": "LevelConfigSO", "levelIndex": 1, "totalZombies": 4, "totalWaves": 2,
          "zombies": [{"zombieKey": "NormalZombie", "spawnWeight": 1}],
          "hasDialogue": true,
          "dialogues": [{"speakerName": "园丁老王", "content": "又来了！", "displayTime": 2}]
        })");
        // Level 2 has neither a hasDialogue flag nor lines, which makes it the level that must
        // stay silent.
        content_.Write("config/Level/Level_2.json", R"({
          "type": "LevelConfigSO", "levelIndex": 2, "totalZombies": 4, "totalWaves": 2,
          "zombies": [{"zombieKey": "NormalZombie", "spawnWeight": 1}]
        })");
        engine::AssetStore::Initialize(content_.root());
    }
    void TearDown() override {
        // The store is shut down first, while the base fixture and the content folder it reads
        // from still exist.
        engine::AssetStore::Shutdown();
        DialogueManagerTest::TearDown();
    }
    // Sets the level before raising the event, so listeners see the same number in the game
    // manager and in the argument.
    void Restart(int32_t level) {
        game->SetCurrentLevelIndex(level);
        game->OnLevelStart.Invoke(level);
    }

    testing::ContentFolder content_;
};

TEST_F(DialogueRestartTest, ARestartShowsTheLevelsDialogueOneFrameLater) {
    CreateStarted();
    Restart(1);
    // The event alone must not start the dialogue; the lines appear after the next frame, with the
    // first character already typed.
    EXPECT_FALSE(dialogue->IsDialogueActive());
    FrameLoop::Step();
    EXPECT_TRUE(dialogue->IsDialogueActive());
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ("园丁老王", speaker->text());
    EXPECT_EQ("又", text->text());
}

TEST_F(DialogueRestartTest, ALevelWithoutDialogueShowsNone) {
    CreateStarted();
    Restart(2);
    FrameLoop::Run(3);
    EXPECT_FALSE(dialogue->IsDialogueActive());
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(DialogueRestartTest, AMissingLevelWarnsTwice) {
    CreateStarted();
    LogCapture log;
    // No file exists for level 7. The failed load logs the first warning and the dialogue manager,
    // left without a configuration, the second.
    Restart(7);
    FrameLoop::Run(3);
    EXPECT_THAT(log.Messages(LogLevel::Warning),
                ElementsAre("无法加载关卡配置: config/Level/Level_7",
                            "DialogueManager无法获取关卡7的配置！"));
    EXPECT_FALSE(dialogue->IsDialogueActive());
}

TEST_F(DialogueRestartTest, AfterItsDestructionTheManagerNoLongerListens) {
    CreateStarted();
    GameObject* holder = dialogue->gameObject();
    engine::Object::Destroy(holder);
    FrameLoop::Step();
    // The game manager is still alive and raises its event after the listener has gone. The
    // dialogue pointer is stale by now, so the check goes through Instance.
    Restart(1);
    FrameLoop::Run(2);
    EXPECT_EQ(nullptr, DialogueManager::Instance());
}

}  // namespace
}  // namespace lawnkeep
