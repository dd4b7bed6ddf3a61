#include <gtest/gtest.h>

#include "engine/Engine.h"

// Every test runs on the engine as the app sets it up.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    engine::Engine::InstallSystems();
    return RUN_ALL_TESTS();
}
