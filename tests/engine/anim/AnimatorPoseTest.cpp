#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "tests/engine/anim/AnimTestSupport.h"
#include "tests/support/WorldTest.h"

// An animator writes its pose when something first looks at a posed transform. Whatever looks,
// and whenever, it must see what a pose written at every step would have left: each case runs
// on a rig posed late and on its twin on the UI, which is posed at once, and compares the bits.
namespace {

using engine::Animator;
using engine::GameObject;
using engine::Transform;
using engine::Vector3;
using lawnkeep::testing::ControllerFromJson;

// Every channel of the walk moves on every step; the rest, the default state, poses the body's
// turn alone.
constexpr const char* kWalker = R"({
  "parameters": [{"name": "Rest", "type": "Trigger"}],
  "states": [
    {"name": "Rest", "clip": {"length": 1, "curves": [
       {"path": "Body", "property": "localRotation", "keys": [[0, 45]]}]}},
    {"name": "Walk", "clip": {"length": 1, "curves": [
       {"path": "Body", "property": "localPosition.x", "keys": [[0, 0], [1, 2]]},
       {"path": "Body", "property": "localRotation", "keys": [[0, 0], [1, 90]]},
       {"path": "Body/Arm", "property": "localRotation", "keys": [[0, 10], [0.5, -20], [1, 10]]},
       {"path": "Body", "property": "localScale.y", "keys": [[0, 1], [1, 3]]}]},
     "transitions": [{"to": "Rest", "conditions": [{"parameter": "Rest", "mode": "If"}]}]}]})";

constexpr const char* kResting = R"({"states": [{"name": "Rest", "clip": {"length": 1,
  "curves": [{"path": "Body", "property": "localRotation", "keys": [[0, -30]]}]}}]})";

// zombie > Body > Arm > Hand; the animator on the zombie poses Body and Arm.
struct Rig {
    GameObject* zombie = nullptr;
    Transform* body = nullptr;
    Transform* arm = nullptr;
    Transform* hand = nullptr;
    Animator* animator = nullptr;
};

Rig MakeRig(bool onUi) {
    Rig rig;
    rig.zombie = GameObject::Create("zombie");
    rig.zombie->transform()->SetLocalPosition({3.0f, 1.0f, 0.0f});
    rig.body = GameObject::Create("Body", rig.zombie->transform())->transform();
    rig.arm = GameObject::Create("Arm", rig.body)->transform();
    rig.arm->SetLocalPosition({0.0f, 0.5f, 0.0f});
    rig.hand = GameObject::Create("Hand", rig.arm)->transform();
    rig.hand->SetLocalPosition({0.25f, -0.5f, 0.0f});
    if (onUi) {
        rig.hand->MarkAsUi();  // as a UI rectangle on it would: the whole chain is UI
    }
    rig.animator = rig.zombie->AddComponent<Animator>();
    rig.animator->SetController(ControllerFromJson(kWalker));
    EXPECT_TRUE(rig.animator->Play("Walk"));
    return rig;
}

void Append(std::vector<float>& out, const Vector3& v) {
    out.insert(out.end(), {v.x, v.y, v.z});
}

// Everything a reader could see of the rig.
std::vector<float> Snapshot(const Rig& rig) {
    std::vector<float> out;
    for (const Transform* t : {rig.body, rig.arm, rig.hand}) {
        Append(out, t->localPosition());
        out.push_back(t->localRotation());
        Append(out, t->localScale());
    }
    Append(out, rig.hand->position());
    out.push_back(rig.hand->rotation());
    Append(out, rig.hand->lossyScale());
    return out;
}

// Two steps, so a pose one step late differs from the current one.
void StepTwice(const Rig& rig) {
    rig.animator->Step(0.1f);
    rig.animator->Step(0.25f);
}

struct LookCase {
    const char* name;
    std::function<std::vector<float>(Rig&)> look;  // the first thing done after the steps
};

std::ostream& operator<<(std::ostream& out, const LookCase& c) {
    return out << c.name;
}

class AnimatorPoseLookTest : public lawnkeep::testing::WorldTest,
                             public ::testing::WithParamInterface<LookCase> {};

TEST_P(AnimatorPoseLookTest, SeesWhatAPoseWrittenAtOnceLeaves) {
    Rig late = MakeRig(false);
    Rig atOnce = MakeRig(true);
    StepTwice(late);
    StepTwice(atOnce);
    EXPECT_EQ(GetParam().look(late), GetParam().look(atOnce));
    EXPECT_EQ(Snapshot(late), Snapshot(atOnce));
    late.animator->Step(0.3f);
    atOnce.animator->Step(0.3f);
    EXPECT_EQ(Snapshot(late), Snapshot(atOnce)) << "the step after";
}

