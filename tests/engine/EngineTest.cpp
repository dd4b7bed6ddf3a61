#include "engine/Engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/FrameLoop.h"

namespace {

using engine::FrameLoop;
using ::testing::ElementsAre;

// Inside a phase the installed order is the run order, so it is part of the engine's contract.
TEST(EngineTest, InstallsEachModuleOnceInTheStatedOrder) {
    engine::Engine::InstallSystems();
    engine::Engine::InstallSystems();
    EXPECT_THAT(FrameLoop::SystemNames(),
                ElementsAre("input", "ui", "physics", "tweens", "animators", "particles", "audio"));
}

}  // namespace
