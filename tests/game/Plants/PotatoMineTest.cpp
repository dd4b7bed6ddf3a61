/*
 * Plants a mine that arms over time, goes off when something on the zombie layer comes close and
 * removes itself a while later, then checks what it did to zombies, its cell, its own parts and
 * the log. The fixture assembles a mine from components, and the tests move the frame loop on by
 * seconds or until a condition holds. Its fields describe the mine made last, so a test with two
 * mines has to save the first. The raw pointer to the mine may be read only while the handle to
 * its object still holds.
 */
#include "game/Plants/PotatoMine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "game/Managers/GridManager.h"
#include "tests/game/support/ZombieTestScene.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::Handle;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vector2;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Both texts spell out cell (2, 1), so they have to change together with kCell.
constexpr const char* kExploded = "土豆雷爆炸，已清除格子 (2, 1) 的占用状态";
// Logged when the mine's object goes and nothing new stands on the cell; a plant set there in the
// meantime suppresses it.
constexpr const char* kClearedAgain = "土豆雷销毁前再次清除格子 (2, 1) 的占用状态";

// Unarmed / armed, as the mine's controller switches them.
std::shared_ptr<const engine::AnimatorController> MineController() {
    using engine::AnimatorCondition;
    using engine::AnimatorConditionMode;
    // Both states share one empty clip, because the tests look only at which state the animator is
    // in.
    auto clip = std::make_shared<engine::AnimationClip>();
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->parameters = {
        {PotatoMine::ARMED_PARAMETER, engine::AnimatorControllerParameterType::Bool, 0.0f}};
    // Order matters here: the transition's 1 is the index of Armed in this list, and the
    // condition's 0 is the index of the parameter above. Armed has no way back.
    controller->states = {
        {"Unarmed", clip, 1.0f, true, {{1, {AnimatorCondition{0, AnimatorConditionMode::If}}}}},
        {"Armed", clip, 1.0f, true, {}}};
    return controller;
}

// The lawn at the origin and a mine on cell (2, 1), whose standing point is (2.65, 1.2).
// Zombies look 0.3 ahead, as the content's do, so a walking one reaches the trigger circle
// before it stops to eat.
class PotatoMineTest : public testing::ZombieWorldTest {
protected:
    void SetUp() override {
        ZombieWorldTest::SetUp();
        grid = GameObject::Create("Grid")->AddComponent<GridManager>();
        zombie->detectDistance = 0.3f;
    }

    // Makes the mine and enters it on the grid. Needs a live grid with kCell free, so tests
    // without a lawn or with two mines call MakeMine directly.
    PotatoMine* PlantMine(float armingTime = 0.0f, int32_t hitPoints = 100) {
        PotatoMine* made = MakeMine(armingTime, hitPoints);
        EXPECT_TRUE(grid->PlacePlant(kCell, mineObject.Get()));
        return made;
    }
    // Builds the mine without touching the grid. The object stays inactive until its parts,
    // settings and position are in place, so nothing wakes up with default values. A second call
    // overwrites mine and mineObject.
    PotatoMine* MakeMine(float armingTime, int32_t hitPoints) {
        GameObject* object = GameObject::Create("PotatoMine");
        object->SetActive(false);
        object->AddComponent<engine::Animator>()->SetController(MineController());
        object->AddComponent<engine::BoxCollider2D>()->SetSize({0.4f, 0.4f});
        object->AddComponent<BasePlant>()->hitPoints = hitPoints;
        // The sprite sits on a child, so the checks that the mine is hidden also cover parts below
        // the root.
        GameObject* body = GameObject::Create("Body", object->transform());
        body->AddComponent<engine::SpriteRenderer>();
        mine = object->AddComponent<PotatoMine>();
        mine->armingTime = armingTime;
        object->transform()->SetPosition(MineAt());
        object->SetActive(true);
        mineObject = object;
        return mine;
    }
    // A zombie that stands still where it is put.
    BaseZombie* StandingZombie(Vector2 at, int32_t hitPoints = 200) {
        // Stopping the animator is what keeps the zombie in its place; it can still be hit. The
        // default of 200 hit points is less than one blast of 1800, so tests that count damage
        // pass 5000.
        BaseZombie* z = Spawn(at);
        z->hitPoints = hitPoints;
        z->animator()->SetSpeed(0.0f);
        return z;
    }
    // Any collider on a layer, of radius 0.1 around the point.
    static GameObject* Collider(Vector2 at, const char* layer) {
        // It has a layer and a shape but no BaseZombie, so it can set off a mine without walking,
        // eating or dying.
        GameObject* object = GameObject::Create("Thing");
        object->SetLayer(engine::LayerMask::NameToLayer(layer));
        object->transform()->SetPosition(at);
        object->AddComponent<engine::CircleCollider2D>()->SetRadius(0.1f);
        return object;
    }
    static Vector2 MineAt() { return {2.65f, 1.2f}; }
    static Vector2 Beside(float dx, float dy = 0.0f) { return MineAt() + Vector2(dx, dy); }
    // Gives false for an empty list too.
    static bool AnyOn(const std::vector<engine::Component*>& parts) {
        for (const engine::Component* part : parts) {
            if (part->enabled()) {
                return true;
            }
        }
        return false;
    }
    // Collects parts of one type from the root and its children as plain components, so AnyOn can
    // serve colliders and renderers alike. It reads mineObject, which must still exist.
    template <class T>
    std::vector<engine::Component*> Parts() const {
        std::vector<engine::Component*> parts;
        for (T* part : mineObject->GetComponentsInChildren<T>(true)) {
            parts.push_back(part);
        }
        return parts;
    }

