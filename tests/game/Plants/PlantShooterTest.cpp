/*
 * Checks how a shooting plant finds zombies, how the result reaches its animator, and how a
 * shotgun spreads its bullets. The fixture supplies a camera with a known view, a shooter with one
 * of three detection methods, and zombies that are plain colliders on the zombie layer. A frame
 * runs the automatic detection, which updates IsAttacking and the animator's parameter of the same
 * name; ForceDetectZombies and SetAttackingState reach that state directly. The fan tests need no
 * zombies and read only the computed angles.
 */
#include "game/Plants/PlantShooter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/Camera.h"
#include "game/Plants/BasePlant.h"
#include "tests/support/WorldTest.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vector2;
using Method = PlantShooter::DetectionMethod;

// A minimal controller: one state, and the bool parameter that the shooter writes and the tests
// read back.
std::shared_ptr<const engine::AnimatorController> ShooterController() {
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->name = "Shooter";
    controller->parameters.push_back(
        {"IsAttacking", engine::AnimatorControllerParameterType::Bool, 0.0f});
    controller->states.push_back(engine::AnimatorState{"Idle", nullptr, 1.0f, true, {}});
    return controller;
}

// A camera that sees world x 0..16 and y 0..9.
class PlantShooterTest : public testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        GameObject* eye = GameObject::Create("Main Camera");
        eye->SetTag(engine::Camera::kMainCameraTag);
        eye->transform()->SetPosition({8.0f, 4.5f, -10.0f});
        camera = eye->AddComponent<engine::Camera>();
        // The size is half the view's height: 4.5 either side of y = 4.5 gives 0 to 9. The width
        // of 16 gives a half width of 8, which is 4.5 * 16 / 9.
        camera->SetOrthographicSize(4.5f);
    }

    // Leaves the plant's BasePlant, and its animator if it has one, in the fixture's members. The
    // shooter is added last, because adding it already looks up other objects; the method and
    // range are set afterwards, before the next frame.
    PlantShooter* MakeShooter(Vector2 at, Method method, float range, bool withAnimator = true) {
        GameObject* plant = GameObject::Create("Shooter");
        plant->transform()->SetPosition(at);
        base = plant->AddComponent<BasePlant>();
        plant->AddComponent<engine::BoxCollider2D>()->SetSize({0.6f, 0.6f});
        if (withAnimator) {
            animator = plant->AddComponent<engine::Animator>();
            animator->SetController(ShooterController());
        }
        PlantShooter* shooter = plant->AddComponent<PlantShooter>();
        shooter->detectionMethod = method;
        shooter->detectionRange = range;
        return shooter;
    }

    GameObject* ZombieAt(Vector2 at) {
        GameObject* zombie = GameObject::Create("Zombie");
        zombie->SetLayer(engine::LayerMask::NameToLayer("Zombie"));
        zombie->transform()->SetPosition(at);
        // The radius matters to the detection cases: a collider can reach 0.2 units over a border
        // that its centre has not crossed.
        zombie->AddComponent<engine::CircleCollider2D>()->SetRadius(0.2f);
        return zombie;
    }

    engine::Camera* camera = nullptr;
    BasePlant* base = nullptr;
    engine::Animator* animator = nullptr;
};

