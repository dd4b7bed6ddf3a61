#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Vector3.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"

namespace lawnkeep {

// What the shovel, the glove and the fertilizer share: a copy of the button's picture that
// follows the pointer while the tool is on, and how a press of the frame reads for the tool.
class ToolCursor {
public:
    static constexpr const char* SORTING_LAYER = "UIButton";
    static constexpr int SORTING_ORDER = 100;

    // Where this frame's primary press went, seen from one tool button.
    enum class Press { None, OwnButton, OtherUi, Lawn };

    // A hidden cursor object with a sprite renderer showing the button's own picture; without
    // a picture it shows nothing and the warning is written.
    static engine::SpriteRenderer* Create(const char* name, const engine::Button& button,
                                          const char* missingPictureWarning);
    static void Show(engine::SpriteRenderer& cursor);
    static void Hide(engine::SpriteRenderer& cursor);
    // Moves the cursor onto the pointer's world point (z = 0) and answers that point.
    static engine::Vector3 Follow(engine::SpriteRenderer& cursor);
    static Press ReadPrimaryPress(const engine::GameObject& ownButton);
    static bool SecondaryPressed();

private:
    static void PutOnTop(engine::SpriteRenderer& cursor);
};

}  // namespace lawnkeep
