#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <string>

namespace lawnkeep {

// A cell of the lawn: x is the column (0 next to the house), y the row (0 at the bottom).
struct GridPosition {
    int32_t x = 0;
    int32_t y = 0;

    constexpr GridPosition() = default;
    constexpr GridPosition(int32_t column, int32_t row) : x(column), y(row) {}
    constexpr bool operator==(const GridPosition&) const = default;
};

// As log lines write a cell: column first, "(3, 1)".
std::string ToString(GridPosition position);

}  // namespace lawnkeep

// Lets log formats take a cell directly: Log::Info("已移除位于 {0} 的植物", cell).
// Written straight into the line, with no string of its own.
template <>
struct fmt::formatter<lawnkeep::GridPosition> {
    constexpr auto parse(fmt::format_parse_context& context) { return context.begin(); }
    template <class FormatContext>
    auto format(lawnkeep::GridPosition position, FormatContext& context) const {
        return fmt::format_to(context.out(), "({0}, {1})", position.x, position.y);
    }
};
