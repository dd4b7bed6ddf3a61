#pragma once

#include <string>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/AssetStore.h"
#include "engine/input/Input.h"
#include "engine/physics/RegisterPhysicsTypes.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/Managers/GridManager.h"
#include "game/Managers/PlantManager.h"
#include "game/Managers/ResourceManager.h"
#include "tests/engine/data/ContentFolder.h"
#include "tests/game/support/PreferenceWorldTest.h"

namespace lawnkeep::testing {

// A content folder of plant kinds written by each test (WritePlant, or WriteStandardPlants),
// the lawn at (-4.75, -3.5) under a camera of orthographic size 4, the resource service and,
// once StartCatalogue runs, the plant manager. The pointer is driven through the engine's input
// in world coordinates.
class PlantingWorldTest : public PreferenceWorldTest {
protected:
    using ResourceType = ResourceManager::ResourceType;

    void SetUp() override {
        PreferenceWorldTest::SetUp();
        engine::RegisterRenderTypes();
        engine::RegisterPhysicsTypes();
        engine::RegisterUiTypes();
        RegisterGameTypes();
        content.Write("Prefabs/Plants/Pea.json",
                      R"({"name": "Pea", "layer": "Plant",
                          "components": [{"type": "BoxCollider2D"}, {"type": "BasePlant"}]})");
        // A picture with a collider of its own, which the flow must switch off.
        content.Write("Prefabs/Plants/PeaDrag.json", R"({"name": "PeaDrag",
            "components": [{"type": "BoxCollider2D"}],
            "children": [{"name": "Picture", "components": [{"type": "SpriteRenderer"}]}]})");
        content.Write("Prefabs/Plants/BareDrag.json", R"({"name": "BareDrag"})");
    }
    void TearDown() override {
        engine::AssetStore::Shutdown();
        PreferenceWorldTest::TearDown();
    }

    // A plant data asset; fields after "plantId".
    void WritePlant(const std::string& file, const std::string& id, const std::string& fields) {
        content.Write("config/plantconfig/" + file + ".json",
                      R"({"type": "PlantDataSO", "plantId": ")" + id + "\"" +
                          (fields.empty() ? "" : ", " + fields) + "}");
    }
    // pea (100, unlocked), nut (50, locked), bare (25, a drag picture without a sprite), ghost
    // (no drag picture) and hollow (a drag picture but nothing to plant).
    void WriteStandardPlants() {
        WritePlant("pea", "pea", R"("plantName": "豌豆", "sunCost": 100, "unlocked": true,
                   "prefab": "Prefabs/Plants/Pea", "dragPrefab": "Prefabs/Plants/PeaDrag")");
        WritePlant("nut", "nut", R"("plantName": "坚果", "sunCost": 50, "sortingOrder": 1,
                   "prefab": "Prefabs/Plants/Pea", "dragPrefab": "Prefabs/Plants/PeaDrag")");
        WritePlant("bare", "bare", R"("plantName": "光杆", "sunCost": 25, "unlocked": true,
                   "sortingOrder": 2, "prefab": "Prefabs/Plants/Pea",
                   "dragPrefab": "Prefabs/Plants/BareDrag")");
        WritePlant("ghost", "ghost", R"("plantName": "Ghost", "unlocked": true, "sortingOrder": 3,
                   "prefab": "Prefabs/Plants/Pea")");
        WritePlant("hollow", "hollow", R"("plantName": "空心", "unlocked": true, "sortingOrder": 4,
                   "dragPrefab": "Prefabs/Plants/PeaDrag")");
    }

    // The store on the written folder, the lawn, the camera, the services and the catalogue.
    void StartCatalogue() {
        engine::AssetStore::Initialize(content.root());
        engine::GameObject* eye = engine::GameObject::Create("Main Camera");
        eye->SetTag(engine::Camera::kMainCameraTag);
        eye->transform()->SetPosition({0.0f, 0.0f, -10.0f});
        eye->AddComponent<engine::Camera>()->SetOrthographicSize(4.0f);
        engine::GameObject* lawn = engine::GameObject::Create("Grid");
        lawn->transform()->SetPosition({-4.75f, -3.5f, 0.0f});
        grid = lawn->AddComponent<GridManager>();
        resources = engine::GameObject::Create("ResourceManager")->AddComponent<ResourceManager>();
        plants = engine::GameObject::Create("PlantManager")->AddComponent<PlantManager>();
    }

    void SetSun(int32_t amount) { resources->SetResourceAmount(ResourceType::Sunlight, amount); }
    int32_t Sun() const { return resources->GetResourceAmount(ResourceType::Sunlight); }

    // The pointer over a world point, seen by the next frame.
    static void MoveTo(engine::Vector2 world) {
        engine::Input::Queue({engine::InputEvent::Type::PointerMove, ScreenOf(world)});
        engine::FrameLoop::Step();
    }
    // A press and release at a world point, one frame each.
    static void TapAt(engine::Vector2 world,
                      engine::PointerButton button = engine::PointerButton::Primary) {
        const engine::Vector2 screen = ScreenOf(world);
        engine::InputEvent down{engine::InputEvent::Type::ButtonDown, screen, button};
        engine::InputEvent up{engine::InputEvent::Type::ButtonUp, screen, button};
        engine::Input::Queue(down);
        engine::FrameLoop::Step();
        engine::Input::Queue(up);
        engine::FrameLoop::Step();
    }
    static engine::Vector2 ScreenOf(engine::Vector2 world) {
        const engine::Vector3 screen =
            engine::Camera::main()->WorldToScreenPoint({world.x, world.y, 0.0f});
        return {screen.x, screen.y};
    }
    engine::Vector2 CellCentre(GridPosition cell) const {
        return grid->GridToWorldPosition(cell) + engine::Vector2{0.0f, 0.3f};
    }
    static void RunSeconds(float seconds) {
        engine::FrameLoop::Run(static_cast<int>(seconds / engine::Time::kFixedStep + 0.5f));
    }

    ContentFolder content;
    GridManager* grid = nullptr;
    ResourceManager* resources = nullptr;
    PlantManager* plants = nullptr;
};

}  // namespace lawnkeep::testing
