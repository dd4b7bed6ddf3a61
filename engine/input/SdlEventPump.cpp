/*
 * Drains SDL's event queue and turns events into input events for Input, pause notices for
 * Application, or flags in the returned requests. Pointer positions become screen points with a
 * bottom-left origin before they are queued: the mouse's from window units, a finger's from
 * fractions of the window. One event can have two effects, as F11 sets a flag and is queued as a
 * key too. Event types that no case names are dropped.
 */
#include "engine/input/SdlEventPump.h"

#include <SDL.h>

#include "engine/core/Application.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"

namespace engine {
namespace {

// The three ranges work by offset, so KeyCode must list letters, digits and function keys in SDL's
// order without gaps: SDLK_c is SDLK_a + 2 and gives KeyCode::A + 2, which is C. A key with no
// counterpart gives None, and Poll still queues it.
KeyCode FromSdl(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    }
    switch (key) {
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
            return KeyCode::Return;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        default:
            return KeyCode::None;
    }
}

// Window coordinates (top-left origin, window units) to screen points.
Vector2 FromWindow(Uint32 windowId, int x, int y) {
    // The scale stays 1 when the window no longer exists or reports no size, which also keeps the
    // division below from meeting a zero.
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (w > 0 && h > 0) {
            // The screen can have more points than the window has units, as on a high-density
            // display: a screen 1600 wide in a window 800 wide gives 2, so x = 100 becomes 200.
            scaleX = static_cast<float>(Screen::width()) / static_cast<float>(w);
            scaleY = static_cast<float>(Screen::height()) / static_cast<float>(h);
        }
    }
    // Scaled first, then flipped, as the height is already in screen points: with a height of 1200
    // and a scale of 2, y = 100 gives 1200 - 200 = 1000.
    return {static_cast<float>(x) * scaleX,
            static_cast<float>(Screen::height()) - static_cast<float>(y) * scaleY};
}

// Touches come as fractions of the window.
Vector2 FromTouch(float x, float y) {
    return {x * static_cast<float>(Screen::width()),
            (1.0f - y) * static_cast<float>(Screen::height())};
}

void QueueButton(InputEvent::Type type, Uint8 sdlButton, Vector2 at) {
    // The middle and extra buttons have no PointerButton here, so they end at this check and never
    // reach Input.
    if (sdlButton == SDL_BUTTON_LEFT || sdlButton == SDL_BUTTON_RIGHT) {
        PointerButton button =
            sdlButton == SDL_BUTTON_LEFT ? PointerButton::Primary : PointerButton::Secondary;
        Input::Queue({type, at, button});
    }
}

}  // namespace

WindowRequests SdlEventPump::Poll() {
    WindowRequests requests;
    SDL_Event e;
    // Reads until the queue is empty. Flags are only ever set in the loop, so two resizes in one
    // call come back as one request.
    while (SDL_PollEvent(&e) != 0) {
        switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                requests.quit = true;
                break;
            // A phone sends the app to the background; a desktop window loses the focus.
            case SDL_APP_WILLENTERBACKGROUND:
                Application::NotifyPause(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                Application::NotifyPause(false);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    requests.quit = true;
                } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    requests.resized = true;
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    Application::NotifyPause(true);
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    Application::NotifyPause(false);
                }
                break;
            case SDL_KEYDOWN:
                // Ctrl+Q and F11 are not held back from the game: both go on to the queueing below
                // like other keys.
                if (e.key.keysym.sym == SDLK_q && (e.key.keysym.mod & KMOD_CTRL) != 0) {
                    requests.quit = true;
                } else if (e.key.keysym.sym == SDLK_F11 && e.key.repeat == 0) {
                    requests.toggleFullscreen = true;
                }
                // SDL sends further key-down events while a key is held. Only the first is queued,
                // so one hold gives one KeyDown and one KeyUp.
                if (e.key.repeat == 0) {
                    Input::Queue({InputEvent::Type::KeyDown, Vector2(Input::mousePosition()),
                                  PointerButton::Primary, FromSdl(e.key.keysym.sym)});
                }
                break;
            case SDL_KEYUP:
                Input::Queue({InputEvent::Type::KeyUp, Vector2(Input::mousePosition()),
                              PointerButton::Primary, FromSdl(e.key.keysym.sym)});
                break;
            // Touches arrive twice, as fingers and as a synthetic mouse; the fingers win.
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID) {
                    Input::Queue({InputEvent::Type::PointerMove,
                                  FromWindow(e.motion.windowID, e.motion.x, e.motion.y)});
                }
                break;
            case SDL_MOUSEWHEEL: {
                // Only vertical scrolling is passed on. SDL reports a flipped wheel with the
                // opposite sign, so it is negated back: a flipped -1 counts as 1 step.
                const float steps = static_cast<float>(e.wheel.y);
                Input::Queue({InputEvent::Type::Scroll, Vector2(Input::mousePosition()),
                              PointerButton::Primary, KeyCode::None,
                              e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -steps : steps});
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID) {
                    QueueButton(e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::ButtonDown
                                                              : InputEvent::Type::ButtonUp,
                                e.button.button,
                                FromWindow(e.button.windowID, e.button.x, e.button.y));
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                // A finger landing acts as a button press and lifting as a release. The finger's
                // id is not passed on, so several fingers all drive the same pointer.
                InputEvent::Type type = e.type == SDL_FINGERDOWN ? InputEvent::Type::ButtonDown
                                        : e.type == SDL_FINGERUP ? InputEvent::Type::ButtonUp
                                                                 : InputEvent::Type::PointerMove;
                Input::Queue({type, FromTouch(e.tfinger.x, e.tfinger.y)});
                break;
            }
            default:
                break;
        }
    }
    return requests;
}

}  // namespace engine
