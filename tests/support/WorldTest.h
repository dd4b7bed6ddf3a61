#pragma once

#include <gtest/gtest.h>

#include "engine/core/FrameLoop.h"

namespace lawnkeep::testing {

// Every test starts from an empty world at time zero and leaves one behind.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { engine::FrameLoop::Reset(); }
    void TearDown() override { engine::FrameLoop::Reset(); }
};

}  // namespace lawnkeep::testing
