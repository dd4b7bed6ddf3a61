#pragma once

namespace engine {

// Registers the fields templates and scenes set on the UI widgets and layout components, and
// the easing names (so behaviours can author an Ease). Call once at start-up; again is harmless.
void RegisterUiTypes();

}  // namespace engine