TEST_F(PlantShooterTest, EachMethodSeesItsOwnShapeOfTheLawn) {
    // At 3 units and 30 degrees the zombie stands at (3 * cos 30, 3 * 0.5) from the plant, which
    // gives y = 2 + 1.5 = 3.5. The 31 degree row uses that angle's cosine and sine in the same
    // way.
    constexpr float kCos30 = 0.8660254f;
    struct Case {
        const char* name;
        Method method;
        float range;
        Vector2 zombie;
        bool found;
    };
    const Vector2 plant{4.0f, 2.0f};
    // Several rows show that a zombie's position decides, not its outline. At x = 16.1 the
    // collider still reaches back to 15.9, inside the view, yet the zombie is not seen. At 31
    // degrees it overlaps the 30 degree line, and at 10.1 units it reaches into the range of 10,
    // but neither counts. The borders themselves belong to the area, as the rows at x = 16 and at
    // 30 degrees show; the first of these needs a range of 13 because it is 12 units away.
    for (const Case& c : std::vector<Case>{
             {"circle: ahead", Method::OverlapCircle, 10.0f, {8.0f, 2.0f}, true},
             {"circle: out of range", Method::OverlapCircle, 10.0f, {15.0f, 2.0f}, false},
             {"circle: behind", Method::OverlapCircle, 10.0f, {1.0f, 2.0f}, true},
             {"circle: another row", Method::OverlapCircle, 10.0f, {6.0f, 4.0f}, true},
             {"circle: below the view", Method::OverlapCircle, 10.0f, {4.0f, -1.0f}, false},
             {"circle: on the view's right edge",
              Method::OverlapCircle,
              13.0f,
              {16.0f, 2.0f},
              true},
             {"circle: past the view's edge", Method::OverlapCircle, 13.0f, {16.1f, 2.0f}, false},
             {"ray: ahead", Method::Raycast, 10.0f, {8.0f, 2.0f}, true},
             {"ray: out of range", Method::Raycast, 10.0f, {15.0f, 2.0f}, false},
             {"ray: behind", Method::Raycast, 10.0f, {1.0f, 2.0f}, false},
             {"ray: another row", Method::Raycast, 10.0f, {6.0f, 3.0f}, false},
             {"sector: ahead", Method::SectorRaycast, 10.0f, {8.0f, 2.0f}, true},
             {"sector: 30 degrees off",
              Method::SectorRaycast,
              10.0f,
              {4.0f + 3.0f * kCos30, 3.5f},
              true},
             {"sector: 31 degrees off",
              Method::SectorRaycast,
              10.0f,
              {4.0f + 3.0f * 0.8571673f, 2.0f + 3.0f * 0.5150381f},
              false},
             {"sector: behind", Method::SectorRaycast, 10.0f, {1.0f, 2.0f}, false},
             {"sector: out of range", Method::SectorRaycast, 10.0f, {14.1f, 2.0f}, false}}) {
        // Each row gets a new world, so zombies and shooters of earlier rows take no part. SetUp
        // runs again to bring back the camera.
        FrameLoop::Reset();
        SetUp();
        PlantShooter* shooter = MakeShooter(plant, c.method, c.range);
        ZombieAt(c.zombie);
        FrameLoop::Step();
        EXPECT_EQ(shooter->IsAttacking(), c.found) << c.name;
        EXPECT_EQ(animator->GetBool("IsAttacking"), c.found) << c.name;
    }
}

// The ray takes only its first hit. The zombie at x = -1 is outside the view, so it is rejected,
// and the visible one at x = 3 behind it is never considered. Once visibility is not required,
// that same first hit counts.
TEST_F(PlantShooterTest, RayStopsAtAHiddenZombieInFrontOfAVisibleOne) {
    PlantShooter* shooter = MakeShooter({-3.0f, 2.0f}, Method::Raycast, 10.0f);
    ZombieAt({-1.0f, 2.0f});  // left of the view
    ZombieAt({3.0f, 2.0f});
    FrameLoop::Step();
    EXPECT_FALSE(shooter->IsAttacking());

    shooter->onlyDetectVisibleZombies = false;
    FrameLoop::Step();
    EXPECT_TRUE(shooter->IsAttacking());
}

// A crowd of hidden zombies comes first in the scan; the one visible zombie, the newest, must
// still be reached however many came before it.
TEST_F(PlantShooterTest, TheScanReachesTheLastOfACrowd) {
    for (Method method : {Method::OverlapCircle, Method::SectorRaycast}) {
        FrameLoop::Reset();
        SetUp();
        PlantShooter* shooter = MakeShooter({1.0f, 2.0f}, method, 10.0f);
        for (int i = 0; i < 100; ++i) {
            // The hidden zombies stand at x = -0.5, from y = 2 to 2.99, within the circle's range
            // of 10. A scan that stopped after a fixed number of hits below 101 could miss the
            // visible one.
            ZombieAt({-0.5f, 2.0f + 0.01f * static_cast<float>(i)});  // left of the view
        }
        ZombieAt({5.0f, 2.0f});
        FrameLoop::Step();
        EXPECT_TRUE(shooter->IsAttacking()) << static_cast<int>(method);
    }
}

