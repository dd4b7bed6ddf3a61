#include "engine/ui/CanvasGroup.h"

#include "engine/core/Mathf.h"

namespace engine {

void CanvasGroup::SetAlpha(float alpha) {
    alpha_ = Mathf::Clamp01(alpha);
}

}  // namespace engine
