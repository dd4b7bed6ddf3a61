#pragma once

#include <string>
#include <vector>

#include "engine/data/DataAsset.h"

namespace engine {

// The content's layer pairs that never report trigger contacts, by layer name:
//   {"type": "LayerCollisions", "ignore": [{"layerA": "Projectile", "layerB": "Plant"}]}
// Pairs left out keep colliding.
class LayerCollisionList final : public DataAsset {
public:
    static constexpr const char* kAssetPath = "config/LayerCollisions";

    struct IgnoredPair {
        std::string layerA;
        std::string layerB;
    };

    std::vector<IgnoredPair> ignore;

    // Puts the pairs in force. False, with an error and nothing changed, when a name is not a
    // layer.
    bool Apply() const;
};

}  // namespace engine
