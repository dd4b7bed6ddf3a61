/*
 * Keeps one 32-bit row per layer, in which bit b of row a says whether layers a and b may report
 * contacts. Writes to single pairs go through SetCollides, which updates both rows, so a lookup
 * needs to read only one of them.
 */
#include "engine/physics/LayerCollisionMatrix.h"

#include "engine/core/Log.h"

namespace engine {

bool LayerCollisionMatrix::SetCollides(int a, int b, bool collides) {
    if (!IsLayer(a) || !IsLayer(b)) {
        Log::Error("Physics2D: layer pair ({0}, {1}) is outside 0..31", a, b);
        return false;
    }
    const auto row = [this](int layer) -> uint32_t& { return rows_[static_cast<size_t>(layer)]; };
    if (collides) {
        // For a = 3 and b = 5, row 3 gains bit 5 and row 5 gains bit 3.
        row(a) |= 1u << b;
        row(b) |= 1u << a;
    } else {
        row(a) &= ~(1u << b);
        row(b) &= ~(1u << a);
    }
    return true;
}

LayerMask LayerCollisionMatrix::MaskOf(int layer) const {
    return IsLayer(layer) ? LayerMask(rows_[static_cast<size_t>(layer)]) : LayerMask();
}

bool LayerCollisionMatrix::SetMask(int layer, LayerMask mask) {
    if (!IsLayer(layer)) {
        Log::Error("Physics2D: layer {0} is outside 0..31", layer);
        return false;
    }
    // The loop also reaches the layer itself, so its own bit follows the mask too.
    for (int other = 0; other < LayerMask::kLayerCount; ++other) {
        SetCollides(layer, other, mask.Contains(other));
    }
    return true;
}

void LayerCollisionMatrix::Reset() {
    rows_.fill(0xFFFFFFFFu);
}

}  // namespace engine
