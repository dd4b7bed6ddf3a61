/*
 * Runs particle systems through whole frames and checks how many particles live, where they are
 * and what they draw. A test fills in Settings, hands them to Make, moves time on with FrameLoop
 * and then reads the component. Frame counts stand for time at sixty frames to the second, so a
 * lifetime of 0.5 is 30 frames.
 */
#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::ParticleSystem;

class ParticleSystemTest : public lawnkeep::testing::WorldTest {
protected:
    // The object is inactive while the component is added and given its settings, since activation
    // is what starts the playing: the first burst then already follows the test's settings, not
    // the defaults.
    ParticleSystem* Make(const ParticleSystem::Settings& settings) {
        GameObject* object = GameObject::Create("Sparks");
        object->SetActive(false);
        auto* system = object->AddComponent<ParticleSystem>();
        system->settings = settings;
        object->SetActive(true);
        return system;
    }
    // No steady rate and no second cycle, so every particle counted comes from the one burst.
    static ParticleSystem::Settings Burst(int count, float lifetime) {
        ParticleSystem::Settings s;
        s.burstCount = count;
        s.rateOverTime = 0.0f;
        s.looping = false;
        s.startLifetime = lifetime;
        return s;
    }
};

TEST_F(ParticleSystemTest, ABurstAppearsOnTheFirstFrameAndDiesWithItsLifetime) {
    ParticleSystem* system = Make(Burst(12, 0.5f));
    EXPECT_TRUE(system->isPlaying()) << "plays on awake";
    FrameLoop::Step();
    EXPECT_EQ(12, system->particleCount());
    // 29 frames in all, about 0.48 s: just short of the 0.5 s lifetime. The three frames after
    // that bring it to 32, about 0.53 s, and the whole burst is gone.
    FrameLoop::Run(28);
    EXPECT_EQ(12, system->particleCount());
    FrameLoop::Run(3);
    EXPECT_EQ(0, system->particleCount());
    EXPECT_TRUE(system->isPlaying()) << "the one-second cycle is not over";
    // 62 frames in all, past the one-second cycle; with no particle left either, playing ends.
    FrameLoop::Run(30);
    EXPECT_FALSE(system->isPlaying());
}

TEST_F(ParticleSystemTest, RateOverTimeEmitsThatManyASecond) {
    ParticleSystem::Settings s;
    s.rateOverTime = 30.0f;
    // Longer than the run, so that none dies and the count equals the number emitted: 30 a second
    // for 60 frames.
    s.startLifetime = 10.0f;
    ParticleSystem* system = Make(s);
    FrameLoop::Run(60);
    EXPECT_NEAR(30, system->particleCount(), 1);
}

TEST_F(ParticleSystemTest, StopEmittingLetsParticlesFinishWhileClearRemovesThem) {
    ParticleSystem::Settings s = Burst(5, 1.0f);
    s.looping = true;
    s.rateOverTime = 60.0f;
    ParticleSystem* system = Make(s);
    // About 0.17 s, far inside the one-second lifetime, so the step after StopEmitting can change
    // the count only by emitting.
    FrameLoop::Run(10);
    int alive = system->particleCount();
    system->StopEmitting();
    FrameLoop::Step();
    EXPECT_EQ(alive, system->particleCount()) << "no new ones, none dead yet";
    EXPECT_TRUE(system->isPlaying());
    system->Clear();
    EXPECT_EQ(0, system->particleCount());
    EXPECT_FALSE(system->isPlaying());
    system->Play();
    FrameLoop::Step();
    // Play starts the cycle over and brings the burst of 5 again; the steady rate may add to it,
    // hence no exact number.
    EXPECT_GE(system->particleCount(), 5);
}

TEST_F(ParticleSystemTest, NeverMoreThanTheMaximum) {
    ParticleSystem::Settings s = Burst(500, 5.0f);
    s.maxParticles = 40;
    ParticleSystem* system = Make(s);
    FrameLoop::Step();
    EXPECT_EQ(40, system->particleCount());
}

