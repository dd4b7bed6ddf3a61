#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/ui/Button.h"

namespace lawnkeep {

// The title screen: its panel with the start, menu and quit buttons. Start leads to the level
// selection, which lives in the level scene: from a scene without it, start opens that scene.
class MainMenuCanvas : public engine::ComponentOf<MainMenuCanvas, engine::Behaviour> {
public:
    // Authored.
    engine::Handle<engine::GameObject> mainMenuPanel;
    engine::Handle<engine::Button> startGameButton;
    engine::Handle<engine::Button> showMenuButton;
    engine::Handle<engine::Button> quitGameButton;
    std::string levelSceneName = "GameScene";

    void OnStartGameClicked();
    void OnShowMenuClicked();
    void OnQuitGameClicked();

    static void Reflect();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

}  // namespace lawnkeep