TEST_F(PlantShooterTest, FollowsZombiesComingAndGoing) {
    PlantShooter* shooter = MakeShooter({4.0f, 2.0f}, Method::Raycast, 10.0f);
    FrameLoop::Step();
    EXPECT_FALSE(animator->GetBool("IsAttacking"));
    GameObject* zombie = ZombieAt({9.0f, 2.0f});
    FrameLoop::Step();
    EXPECT_TRUE(animator->GetBool("IsAttacking"));
    engine::Object::Destroy(zombie);
    // Two frames are run so that at least one detection happens after the destroyed zombie is
    // gone.
    FrameLoop::Step();
    FrameLoop::Step();
    EXPECT_FALSE(shooter->IsAttacking());
    EXPECT_FALSE(animator->GetBool("IsAttacking"));
}

TEST_F(PlantShooterTest, AnUnchangedResultWritesNothing) {
    MakeShooter({4.0f, 2.0f}, Method::OverlapCircle, 10.0f);
    ZombieAt({6.0f, 2.0f});
    FrameLoop::Step();
    ASSERT_TRUE(animator->GetBool("IsAttacking"));
    // The shooter compares a new result with the state it remembers, not with the animator. It
    // still remembers attacking, so the parameter cleared from outside stays cleared until the
    // result itself changes.
    animator->SetBool("IsAttacking", false);  // behind the shooter's back
    FrameLoop::Step();
    EXPECT_FALSE(animator->GetBool("IsAttacking"));
}

TEST_F(PlantShooterTest, ASwitchedOffBaseStopsDetection) {
    PlantShooter* shooter = MakeShooter({4.0f, 2.0f}, Method::OverlapCircle, 10.0f);
    ZombieAt({6.0f, 2.0f});
    base->SetEnabled(false);
    FrameLoop::Step();
    // A disabled BasePlant blocks the forced call as well as the detection done each frame.
    shooter->ForceDetectZombies();
    EXPECT_FALSE(shooter->IsAttacking());

    base->SetEnabled(true);
    FrameLoop::Step();
    EXPECT_TRUE(shooter->IsAttacking());
}

TEST_F(PlantShooterTest, ForcedDetectionRunsWithoutAnAnimatorOrAutoDetection) {
    PlantShooter* shooter =
        MakeShooter({4.0f, 2.0f}, Method::OverlapCircle, 10.0f, /*withAnimator=*/false);
    ZombieAt({6.0f, 2.0f});
    FrameLoop::Step();
    EXPECT_FALSE(shooter->IsAttacking()) << "no animator, no automatic detection";
    // A forced detection changes the state even without an animator, whereas SetAttackingState
    // leaves it alone in that case. The two paths do not follow the same rule.
    shooter->ForceDetectZombies();
    EXPECT_TRUE(shooter->IsAttacking());

    shooter->SetAttackingState(false);
    EXPECT_TRUE(shooter->IsAttacking()) << "without an animator the state is not set";
}

TEST_F(PlantShooterTest, AttackingStateIsWrittenOnlyWhenItChanges) {
    PlantShooter* shooter = MakeShooter({4.0f, 2.0f}, Method::Raycast, 10.0f);
    // Automatic detection is off, and no frame is run, so the state changes only through the calls
    // below. The animator must therefore be known from the moment the shooter was added.
    shooter->autoDetectZombies = false;
    shooter->SetAttackingState(true);
    EXPECT_TRUE(animator->GetBool("IsAttacking"));
    // The second call with true finds the remembered state unchanged and skips the animator, so
    // the false written here survives.
    animator->SetBool("IsAttacking", false);
    shooter->SetAttackingState(true);
    EXPECT_FALSE(animator->GetBool("IsAttacking"));
    shooter->SetAttackingState(false);
    EXPECT_FALSE(shooter->IsAttacking());
}

TEST_F(PlantShooterTest, AMovedPlantDetectsAgainAtOnce) {
    PlantShooter* shooter = MakeShooter({4.0f, 2.0f}, Method::Raycast, 3.0f);
    shooter->autoDetectZombies = false;
    // From (4, 2) the ray runs along the wrong row and ends 2 units short of the zombie's column.
    // From (7, 4) the zombie is straight ahead at 2 units, inside the range of 3. With automatic
    // detection off, only the move can cause the new scan.
    ZombieAt({9.0f, 4.0f});
    FrameLoop::Step();
    EXPECT_FALSE(shooter->IsAttacking());

    shooter->transform()->SetPosition({7.0f, 4.0f, 0.0f});  // the glove moves it
    FrameLoop::Step();
    EXPECT_TRUE(shooter->IsAttacking());
}

