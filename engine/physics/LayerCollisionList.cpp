/*
 * Switches off trigger contacts for the listed layer pairs, in two passes so that a bad name is
 * found before the matrix is touched.
 */
#include "engine/physics/LayerCollisionList.h"

#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics2D.h"

namespace engine {

bool LayerCollisionList::Apply() const {
    for (const IgnoredPair& pair : ignore) {
        for (const std::string* name : {&pair.layerA, &pair.layerB}) {
            if (LayerMask::NameToLayer(*name) < 0) {
                Log::Error("Physics2D: {0} names no layer", *name);
                return false;
            }
        }
    }
    // This pass only switches pairs off: one ignored earlier and absent from this list stays
    // ignored.
    for (const IgnoredPair& pair : ignore) {
        Physics2D::IgnoreLayerCollision(LayerMask::NameToLayer(pair.layerA),
                                        LayerMask::NameToLayer(pair.layerB));
    }
    return true;
}

}  // namespace engine
