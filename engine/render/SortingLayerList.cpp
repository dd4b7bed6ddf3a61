/*
 * Passes a copy of the asset's names on to SortingLayer.
 */
#include "engine/render/SortingLayerList.h"

#include "engine/render/SortingLayer.h"

namespace engine {

void SortingLayerList::Apply() const {
    SortingLayer::SetLayers(sortingLayers);
}

}  // namespace engine
