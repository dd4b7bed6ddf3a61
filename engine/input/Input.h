#pragma once

#include <functional>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/input/InputEvent.h"
#include "engine/input/KeyCode.h"

namespace engine {

class GameObject;
class InputScript;

// The pointer and the keyboard as the game sees them in the current frame. Events queued
// between frames (by the window or a replayed script) take effect at the start of the next
// frame, so "down this frame" means the same in a window and in a headless run. A primary press
// that is not over the UI taps the collider under it: its object's behaviours get OnMouseDown.
class Input {
public:
    // Screen point of the pointer (z = 0).
    static Vector3 mousePosition();
    // 0 = primary, 1 = secondary; other numbers read as not pressed.
    // Wheel steps this frame, positive away from the player.
    static float mouseScrollDelta();
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);

    // Taken at the start of the next frame.
    static void Queue(const InputEvent& event);

    // The UI answers whether the pointer is over one of its widgets; until it does, never.
    static void SetPointerOverUiQuery(std::function<bool()> query);
    static bool IsPointerOverUI();
    // Physics answers which object's collider lies under a world point; until it does, none.
    static void SetTapTargetQuery(std::function<GameObject*(Vector2 worldPoint)> query);

    // Replays a script from the next frame on, each event in the frame of its time.
    static void PlayScript(const InputScript& script);
    // Records every event the frames take, as a script with each event at its frame's time.
    static void StartRecording();
    static const InputScript& recording();

    // The frame's input phase: takes the queued and scripted events, delivers a tap.
    static void BeginFrame();
    // Forgets pointer, keys, queue and script (the seams stay installed).
    static void Reset();
};

}  // namespace engine
