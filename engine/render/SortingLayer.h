#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The named drawing layers, back to front. Renderers name their layer; the position of the name
// in this list decides what is drawn over what. "Default" is always present. Content provides
// the list as a SortingLayerList asset.
class SortingLayer {
public:
    // -1 for a name that is not in the list.
    static int IndexOf(std::string_view name);
    static const std::vector<std::string>& layers();
    // Replaces the list; "Default" is added at the front when the list lacks it. Duplicate and
    // empty names are dropped with a warning.
    static void SetLayers(std::vector<std::string> names);
    // The built-in list, used until content provides one.
    static void ResetToDefaults();
};

}  // namespace engine
