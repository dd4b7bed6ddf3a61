/*
 * Checks how the bootstrap component fills its manager references: an authored reference is kept,
 * a manager already in the scene is adopted, and a missing one is created as a named child. Each
 * test wakes a bootstrap, then reads its public handles, its transform's children and the Info
 * messages caught by a LogCapture. Those messages are compared as whole lists, so they pin the
 * creation order and also that a manager's own messages come before the bootstrap's line about it.
 * The grid manager is the exception, being looked up but not created.
 */
#include "game/Managers/GameManagersInitializer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "tests/game/support/PreferenceWorldTest.h"

namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::SceneManager;
using lawnkeep::GameManager;
using lawnkeep::GameManagersInitializer;
using lawnkeep::ObjectPoolManager;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// What the effect service, the audio service and then the UI manager log on creation with no clips
// to load and the game manager in place, each followed by the bootstrap's line.
const std::vector<std::string> kAudioAndUiCreated = {"已创建 EffectManager 管理器实例",
                                                     "自动创建音乐播放器",
                                                     "自动创建音效播放器",
                                                     "自动创建UI音效播放器",
                                                     "开始加载音频资源...",
                                                     "从 Audio/Music 加载音频剪辑: 0 个",
                                                     "从 Audio/Sounds 加载音频剪辑: 0 个",
                                                     "音频资源加载完成! 音乐: 0 个, 音效: 0 个",
                                                     "AudioManager成功注册GameManager事件",
                                                     "已创建 AudioManager 管理器实例",
                                                     "UIManager成功注册GameManager事件",
                                                     "场景中已加载游戏管理器",
                                                     "已创建 UIManager 管理器实例"};

