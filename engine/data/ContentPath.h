#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The one spelling of an asset path the store accepts: relative, "/"-separated, with no empty,
// "." or ".." steps, so that a path can neither leave the content root nor name one file twice
// in the cache.
class ContentPath {
public:
    // The path as the store uses it, or nothing with the reason in `why`. A folder may be ""
    // (the root) and may end in "/".
    [[nodiscard]] static std::optional<std::string> Check(std::string_view path, bool folder,
                                                          std::string& why);
};

}  // namespace engine
