/*
 * Runs bodies through the real frame loop and checks where they end up. The Body helper makes an
 * object with a configured Rigidbody2D, a test adjusts it, and FrameLoop::Run advances a number of
 * frames of 1/60 s before position, rotation or velocity is read back. The parameterised suite
 * covers body type, gravity and time scale; the later tests cover turning, disabling, direct
 * placement, copying and trigger contacts.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "tests/engine/physics/PhysicsObjects.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::Physics2D;
using engine::Rigidbody2D;
using engine::RigidbodyType2D;
using engine::Time;
using engine::Vector2;
using lawnkeep::testing::Place;

// Wide enough for the rounding that builds up over 60 float additions.
constexpr float kTolerance = 1e-3f;

// Gravity is off unless a test asks for it, so a dynamic body made here keeps its velocity by
// default.
Rigidbody2D* Body(Vector2 position, RigidbodyType2D type, Vector2 velocity,
                  float gravityScale = 0.0f) {
    auto* body = Place("body", {position})->AddComponent<Rigidbody2D>();
    body->SetBodyType(type);
    body->SetVelocity(velocity);
    body->SetGravityScale(gravityScale);
    return body;
}

struct MotionCase {
    const char* name;
    RigidbodyType2D type;
    float gravityScale;
    // Scales the time the bodies see; the number of frames run stays at 60, so 2 means two seconds
    // of motion and 0 means none.
    float timeScale;
    Vector2 expectedPosition;  // after one second of real time from rest at the origin,
    Vector2 expectedVelocity;  // moving right at 3 units a second
};

std::ostream& operator<<(std::ostream& out, const MotionCase& c) {
    return out << c.name;
}

// WithParamInterface adds the parameter without a second gtest Test base beside the one WorldTest
// brings.
class RigidbodyMotionTest : public lawnkeep::testing::WorldTest,
                            public ::testing::WithParamInterface<MotionCase> {};

TEST_P(RigidbodyMotionTest, MovesByVelocityAndGravityOnScaledTime) {
    const MotionCase& c = GetParam();
    Rigidbody2D* body = Body({}, c.type, {3.0f, 0.0f}, c.gravityScale);
    Time::SetTimeScale(c.timeScale);
    FrameLoop::Run(60);

    EXPECT_NEAR(body->position().x, c.expectedPosition.x, kTolerance);
    EXPECT_NEAR(body->position().y, c.expectedPosition.y, kTolerance);
    EXPECT_NEAR(body->velocity().x, c.expectedVelocity.x, kTolerance);
    EXPECT_NEAR(body->velocity().y, c.expectedVelocity.y, kTolerance);
}

// Semi-implicit Euler over 60 steps of 1/60 s: y = -g * (1 + 1/60) / 2.
const float kFallAfterOneSecond = -9.81f * (61.0f / 60.0f) * 0.5f;

// Sideways motion is 3 units a second, so x ends at 3, or at 6 when time runs double, while the
// velocity itself stays 3. Full gravity gives a fall of 9.81 * 61 / 60 / 2, about 4.987, and half
// gravity half of that. The static and paused rows have gravity switched on, yet neither position
// nor velocity may change: a body that stands still keeps the velocity it was given.
INSTANTIATE_TEST_SUITE_P(
    Motions, RigidbodyMotionTest,
    ::testing::Values(
        MotionCase{"KinematicIgnoresGravity",
                   RigidbodyType2D::Kinematic,
                   1.0f,
                   1.0f,
                   {3.0f, 0.0f},
                   {3.0f, 0.0f}},
        MotionCase{"DynamicWithoutGravity",
                   RigidbodyType2D::Dynamic,
                   0.0f,
                   1.0f,
                   {3.0f, 0.0f},
                   {3.0f, 0.0f}},
        MotionCase{"DynamicFalls",
                   RigidbodyType2D::Dynamic,
                   1.0f,
                   1.0f,
                   {3.0f, kFallAfterOneSecond},
                   {3.0f, -9.81f}},
        MotionCase{"HalfGravity",
                   RigidbodyType2D::Dynamic,
                   0.5f,
                   1.0f,
                   {3.0f, kFallAfterOneSecond * 0.5f},
                   {3.0f, -9.81f * 0.5f}},
        MotionCase{"StaticStays", RigidbodyType2D::Static, 1.0f, 1.0f, {}, {3.0f, 0.0f}},
        MotionCase{"PausedTimeFreezes", RigidbodyType2D::Dynamic, 1.0f, 0.0f, {}, {3.0f, 0.0f}},
        MotionCase{
            "DoubleSpeed", RigidbodyType2D::Kinematic, 0.0f, 2.0f, {6.0f, 0.0f}, {3.0f, 0.0f}}),
    [](const ::testing::TestParamInfo<MotionCase>& info) { return info.param.name; });

class RigidbodyTest : public lawnkeep::testing::WorldTest {};

TEST_F(RigidbodyTest, GravityCanBeChanged) {
    Rigidbody2D* body = Body({}, RigidbodyType2D::Dynamic, {}, 1.0f);
    // Gravity points up here: from rest, one second at 6 units per second squared gives a velocity
    // of 6.
    Physics2D::SetGravity({0.0f, 6.0f});
    FrameLoop::Run(60);
    EXPECT_NEAR(body->velocity().y, 6.0f, kTolerance);
    // Reset must restore the default gravity, or a value set by one test would leak into the next.
    FrameLoop::Reset();
    EXPECT_EQ(Physics2D::gravity(), Vector2(0.0f, -9.81f));
}

TEST_F(RigidbodyTest, TurnsByAngularVelocityUnlessRotationIsFrozen) {
    Rigidbody2D* spinning = Body({}, RigidbodyType2D::Kinematic, {});
    Rigidbody2D* frozen = Body({}, RigidbodyType2D::Kinematic, {});
    spinning->SetAngularVelocity(90.0f);
    frozen->SetAngularVelocity(90.0f);
    frozen->SetFreezeRotation(true);
    FrameLoop::Run(60);
    // 90 degrees a second for 60 frames of 1/60 s. The frozen body has the same angular velocity
    // and must not turn at all, hence the exact comparison below.
    EXPECT_NEAR(spinning->rotation(), 90.0f, kTolerance);
    EXPECT_EQ(frozen->rotation(), 0.0f);
}

TEST_F(RigidbodyTest, DisabledOrInactiveBodiesStayPut) {
    Rigidbody2D* disabled = Body({}, RigidbodyType2D::Kinematic, {1.0f, 0.0f});
    Rigidbody2D* inactive = Body({}, RigidbodyType2D::Kinematic, {1.0f, 0.0f});
    disabled->SetEnabled(false);
    inactive->gameObject()->SetActive(false);
    FrameLoop::Run(30);
    EXPECT_EQ(disabled->position(), Vector2::zero());
    EXPECT_EQ(inactive->position(), Vector2::zero());

    disabled->SetEnabled(true);
    inactive->gameObject()->SetActive(true);
    // Half a second at 1 unit a second gives 0.5. The velocity survives being switched off, and
    // the time missed is not made up, which would give 1.
    FrameLoop::Run(30);
    EXPECT_NEAR(disabled->position().x, 0.5f, kTolerance);
    EXPECT_NEAR(inactive->position().x, 0.5f, kTolerance);
}

TEST_F(RigidbodyTest, SetRotationAndPositionMoveTheObjectKeepingItsDepth) {
    Rigidbody2D* body = Body({}, RigidbodyType2D::Kinematic, {});
    // The depth is set through the transform because the body's own position has just x and y. No
    // frame runs in this test, so the body's setters must reach the transform at once.
    body->transform()->SetPosition({0.0f, 0.0f, -2.0f});
    body->SetPosition({4.0f, 1.0f});
    body->SetRotation(30.0f);
    EXPECT_EQ(body->transform()->position(), engine::Vector3(4.0f, 1.0f, -2.0f));
    EXPECT_EQ(body->transform()->rotation(), 30.0f);
}

TEST_F(RigidbodyTest, InstantiatedCopyKeepsTheSettingsAndMovesOnItsOwn) {
    // The prefab lives in a scene of its own, and its body must not be moved by the frame loop
    // even though it has a velocity.
    engine::Scene templates("templates", false);
    GameObject* prefab = GameObject::Create(templates, "bullet");
    auto* original = prefab->AddComponent<Rigidbody2D>();
    original->SetBodyType(RigidbodyType2D::Kinematic);
    original->SetVelocity({6.0f, 0.0f});
    original->SetGravityScale(0.0f);
    original->SetFreezeRotation(true);

    auto* copy =
        engine::Object::Instantiate(*prefab, engine::Vector3::zero())->GetComponent<Rigidbody2D>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->bodyType(), RigidbodyType2D::Kinematic);
    EXPECT_EQ(copy->gravityScale(), 0.0f);
    EXPECT_TRUE(copy->freezeRotation());
    FrameLoop::Run(30);
    // The copied velocity is proved by the motion: 6 units a second for 30 frames is 3 units.
    EXPECT_NEAR(copy->position().x, 3.0f, kTolerance);
    EXPECT_EQ(prefab->transform()->position(), engine::Vector3::zero());
}

// A bullet on a body flies into a zombie and hears the contact on the step it arrives.
class HitCounter : public engine::ComponentOf<HitCounter, engine::Behaviour> {
public:
    int hits = 0;
    // Stays -1 until a contact is heard, so a missing hit cannot pass for one on frame 0.
    int hitFrame = -1;
    void OnTriggerEnter2D(engine::Collider2D*) override {
        ++hits;
        hitFrame = Time::frameCount();
    }
};

TEST_F(RigidbodyTest, MovingTriggerMeetsWhatLiesAhead) {
    lawnkeep::testing::BoxAt("zombie", {2.0f, 0.0f}, {0.5f, 1.0f});
    Rigidbody2D* bullet = Body({}, RigidbodyType2D::Kinematic, {6.0f, 0.0f});
    lawnkeep::testing::AddCircle(bullet->gameObject(), 0.1f)->SetIsTrigger(true);
    auto* counter = bullet->gameObject()->AddComponent<HitCounter>();

    // Thirty steps of 0.1 carry the bullet to x = 3, right through the zombie, whose far face is
    // at 2.25. The two overlap for several steps, yet the enter callback must come once. After
    // step 16 the bullet's front is at 1.7, short of the face; after step 17 it is at 1.8, so the
    // contact belongs to frame 17.
    FrameLoop::Run(30);
    EXPECT_EQ(counter->hits, 1);
    // The near face is at 1.75; the bullet's front reaches it after 1.65 / 0.1 = 16.5 steps.
    EXPECT_EQ(counter->hitFrame, 17);
}

}  // namespace
