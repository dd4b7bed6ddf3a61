#pragma once

#include <vector>

#include "tools/synth/Recipe.h"

namespace synth {

constexpr int kSampleRate = 22050;
// Nothing rendered peaks above this (-1 dBFS), whatever the loudness asks for.
constexpr double kPeakCeiling = 0.89;

// Mono samples in -1..1, without DC, at the recipe's loudness. A looping song is exactly its
// bars long and its notes' tails wrap round to its start, so it repeats without a seam.
std::vector<float> Render(const Recipe& recipe);

}  // namespace synth
