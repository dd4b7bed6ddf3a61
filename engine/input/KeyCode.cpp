/*
 * Ties each key to its name through one table indexed by the key's numeric value, so an entry's
 * position is all that links the two.
 */
#include "engine/input/KeyCode.h"

#include <array>

namespace engine {
namespace {

// In the enumeration's order.
constexpr std::array<std::string_view, static_cast<size_t>(KeyCode::Count)> kNames = {
    "None",   "Escape", "Space",  "Return",    "Backspace",  "Tab",         "Left",
    "Right",  "Up",     "Down",   "LeftShift", "RightShift", "LeftControl", "RightControl",
    "F1",     "F2",     "F3",     "F4",        "F5",         "F6",          "F7",
    "F8",     "F9",     "F10",    "F11",       "F12",        "A",           "B",
    "C",      "D",      "E",      "F",         "G",          "H",           "I",
    "J",      "K",      "L",      "M",         "N",          "O",           "P",
    "Q",      "R",      "S",      "T",         "U",          "V",           "W",
    "X",      "Y",      "Z",      "Alpha0",    "Alpha1",     "Alpha2",      "Alpha3",
    "Alpha4", "Alpha5", "Alpha6", "Alpha7",    "Alpha8",     "Alpha9",
};

}  // namespace

// Searches from index 1, so "None" finds nothing. The match is exact and case-sensitive: "Escape"
// is at 1 and gives KeyCode::Escape, "escape" gives nullopt.
std::optional<KeyCode> KeyFromName(std::string_view name) {
    for (size_t i = 1; i < kNames.size(); ++i) {
        if (kNames[i] == name) {
            return static_cast<KeyCode>(i);
        }
    }
    return std::nullopt;
}

std::string_view KeyName(KeyCode key) {
    // A negative value turns into a huge index here, so the single bound check below covers it as
    // well as Count.
    auto index = static_cast<size_t>(key);
    return index < kNames.size() ? kNames[index] : std::string_view();
}

}  // namespace engine