std::vector<float> Of(const Vector3& v) {
    return {v.x, v.y, v.z};
}

INSTANTIATE_TEST_SUITE_P(
    Readers, AnimatorPoseLookTest,
    ::testing::Values(
        LookCase{"ChildWorldPosition", [](Rig& r) { return Of(r.hand->position()); }},
        LookCase{"ChildWorldRotation", [](Rig& r) { return std::vector{r.hand->rotation()}; }},
        LookCase{"ChildLossyScale", [](Rig& r) { return Of(r.hand->lossyScale()); }},
        LookCase{"ChildPointToWorld",
                 [](Rig& r) {
                     return Of(r.hand->TransformPoint({1.0f, 1.0f, 0.0f}));
                 }},
        LookCase{"ChildPointFromWorld",
                 [](Rig& r) {
                     return Of(r.hand->InverseTransformPoint({1.0f, 1.0f, 0.0f}));
                 }},
        LookCase{"ChildRight",
                 [](Rig& r) {
                     const engine::Vector2 right = r.hand->right();
                     return std::vector{right.x, right.y};
                 }},
        LookCase{"PosedLocalRotation", [](Rig& r) { return std::vector{r.arm->localRotation()}; }},
        LookCase{"PosedLocalScale", [](Rig& r) { return Of(r.body->localScale()); }},
        LookCase{"ChildLeavesKeepingItsWorldPlace",
                 [](Rig& r) {
                     r.hand->SetParent(nullptr, true);
                     return Of(r.hand->localPosition());
                 }},
        LookCase{"PosedLimbCopied",
                 [](Rig& r) {
                     GameObject* copy = engine::Object::Instantiate(*r.arm->gameObject());
                     return std::vector{copy->transform()->localRotation()};
                 }},
        LookCase{"PosedChannelWrittenThenChildRead",
                 [](Rig& r) {
                     r.arm->SetLocalRotation(5.0f);
                     return Of(r.hand->position());
                 }},
        LookCase{"PosedScaleWrittenWhole",
                 [](Rig& r) {
                     r.body->SetLocalScale({2.0f, 2.0f, 1.0f});
                     return Of(r.body->localScale());
                 }},
        LookCase{"ChildPlacedInTheWorld",
                 [](Rig& r) {
                     r.hand->SetPosition({1.0f, 1.0f, 0.0f});
                     return Of(r.hand->localPosition());
                 }},
        LookCase{"ChildTurnedInTheWorld",
                 [](Rig& r) {
                     r.hand->SetRotation(45.0f);
                     return std::vector{r.hand->localRotation()};
                 }},
        // With the zombie at the origin, only the posed body stops the arm's moves being
        // taken as they are.
        LookCase{"ChildTranslated",
                 [](Rig& r) {
                     r.zombie->transform()->SetLocalPosition({0.0f, 0.0f, 0.0f});
                     r.arm->Translate({0.5f, 0.0f, 0.0f});
                     return Of(r.arm->localPosition());
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever ends the walk's pose first writes it: the limbs the next pose leaves alone keep it.
struct ChangeCase {
    const char* name;
    std::function<void(Rig&)> change;
    bool thenAFrame = false;  // which sweeps what was destroyed
};

std::ostream& operator<<(std::ostream& out, const ChangeCase& c) {
    return out << c.name;
}

class AnimatorPoseChangeTest : public lawnkeep::testing::WorldTest,
                               public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(AnimatorPoseChangeTest, LeavesTheLastPoseOnWhatItNoLongerPoses) {
    Rig late = MakeRig(false);
    Rig atOnce = MakeRig(true);
    StepTwice(late);
    StepTwice(atOnce);
    GetParam().change(late);
    GetParam().change(atOnce);
    if (GetParam().thenAFrame) {
        engine::FrameLoop::Step();
    }
    EXPECT_EQ(Snapshot(late), Snapshot(atOnce));
}

INSTANTIATE_TEST_SUITE_P(
    StateChanges, AnimatorPoseChangeTest,
    ::testing::Values(
        ChangeCase{"Play", [](Rig& r) { EXPECT_TRUE(r.animator->Play("Rest")); }},
        ChangeCase{"Transition",
                   [](Rig& r) {
                       r.animator->SetTrigger("Rest");
                       r.animator->Step(0.1f);
                   }},
        ChangeCase{"NewController",
                   [](Rig& r) { r.animator->SetController(ControllerFromJson(kResting)); }},
        ChangeCase{"Rebind", [](Rig& r) { r.animator->Rebind(); }},
        ChangeCase{"Reactivated",
                   [](Rig& r) {
                       r.zombie->SetActive(false);
                       r.zombie->SetActive(true);
                   }},
        ChangeCase{"AnimatorDisabled", [](Rig& r) { r.animator->SetEnabled(false); }},
        // Destroyed but not yet swept: still there to be read.
        ChangeCase{"AnimatorDestroyed", [](Rig& r) { engine::Object::Destroy(r.animator); }},
        ChangeCase{"AnimatorDestroyedAndGone", [](Rig& r) { engine::Object::Destroy(r.animator); },
                   true},
        ChangeCase{"ZombieDestroyed", [](Rig& r) { engine::Object::Destroy(r.zombie); }},
        ChangeCase{"LimbDestroyed", [](Rig& r) { engine::Object::Destroy(r.arm->gameObject()); }},
        ChangeCase{"LimbJoinsTheUi", [](Rig& r) { r.hand->MarkAsUi(); }}),
    [](const auto& info) { return std::string(info.param.name); });

class AnimatorPoseTest : public lawnkeep::testing::WorldTest {};

// The physics broad phase skips its sync while no transform has changed: a pose waiting to
// be written must count as a change, or a collider on a limb stays where it was.
TEST_F(AnimatorPoseTest, ColliderOnAPosedLimbMovesInTheBroadPhase) {
    GameObject* zombie = GameObject::Create("zombie");
    GameObject* hand = GameObject::Create("Hand", zombie->transform());
    hand->AddComponent<engine::BoxCollider2D>()->SetSize({0.2f, 0.2f});
    auto* animator = zombie->AddComponent<Animator>();
    animator->SetController(ControllerFromJson(R"({"states": [{"name": "Swing", "clip": {
      "length": 1, "curves": [
        {"path": "Hand", "property": "localPosition.x", "keys": [[0, 0], [1, 10]]}]}}]})"));
    ASSERT_NE(engine::Physics2D::OverlapPoint({0.0f, 0.0f}), nullptr);
    animator->Step(0.5f);
    EXPECT_EQ(engine::Physics2D::OverlapPoint({0.0f, 0.0f}), nullptr);
    EXPECT_NE(engine::Physics2D::OverlapPoint({5.0f, 0.0f}), nullptr);
}

// The change is counted once, when the pose is deferred: a physics query made after a look
// at a limb must not read every collider anew, and still finds the limb's collider moved.
TEST_F(AnimatorPoseTest, WritingALatePoseCountsNoSecondChange) {
    Rig rig = MakeRig(false);
    rig.hand->gameObject()->AddComponent<engine::BoxCollider2D>()->SetSize({0.1f, 0.1f});
    rig.animator->Step(0.1f);
    const uint64_t deferred = Transform::ChangeCount();
    const Vector3 hand = rig.hand->position();
    EXPECT_EQ(Transform::ChangeCount(), deferred);
    EXPECT_NE(engine::Physics2D::OverlapPoint({hand.x, hand.y}), nullptr);
    rig.animator->Step(0.25f);
    EXPECT_GT(Transform::ChangeCount(), deferred);
    const Vector3 moved = rig.hand->position();
    ASSERT_FALSE(moved == hand);
    EXPECT_NE(engine::Physics2D::OverlapPoint({moved.x, moved.y}), nullptr);
}

// Under folders at the origin a transform reads its world values without looking up, and
// remembers that it may: an animator taking one of those parents over must end that, or the
// pose it has yet to write would be missed.
TEST_F(AnimatorPoseTest, APosedParentAtTheOriginIsLookedThrough) {
    Transform* folder = GameObject::Create("zombie")->transform();
    Transform* body = GameObject::Create("Body", folder)->transform();
    GameObject* hand = GameObject::Create("Hand", body);
    hand->transform()->SetLocalPosition({1.0f, 0.0f, 0.0f});
    hand->AddComponent<engine::BoxCollider2D>()->SetSize({0.2f, 0.2f});
    ASSERT_EQ(hand->transform()->position().x, 1.0f);
    ASSERT_NE(engine::Physics2D::OverlapPoint({1.0f, 0.0f}), nullptr);
    auto* animator = folder->gameObject()->AddComponent<Animator>();
    animator->SetController(ControllerFromJson(R"({"states": [{"name": "Lean", "clip": {
      "length": 1, "curves": [
        {"path": "Body", "property": "localPosition.x", "keys": [[0, 0], [1, 2]]}]}}]})"));
    animator->Step(0.5f);
    EXPECT_EQ(hand->transform()->position().x, 2.0f);
    EXPECT_EQ(hand->transform()->rotation(), 0.0f);
    EXPECT_EQ(engine::Physics2D::OverlapPoint({1.0f, 0.0f}), nullptr);
    EXPECT_NE(engine::Physics2D::OverlapPoint({2.0f, 0.0f}), nullptr);
    animator->Step(0.25f);
    hand->transform()->Translate({0.5f, 0.0f, 0.0f});
    EXPECT_EQ(hand->transform()->localPosition().x, 1.5f);
    EXPECT_EQ(hand->transform()->position().x, 3.0f);
}

