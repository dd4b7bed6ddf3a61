/*
 * Judges a path by its spelling alone and never looks at the disk. One closing slash is dropped
 * from a folder, then the path as a whole is tested, then its steps between slashes one by one;
 * the first rule broken fills `why`.
 */
#include "engine/data/ContentPath.h"

#include <cctype>

namespace engine {

std::optional<std::string> ContentPath::Check(std::string_view path, bool folder,
                                              std::string& why) {
    // Just one slash goes: "art/" becomes "art" and "/" becomes the root, while "art//" still ends
    // in a slash and is refused below for its empty step.
    if (folder && !path.empty() && path.back() == '/') {
        path.remove_suffix(1);
    }
    if (path.empty()) {
        if (folder) {
            return std::string();
        }
        why = "the path is empty";
        return std::nullopt;
    }
    const bool drive =
        path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
    if (path.front() == '/' || path.front() == '~' || drive) {
        why = "the path is absolute";
        return std::nullopt;
    }
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) {
        why = "the path has a backslash or a NUL character";
        return std::nullopt;
    }
    size_t start = 0;
    // A closing slash must still yield a last, empty step: for "a/" `start` becomes 2, the size,
    // and that step is refused.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view step = path.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (step == "..") {
            why = "the path leaves the content folder";
            return std::nullopt;
        }
        if (step.empty() || step == ".") {
            why = "the path has an empty or \".\" step";
            return std::nullopt;
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return std::string(path);
}

}  // namespace engine
