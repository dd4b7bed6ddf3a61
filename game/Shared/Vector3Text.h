#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <string_view>

#include "engine/core/Vector3.h"

namespace lawnkeep {

// As log lines write a point: three coordinates with two decimals, "(1.60, 2.20, 0.00)".
// A coordinate that rounds to zero prints "0.00" (never "-0.00"); not-a-number prints "NaN",
// so the messages that report broken positions stay readable. The text is kept in the object
// itself, so a line written in the middle of play costs no allocation.
class Vector3Text {
public:
    explicit Vector3Text(const engine::Vector3& v);

    std::string_view view() const { return {text_, size_}; }
    operator std::string_view() const { return view(); }
    friend bool operator==(const Vector3Text& text, std::string_view other) {
        return text.view() == other;
    }

private:
    // Room for three of the widest floats with two decimals
    // ("-340282346638528859811704183484516925440.00").
    static constexpr std::size_t kRoom = 3 * 44 + 6;

    void Append(std::string_view piece);
    void AppendCoordinate(float value);

    char text_[kRoom];
    std::size_t size_ = 0;
};

}  // namespace lawnkeep

// Lets log formats take a point directly: Log::Info("植物 {0} 被复制到位置 {1}", id, text).
template <>
struct fmt::formatter<lawnkeep::Vector3Text> : fmt::formatter<std::string_view> {
    template <class FormatContext>
    auto format(const lawnkeep::Vector3Text& text, FormatContext& context) const {
        return fmt::formatter<std::string_view>::format(text.view(), context);
    }
};
