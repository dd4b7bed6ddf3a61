/*
 * Checks how a sprite renderer turns its object's transform, its sprite and its material into draw
 * commands, and how materials look up shaders and properties. The fixture builds a main camera and
 * one object with a sprite; a test changes them and calls Draw, which fills a fresh list, so the
 * commands reflect the current state alone. Commands are in drawing order, so the glow tests tell
 * rim, sprite and fill apart by index.
 */
#include "engine/render/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Screen.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::BlendMode;
using engine::Camera;
using engine::Color;
using engine::DrawCommand;
using engine::DrawList;
using engine::GameObject;
using engine::Material;
using engine::Shader;
using engine::Sprite;
using engine::SpriteRenderer;
using engine::Texture;

// A 1280 x 720 screen over a camera of half height 5: 72 points a world unit, origin at the
// screen's centre (640, 360).
class SpriteRendererTest : public lawnkeep::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        GameObject* eye = GameObject::Create("Main Camera");
        eye->SetTag(Camera::kMainCameraTag);
        eye->transform()->SetPosition({0, 0, -10});
        camera_ = eye->AddComponent<Camera>();
        // 100 x 50 pixels at 100 a unit: 1 x 0.5 units, pivot at the bottom-left quarter.
        sprite_ = Sprite::Create(Texture::Create(100, 50), {0, 0, 100, 50}, {0.25f, 0.0f}, 100.0f);
        object_ = GameObject::Create("Zombie");
        renderer_ = object_->AddComponent<SpriteRenderer>();
        renderer_->SetSprite(sprite_);
    }
    std::vector<DrawCommand> Draw() {
        DrawList list;
        renderer_->Draw(*camera_, list);
        return list.commands();
    }

    Camera* camera_ = nullptr;
    std::shared_ptr<Sprite> sprite_;
    GameObject* object_ = nullptr;
    SpriteRenderer* renderer_ = nullptr;
};

TEST_F(SpriteRendererTest, TheQuadSitsOnThePivotAtTheObjectsScale) {
    object_->transform()->SetPosition({1, 2, 0});
    object_->transform()->SetLocalScale({2, 2, 1});
    object_->transform()->SetRotation(30);
    renderer_->SetColor({1, 0.5f, 0.25f, 0.8f});
    auto commands = Draw();
    ASSERT_EQ(1u, commands.size());
    // The sprite's 1 x 0.5 units at scale 2 and 72 points a unit make 144 x 72.
    const DrawCommand& c = commands[0];
    // The pivot lands on the object: screen (640 + 72, 360 + 144).
    EXPECT_FLOAT_EQ(144.0f, c.dest.width);
    EXPECT_FLOAT_EQ(72.0f, c.dest.height);
    // dest is the quad before rotation: the pivot lies a quarter of 144, or 36, from its left
    // edge. Screen y grows upward and the pivot is on the bottom edge, so dest.y equals the
    // object's 504.
    EXPECT_FLOAT_EQ(712.0f - 36.0f, c.dest.x);
    EXPECT_FLOAT_EQ(504.0f, c.dest.y);
    EXPECT_FLOAT_EQ(36.0f, c.pivot.x);
    EXPECT_FLOAT_EQ(0.0f, c.pivot.y);
    EXPECT_FLOAT_EQ(30.0f, c.angle);
    EXPECT_EQ((Color{1, 0.5f, 0.25f, 0.8f}), c.color);
    EXPECT_EQ(sprite_->texture(), c.texture);
    EXPECT_EQ(BlendMode::Alpha, c.blend);
}

// The flag and a negative scale each mirror the picture, so both together cancel out.
struct FlipCase {
    const char* what;
    float scaleX;
    bool flipX;
    bool expectFlipped;
};

