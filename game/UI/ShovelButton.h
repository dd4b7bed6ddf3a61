#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Vector3.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "game/Shared/Singleton.h"

namespace lawnkeep {

// The HUD's shovel: a click arms it, its picture follows the pointer, and the next press on a
// planted cell digs that plant out, with no death and no refund. Disabled until a level starts.
class ShovelButton : public engine::ComponentOf<ShovelButton, engine::Behaviour>,
                     public Singleton<ShovelButton, SingletonLifetime::SceneOnly> {
public:
    void ToggleShovelMode();
    void CancelShovelMode();
    // Once; later calls do nothing.
    void EnableButton();

    bool IsShovelActive() const { return isShovelActive_; }
    engine::GameObject* Cursor() const { return shovelCursor_.Get(); }

    static void Reflect();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void CreateShovelCursor();
    void ActivateShovel();
    void DeactivateShovel();
    void TryRemovePlant(const engine::Vector3& worldPoint);

    engine::Handle<engine::Button> button_;
    engine::Handle<engine::GameObject> shovelCursor_;
    bool isShovelActive_ = false;
    engine::Handle<engine::SpriteRenderer> cursorRenderer_;
    bool isButtonEnabled_ = false;
};

}  // namespace lawnkeep