    static constexpr GridPosition kCell{2, 1};
    GridManager* grid = nullptr;
    PotatoMine* mine = nullptr;
    // Turns false once the object is destroyed, which is how the tests see that the mine has gone.
    Handle<GameObject> mineObject;
};

// The collider is in reach from the start, its near edge 0.2 away, so arming itself has to find
// what is already there. The checks at 2.9 s and 3.1 s enclose the arming time of 3 s.
TEST_F(PotatoMineTest, ArmsAfterItsTimeAndOnlyThenReactsToAZombie) {
    PlantMine(3.0f);
    Collider(Beside(0.3f), "Zombie");
    RunSeconds(2.9f);
    EXPECT_FALSE(mine->IsArmed());
    EXPECT_FALSE(mine->IsExploded());
    EXPECT_TRUE(mineObject->GetComponent<engine::Animator>()->IsInState("Unarmed"));

    RunSeconds(0.2f);
    EXPECT_TRUE(mine->IsArmed());
    EXPECT_TRUE(mine->IsExploded());
}

// The collider must be there before the mine, because no frame runs between planting and the
// check.
TEST_F(PotatoMineTest, WithoutAnArmingTimeItIsLiveTheMomentItIsPlanted) {
    Collider(Beside(0.3f), "Zombie");
    PlantMine();
    EXPECT_TRUE(mine->IsExploded());
}

TEST_F(PotatoMineTest, ArmingRunsOnGameTime) {
    PlantMine(1.0f);
    // Five seconds of frames exceed the arming time of 1 s, so a timer that ignored the time scale
    // would arm here.
    engine::Time::SetTimeScale(0.0f);
    RunSeconds(5.0f);
    EXPECT_FALSE(mine->IsArmed());
    engine::Time::SetTimeScale(1.0f);
    RunSeconds(1.1f);
    EXPECT_TRUE(mine->IsArmed());
    // IsArmed can be true before the animator has acted on the parameter; this frame lets it
    // change state.
    FrameLoop::Step();
    EXPECT_TRUE(mineObject->GetComponent<engine::Animator>()->IsInState("Armed"));
}

struct TriggerCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    Vector2 offset;  // of a collider of radius 0.1
    const char* layer;
    bool explodes;
};

class PotatoMineTriggerTest : public PotatoMineTest,
                              public ::testing::WithParamInterface<TriggerCase> {};

// The blast reaches 1.5, but only a zombie within 0.5 sets it off.
TEST_P(PotatoMineTriggerTest, OnlyAZombieColliderInsideTheSmallCircleSetsItOff) {
    const TriggerCase& c = GetParam();
    PlantMine();
    Collider(Beside(c.offset.x, c.offset.y), c.layer);
    RunSeconds(0.5f);
    EXPECT_EQ(c.explodes, mine->IsExploded());
}

