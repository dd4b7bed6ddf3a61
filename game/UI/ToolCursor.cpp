#include "game/UI/ToolCursor.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"

namespace lawnkeep {

using engine::GameObject;
using engine::Input;

namespace {

bool IsWithin(const GameObject* hit, const GameObject& root) {
    for (const engine::Transform* t = hit->transform(); t != nullptr; t = t->parent()) {
        if (t->gameObject() == &root) {
            return true;
        }
    }
    return false;
}

// What lies under the pointer, in one list kept for every press of every tool: a press in
// the middle of play makes no list of its own. Given room when the first cursor is made.
std::vector<GameObject*>& PressHits() {
    static std::vector<GameObject*> hits;
    return hits;
}

constexpr size_t kPressHitsRoom = 64;

}  // namespace

engine::SpriteRenderer* ToolCursor::Create(const char* name, const engine::Button& button,
                                           const char* missingPictureWarning) {
    PressHits().reserve(kPressHitsRoom);
    GameObject* cursor = GameObject::Create(name);
    auto* renderer = cursor->AddComponent<engine::SpriteRenderer>();
    const auto* image = button.GetComponent<engine::Image>();
    if (image != nullptr && image->sprite() != nullptr) {
        renderer->SetSprite(image->sprite());
    } else {
        engine::Log::Warning(missingPictureWarning);
    }
    PutOnTop(*renderer);
    cursor->SetActive(false);
    return renderer;
}

void ToolCursor::Show(engine::SpriteRenderer& cursor) {
    PutOnTop(cursor);
    cursor.gameObject()->SetActive(true);
}

void ToolCursor::Hide(engine::SpriteRenderer& cursor) {
    cursor.gameObject()->SetActive(false);
}

engine::Vector3 ToolCursor::Follow(engine::SpriteRenderer& cursor) {
    const engine::Camera* camera = engine::Camera::main();
    engine::Vector3 world =
        camera != nullptr ? camera->ScreenToWorldPoint(Input::mousePosition()) : engine::Vector3{};
    world.z = 0.0f;
    cursor.transform()->SetPosition(world);
    if (cursor.sortingLayerName() != SORTING_LAYER) {
        PutOnTop(cursor);
    }
    return world;
}

// A press on the tool's own button is left to the button's click, which toggles the tool.
ToolCursor::Press ToolCursor::ReadPrimaryPress(const GameObject& ownButton) {
    if (!Input::GetMouseButtonDown(0)) {
        return Press::None;
    }
    if (!Input::IsPointerOverUI()) {
        return Press::Lawn;
    }
    const engine::Vector3 pointer = Input::mousePosition();
    std::vector<GameObject*>& hits = PressHits();
    hits.clear();
    engine::EventSystem::RaycastAll({pointer.x, pointer.y}, hits);
    for (const GameObject* hit : hits) {
        if (IsWithin(hit, ownButton)) {
            return Press::OwnButton;
        }
    }
    return Press::OtherUi;
}

bool ToolCursor::SecondaryPressed() {
    return Input::GetMouseButtonDown(1);
}

void ToolCursor::PutOnTop(engine::SpriteRenderer& cursor) {
    cursor.SetSortingLayerName(SORTING_LAYER);
    cursor.SetSortingOrder(SORTING_ORDER);
}

}  // namespace lawnkeep