TEST_F(SpriteRendererTest, FlipsMirrorThePivot) {
    const FlipCase cases[] = {
        {"plain", 1, false, false},
        {"flag", 1, true, true},
        {"negative scale", -1, false, true},
        {"both cancel", -1, true, false},
    };
    for (const FlipCase& f : cases) {
        SCOPED_TRACE(f.what);
        object_->transform()->SetLocalScale({f.scaleX, 1, 1});
        renderer_->SetFlipX(f.flipX);
        auto commands = Draw();
        ASSERT_EQ(1u, commands.size());
        // Unflipped, the pivot is a quarter of 72, or 18, from the left; mirrored it is 72 - 18 =
        // 54. dest.x shifts by the difference, so the sum stays at 640.
        EXPECT_EQ(f.expectFlipped, commands[0].flipX);
        // The pivot stays on the object whichever way the picture faces.
        EXPECT_FLOAT_EQ(f.expectFlipped ? 54.0f : 18.0f, commands[0].pivot.x);
        EXPECT_FLOAT_EQ(640.0f, commands[0].dest.x + commands[0].pivot.x);
    }
}

TEST_F(SpriteRendererTest, NothingIsDrawnWithoutAVisibleSprite) {
    // 100 units are 7200 points right of the centre, and the screen ends 640 from it. The steps
    // below undo the previous cause first, so one reason is tested at a time.
    object_->transform()->SetPosition({100, 0, 0});
    EXPECT_TRUE(Draw().empty()) << "far outside the view";
    object_->transform()->SetPosition({0, 0, 0});
    object_->transform()->SetLocalScale({0, 1, 1});
    EXPECT_TRUE(Draw().empty()) << "zero scale";
    object_->transform()->SetLocalScale({1, 1, 1});
    renderer_->SetSprite(static_cast<const Sprite*>(nullptr));
    EXPECT_TRUE(Draw().empty()) << "no sprite";
}

TEST_F(SpriteRendererTest, GlowAddsTintedAdditivePassesScaledByIntensity) {
    auto glow = std::make_shared<Material>(Shader::Find(Shader::kGlow));
    glow->SetColor("_GlowColor", {1, 0, 0, 1});
    glow->SetFloat("_EdgeGlow", 0.0f);  // the fill alone
    renderer_->SetMaterial(glow);

    // The renderer shares the material, so later changes to it show in the next Draw without
    // another SetMaterial.
    glow->SetFloat("_GlowIntensity", 0.0f);
    ASSERT_EQ(1u, Draw().size()) << "intensity 0 looks like the plain sprite";
    EXPECT_EQ(Color::white(), Draw()[0].color);

    // The fill's total strength is a quarter of the intensity here: 2 gives one pass at 0.5.
    glow->SetFloat("_GlowIntensity", 2.0f);
    auto half = Draw();
    ASSERT_EQ(2u, half.size());
    EXPECT_EQ(BlendMode::Alpha, half[0].blend);
    EXPECT_EQ(BlendMode::Additive, half[1].blend);
    EXPECT_FLOAT_EQ(0.5f, half[1].color.r);
    EXPECT_FLOAT_EQ(0.0f, half[1].color.g);
    EXPECT_EQ(half[0].dest, half[1].dest) << "the glow covers the sprite exactly";

    // 10 / 4 = 2.5, and a pass carries at most 1, so three passes follow the sprite at 1, 1 and
    // 0.5.
    glow->SetFloat("_GlowIntensity", 10.0f);
    auto strong = Draw();
    ASSERT_EQ(4u, strong.size()) << "full, full, then the remaining half";
    EXPECT_FLOAT_EQ(1.0f, strong[1].color.r);
    EXPECT_FLOAT_EQ(0.5f, strong[3].color.r);

    renderer_->SetMaterial(nullptr);
    EXPECT_EQ(Material::DefaultSprite(), renderer_->material());
    EXPECT_EQ(1u, Draw().size());
}

