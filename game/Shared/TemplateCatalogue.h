#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace lawnkeep {

// Templates by lower-case name, as the effect and projectile services look them up.
using TemplateCatalogue = std::map<std::string, engine::Handle<engine::GameObject>, std::less<>>;

// ASCII only: bytes of other scripts pass unchanged. Reusing `out` allocates nothing once it
// has held as long a name.
void AssignLowerCase(std::string& out, std::string_view text);

// Every template of a content folder, by its lower-case name; the first of a name wins. The
// log lines call the templates by `kind` ("特效", "子弹").
void LoadTemplateCatalogue(std::string_view folder, std::string_view kind, bool debugMode,
                           TemplateCatalogue& into);

}  // namespace lawnkeep
