#pragma once

#include <string>
#include <vector>

#include "engine/data/DataAsset.h"

namespace engine {

// The content's sorting layers, back to front:
//   {"type": "SortingLayers", "sortingLayers": ["Background", "Default", "UIButton"]}
class SortingLayerList final : public DataAsset {
public:
    static constexpr const char* kAssetPath = "config/SortingLayers";

    std::vector<std::string> sortingLayers;

    // Puts the list in force.
    void Apply() const;
};

}  // namespace engine