TEST_F(SpriteRendererTest, TheEdgeGlowRimsTheShapeBehindTheSprite) {
    auto glow = std::make_shared<Material>(Shader::Find(Shader::kGlow));
    glow->SetColor("_GlowColor", {1, 0.5f, 0.5f, 1});
    renderer_->SetMaterial(glow);
    // _EdgeGlow and _EdgeThreshold are left unset, so the shader's defaults of 8 and 0.5 apply.
    ASSERT_EQ(1u, Draw().size()) << "intensity 0 draws no rim either";

    glow->SetFloat("_GlowIntensity", 2.0f);
    const auto commands = Draw();
    ASSERT_EQ(10u, commands.size()) << "eight rim copies, the sprite, one fill pass";
    // The rim copies come first, so the sprite covers their middles and just the shifted edges
    // show.
    const DrawCommand& sprite = commands[8];
    EXPECT_FALSE(sprite.silhouette);
    for (size_t i = 0; i < 8; ++i) {
        const DrawCommand& rim = commands[i];
        EXPECT_TRUE(rim.silhouette);
        EXPECT_EQ(BlendMode::Alpha, rim.blend);
        // The rim is alpha blended, so its strength, 2 / 4, goes into alpha and the tint stays as
        // set, g at 0.5. The additive fill scales the colour itself.
        EXPECT_FLOAT_EQ(0.5f, rim.color.a) << "as strong as the fill";
        EXPECT_EQ(0.5f, rim.color.g);
        const float dx = rim.dest.x - sprite.dest.x;
        const float dy = rim.dest.y - sprite.dest.y;
        EXPECT_NEAR(2.4f, std::hypot(dx, dy), 1e-4f) << "_EdgeGlow 8, _EdgeThreshold 0.5";
    }

    struct Case {
        const char* property;
        float value;
    };
    for (const Case& c : {Case{"_EdgeGlow", 0.0f}, Case{"_EdgeThreshold", 1.0f}}) {
        // Both are put back first, so that a case switches off the rim by one property alone. What
        // remains is the sprite and a fill pass.
        glow->SetFloat("_EdgeGlow", 8.0f);
        glow->SetFloat("_EdgeThreshold", 0.5f);
        glow->SetFloat(c.property, c.value);
        EXPECT_EQ(2u, Draw().size()) << c.property << ": no rim";
    }
}

TEST_F(SpriteRendererTest, ACloneKeepsARunTimeSpriteAlive) {
    std::weak_ptr<Sprite> watch = sprite_;
    GameObject* copy = engine::Object::Instantiate(*object_);
    sprite_.reset();
    renderer_->SetSprite(static_cast<const Sprite*>(nullptr));
    // The fixture and the original have now both let go, so what keeps the sprite is the clone's
    // own share. The weak pointer watches without adding to it.
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(watch.lock().get(), copy->GetComponent<SpriteRenderer>()->sprite());
}

TEST(MaterialTest, UnsetPropertiesReadAsTheShadersDefaults) {
    Material glow(Shader::Find(Shader::kGlow));
    EXPECT_FLOAT_EQ(0.5f, glow.GetFloat("_EdgeThreshold"));
    EXPECT_FLOAT_EQ(8.0f, glow.GetFloat("_EdgeGlow"));
    EXPECT_FLOAT_EQ(0.0f, glow.GetFloat("_GlowIntensity"));
    // An unknown name reads as 0, just as an unset _GlowIntensity does; HasProperty tells the two
    // apart.
    EXPECT_FLOAT_EQ(0.0f, glow.GetFloat("_Unknown"));
    EXPECT_EQ(nullptr, glow.mainTexture());
    EXPECT_TRUE(glow.HasProperty("_GlowColor"));
    EXPECT_FALSE(glow.HasProperty("_Unknown"));

    Texture picture(4, 4);
    glow.SetMainTexture(&picture);
    glow.SetFloat("_GlowIntensity", 3.0f);
    glow.SetFloat("_GlowIntensity", 4.0f);
    Material copy = glow;
    EXPECT_EQ(&picture, copy.mainTexture());
    EXPECT_FLOAT_EQ(4.0f, copy.GetFloat("_GlowIntensity"));
}

TEST(MaterialTest, ShadersAreFoundByExactName) {
    EXPECT_NE(nullptr, Shader::Find("Custom/ZombieGlowShader"));
    EXPECT_NE(nullptr, Shader::Find("Sprites/Default"));
    // Names are matched with case, and a miss gives null.
    EXPECT_EQ(nullptr, Shader::Find("custom/zombieglowshader"));
    EXPECT_EQ(Shader::Find(Shader::kSpriteDefault), Material(nullptr).shader());
}

}  // namespace
