#pragma once

namespace engine {

// Shapes of a tween's progress. The back easings overshoot the end (out) or pull back behind
// the start (in) by about ten percent.
enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InBack, OutBack };

// The eased value of progress t in 0..1; 0 and 1 map exactly to 0 and 1.
float Evaluate(Ease ease, float t);

}  // namespace engine
