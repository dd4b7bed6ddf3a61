/*
 * Checks how ShaderManager puts glow materials on the sprites of a target and later gives them
 * back their own. Applying a glow makes one record for each active renderer on the target or below
 * it, and the record keeps the original material. The frame loop then drives the fade-in, the
 * hold, the fade-out and the expiry, so the tests advance time with RunSeconds and look at the
 * shown material in between. Two tests use crowds to check that ended glow materials are kept and
 * that reserved glows need no heap allocation.
 */
#include "game/Managers/ShaderSystem/ShaderManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/HeapCount.h"
#include "tests/support/WorldTest.h"

namespace lawnkeep {
namespace {

using engine::Color;
using engine::FrameLoop;
using engine::GameObject;
using engine::Material;
using engine::SpriteRenderer;

constexpr Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr float kStep = engine::Time::kFixedStep;

// Rounds to the nearest whole number of steps. The added 0.5 matters because float division can
// end just under a whole number: 4.9999 gives 5 steps, where a plain cast would give 4. Meant for
// zero or positive times.
void RunSeconds(float seconds) {
    FrameLoop::Run(static_cast<int>(seconds / kStep + 0.5f));
}

// Looks at the kind of shader, so it holds for whichever glow material is shown. The renderer must
// have a material with a shader, since neither is checked for null.
bool Glows(const SpriteRenderer* renderer) {
    return renderer->material()->shader()->kind() == engine::ShaderKind::Glow;
}

// A zombie-like target: a body sprite with its own material, a head under it and a hidden hat.
class ShaderManagerTest : public testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        glow = GameObject::Create("Shaders")->AddComponent<ShaderManager>();
        target = GameObject::Create("Zombie");
        body = target->AddComponent<SpriteRenderer>();
        // The fixture keeps its own reference, so a test can tell by pointer that this very
        // material came back and not a copy.
        bodyMaterial = std::make_shared<Material>(nullptr);
        bodyMaterial->SetMainTexture(&bodyTexture);
        body->SetMaterial(bodyMaterial);
        // Gets no material of its own, so after a glow it must show Material::DefaultSprite()
        // again.
        head = GameObject::Create("Head", target->transform())->AddComponent<SpriteRenderer>();
        GameObject* hat = GameObject::Create("Hat", target->transform());
        hatRenderer = hat->AddComponent<SpriteRenderer>();
        hat->SetActive(false);
    }

    float Intensity(const SpriteRenderer* renderer) const {
        return renderer->material()->GetFloat("_GlowIntensity");
    }

    ShaderManager* glow = nullptr;
    GameObject* target = nullptr;
    SpriteRenderer* body = nullptr;
    SpriteRenderer* head = nullptr;
    SpriteRenderer* hatRenderer = nullptr;
    std::shared_ptr<Material> bodyMaterial;
    engine::Texture bodyTexture{4, 4};
};

TEST_F(ShaderManagerTest, APlainGlowIsFullAtOnceAndPutsTheOwnMaterialBack) {
    glow->ApplyGlowEffect(target, kRed, 3.0f, 0.5f);

    ASSERT_TRUE(Glows(body));
    EXPECT_TRUE(Glows(head));
    EXPECT_FALSE(Glows(hatRenderer)) << "an inactive sprite is left alone";
    const Material& material = *body->material();
    EXPECT_EQ(material.GetColor("_GlowColor"), kRed);
    EXPECT_FLOAT_EQ(material.GetFloat("_GlowIntensity"), 3.0f);
    // The glow material has to carry the sprite's own texture, or the body would change its
    // picture while it glows.
    EXPECT_EQ(material.mainTexture(), &bodyTexture);
    EXPECT_FLOAT_EQ(material.GetFloat("_EdgeThreshold"), glow->defaultEdgeThreshold);
    EXPECT_FLOAT_EQ(material.GetFloat("_EdgeGlow"), glow->defaultEdgeGlow);

    // The glow lasts 0.5 s. It is checked at 0.45 s and 0.55 s, which leaves room for whole steps
    // on both sides of the end.
    RunSeconds(0.45f);
    EXPECT_TRUE(Glows(body));
    RunSeconds(0.1f);
    EXPECT_EQ(body->material(), bodyMaterial);
    EXPECT_EQ(head->material(), Material::DefaultSprite());
    EXPECT_EQ(glow->activeMaterialEffectCount(), 0u);
}

