/*
 * Writes the text of a point once, in the constructor, by appending pieces to the object's own
 * fixed buffer; no terminating zero is added, so the text must be read through its size.
 */
#include "game/Shared/Vector3Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lawnkeep {

Vector3Text::Vector3Text(const engine::Vector3& v) {
    Append("(");
    AppendCoordinate(v.x);
    Append(", ");
    AppendCoordinate(v.y);
    Append(", ");
    AppendCoordinate(v.z);
    Append(")");
}

void Vector3Text::Append(std::string_view piece) {
    // A piece that does not fit is cut short, so size_ never passes kRoom.
    const std::size_t count = std::min(piece.size(), kRoom - size_);
    std::memcpy(text_ + size_, piece.data(), count);
    size_ += count;
}

void Vector3Text::AppendCoordinate(float value) {
    if (std::isnan(value)) {
        Append("NaN");
        return;
    }
    if (std::isinf(value)) {
        Append(value > 0.0f ? "Infinity" : "-Infinity");
        return;
    }
    char digits[64];
    const auto written = fmt::format_to_n(digits, sizeof digits, "{:.2f}", value);
    const std::string_view text(digits, std::min(written.size, sizeof digits));
    // The sign is dropped after rounding: -0.004 is formatted as "-0.00" and only then becomes
    // "0.00".
    Append(text == "-0.00" ? "0.00" : text);
}

}  // namespace lawnkeep
