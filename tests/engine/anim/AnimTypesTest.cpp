/*
 * Checks that animation assets load through the asset store, using small JSON files written to a
 * temporary directory. SetUp writes a clip and a controller that plays it, and each test adds its
 * own files before opening a store on that directory. One test follows the chain from template to
 * controller to clip and measures the motion; the other breaks a link and looks for the reported
 * error.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animator.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/data/AssetStore.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::Animator;
using engine::AssetStore;
using engine::GameObject;

class AnimTypesTest : public lawnkeep::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::RegisterAnimTypes();
        // The test's name is part of the path, so the tests of this fixture do not share files.
        root = std::filesystem::temp_directory_path() /
               ("lawnkeep_animtypes_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(root / "Animations");
        std::filesystem::create_directories(root / "Prefabs");
        Write("Animations/Walk",
              R"({"type": "AnimationClip", "length": 1, "rootMotion": [-0.5, 0]})");
        Write("Animations/Zombie", R"({"type": "AnimatorController",
          "parameters": [{"name": "IsAttacking", "type": "Bool"}],
          "states": [{"name": "Walk", "clip": "Animations/Walk"}]})");
    }
    void TearDown() override {
        WorldTest::TearDown();
        std::filesystem::remove_all(root);
    }
    void Write(const std::string& path, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // store reads it.
        std::ofstream(root / (path + ".json")) << text;
    }
    std::filesystem::path root;
};

TEST_F(AnimTypesTest, TemplateAnimatorPlaysItsControllerFromTheStore) {
    Write("Prefabs/Zombie", R"({"name": "Zombie", "components": [
      {"type": "Animator", "controller": "Animations/Zombie", "speed": 2}]})");
    AssetStore store(root);
    GameObject* prefab = store.Load<GameObject>("Prefabs/Zombie");
    // The list may be empty even when the load fails, hence the guard before front().
    ASSERT_NE(prefab, nullptr) << (store.errors().empty() ? "" : store.errors().front());
    GameObject* zombie = engine::Object::Instantiate(*prefab);
    auto* animator = zombie->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->HasParameter("IsAttacking"));
    EXPECT_FLOAT_EQ(animator->speed(), 2.0f);
    engine::FrameLoop::Run(60);
    // 60 frames are one second: root motion of -0.5 over the one-second clip, at speed 2, gives
    // -1.0.
    EXPECT_NEAR(zombie->transform()->position().x, -1.0f, 1e-3f);
}

TEST_F(AnimTypesTest, FaultsAreReportedThroughTheStore) {
    Write(
        "Animations/Bad",
        R"({"type": "AnimatorController", "states": [{"name": "A", "clip": "Animations/Gone"}]})");
    Write("Prefabs/Broken", R"({"name": "Broken", "components": [
      {"type": "Animator", "controller": "Animations/Bad"}]})");
    AssetStore store(root);
    EXPECT_EQ(store.Load<engine::AnimatorController>("Animations/Bad"), nullptr);
    EXPECT_EQ(store.Load<engine::AnimationClip>("Animations/Zombie"), nullptr)
        << "a controller file is not a clip";
    // The fault travels upwards: the clip is absent, so the controller fails, and with it the
    // template that names the controller.
    EXPECT_EQ(store.Load<GameObject>("Prefabs/Broken"), nullptr);
    // The error must give the place in the JSON: the clip of the first state.
    EXPECT_THAT(store.errors(), ::testing::Contains(::testing::HasSubstr("/states/0/clip")));
}

}  // namespace