TEST_F(ShaderManagerTest, TheDefaultFormsUseTheAuthoredDefaults) {
    glow->defaultGlowColor = kRed;
    glow->defaultGlowPower = 4.0f;
    glow->ApplyDefaultGlowEffect(target, 1.0f);
    EXPECT_EQ(body->material()->GetColor("_GlowColor"), kRed);
    EXPECT_FLOAT_EQ(Intensity(body), 4.0f);

    glow->defaultTransitionTime = 0.2f;
    glow->ApplyDefaultGlowEffectWithTransition(target, 1.0f);
    // With a transition the shown intensity starts at 0, so the defaults are read from the record,
    // which holds the target values.
    const ShaderManager::MaterialEffect* effect = glow->FindMaterialEffect(body);
    ASSERT_NE(effect, nullptr);
    EXPECT_FLOAT_EQ(effect->transitionTime, 0.2f);
    EXPECT_FLOAT_EQ(effect->targetGlowPower, 4.0f);
}

// With 1.0 s in all and fades of 0.2 s, the glow rises until 0.2 s, holds until 0.8 s and is gone
// at 1.0 s. The checks fall at 0.1, 0.25, 0.75, 0.9 and 1.05 s; at 0.1 s half the fade is done, so
// the intensity is near 1.0 of 2.0.
TEST_F(ShaderManagerTest, ATransitionFadesInHoldsAndFadesOutLinearly) {
    glow->ApplyGlowEffectWithTransition(target, kRed, 2.0f, 1.0f, 0.2f);
    EXPECT_FLOAT_EQ(Intensity(body), 0.0f) << "starts from the plain look";
    EXPECT_EQ(body->material()->GetColor("_GlowColor"), Color(0.0f, 0.0f, 0.0f, 1.0f));

    RunSeconds(0.1f);
    EXPECT_NEAR(Intensity(body), 1.0f, 0.05f);
    EXPECT_NEAR(body->material()->GetColor("_GlowColor").r, 0.5f, 0.03f);
    RunSeconds(0.15f);
    EXPECT_FLOAT_EQ(Intensity(body), 2.0f) << "exactly the target at the end of the fade";
    RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(Intensity(body), 2.0f);
    RunSeconds(0.15f);
    EXPECT_LT(Intensity(body), 2.0f);
    EXPECT_GT(Intensity(body), 0.0f);
    RunSeconds(0.15f);
    EXPECT_EQ(body->material(), bodyMaterial);
}

// The default hit glow (0.2 s, fades of 0.05 s), hit again 0.1 s later.
TEST_F(ShaderManagerTest, ASecondGlowEndsTheFirstAndNeverStacks) {
    glow->ApplyGlowEffectWithTransition(target, kRed, 5.0f, 0.2f, 0.05f);
    const std::shared_ptr<Material> firstGlow = body->material();
    RunSeconds(0.1f);
    glow->ApplyGlowEffectWithTransition(target, kRed, 5.0f, 0.2f, 0.05f);

    // The two records are for the body and the head; stacking would make four.
    EXPECT_EQ(glow->activeMaterialEffectCount(), 2u) << "one record per renderer";
    EXPECT_EQ(glow->FindMaterialEffect(body)->originalMaterial, bodyMaterial)
        << "the saved material is the sprite's own, not the first glow";
    EXPECT_FLOAT_EQ(Intensity(body), 0.0f) << "the new glow fades in again";

    // The first glow would have ended at 0.2 s and the second, started at 0.1 s, ends at 0.3 s.
    // The checks at 0.25 s and 0.35 s lie on either side of that.
    RunSeconds(0.15f);
    EXPECT_TRUE(Glows(body)) << "the second glow still runs past the first one's end";
    RunSeconds(0.1f);
    EXPECT_EQ(body->material(), bodyMaterial);
    EXPECT_EQ(head->material(), Material::DefaultSprite());
    EXPECT_EQ(glow->activeMaterialEffectCount(), 0u);
}

// The duration equals the fade time, so a full fade-in and a full fade-out cannot both fit. One
// step before 0.1 s the glow is still rising, and two steps later it has expired.
TEST_F(ShaderManagerTest, WithoutRoomToHoldTheExpiryEndsTheFadeOut) {
    glow->ApplyGlowEffectWithTransition(target, kRed, 2.0f, 0.1f, 0.1f);
    RunSeconds(0.1f - kStep);
    ASSERT_TRUE(Glows(body));
    EXPECT_GT(Intensity(body), 1.5f) << "still fading in";
    RunSeconds(2.0f * kStep);
    EXPECT_EQ(body->material(), bodyMaterial) << "ended at 0.1 s, not after a 0.1 s fade-out";
}