// The UI's change stamps must see the writes as the step makes them.
TEST_F(AnimatorPoseTest, PoseOnTheUiIsWrittenAtTheStep) {
    for (const bool joinsLate : {false, true}) {
        SCOPED_TRACE(joinsLate ? "joins the UI after a step" : "on the UI from the start");
        Rig rig = MakeRig(!joinsLate);
        if (joinsLate) {
            rig.animator->Step(0.1f);
            rig.hand->MarkAsUi();
        }
        const uint64_t before = Transform::UiChangeCount();
        rig.animator->Step(0.25f);
        EXPECT_GT(Transform::UiChangeCount(), before);
    }
}

// An animator on the arm poses the arm too, and one on the hand poses the hand: each write
// lands in the order the steps make them, whichever animator steps first.
TEST_F(AnimatorPoseTest, NestedAnimatorsWriteInStepOrder) {
    constexpr const char* kArmSwing = R"({"states": [{"name": "Swing", "clip": {"length": 1,
      "curves": [{"path": "", "property": "localRotation", "keys": [[0, 0], [1, -60]]},
                 {"path": "Hand", "property": "localPosition.y", "keys": [[0, 0], [1, 1]]}]}}]})";
    constexpr const char* kWave = R"({"states": [{"name": "Wave", "clip": {"length": 1,
      "curves": [{"path": "", "property": "localScale.x", "keys": [[0, 1], [1, 2]]}]}}]})";
    for (const bool outerFirst : {true, false}) {
        SCOPED_TRACE(outerFirst ? "outer first" : "inner first");
        std::vector<Rig> rigs = {MakeRig(false), MakeRig(true)};
        std::vector<std::vector<Animator*>> order;
        for (Rig& rig : rigs) {
            auto* arm = rig.arm->gameObject()->AddComponent<Animator>();
            arm->SetController(ControllerFromJson(kArmSwing));
            auto* hand = rig.hand->gameObject()->AddComponent<Animator>();
            hand->SetController(ControllerFromJson(kWave));
            order.push_back(outerFirst ? std::vector{rig.animator, arm, hand}
                                       : std::vector{hand, arm, rig.animator});
        }
        for (const float step : {0.1f, 0.25f, 0.3f}) {
            for (const auto& animators : order) {
                for (Animator* animator : animators) {
                    animator->Step(step);
                }
            }
            EXPECT_EQ(Snapshot(rigs[0]), Snapshot(rigs[1])) << "after a step of " << step;
        }
    }
}

// Limbs and animators go away in either order without reaching for the other.
TEST_F(AnimatorPoseTest, LimbAndAnimatorOutliveEachOther) {
    Rig rig = MakeRig(false);
    rig.animator->Step(0.1f);
    engine::Object::Destroy(rig.body->gameObject());
    engine::FrameLoop::Step();
    rig.animator->Step(0.1f);
    EXPECT_TRUE(rig.animator->IsInState("Walk"));

    Rig other = MakeRig(false);
    other.animator->Step(0.25f);
    const float posed = other.arm->localRotation();
    other.animator->Step(0.25f);
    other.arm->SetParent(nullptr, true);
    engine::Object::Destroy(other.zombie);
    engine::FrameLoop::Step();
    other.arm->SetLocalRotation(posed);
    EXPECT_EQ(other.arm->localRotation(), posed) << "nothing poses it any more";
}

}  // namespace