TEST_F(PlantShooterTest, FallbacksAreReported) {
    // The capture begins before the shooter is made, so messages written while it is being added
    // are caught too. The exact list also fixes their order.
    LogCapture log;
    PlantShooter* shooter =
        MakeShooter({4.0f, 2.0f}, Method::SectorRaycast, 10.0f, /*withAnimator=*/false);
    FrameLoop::Step();
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              (std::vector<std::string>{"未设置射击点，使用当前物体作为射击点",
                                        "未设置射线检测点，使用当前物体作为检测点",
                                        "未找到动画控制器，动画切换功能将无法使用"}));
    ZombieAt({6.0f, 2.0f});
    shooter->ForceDetectZombies();
    EXPECT_TRUE(shooter->IsAttacking()) << "the shooter's own transform detects";
}

TEST_F(PlantShooterTest, WithoutACameraEveryZombieCountsAsVisible) {
    // The camera has to go before the shooter is made, since the search for it happens while the
    // shooter is added.
    engine::Object::Destroy(camera->gameObject());
    LogCapture log;
    PlantShooter* shooter = MakeShooter({4.0f, 2.0f}, Method::OverlapCircle, 10.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "未找到主相机，屏幕内检测功能将无法使用"));
    // The shooter turns its own flag off. The zombie below the view, a spot the circle ignores
    // when there is a camera, is then found.
    EXPECT_FALSE(shooter->onlyDetectVisibleZombies);
    ZombieAt({4.0f, -1.0f});
    FrameLoop::Step();
    EXPECT_TRUE(shooter->IsAttacking());
}

// Five bullets share 40 degrees in four steps of 10, starting at minus half the spread: bullet 3
// leaves at -20 + 3 * 10 = 10. The muzzle's rotation is added, so at 90 the same bullet leaves at
// 100. Random spread is zero to make the angles exact.
TEST_F(PlantShooterTest, ShotgunFanSpreadsAroundTheShootPoint) {
    PlantShooter* shooter = MakeShooter({4.0f, 2.0f}, Method::Raycast, 10.0f);
    GameObject* muzzle = GameObject::Create("Muzzle", shooter->transform());
    shooter->shootPoint = muzzle->transform();
    shooter->isShotgun = true;
    shooter->projectileCount = 5;
    shooter->spreadAngle = 40.0f;
    shooter->randomSpread = 0.0f;
    struct Case {
        float muzzleRotation;
        std::vector<float> angles;
    };
    for (const Case& c : std::vector<Case>{{0.0f, {-20.0f, -10.0f, 0.0f, 10.0f, 20.0f}},
                                           {90.0f, {70.0f, 80.0f, 90.0f, 100.0f, 110.0f}}}) {
        muzzle->transform()->SetRotation(c.muzzleRotation);
        ASSERT_EQ(shooter->ShotgunProjectileCount(), 5);
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(shooter->ShotgunRotation(i), c.angles[static_cast<size_t>(i)], 1e-4f)
                << "bullet " << i << " at muzzle rotation " << c.muzzleRotation;
        }
    }

    muzzle->transform()->SetRotation(0.0f);
    // A count of 0 is raised to 1, and with one bullet there is no step to divide the spread into.
    shooter->projectileCount = 0;  // a single bullet leaves at minus half the spread
    EXPECT_EQ(shooter->ShotgunProjectileCount(), 1);
    EXPECT_FLOAT_EQ(shooter->ShotgunRotation(0), -20.0f);
}

TEST_F(PlantShooterTest, ShotgunJitterStaysWithinItsShareOfTheStep) {
    PlantShooter* shooter = MakeShooter({4.0f, 2.0f}, Method::Raycast, 10.0f);
    shooter->isShotgun = true;  // defaults: 3 bullets over 30 degrees, jitter 0.2
    FrameLoop::Step();
    bool jittered = false;
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 3; ++i) {
            // Three bullets over 30 degrees are 15 apart, at -15, 0 and 15. A jitter of 0.2 allows
            // 0.2 * 15 = 3 degrees either way, so the first leaves between -18 and -12.
            const float nominal = -15.0f + 15.0f * static_cast<float>(i);
            const float angle = shooter->ShotgunRotation(i);
            EXPECT_LE(std::abs(angle - nominal), 3.0f + 1e-4f);
            jittered = jittered || std::abs(angle - nominal) > 1e-3f;
        }
    }
    // Without this check, angles with no jitter at all would pass the limit above.
    EXPECT_TRUE(jittered);
}

}  // namespace
}  // namespace lawnkeep