// Both lists are taken by value, so the first copy can grow into the result. The shared 13 lines
// sit in the middle: the first test expects 4 + 13 + 7 = 24 messages, and a new manager before or
// after that block changes only one argument.
std::vector<std::string> Joined(std::vector<std::string> before, std::vector<std::string> after) {
    before.insert(before.end(), kAudioAndUiCreated.begin(), kAudioAndUiCreated.end());
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

class GameManagersInitializerTest : public lawnkeep::testing::PreferenceWorldTest {
protected:
    // The object is active, so Awake runs inside AddComponent and the references are already
    // settled when this returns. A test that must set fields before Awake cannot use this helper.
    static GameManagersInitializer* Bootstrap() {
        return GameObject::Create("Managers")->AddComponent<GameManagersInitializer>();
    }
};

TEST_F(GameManagersInitializerTest, CreatesEachMissingManagerAsANamedChildInOrder) {
    LogCapture log;
    GameManagersInitializer* bootstrap = Bootstrap();

    // These two are assertions because the code below dereferences gameManager, and going on with
    // a null handle would crash the test instead of failing it.
    ASSERT_NE(bootstrap->gameManager.Get(), nullptr);
    ASSERT_NE(bootstrap->objectPoolManager.Get(), nullptr);
    EXPECT_EQ(bootstrap->gameManager.Get(), GameManager::Instance());
    EXPECT_EQ(bootstrap->objectPoolManager.Get(), ObjectPoolManager::Instance());
    engine::Transform* root = bootstrap->transform();
    // The count is asserted before the children are read by index up to 10. The grid manager has
    // no child here, as the lawn is not created.
    ASSERT_EQ(root->childCount(), 11);
    EXPECT_EQ(root->GetChild(0)->name(), "GameManager");
    EXPECT_EQ(root->GetChild(1)->name(), "ObjectPoolManager");
    EXPECT_EQ(root->GetChild(2)->name(), "BulletSplitter");
    EXPECT_EQ(root->GetChild(3)->name(), "EffectManager");
    EXPECT_EQ(root->GetChild(4)->name(), "AudioManager");
    EXPECT_EQ(root->GetChild(5)->name(), "UIManager");
    EXPECT_EQ(root->GetChild(6)->name(), "ResourceManager");
    EXPECT_EQ(root->GetChild(7)->name(), "PlantManager");
    EXPECT_EQ(root->GetChild(8)->name(), "CardManager");
    EXPECT_EQ(root->GetChild(9)->name(), "ProjectileManager");
    EXPECT_EQ(root->GetChild(10)->name(), "ZombieManager");
    EXPECT_EQ(bootstrap->bulletSplitter.Get(), lawnkeep::BulletSplitter::Instance());
    // The manager component sits directly on the named child, not on an object further down.
    EXPECT_EQ(root->GetChild(0)->gameObject(), bootstrap->gameManager->gameObject());
    // Each manager's Awake has run before the bootstrap reports it.
    EXPECT_THAT(log.Messages(LogLevel::Info),
                ElementsAreArray(Joined(
                    {"游戏管理器初始化完成", "已创建 GameManager 管理器实例",
                     "已创建 ObjectPoolManager 管理器实例", "已创建 BulletSplitter 管理器实例"},
                    {"资源管理器初始化完成", "已创建 ResourceManager 管理器实例",
                     "植物管理器初始化完成，已加载 0 个植物配置", "已创建 PlantManager 管理器实例",
                     "已创建 CardManager 管理器实例", "已创建 ProjectileManager 管理器实例",
                     "已创建 ZombieManager 管理器实例"})));
}

TEST_F(GameManagersInitializerTest, AManagerAlreadyInTheSceneIsReusedNotDuplicated) {
    // The game manager wakes before the capture starts, so its own initialisation message is
    // missing from the list expected below.
    GameManager* existing = GameObject::Create("Placed")->AddComponent<GameManager>();
    LogCapture log;
    GameManagersInitializer* bootstrap = Bootstrap();

    EXPECT_EQ(bootstrap->gameManager.Get(), existing);
    EXPECT_EQ(GameManager::Instance(), existing);
    EXPECT_EQ(bootstrap->transform()->childCount(), 10);  // all but the game manager
    // Only the first line differs in kind: it says the game manager was found instead of created.
    // The list is 3 + 13 + 7 = 23 messages long.
    EXPECT_THAT(log.Messages(LogLevel::Info),
                ElementsAreArray(Joined(
                    {"已找到现有的 GameManager 管理器实例", "已创建 ObjectPoolManager 管理器实例",
                     "已创建 BulletSplitter 管理器实例"},
                    {"资源管理器初始化完成", "已创建 ResourceManager 管理器实例",
                     "植物管理器初始化完成，已加载 0 个植物配置", "已创建 PlantManager 管理器实例",
                     "已创建 CardManager 管理器实例", "已创建 ProjectileManager 管理器实例",
                     "已创建 ZombieManager 管理器实例"})));
}

TEST_F(GameManagersInitializerTest, AManagerOnAnObjectNotYetAwakeIsReusedNotDuplicated) {
    GameObject* canvas = GameObject::Create("UICanvas");
    canvas->SetActive(false);  // as a scene object further down the file is while the file loads
    // On an inactive object the component's Awake is held back, so the bootstrap has to find a
    // UIManager that has not woken yet.
    auto* ui = canvas->AddComponent<lawnkeep::UIManager>();
    // The handle tests false once its object is gone, so it can show that the canvas survives its
    // late waking.
    engine::Handle<GameObject> kept = canvas;
    GameManagersInitializer* bootstrap = Bootstrap();

    // Waking the canvas after the bootstrap is the critical moment: had the bootstrap made its own
    // UIManager, two of them would now compete for Instance().
    canvas->SetActive(true);

    EXPECT_EQ(bootstrap->uiManager.Get(), ui);
    EXPECT_EQ(lawnkeep::UIManager::Instance(), ui);
    EXPECT_TRUE(kept);
    EXPECT_EQ(bootstrap->transform()->childCount(), 10);
}

TEST_F(GameManagersInitializerTest, AnAuthoredReferenceIsKeptSilently) {
    GameManager* authored = GameObject::Create("Authored")->AddComponent<GameManager>();
    GameObject* object = GameObject::Create("Managers");
    // The object is switched off first so that AddComponent does not run Awake. Otherwise the
    // bootstrap would search for managers before the authored reference is assigned.
    object->SetActive(false);
    auto* bootstrap = object->AddComponent<GameManagersInitializer>();
    bootstrap->gameManager = authored;
    LogCapture log;

    object->SetActive(true);

    EXPECT_EQ(bootstrap->gameManager.Get(), authored);
    // The game manager appears neither as found nor as created, which leaves 2 + 13 + 7 = 22
    // messages.
    EXPECT_THAT(log.Messages(LogLevel::Info),
                ElementsAreArray(Joined(
                    {"已创建 ObjectPoolManager 管理器实例", "已创建 BulletSplitter 管理器实例"},
                    {"资源管理器初始化完成", "已创建 ResourceManager 管理器实例",
                     "植物管理器初始化完成，已加载 0 个植物配置", "已创建 PlantManager 管理器实例",
                     "已创建 CardManager 管理器实例", "已创建 ProjectileManager 管理器实例",
                     "已创建 ZombieManager 管理器实例"})));
}

TEST_F(GameManagersInitializerTest, TheLawnIsFoundButNeverCreated) {
    EXPECT_EQ(Bootstrap()->gridManager.Get(), nullptr);
    // The first bootstrap must go before another is made, because a second one beside it would
    // destroy itself and leave its handles null.
    FrameLoop::Reset();

    auto* grid = GameObject::Create("Grid")->AddComponent<lawnkeep::GridManager>();
    GameManagersInitializer* bootstrap = Bootstrap();
    EXPECT_EQ(bootstrap->gridManager.Get(), grid);
    // Still eleven children: the grid that was found stays on its own object and is not moved
    // under the bootstrap.
    EXPECT_EQ(bootstrap->transform()->childCount(), 11);
}

TEST_F(GameManagersInitializerTest, ASecondBootstrapDestroysItselfAndCreatesNothing) {
    GameManagersInitializer* first = Bootstrap();
    LogCapture log;
    GameManagersInitializer* second = Bootstrap();

    EXPECT_EQ(GameManagersInitializer::Instance(), first);
    // The component is still read after it has destroyed its own object, so the test relies on
    // destruction marking the object and not freeing it at once.
    EXPECT_TRUE(second->gameObject()->IsDestroyed());
    // The handle is null although a game manager exists, so the duplicate check comes before the
    // search for managers.
    EXPECT_EQ(second->gameManager.Get(), nullptr);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(GameManagersInitializerTest, TheBootstrapAndItsManagersSurviveASceneLoad) {
    // The builder adds nothing, so whatever exists after the load was carried over from before it.
    SceneManager::RegisterBuilder("Level", [](const std::string&, engine::Scene&) { return true; });
    GameManagersInitializer* bootstrap = Bootstrap();
    // This ordinary object is the control: its loss proves that the load really cleared the old
    // scene.
    engine::Handle<GameObject> inLevel = GameObject::Create("LevelOnly");

    SceneManager::LoadScene("Level");

    EXPECT_FALSE(inLevel);
    EXPECT_EQ(GameManagersInitializer::Instance(), bootstrap);
    EXPECT_NE(GameManager::Instance(), nullptr);
    EXPECT_NE(ObjectPoolManager::Instance(), nullptr);
    EXPECT_NE(lawnkeep::BulletSplitter::Instance(), nullptr);
}

}  // namespace
