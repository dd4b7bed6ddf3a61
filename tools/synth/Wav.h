#pragma once

#include <string>
#include <vector>

namespace synth {

// 16-bit mono PCM at `rate`; false when the file cannot be written.
bool WriteWav(const std::string& path, const std::vector<float>& samples, int rate);

}  // namespace synth
