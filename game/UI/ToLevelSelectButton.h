#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/ui/Button.h"

namespace lawnkeep {

// A button that switches the game to the level selection state; the UI follows the state.
class ToLevelSelectButton : public engine::ComponentOf<ToLevelSelectButton, engine::Behaviour> {
public:
    static void Reflect();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnClick();

    engine::Handle<engine::Button> button_;
};

}  // namespace lawnkeep
