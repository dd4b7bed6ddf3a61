#pragma once

#include <string>

#include "engine/core/Vector3.h"

namespace lawnkeep {

// As log lines write a point: three coordinates with two decimals, "(1.60, 2.20, 0.00)".
// A coordinate that rounds to zero prints "0.00" (never "-0.00"); not-a-number prints "NaN",
// so the messages that report broken positions stay readable.
std::string Vector3Text(const engine::Vector3& v);

}  // namespace lawnkeep