TEST_F(ShaderManagerTest, RemovingAllEndsEveryGlowOfTheTargetOnly) {
    GameObject* other = GameObject::Create("Other");
    auto* otherRenderer = other->AddComponent<SpriteRenderer>();
    glow->ApplyGlowEffectWithTransition(target, kRed, 2.0f, 1.0f, 0.2f);
    glow->ApplyGlowEffect(other, kRed, 2.0f, 1.0f);
    RunSeconds(0.1f);

    // Ends the glows in the middle of their fade-in. The own materials are back without a fade-out
    // and without another frame.
    glow->RemoveAllMaterialEffects(target);
    EXPECT_EQ(body->material(), bodyMaterial);
    EXPECT_EQ(head->material(), Material::DefaultSprite());
    EXPECT_TRUE(Glows(otherRenderer));

    // Again, with nothing left to end, changes nothing.
    glow->RemoveAllMaterialEffects(target);
    // A null target is accepted and must not be taken to mean every target: the record of the
    // other object stays.
    glow->RemoveAllMaterialEffects(nullptr);
    EXPECT_EQ(body->material(), bodyMaterial);
    EXPECT_EQ(glow->activeMaterialEffectCount(), 1u);
}

TEST_F(ShaderManagerTest, WhilePausedGlowsNeitherFadeNorExpire) {
    glow->ApplyGlowEffectWithTransition(target, kRed, 2.0f, 0.3f, 0.1f);
    RunSeconds(0.05f);
    const float held = Intensity(body);
    engine::Time::SetTimeScale(0.0f);
    // Frames still run at time scale 0, but the glow's clock stands still, so 1.0 s of them uses
    // up nothing of its 0.3 s.
    RunSeconds(1.0f);
    EXPECT_FLOAT_EQ(Intensity(body), held);
    EXPECT_TRUE(Glows(body));
    engine::Time::SetTimeScale(1.0f);
    // Together with the 0.05 s before the pause this makes 0.35 s, just past the end.
    RunSeconds(0.3f);
    EXPECT_EQ(body->material(), bodyMaterial);
}

TEST_F(ShaderManagerTest, ARendererDestroyedWhileItGlowsIsDroppedUntouched) {
    glow->ApplyGlowEffectWithTransition(target, kRed, 2.0f, 0.5f, 0.1f);
    // The head's record now points at a destroyed renderer. The manager must drop it without
    // writing a material back, and still restore the body when its time is up.
    engine::Object::Destroy(head->gameObject());
    RunSeconds(0.6f);
    EXPECT_EQ(glow->activeMaterialEffectCount(), 0u);
    EXPECT_EQ(body->material(), bodyMaterial);
}

// A zap lights a crowd at once, again and again: its materials are found again each time.
TEST_F(ShaderManagerTest, EveryEndedGlowMaterialIsKeptForTheNextCrowd) {
    constexpr int kCrowd = 600;  // far more sprites than the lists hold at first
    std::vector<GameObject*> crowd;
    for (int i = 0; i < kCrowd; ++i) {
        crowd.push_back(GameObject::Create("Zombie"));
        crowd.back()->AddComponent<SpriteRenderer>();
    }
    // Weak pointers keep nothing alive, so a material that has not expired after its glow ended is
    // being held by the manager.
    std::vector<std::weak_ptr<Material>> shown;
    for (GameObject* zombie : crowd) {
        glow->ApplyGlowEffect(zombie, kRed, 2.0f, 0.2f);
        shown.push_back(zombie->GetComponent<SpriteRenderer>()->material());
    }
    RunSeconds(0.3f);
    ASSERT_EQ(glow->activeMaterialEffectCount(), 0u);

    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_FALSE(shown[i].expired()) << "material " << i << " was let go";
    }
}

TEST_F(ShaderManagerTest, ACrowdReservedForGlowsAtOnceMakesNothingWhenItGlows) {
    constexpr int kCrowd = 600;
    std::vector<GameObject*> crowd;
    for (int i = 0; i < kCrowd; ++i) {
        crowd.push_back(GameObject::Create("Zombie"));
        crowd.back()->AddComponent<SpriteRenderer>();
    }
    // Has to come before the first count, because the allocations for 600 glows belong here. After
    // it, a single allocation in the whole loop fails the test.
    glow->ReserveGlows(kCrowd);
    const uint64_t before = testing::HeapAllocationCount();
    for (GameObject* zombie : crowd) {
        glow->ApplyGlowEffect(zombie, kRed, 2.0f, 0.2f);
    }
    EXPECT_EQ(testing::HeapAllocationCount(), before);
    EXPECT_EQ(glow->activeMaterialEffectCount(), static_cast<size_t>(kCrowd));
}

TEST_F(ShaderManagerTest, NoTargetIsNoGlow) {
    glow->ApplyGlowEffect(nullptr, kRed, 2.0f, 1.0f);
    EXPECT_EQ(glow->activeMaterialEffectCount(), 0u);
}

}  // namespace
}  // namespace lawnkeep