// The names give the distance to the collider's near edge: 0.55 less the radius 0.1 is 0.45,
// inside 0.5, while 0.7 leaves 0.6, outside it. The plant is well inside at 0.3, so its layer
// alone decides.
INSTANTIATE_TEST_SUITE_P(
    Distances, PotatoMineTriggerTest,
    ::testing::Values(TriggerCase{"EdgeAt045Ahead", {0.55f, 0.0f}, "Zombie", true},
                      TriggerCase{"EdgeAt045Above", {0.0f, 0.55f}, "Zombie", true},
                      TriggerCase{"EdgeAt06", {0.7f, 0.0f}, "Zombie", false},
                      TriggerCase{"APlantCloseBy", {0.3f, 0.0f}, "Plant", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PotatoMineTest, AnArmedMineDestroysTheZombieThatStepsOnItAndItself) {
    PlantMine();
    BaseZombie* walker = Spawn(Beside(3.0f));
    LogCapture log;

    ASSERT_TRUE(FrameLoop::RunUntil([&] { return mine->IsExploded(); }, 600));
    EXPECT_TRUE(walker->IsDead());
    EXPECT_TRUE(walker->isCharred);
    EXPECT_FALSE(walker->isAttacking) << "it went off before the zombie stopped to eat";
    EXPECT_FALSE(grid->IsCellOccupied(kCell)) << "free at once";
    EXPECT_FALSE(AnyOn(Parts<engine::Collider2D>()));
    EXPECT_FALSE(AnyOn(Parts<engine::Renderer>())) << "every part of it is hidden";
    EXPECT_FALSE(mineObject->GetComponent<BasePlant>()->enabled());
    EXPECT_TRUE(log.Contains(LogLevel::Info, kExploded));

    // The checks at 1.4 s and 1.6 s after the blast enclose the moment the mine goes. The second
    // clearing must not be logged before then.
    RunSeconds(1.4f);
    EXPECT_TRUE(mineObject);
    EXPECT_FALSE(log.Contains(kClearedAgain));
    RunSeconds(0.2f);
    EXPECT_FALSE(mineObject);
    EXPECT_TRUE(log.Contains(LogLevel::Info, kClearedAgain));
}

TEST_F(PotatoMineTest, TheBlastHitsEveryZombieInItsRadiusWhateverTheRow) {
    struct Case {
        const char* name;
        Vector2 offset;
        bool hit;
    };
    // Only the first zombie is near enough to trigger the mine; the others show the blast's reach.
    // The one below and ahead is sqrt(0.64 + 1) = 1.28 away, within 1.5. A hit leaves 5000 - 1800
    // = 3200, so all survive to be compared.
    const std::vector<Case> cases{{"on it", {0.3f, 0.0f}, true},
                                  {"row above", {0.0f, 1.0f}, true},
                                  {"row below, ahead", {0.8f, -1.0f}, true},
                                  {"two cells ahead", {2.0f, 0.0f}, false}};
    PlantMine();
    std::vector<BaseZombie*> zombies;
    for (const Case& c : cases) {
        zombies.push_back(StandingZombie(Beside(c.offset.x, c.offset.y), 5000));
    }
    RunSeconds(0.1f);
    ASSERT_TRUE(mine->IsExploded());

    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].hit ? 5000 - 1800 : 5000, zombies[i]->hitPoints) << cases[i].name;
        EXPECT_EQ(cases[i].hit, zombies[i]->isCharred) << cases[i].name;
    }
}

TEST_F(PotatoMineTest, TwoMinesGoingOffInOneFrameEachHitAndHideThemselvesWhole) {
    // Neither mine goes on the grid, as they would compete for one cell. The zombie comes last,
    // because a live mine could go off while the scene is still being built.
    MakeMine(0.0f, 100);
    const Handle<GameObject> first = mineObject;
    PotatoMine* firstMine = mine;
    MakeMine(0.0f, 100);
    mineObject->transform()->SetPosition(Beside(0.4f));
    BaseZombie* between = StandingZombie(Beside(0.2f), 5000);
    RunSeconds(0.1f);
    ASSERT_TRUE(firstMine->IsExploded());
    ASSERT_TRUE(mine->IsExploded());

    EXPECT_EQ(5000 - 2 * 1800, between->hitPoints) << "each blast hits it once";
    // Parts reads mineObject, so the second mine's renderers are collected before the field is
    // turned back to the first.
    const std::vector<engine::Component*> secondParts = Parts<engine::Renderer>();
    mineObject = first;
    EXPECT_FALSE(AnyOn(Parts<engine::Renderer>())) << "the first";
    EXPECT_FALSE(AnyOn(Parts<engine::Collider2D>())) << "the first";
    EXPECT_FALSE(AnyOn(secondParts)) << "the second";
}

