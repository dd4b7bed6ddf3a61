/*
 * Fills a throwaway content folder with pictures and JSON, loads them through an AssetStore and
 * checks which engine objects come out or which errors are logged. The fixture registers the
 * loaders and writes one good picture and one broken one; the tests add further files and then
 * load them by path without the extension. Failed loads are checked twice: the result is null, and
 * a LogCapture made before the load holds an error naming the file or the JSON pointer.
 * Registration and the sorting layer list are shared by the whole process, so a test that changes
 * either puts it back.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/AssetStore.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingGroup.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/SortingLayerList.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::AssetStore;
using engine::GameObject;
namespace fs = std::filesystem;

// A content folder with one 40 x 20 picture and the templates of each test.
class RenderAssetsTest : public lawnkeep::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::RegisterRenderAssets();
        engine::RegisterRenderTypes();
        // The process id keeps test processes running side by side out of each other's folder.
        // Tests within one process share the path, so each relies on TearDown having emptied it.
        root_ =
            fs::temp_directory_path() / ("lawnkeep_render_assets_" + std::to_string(::getpid()));
        fs::create_directories(root_ / "art");
        SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, 40, 20, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(image, nullptr, SDL_MapRGBA(image->format, 10, 200, 30, 255));
        IMG_SavePNG(image, (root_ / "art" / "Pea.png").string().c_str());
        SDL_FreeSurface(image);
        // The file exists under the right name but holds plain text, so the load fails on the
        // content and not on a missing file. The temporary stream closes at the end of the
        // statement, which puts the text on disk before a test reads it.
        std::ofstream(root_ / "art" / "Broken.png") << "no picture here";
    }
    void TearDown() override {
        WorldTest::TearDown();
        fs::remove_all(root_);
    }
    // Takes a path relative to the content root and makes its parent folders first, since an
    // ofstream does not create them.
    void Write(const std::string& path, const std::string& text) {
        fs::create_directories((root_ / path).parent_path());
        std::ofstream(root_ / path) << text;
    }
    fs::path root_;
};

TEST_F(RenderAssetsTest, APngIsATextureAndASprite) {
    AssetStore store(root_);
    engine::Texture* texture = store.Load<engine::Texture>("art/Pea");
    engine::Sprite* sprite = store.Load<engine::Sprite>("art/Pea");
    ASSERT_NE(nullptr, texture);
    ASSERT_NE(nullptr, sprite);
    EXPECT_EQ(texture, sprite->texture()) << "the sprite uses the store's texture";
    EXPECT_EQ(40, texture->width());
    // World size is pixels divided by pixels per unit, so the 40-pixel width must come through the
    // sprite unscaled.
    EXPECT_FLOAT_EQ(40.0f / engine::Sprite::kDefaultPixelsPerUnit, sprite->size().x);
    EXPECT_EQ(sprite, store.Load<engine::Sprite>("art/Pea")) << "cached";
}

TEST_F(RenderAssetsTest, ABrokenPngIsOneErrorNamingTheFile) {
    AssetStore store(root_);
    engine::LogCapture log;
    EXPECT_EQ(nullptr, store.Load<engine::Sprite>("art/Broken"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Broken.png"));
}

// A sound PNG header over a body cut short: a run finds out when it draws, a check at once.
// A run that draws decodes its pictures as they load.
TEST_F(RenderAssetsTest, AContentCheckDecodesEveryPictureAsItLoads) {
    std::string cut;
    {
        std::ifstream whole(root_ / "art" / "Pea.png", std::ios::binary);
        cut.assign(std::istreambuf_iterator<char>(whole), {});
    }
    // A PNG starts with an 8-byte signature and a 25-byte header chunk, 33 bytes in all. Keeping
    // 40 leaves the header whole, with its width and height, and only 7 bytes of what follows, so
    // the size can be read but the pixels cannot.
    std::ofstream(root_ / "art" / "Cut.png", std::ios::binary) << cut.substr(0, 40);
    {
        // Each stage has a store of its own, so a texture cached under one registration cannot
        // answer a load made under the next.
        AssetStore store(root_);
        const engine::Texture* texture = store.Load<engine::Texture>("art/Cut");
        ASSERT_NE(nullptr, texture);
        EXPECT_FALSE(texture->decoded());
        // The width is known although nothing has been decoded, because it comes from the header.
        EXPECT_EQ(40, texture->width());
    }
    engine::RegisterRenderAssets(false, engine::Decode::Now);
    {
        AssetStore drawing(root_);
        const engine::Texture* texture = drawing.Load<engine::Texture>("art/Pea");
        ASSERT_NE(nullptr, texture);
        EXPECT_TRUE(texture->decoded()) << "a window decodes while it starts";
    }
    // With true, the same cut file that loaded above must now fail at the load, while the whole
    // picture still loads and is already decoded.
    engine::RegisterRenderAssets(true);
    AssetStore checked(root_);
    engine::LogCapture log;
    EXPECT_EQ(nullptr, checked.Load<engine::Sprite>("art/Cut"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cut.png"));
    const engine::Texture* sound = checked.Load<engine::Texture>("art/Pea");
    ASSERT_NE(nullptr, sound);
    EXPECT_TRUE(sound->decoded());
    // Back to the registration SetUp makes. A failed ASSERT above returns before this line;
    // SetUp's own call then covers the next test of this fixture.
    engine::RegisterRenderAssets();
}

TEST_F(RenderAssetsTest, TemplatesSetRendererCameraAndParticleFields) {
    Write("Prefabs/Pea.json", R"({"name": "Pea", "components": [
        {"type": "SpriteRenderer", "sprite": "art/Pea", "color": [1, 0.5, 0.5, 1],
         "flipX": true, "sortingLayerName": "UIButton", "sortingOrder": 100,
         "material": "Custom/ZombieGlowShader"},
        {"type": "Camera", "orthographicSize": 3.5, "backgroundColor": "#102030"},
        {"type": "ParticleSystem", "sortingOrder": 7,
         "settings": {"burstCount": 9, "looping": false, "startColor": [1, 1, 0, 1]}}]})");
    AssetStore store(root_);
    GameObject* pea = store.Load<GameObject>("Prefabs/Pea");
    ASSERT_NE(nullptr, pea);
    auto* renderer = pea->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(nullptr, renderer);
    // The path in the template resolves through the same store, so the renderer holds the very
    // sprite a direct load returns, not a second copy.
    EXPECT_EQ(store.Load<engine::Sprite>("art/Pea"), renderer->sprite());
    EXPECT_TRUE(renderer->flipX());
    EXPECT_EQ("UIButton", renderer->sortingLayerName());
    EXPECT_EQ(100, renderer->sortingOrder());
    EXPECT_EQ(engine::ShaderKind::Glow, renderer->material()->shader()->kind());
    EXPECT_FLOAT_EQ(3.5f, pea->GetComponent<engine::Camera>()->orthographicSize());
    auto* particles = pea->GetComponent<engine::ParticleSystem>();
    EXPECT_EQ(9, particles->settings.burstCount);
    EXPECT_FALSE(particles->settings.looping);
    EXPECT_EQ(7, particles->sortingOrder());
}

TEST_F(RenderAssetsTest, BadRenderFieldsAreErrorsAtTheirPointer) {
    Write("Prefabs/Bad.json", R"({"components": [
        {"type": "SpriteRenderer", "material": "No/Such/Shader"}]})");
    Write("Prefabs/Worse.json", R"({"components": [
        {"type": "SpriteRenderer", "sortingLayerName": 3}]})");
    AssetStore store(root_);
    engine::LogCapture log;
    // One bad field is enough to make the whole template load as null. The first file names a
    // shader that cannot be found, the second gives a number where a name belongs.
    EXPECT_EQ(nullptr, store.Load<GameObject>("Prefabs/Bad"));
    EXPECT_EQ(nullptr, store.Load<GameObject>("Prefabs/Worse"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "/components/0/material"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "/components/0/sortingLayerName"));
}

TEST_F(RenderAssetsTest, ATemplatesSortingGroupComesAlongToEachCopy) {
    Write("Prefabs/Walker.json", R"({"name": "Walker", "components": [
        {"type": "SortingGroup", "sortingLayerName": "Zombies", "sortingOrder": 3,
         "sortByPosition": true}],
        "children": [{"name": "Body", "components": [
            {"type": "SpriteRenderer", "sortingLayerName": "Zombies", "sortingOrder": 1}]}]})");
    AssetStore store(root_);
    GameObject* walker = store.Load<GameObject>("Prefabs/Walker");
    ASSERT_NE(nullptr, walker);
    auto* group = walker->GetComponent<engine::SortingGroup>();
    ASSERT_NE(nullptr, group);
    EXPECT_EQ("Zombies", group->sortingLayerName());
    EXPECT_EQ(3, group->sortingOrder());
    EXPECT_TRUE(group->sortByPosition());

    // The front copy is made first on purpose: creation order alone would draw it first, so the
    // expected order can only come from the positions. The copy at y = 1 is drawn before the one
    // at y = -1, which covers it.
    GameObject* front = GameObject::Instantiate(*walker, engine::Vector3{0.0f, -1.0f, 0.0f});
    GameObject* back = GameObject::Instantiate(*walker, engine::Vector3{0.0f, 1.0f, 0.0f});
    std::vector<const engine::Renderer*> drawn;
    engine::Renderer::CollectSorted(drawn);
    // Three Body renderers exist, the template's and one for each copy, but only the two copies
    // are collected.
    ASSERT_EQ(2u, drawn.size());
    // The collected renderer sits on the Body child, so its parent is the walker copy to compare
    // with.
    EXPECT_EQ(back, drawn[0]->transform()->parent()->gameObject());
    EXPECT_EQ(front, drawn[1]->transform()->parent()->gameObject());
}

TEST_F(RenderAssetsTest, BadSortingGroupFieldsAreErrorsAtTheirPointer) {
    Write("Prefabs/Bad.json", R"({"components": [
        {"type": "SortingGroup", "sortingLayerName": 3, "sortByPosition": "yes"}]})");
    AssetStore store(root_);
    engine::LogCapture log;
    EXPECT_EQ(nullptr, store.Load<GameObject>("Prefabs/Bad"));
    // Both bad fields of the one component are reported: reading goes on after the first error.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "/components/0/sortingLayerName"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "/components/0/sortByPosition"));
}

TEST_F(RenderAssetsTest, TheContentsSortingLayerListComesInForce) {
    Write("config/SortingLayers.json",
          R"({"type": "SortingLayers", "sortingLayers": ["Lawn", "Default", "UIButton"]})");
    Write("config/BadLayers.json", R"({"type": "SortingLayers", "sortingLayers": ["A", 2]})");
    AssetStore store(root_);
    const auto* list = store.Load<engine::SortingLayerList>("config/SortingLayers");
    ASSERT_NE(nullptr, list);
    list->Apply();
    EXPECT_EQ((std::vector<std::string>{"Lawn", "Default", "UIButton"}),
              engine::SortingLayer::layers());
    // The layer list is static, so the applied one would otherwise stay in force for later tests.
    engine::SortingLayer::ResetToDefaults();

    engine::LogCapture log;
    EXPECT_EQ(nullptr, store.Load<engine::SortingLayerList>("config/BadLayers"));
    // The pointer counts from zero: "A" is entry 0 and the number 2 is entry 1.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "/sortingLayers/1"));
}

}  // namespace
