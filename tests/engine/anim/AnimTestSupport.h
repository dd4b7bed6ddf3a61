#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationJsonReader.h"

namespace lawnkeep::testing {

// A controller written as JSON with inline clips, for tests that read best as the asset.
inline std::shared_ptr<const engine::AnimatorController> ControllerFromJson(
    const std::string& text) {
    auto controller = engine::AnimationJsonReader::ReadController(nlohmann::json::parse(text),
                                                                  "test", "test", {});
    EXPECT_NE(controller, nullptr) << text;
    return controller;
}

}  // namespace lawnkeep::testing