TEST_F(PotatoMineTest, APlantSetOnTheFreedCellKeepsItWhenTheMineGoes) {
    PlantMine();
    Collider(Beside(0.3f), "Zombie");
    RunSeconds(0.5f);
    ASSERT_TRUE(mine->IsExploded());
    // The mine has exploded but its object is still there, so the new plant shares the spot with
    // it until it goes.
    BasePlant* next = ZombieWorldTest::PlantAt(MineAt(), 100);
    ASSERT_TRUE(grid->PlacePlant(kCell, next->gameObject()));
    LogCapture log;

    RunSeconds(1.5f);

    EXPECT_FALSE(mineObject);
    EXPECT_TRUE(grid->IsCellOccupied(kCell));
    EXPECT_EQ(next->gameObject(), grid->GetPlantAt(kCell));
    EXPECT_FALSE(log.Contains(kClearedAgain));
}

TEST_F(PotatoMineTest, AZombieEatsAnUnarmedMine) {
    // The mine cannot arm before the zombie has bitten through its 30 hit points, so it dies as an
    // ordinary plant and leaves the eater unhurt.
    PlantMine(100.0f, 30);
    BaseZombie* eater = Spawn(Beside(2.0f));
    LogCapture log;

    ASSERT_TRUE(FrameLoop::RunUntil([&] { return !mineObject; }, 60 * 10));
    EXPECT_FALSE(grid->IsCellOccupied(kCell));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "植物死亡，已清除格子 (2, 1) 的占用状态"));
    EXPECT_FALSE(log.Contains(kExploded));
    EXPECT_EQ(200, eater->hitPoints);
    EXPECT_FALSE(eater->isCharred);
}

TEST_F(PotatoMineTest, AMineThatArmsUnderAZombiesTeethGoesOff) {
    // Four seconds let the zombie arrive and start eating first. The hit points left at the end
    // show that the blast, not the bites, finished the mine.
    PlantMine(4.0f);
    BaseZombie* eater = Spawn(Beside(1.5f));
    ASSERT_TRUE(FrameLoop::RunUntil([&] { return eater->isAttacking; }, 60 * 3));
    EXPECT_FALSE(mine->IsArmed());

    ASSERT_TRUE(FrameLoop::RunUntil([&] { return mine->IsExploded(); }, 60 * 3));
    EXPECT_TRUE(eater->IsDead());
    EXPECT_GT(mineObject->GetComponent<BasePlant>()->hitPoints, 0);
}

TEST_F(PotatoMineTest, AMovedMineWatchesFromItsNewPlace) {
    PlantMine();
    Collider(Beside(3.0f), "Zombie");
    RunSeconds(0.2f);
    ASSERT_FALSE(mine->IsExploded());

    // Brings the mine within 0.2 of the collider's centre. The collider itself never moves, so the
    // mine has to look around its current position.
    mineObject->transform()->SetPosition(Beside(2.8f));
    FrameLoop::Step();
    EXPECT_TRUE(mine->IsExploded()) << "in the frame the move is noticed";
}

TEST_F(PotatoMineTest, WithoutALawnItStillExplodesAndGoesButLogsNothing) {
    // The frame after Destroy lets the grid go before the mine is made. The grid pointer is dead
    // from here on, hence MakeMine and not PlantMine.
    engine::Object::Destroy(grid->gameObject());
    FrameLoop::Step();
    MakeMine(0.0f, 100);
    BaseZombie* victim = StandingZombie(Beside(0.3f));
    LogCapture log;

    RunSeconds(0.2f);
    EXPECT_TRUE(victim->IsDead());
    RunSeconds(1.5f);
    EXPECT_FALSE(mineObject);
    EXPECT_THAT(log.Messages(LogLevel::Info), IsEmpty());
}

}  // namespace
}  // namespace lawnkeep
