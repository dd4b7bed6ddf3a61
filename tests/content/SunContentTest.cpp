/*
 * Tests the sun token against the built content, first as a template and then in the level scene.
 * The fixture registers the content types and opens the asset store on the test content directory.
 * The scene test follows one token from the generator, through landing, to the resource balance,
 * so its steps build on each other.
 */
#include <gtest/gtest.h>

#include "app/ContentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectQuery.h"
#include "engine/core/SceneManager.h"
#include "engine/data/AssetStore.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Collectibles/Sunlight.h"
#include "game/Collectibles/SunlightGenerator.h"
#include "game/Managers/ObjectPoolManager.h"
#include "game/Managers/ResourceManager.h"
#include "tests/game/support/EconomyWorldTest.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::Vector3;

constexpr const char* kSunTemplate = "Prefabs/Collectibles/Sunlight";

// The game's own content, as the build copied and rasterised it.
class SunContentTest : public testing::PreferenceWorldTest {
protected:
    void SetUp() override {
        PreferenceWorldTest::SetUp();
        // Registered before the store is opened, so the types are known by the time content is
        // loaded.
        RegisterContentTypes();
        store = &engine::AssetStore::Initialize(LAWNKEEP_TEST_CONTENT_DIR);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the store is still there while the world is taken down.
        PreferenceWorldTest::TearDown();
        engine::AssetStore::Shutdown();
    }

    // Not owned: it points at the store that Initialize returns, and is not to be used after
    // Shutdown.
    engine::AssetStore* store = nullptr;
};

TEST_F(SunContentTest, TheSunTokenTemplateIsATappableTaggedSunSprite) {
    GameObject* token = store->Load<GameObject>(kSunTemplate);

    ASSERT_NE(nullptr, token);
    // The streamed message is evaluated only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(store->errors().empty()) << store->errors().front();
    EXPECT_EQ("Sun", token->tag());
    EXPECT_NE(nullptr, token->GetComponent<Sunlight>());
    auto* collider = token->GetComponent<engine::CircleCollider2D>();
    ASSERT_NE(nullptr, collider);
    EXPECT_FALSE(collider->isTrigger());
    auto* renderer = token->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(nullptr, renderer);
    EXPECT_NE(nullptr, renderer->sprite());
}

TEST_F(SunContentTest, TheLevelSceneDropsSunThatLandsAndPaysAtTheCounter) {
    engine::SceneManager::LoadScene("GameScene");
    auto* generator = engine::FindObjectOfType<SunlightGenerator>();
    ASSERT_NE(nullptr, generator);
    EXPECT_EQ(store->Load<GameObject>(kSunTemplate), generator->sunlightPrefab);
    engine::Transform* display = generator->sunlightCollectionPoint.Get();
    ASSERT_NE(nullptr, display);
    EXPECT_EQ(Sunlight::SUN_DISPLAY_TAG, display->gameObject()->tag());
    // Viewport coordinates run from 0 to 1 with y upwards, so a small x and a large y mean top
    // left.
    const Vector3 view = engine::Camera::main()->WorldToViewportPoint(display->position());
    EXPECT_LT(view.x, 0.2f) << "the counter sits top left";
    EXPECT_GT(view.y, 0.8f);
    FrameLoop::Step();
    ASSERT_NE(nullptr, ObjectPoolManager::Instance());
    EXPECT_TRUE(ObjectPoolManager::Instance()->HasPool("Sunlight"));

    GameObject* token = generator->GenerateSingleSunlight({0.0f, -1.5f, 0.0f}, true);
    auto* sun = token->GetComponent<Sunlight>();
    // Landing gets 120 frames. The token must be seen in the Idle state before the wait for
    // payment starts.
    EXPECT_TRUE(
        FrameLoop::RunUntil([&] { return sun->CurrentState() == Sunlight::SunState::Idle; }, 120))
        << "the lawn's ground stops it";

    ResourceManager* resources = ResourceManager::Instance();
    ASSERT_NE(nullptr, resources);
    // 75 is the whole balance, including what the scene starts with, so a change to the starting
    // sun or to a token's worth changes this number.
    EXPECT_TRUE(FrameLoop::RunUntil(
        [&] { return resources->GetResourceAmount(ResourceManager::ResourceType::Sunlight) == 75; },
        600));
}

}  // namespace
}  // namespace lawnkeep
