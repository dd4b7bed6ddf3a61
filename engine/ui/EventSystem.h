#pragma once

#include <vector>

#include "engine/core/Vector2.h"

namespace engine {

class GameObject;

// Delivers the pointer to the UI once a frame, right after input is read: enter and exit as
// the pointer crosses widgets, down / up / click to the frontmost widget under a press (or the
// nearest object above it that handles the event), drags past a small threshold to a drag
// handler (which cancels the click). A press that lands on the UI is not also a tap on the
// world below.
class EventSystem {
public:
    // Screen points a press must travel before it becomes a drag.
    static constexpr float kDragThreshold = 10.0f;

    // Whether a raycast-target widget lies under the pointer now.
    static bool IsPointerOverGameObject();
    // The objects of the widgets under a screen point, frontmost first.
    static void RaycastAll(Vector2 screenPoint, std::vector<GameObject*>& hits);
    // The frontmost one; null when the point is over no widget.
    static GameObject* Raycast(Vector2 screenPoint);

    // A turn of the wheel, in steps (positive away from the player), for the host to report;
    // it goes to the scroll handler under the pointer.
    static void Scroll(float steps);

    // The frame's pointer work; the UI module runs it in the input phase.
    static void Process();
    static void Reset();
};

}  // namespace engine