// Authored numbers far too large: no float-to-int overflow, no allocation beyond the limit.
TEST_F(ParticleSystemTest, HugeAuthoredRatesAndMaximaStayWithinTheLimit) {
    ParticleSystem::Settings fast = Burst(0, 5.0f);
    // Near the largest float: even one frame's share, about 5e36, fits no int.
    fast.rateOverTime = 3e38f;
    fast.maxParticles = 50;
    ParticleSystem* rate = Make(fast);
    FrameLoop::Run(3);
    EXPECT_EQ(50, rate->particleCount());

    ParticleSystem::Settings many = Burst(2000000000, 5.0f);
    many.maxParticles = 2147483647;
    // Set up before Make, so that an error logged during activation is caught too.
    engine::LogCapture log;
    ParticleSystem* big = Make(many);
    FrameLoop::Run(3);
    EXPECT_EQ(ParticleSystem::kMaxParticles, big->particleCount());
    EXPECT_EQ(log.Messages(engine::LogLevel::Error),
              std::vector<std::string>{"ParticleSystem Sparks: maxParticles 2147483647 is above "
                                       "the limit of 10000; 10000 are made"});
}

TEST_F(ParticleSystemTest, ParticlesStandStillWhileTheGameIsPaused) {
    ParticleSystem::Settings s = Burst(3, 1.0f);
    s.gravityModifier = 1.0f;
    ParticleSystem* system = Make(s);
    FrameLoop::Step();
    engine::Time::SetTimeScale(0.0f);
    auto before = system->particles()[0].position;
    // Two seconds of frames, twice the lifetime: particles that aged in a pause would be gone.
    FrameLoop::Run(120);
    EXPECT_EQ(3, system->particleCount());
    EXPECT_EQ(before, system->particles()[0].position);
}

TEST_F(ParticleSystemTest, GravityPullsParticlesDown) {
    ParticleSystem::Settings s = Burst(1, 5.0f);
    s.startSpeed = 0.0f;
    s.gravityModifier = 1.0f;
    ParticleSystem* system = Make(s);
    FrameLoop::Run(60);
    // A second's fall from rest covers half the acceleration, so the bound asks for more than 8
    // units per second squared.
    EXPECT_LT(system->particles()[0].position.y, -4.0f);
}

TEST_F(ParticleSystemTest, DeactivatingClearsAndReactivatingPlaysAgain) {
    ParticleSystem* system = Make(Burst(4, 5.0f));
    FrameLoop::Step();
    system->gameObject()->SetActive(false);
    // Read without a step between: the particles go with the deactivation itself, not on the next
    // frame.
    EXPECT_EQ(0, system->particleCount());
    system->gameObject()->SetActive(true);
    FrameLoop::Step();
    EXPECT_EQ(4, system->particleCount());
}

TEST_F(ParticleSystemTest, ParticlesFadeTowardsTheEndColour) {
    GameObject* eye = GameObject::Create("Main Camera");
    eye->transform()->SetPosition({0, 0, -10});
    auto* camera = eye->AddComponent<engine::Camera>();
    ParticleSystem::Settings s = Burst(1, 1.0f);
    s.startSpeed = 0.0f;
    s.startColor = {1, 1, 1, 1};
    s.endColor = {1, 1, 1, 0};
    ParticleSystem* system = Make(s);
    // The particle appears on the first frame and is then about 30 frames old, half its lifetime,
    // so alpha is halfway from 1 to 0. The tolerance of 0.02 is a little over one frame's fade,
    // 1/60.
    FrameLoop::Run(31);
    engine::DrawList list;
    system->Draw(*camera, list);
    ASSERT_EQ(1u, list.commands().size());
    EXPECT_NEAR(0.5f, list.commands()[0].color.a, 0.02f);
}

}  // namespace
