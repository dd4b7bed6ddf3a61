/*
 * Builds a zombie's animator controller in code and a fixture that takes zombies from an object
 * pool. SetUp starts the pool service, then makes the templates in a scene of their own. A test
 * first changes the template through zombie or WearCones, then calls Spawn, which creates the pool
 * on its first use and takes from it each time. Plants are created directly in the world, and
 * RunSeconds moves everything on by whole frames.
 */
#pragma once

#include <memory>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Managers/ObjectPoolManager.h"
#include "game/Plants/BasePlant.h"
#include "game/Zombies/BaseZombie.h"
#include "tests/support/WorldTest.h"

namespace lawnkeep::testing {

// Walk (root motion 0.5 units/s to the left), Eat (a bite half a second in, then every
// second), and the two deaths, switched the way every zombie controller is.
inline std::shared_ptr<const engine::AnimatorController> ZombieController() {
    using engine::AnimatorCondition;
    using engine::AnimatorConditionMode;
    using Type = engine::AnimatorControllerParameterType;
    auto walk = std::make_shared<engine::AnimationClip>();
    walk->name = "Walk";
    // At speed 1 this carries a zombie one unit to the left in two seconds.
    walk->rootVelocity = {-0.5f, 0.0f};
    auto eat = std::make_shared<engine::AnimationClip>();
    eat->name = "Eat";
    eat->events.push_back({0.5f, BaseZombie::BITE_EVENT});
    // Both death states below share this clip, which does not loop and lasts 1.5 seconds.
    auto die = std::make_shared<engine::AnimationClip>();
    die->name = "Die";
    die->length = 1.5f;
    die->loop = false;

    auto controller = std::make_shared<engine::AnimatorController>();
    controller->name = "Zombie";
    // Conditions refer to parameters by position, so the order matters: 0 is IsAttacking, 1 is Die
    // and 2 is CharredDie.
    controller->parameters = {{"IsAttacking", Type::Bool, 0.0f},
                              {"Die", Type::Trigger, 0.0f},
                              {"CharredDie", Type::Trigger, 0.0f}};
    // Transitions name their target state by position: 0 Walk, 1 Eat, 2 Die, 3 CharredDie. While
    // IsAttacking is true Walk goes to state 1, and once it is false Eat goes back to state 0. The
    // death states have no way out of their own.
    controller->states = {
        {"Walk", walk, 1.0f, true, {{1, {AnimatorCondition{0, AnimatorConditionMode::If}}}}},
        {"Eat", eat, 1.0f, true, {{0, {AnimatorCondition{0, AnimatorConditionMode::IfNot}}}}},
        {"Die", die, 1.0f, false, {}},
        {"CharredDie", die, 1.0f, false, {}}};
    // In each entry the first number is a state and the number in the condition is a parameter, so
    // the Die trigger (1) leads to state 2 and CharredDie (2) to state 3. Adding a state or
    // parameter earlier in its list shifts these numbers.
    controller->anyStateTransitions = {{2, {AnimatorCondition{1, AnimatorConditionMode::If}}},
                                       {3, {AnimatorCondition{2, AnimatorConditionMode::If}}}};
    return controller;
}

// A pool service, a zombie template and an armour template, as the content gives them.
class ZombieWorldTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        templates_ = std::make_unique<engine::Scene>("Templates", false);
        pools = engine::GameObject::Create("Pools")->AddComponent<ObjectPoolManager>();
        engine::FrameLoop::Step();

        zombieTemplate = engine::GameObject::Create(*templates_, "TestZombie");
        zombieTemplate->AddComponent<engine::CircleCollider2D>()->SetRadius(0.3f);
        zombieTemplate->AddComponent<engine::Animator>()->SetController(ZombieController());
        zombieTemplate->AddComponent<engine::SpriteRenderer>();
        engine::GameObject* head = engine::GameObject::Create("Head", zombieTemplate->transform());
        head->AddComponent<engine::SpriteRenderer>();
        zombie = zombieTemplate->AddComponent<BaseZombie>();

        coneTemplate = engine::GameObject::Create(*templates_, "Cone");
        coneTemplate->AddComponent<engine::SpriteRenderer>();
    }

    void TearDown() override {
        // The template scene goes before the world does, so template pointers such as zombie must
        // not be used after this.
        templates_.reset();
        WorldTest::TearDown();
    }

    // Armour on the template; call before the first Spawn.
    void WearCones() {
        zombie->armorType = BaseZombie::ArmorType::Light;
        zombie->damagedArmorPrefab = coneTemplate;
        // The entries run from intact to wrecked. They are addresses of fixture members, so the
        // sprites must stay alive as long as a zombie may show them.
        zombie->armorSprites = {&intactCone, &damagedCone, &wreckedCone};
    }

    // One zombie in its own pool, so the next take is this zombie again.
    BaseZombie* Spawn(engine::Vector2 at) {
        // The pool is looked up by the template's name and created only once, so later calls reuse
        // it.
        if (!pools->HasPool(zombieTemplate->name())) {
            pools->CreatePool(zombieTemplate, 1, 0, 1, true);
        }
        engine::GameObject* object = pools->GetObjectFromPool(zombieTemplate);
        object->transform()->SetPosition(at);
        BaseZombie* spawned = object->GetComponent<BaseZombie>();
        spawned->ResetZombie();  // as the zombie catalogue does after every spawn
        return spawned;
    }

    BasePlant* PlantAt(engine::Vector2 at, int32_t hitPoints) {
        engine::GameObject* object = engine::GameObject::Create("Hedge");
        object->transform()->SetPosition(at);
        object->AddComponent<engine::BoxCollider2D>()->SetSize({0.5f, 0.5f});
        BasePlant* plant = object->AddComponent<BasePlant>();
        // Set after the component is added, so the caller's number replaces whatever value it
        // began with.
        plant->hitPoints = hitPoints;
        return plant;
    }

    static void RunSeconds(float seconds) {
        // Adding 0.5 before the cast rounds to the nearest frame instead of cutting down. If the
        // step were 0.02, 0.25 seconds would give 12.5 + 0.5 and run about 13 frames, while a time
        // under half a step runs none.
        engine::FrameLoop::Run(static_cast<int>(seconds / engine::Time::kFixedStep + 0.5f));
    }

    static std::vector<engine::SpriteRenderer*> Renderers(const BaseZombie& z) {
        return z.gameObject()->GetComponentsInChildren<engine::SpriteRenderer>();
    }

    ObjectPoolManager* pools = nullptr;
    engine::GameObject* zombieTemplate = nullptr;
    BaseZombie* zombie = nullptr;  // the template's, for authoring
    engine::GameObject* coneTemplate = nullptr;
    engine::Sprite intactCone{static_cast<const engine::Texture*>(nullptr), {}};
    engine::Sprite damagedCone{static_cast<const engine::Texture*>(nullptr), {}};
    engine::Sprite wreckedCone{static_cast<const engine::Texture*>(nullptr), {}};

private:
    std::unique_ptr<engine::Scene> templates_;
};

}  // namespace lawnkeep::testing
