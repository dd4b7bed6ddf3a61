/*
 * Measures what one animation step costs when many animated objects share a single controller.
 * StepZombieAnimators builds the controller and the objects, runs a few untimed frames, then times
 * the rest and counts heap allocations around the timed loop. The two benchmarks at the end differ
 * only in whether the limbs' world poses are read after each step. The frame loop is reset before
 * and after, so each measurement starts from its own objects.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "engine/anim/AnimationSpriteSetter.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/core/Behaviour.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace {

using engine::AnimationClip;
using engine::Animator;
using engine::AnimatorController;
using engine::FrameLoop;
using engine::GameObject;
using engine::TransformProperty;

// Gives the eat clip's event a receiver whose only work is to keep the name from being optimized
// away, so event delivery is part of the measured step.
class BiteListener : public engine::ComponentOf<BiteListener, engine::Behaviour> {
public:
    void OnAnimationEvent(const std::string& name) override { benchmark::DoNotOptimize(name); }
};

// A cut-out zombie: a walk with a sprite per body part, six swinging limbs and root motion,
// and an eating loop with a bite event.
std::shared_ptr<const AnimatorController> ZombieController() {
    const char* parts[] = {"Head", "Body", "ArmL", "ArmR", "LegL", "LegR"};
    auto walk = std::make_shared<AnimationClip>();
    walk->name = "Walk";
    walk->length = 1.2f;
    walk->rootVelocity = {-0.3f, 0.0f};
    auto eat = std::make_shared<AnimationClip>();
    eat->name = "Eat";
    eat->length = 0.8f;
    eat->events.push_back({0.4f, "OnAttackAnimationEvent"});
    // Both clips turn every part, but only the walk swaps sprites. Each rotation curve ends on the
    // value it began with, -10 for the walk and 0 for the bite, so the loop closes without a jump.
    for (const char* part : parts) {
        walk->transformCurves.push_back(
            {part, TransformProperty::Rotation, {{0.0f, -10.0f}, {0.6f, 10.0f}, {1.2f, -10.0f}}});
        eat->transformCurves.push_back(
            {part, TransformProperty::Rotation, {{0.0f, 0.0f}, {0.4f, 15.0f}, {0.8f, 0.0f}}});
        engine::SpriteCurve sprites{part, {}};
        // Four keys at 0, 0.3, 0.6 and 0.9 s split the 1.2 s walk evenly. The head's first sprite
        // is art/zombie_Head0.
        for (int frame = 0; frame < 4; ++frame) {
            sprites.keys.push_back({0.3f * static_cast<float>(frame),
                                    std::string("art/zombie_") + part + std::to_string(frame)});
        }
        walk->spriteCurves.push_back(sprites);
    }
    auto controller = std::make_shared<AnimatorController>();
    controller->parameters = {{"IsAttacking", engine::AnimatorControllerParameterType::Bool, 0},
                              {"Die", engine::AnimatorControllerParameterType::Trigger, 0}};
    engine::AnimatorState walking{"Walk", walk, 1.0f, true, {}};
    walking.transitions.push_back(
        {1, {{0, engine::AnimatorConditionMode::If, 0}}, false, 1, false});
    engine::AnimatorState eating{"Eat", eat, 1.0f, true, {}};
    eating.transitions.push_back(
        {0, {{0, engine::AnimatorConditionMode::IfNot, 0}}, false, 1, false});
    // The order matters: the transitions refer to states by index, walking's to 1 and eating's to
    // 0.
    controller->states = {walking, eating};
    return controller;
}

// 500 zombies, half walking and half eating; time per animator per frame and heap
// allocations per frame after warm-up. Drawn, every limb's world pose is read once a frame
// after the step, as the renderer reads it.
void StepZombieAnimators(benchmark::State& state, bool drawn) {
    const int count = static_cast<int>(state.range(0));
    FrameLoop::Reset();
    // The stub loads and draws nothing, so a sprite change costs little more than the call itself.
    engine::AnimationSpriteSetter::Install([](GameObject& target, const std::string& sprite) {
        benchmark::DoNotOptimize(&target);
        benchmark::DoNotOptimize(sprite);
    });
    auto controller = ZombieController();
    std::vector<engine::Transform*> limbs;
    for (int i = 0; i < count; ++i) {
        GameObject* zombie = GameObject::Create("Zombie");
        for (const char* part : {"Head", "Body", "ArmL", "ArmR", "LegL", "LegR"}) {
            limbs.push_back(GameObject::Create(part, zombie->transform())->transform());
        }
        zombie->AddComponent<BiteListener>();
        auto* animator = zombie->AddComponent<Animator>();
        animator->SetController(controller);
        // Odd objects attack and even ones walk. The flag is set before the first step, so the
        // warm-up frames are the first to act on it.
        animator->SetBool("IsAttacking", i % 2 == 1);
    }
    // Steps the animators alone with a fixed time step, not the whole frame loop, so other systems
    // stay out of the figure.
    auto frame = [&] {
        engine::AnimatorSystem::StepAll(engine::Time::kFixedStep);
        if (drawn) {
            for (const engine::Transform* limb : limbs) {
                benchmark::DoNotOptimize(limb->position());
                benchmark::DoNotOptimize(limb->rotation());
            }
        }
    };
    for (int i = 0; i < 10; ++i) {
        frame();
    }
    // Read after the warm-up, so buffers that grow in the first ten frames are not counted.
    const uint64_t before = lawnkeep::bench::AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        frame();
        ++frames;
    }
    const uint64_t allocations = lawnkeep::bench::AllocationCount() - before;
    state.SetItemsProcessed(frames * count);
    // The rate divides animator steps by the measured time, and the inversion turns that into
    // seconds per step. For example, 1,000 frames of 500 animators in 0.05 s give 0.0000001 s,
    // which is 100 ns.
    state.counters["ns_per_animator"] =
        benchmark::Counter(static_cast<double>(frames * count),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // With no timed frames the divisor is 1, which avoids dividing by zero.
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(frames > 0 ? frames : 1);
    // Takes the stub out again, so it does not outlast this benchmark.
    engine::AnimationSpriteSetter::Install({});
    FrameLoop::Reset();
}

void BM_StepZombieAnimators(benchmark::State& state) {
    StepZombieAnimators(state, false);
}
BENCHMARK(BM_StepZombieAnimators)->Arg(500);

void BM_StepAndDrawZombieAnimators(benchmark::State& state) {
    StepZombieAnimators(state, true);
}
BENCHMARK(BM_StepAndDrawZombieAnimators)->Arg(500);

}  // namespace
