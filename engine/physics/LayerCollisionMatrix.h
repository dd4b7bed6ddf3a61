#pragma once

#include <array>
#include <cstdint>

#include "engine/core/LayerMask.h"

namespace engine {

// Which pairs of layers may report trigger contacts; symmetric, every pair on by default.
// Queries are filtered by their own layer masks, not by this matrix.
class LayerCollisionMatrix {
public:
    LayerCollisionMatrix() { Reset(); }

    bool Collides(int a, int b) const {
        return IsLayer(a) && IsLayer(b) && (rows_[static_cast<size_t>(a)] & (1u << b)) != 0;
    }
    // False (with an error) for a layer outside 0..31.
    bool SetCollides(int a, int b, bool collides);
    LayerMask MaskOf(int layer) const;
    // Sets a layer's row and mirrors it into the other rows.
    bool SetMask(int layer, LayerMask mask);
    void Reset();

private:
    static bool IsLayer(int layer) { return layer >= 0 && layer < LayerMask::kLayerCount; }

    std::array<uint32_t, LayerMask::kLayerCount> rows_{};
};

}  // namespace engine
