#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/ui/Button.h"

namespace lawnkeep {

// A button that leaves the level for the title scene; the long-lived managers stay.
class ReturnToMenuButton : public engine::ComponentOf<ReturnToMenuButton, engine::Behaviour> {
public:
    engine::Handle<engine::Button> button;  // authored, else the one on this object
    std::string menuSceneName = "MainMenu";
    bool showConfirmation = true;

    static void Reflect();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnClick();
    void ReturnToMenu();
};

}  // namespace lawnkeep
