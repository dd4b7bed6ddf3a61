#pragma once

namespace engine {

// What the window asked for while its events were read.
struct WindowRequests {
    bool quit = false;              // the close button, Ctrl+Q, or the system
    bool toggleFullscreen = false;  // F11
    bool resized = false;
};

// Reads the window's pending events: pointer, touch and keys go to Input (a touch is the
// primary pointer), focus and background changes to Application as pauses, the rest comes
// back as requests.
class SdlEventPump {
public:
    static WindowRequests Poll();
};

}  // namespace engine
