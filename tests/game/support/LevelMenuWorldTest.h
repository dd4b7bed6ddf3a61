/*
 * Prepares a world for level menu tests, with level files on disk, button templates, and taps sent
 * through the engine's input queue. SetUp builds the standard template but opens no store, so a
 * test writes its levels, calls OpenStore and then builds its menu under a canvas. The fixture
 * owns the template scene, and the raw pointers handed to tests refer to objects in it or in the
 * world.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/data/AssetStore.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameTypes.h"
#include "game/UI/LevelButton.h"
#include "tests/engine/data/ContentFolder.h"
#include "tests/game/support/PreferenceWorldTest.h"

namespace lawnkeep::testing {

// Level assets written by each test, a 1920 x 1080 screen and a level button template with its
// two labels, its image and button, and a lock icon.
class LevelMenuWorldTest : public PreferenceWorldTest {
protected:
    void SetUp() override {
        PreferenceWorldTest::SetUp();
        RegisterGameTypes();
        engine::Screen::SetSize(1920, 1080);
        // The templates get a scene of their own, which must exist before the button template and
        // before any call to OtherTemplate.
        templates_ = std::make_unique<engine::Scene>("Templates", false);
        buttonTemplate = engine::GameObject::Create(*templates_, "LevelButton");
        buttonTemplate->AddComponent<engine::RectTransform>()->SetSizeDelta({170.0f, 150.0f});
        buttonTemplate->AddComponent<engine::Image>();
        buttonTemplate->AddComponent<engine::Button>();
        auto* button = buttonTemplate->AddComponent<LevelButton>();
        // Part hangs each child under buttonTemplate, so that pointer must be set before these
        // calls.
        button->levelNameText = Part("Name")->AddComponent<engine::Text>();
        button->levelIndexText = Part("Number")->AddComponent<engine::Text>();
        button->lockIcon = Part("Lock");
    }
    void TearDown() override {
        // The screen size is static state that outlives the fixture, so it is put back for the
        // tests that follow.
        engine::Screen::SetSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
        PreferenceWorldTest::TearDown();
        templates_.reset();
        engine::AssetStore::Shutdown();
    }

    // Fields of a LevelConfigSO after "levelIndex".
    void WriteLevel(int index, const std::string& fields = "") {
        // The fields text is JSON pairs without a leading comma, since the comma is added here.
        // Index 3 with no fields writes Level_3.json holding only the type and "levelIndex": 3.
        content.Write("config/Level/Level_" + std::to_string(index) + ".json",
                      R"({"type": "LevelConfigSO", "levelIndex": )" + std::to_string(index) +
                          (fields.empty() ? "" : ", " + fields) + "}");
    }
    void OpenStore() { engine::AssetStore::Initialize(content.root()); }

    // A press and release at a screen point, through the UI.
    static void Tap(engine::Vector2 at) {
        // Press and release are queued with a frame between them, so the UI handles the button
        // going down before it goes up.
        engine::Input::Queue({engine::InputEvent::Type::ButtonDown, at});
        engine::FrameLoop::Step();
        engine::Input::Queue({engine::InputEvent::Type::ButtonUp, at});
        engine::FrameLoop::Step();
    }
    static engine::Vector2 CentreOf(engine::GameObject* object) {
        // Corners 0 and 2 lie diagonally opposite, so their midpoint is the centre: (100, 200) and
        // (270, 350) give (185, 275).
        auto corners = object->GetComponent<engine::RectTransform>()->GetWorldCorners();
        return {(corners[0].x + corners[2].x) / 2.0f, (corners[0].y + corners[2].y) / 2.0f};
    }
    static engine::GameObject* CreateCanvas() {
        engine::GameObject* canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::RectTransform>();
        return canvas;
    }

    // A template of another shape, in the same template scene.
    engine::GameObject* OtherTemplate(bool withRect, bool withLevelButton) {
        engine::GameObject* made = engine::GameObject::Create(*templates_, "OtherButton");
        if (withRect) {
            made->AddComponent<engine::RectTransform>()->SetSizeDelta({170.0f, 150.0f});
        }
        made->AddComponent<engine::Image>();
        made->AddComponent<engine::Button>();
        if (withLevelButton) {
            made->AddComponent<LevelButton>();
        }
        return made;
    }
    void RemoveLevel(int index) {
        // The path must match the one WriteLevel builds. Removing a level that was not written
        // does nothing, as remove just returns false for an absent file.
        std::filesystem::remove(content.root() / "config/Level" /
                                ("Level_" + std::to_string(index) + ".json"));
    }

    ContentFolder content;
    engine::GameObject* buttonTemplate = nullptr;

private:
    engine::GameObject* Part(const char* name) {
        engine::GameObject* part = engine::GameObject::Create(name, buttonTemplate->transform());
        part->AddComponent<engine::RectTransform>();
        return part;
    }

    std::unique_ptr<engine::Scene> templates_;
};

}  // namespace lawnkeep::testing
