/*
 * Gives UI tests a canvas, short ways to build rectangles and images on it, and a simulated
 * pointer. SetUp prepares the world, then the window size, then the canvas; the builders hang
 * objects below a given parent, and the pointer helpers queue an input event and run a frame to
 * deliver it.
 */
#pragma once

#include <string>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/WorldTest.h"

namespace lawnkeep::testing {

// A 1920 × 1080 window, so canvas units and screen points are the same, and helpers to build
// panels and drive the pointer.
class UiTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::Screen::SetSize(1920, 1080);
        canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    void TearDown() override {
        // The screen size is static and outlives the test, so it is put back for tests that expect
        // the default.
        engine::Screen::SetSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
        WorldTest::TearDown();
    }

    // Uses one anchor for both ends, so size is the actual size; to stretch the element, set its
    // anchors apart afterwards. The position runs from the anchor to the pivot.
    static engine::RectTransform* Element(engine::GameObject* parent, const std::string& name,
                                          engine::Vector2 position, engine::Vector2 size,
                                          engine::Vector2 anchor = {0.5f, 0.5f},
                                          engine::Vector2 pivot = {0.5f, 0.5f}) {
        engine::GameObject* object = engine::GameObject::Create(name, parent->transform());
        auto* rect = object->AddComponent<engine::RectTransform>();
        rect->SetAnchorMin(anchor);
        rect->SetAnchorMax(anchor);
        rect->SetPivot(pivot);
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition(position);
        return rect;
    }
    // A raycast-target image centred at a screen point.
    engine::Image* ImageAt(engine::GameObject* parent, const std::string& name,
                           engine::Vector2 screenCentre, engine::Vector2 size) {
        // Right only for a parent centred on the canvas, such as the canvas itself: (960, 800)
        // becomes (0, 260).
        engine::Vector2 fromCentre = screenCentre - engine::Vector2{960.0f, 540.0f};
        return Element(parent, name, fromCentre, size)->gameObject()->AddComponent<engine::Image>();
    }

    static void Move(engine::Vector2 at) {
        engine::Input::Queue({engine::InputEvent::Type::PointerMove, at});
        engine::FrameLoop::Step();
    }
    static void Down(engine::Vector2 at) {
        engine::Input::Queue({engine::InputEvent::Type::ButtonDown, at});
        engine::FrameLoop::Step();
    }
    static void Up(engine::Vector2 at) {
        engine::Input::Queue({engine::InputEvent::Type::ButtonUp, at});
        engine::FrameLoop::Step();
    }
    // Takes two frames, so the press is handled before the release arrives.
    static void Tap(engine::Vector2 at) {
        Down(at);
        Up(at);
    }

    engine::GameObject* canvas = nullptr;
};

}  // namespace lawnkeep::testing
