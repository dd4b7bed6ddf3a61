#include "game/Shared/Vector3Text.h"

#include <fmt/format.h>

#include <cmath>

namespace lawnkeep {
namespace {

std::string Coordinate(float value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0.0f ? "Infinity" : "-Infinity";
    }
    std::string text = fmt::format("{:.2f}", value);
    return text == "-0.00" ? "0.00" : text;
}

}  // namespace

std::string Vector3Text(const engine::Vector3& v) {
    return fmt::format("({0}, {1}, {2})", Coordinate(v.x), Coordinate(v.y), Coordinate(v.z));
}

}  // namespace lawnkeep
