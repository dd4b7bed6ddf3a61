#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Text.h"
#include "game/Managers/LevelConfigSO.h"

namespace lawnkeep {

// One level on the level selection screen: its name and number, tinted and behind a lock icon
// while locked. Pressing it while unlocked raises OnLevelSelected with its level; pressing it
// while locked only refuses, so the player hears why nothing happens.
class LevelButton : public engine::ComponentOf<LevelButton, engine::Behaviour>,
                    public engine::PointerClickHandler {
public:
    using LevelSelectedHandler = void(const LevelConfigSO* levelConfig);

    // Authored parts of the button template; the button and image default to this object's.
    engine::Handle<engine::Text> levelNameText;
    engine::Handle<engine::Text> levelIndexText;
    engine::Handle<engine::Button> button;
    engine::Handle<engine::Image> buttonImage;
    engine::Color lockedColor{0.5f, 0.5f, 0.5f, 0.7f};
    engine::Color unlockedColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Handle<engine::GameObject> lockIcon;

    engine::Event<LevelSelectedHandler> OnLevelSelected;

    // A missing level changes nothing.
    void SetLevelData(const LevelConfigSO* config);
    void SetUnlocked(bool unlocked);
    const LevelConfigSO* levelConfig() const { return levelConfig_; }
    bool isUnlocked() const { return isUnlocked_; }

    // A locked button is not interactable, so its own click list stays silent; this hears the
    // tap instead, once.
    void OnPointerClick(const engine::PointerEventData& data) override;

    static void Reflect();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void TakeOwnParts();
    void UpdateVisuals();
    void OnButtonClick();

    const LevelConfigSO* levelConfig_ = nullptr;
    bool isUnlocked_ = false;
};

}  // namespace lawnkeep
