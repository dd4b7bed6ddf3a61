/*
 * Turns draws from a seeded generator into queued pointer and key events, at most one action per
 * step. A step counts down a held press, counts down the pause between actions, or draws the next
 * action; the pickers supply a screen point or key, and Tap, Press and PressKey queue the events.
 * Press queues only the button down and stores where and when to let go, so a later step has to
 * queue the release. No action is drawn while a release is pending, so presses cannot overlap.
 */
#include "app/MonkeyPlayer.h"

#include <array>
#include <vector>

#include "app/ScreenPoints.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectQuery.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/Collectibles/Sunlight.h"
#include "game/Managers/GridManager.h"
#include "game/UI/SeedCard.h"

namespace lawnkeep {

using engine::InputEvent;

void MonkeyPlayer::InstallSystem(uint32_t seed) {
    // Static, because the frame loop calls the step long after this function has returned; the
    // lambda captures nothing and reaches the monkey directly.
    static std::optional<MonkeyPlayer> monkey;
    monkey.emplace(seed);
    engine::FrameLoop::AddSystem(engine::FramePhase::EndOfFrame, "monkey", [] { monkey->Step(); });
}

void MonkeyPlayer::Step() {
    if (releaseAt_) {
        // A tap stores 1 and is released on the next step; a drag stores 8 and is released on the
        // eighth.
        if (--framesToRelease_ > 0) {
            return;
        }
        // A drag ends away from where it began, so the pointer has to move there before the button
        // comes up.
        engine::Input::Queue({InputEvent::Type::PointerMove, *releaseAt_});
        engine::Input::Queue({InputEvent::Type::ButtonUp, *releaseAt_});
        releaseAt_.reset();
        return;
    }
    if (framesToWait_-- > 0) {
        return;
    }
    // Between 0 and 10 idle steps, 5 on average. The pause starts counting only after the release,
    // since a held press returns above.
    framesToWait_ = Uniform(0, kFramesBetweenActions * 2);
    switch (PickAction()) {
        case Action::Widget:
            // value_or evaluates its argument even when a widget was found, so the two fallback
            // numbers are drawn either way. Making this lazy would change the input a given seed
            // plays.
            Tap(PickWidget().value_or(PickAnywhere()));
            break;
        case Action::Cell:
            Tap(PickCell().value_or(PickAnywhere()));
            break;
        case Action::Sun:
            Tap(PickSun().value_or(PickAnywhere()));
            break;
        case Action::Anywhere:
            Tap(PickAnywhere());
            break;
        case Action::Drag: {
            const engine::Vector2 from = PickWidget().value_or(PickAnywhere());
            Press(from, PickAnywhere(), kDragFrames);
            break;
        }
        case Action::Key:
            PressKey(PickKey());
            break;
    }
}

MonkeyPlayer::Action MonkeyPlayer::PickAction() {
    // Weights in the order of Action: mostly what a player taps, now and then anything.
    static constexpr std::array<int, 6> kWeights{35, 25, 10, 15, 8, 7};
    // The weights add up to 100, so a roll of 0 to 99 always lands in one of them. A roll of 65
    // becomes 30, then 5, which is below 10 and picks Sun.
    int roll = Uniform(0, 99);
    for (size_t i = 0; i < kWeights.size(); ++i) {
        if (roll < kWeights[i]) {
            return static_cast<Action>(i);
        }
        roll -= kWeights[i];
    }
    return Action::Anywhere;
}

std::optional<engine::Vector2> MonkeyPlayer::PickWidget() {
    std::vector<engine::RectTransform*> widgets;
    for (engine::Selectable* widget : engine::FindObjectsOfType<engine::Selectable>()) {
        if (widget->IsInteractable()) {
            widgets.push_back(widget->gameObject()->GetComponent<engine::RectTransform>());
        }
    }
    for (SeedCard* card : engine::FindObjectsOfType<SeedCard>()) {
        widgets.push_back(card->gameObject()->GetComponent<engine::RectTransform>());
    }
    // CentreOf dereferences its argument, so objects without a RectTransform have to go before the
    // draw.
    std::erase(widgets, nullptr);
    if (widgets.empty()) {
        return std::nullopt;
    }
    return CentreOf(widgets[Uniform<size_t>(0, widgets.size() - 1)]);
}

std::optional<engine::Vector2> MonkeyPlayer::PickCell() {
    const GridManager* grid = GridManager::Instance();
    if (grid == nullptr || grid->rows <= 0 || grid->columns <= 0) {
        return std::nullopt;
    }
    // Column first, then row; both bounds are inclusive, hence the minus one.
    const GridPosition cell{Uniform(0, grid->columns - 1), Uniform(0, grid->rows - 1)};
    return ScreenPointOf(grid->GridToWorldPosition(cell));
}

std::optional<engine::Vector2> MonkeyPlayer::PickSun() {
    const std::vector<Sunlight*> suns = engine::FindObjectsOfType<Sunlight>();
    if (suns.empty()) {
        return std::nullopt;
    }
    const engine::Vector3 at = suns[Uniform<size_t>(0, suns.size() - 1)]->transform()->position();
    return ScreenPointOf(at);
}

engine::Vector2 MonkeyPlayer::PickAnywhere() {
    return {Uniform(0.0f, static_cast<float>(engine::Screen::width())),
            Uniform(0.0f, static_cast<float>(engine::Screen::height()))};
}

engine::KeyCode MonkeyPlayer::PickKey() {
    // Escape is listed twice, which gives it two chances in eight.
    static constexpr std::array kKeys{engine::KeyCode::Escape, engine::KeyCode::Escape,
                                      engine::KeyCode::Space,  engine::KeyCode::Return,
                                      engine::KeyCode::Tab,    engine::KeyCode::A,
                                      engine::KeyCode::F1,     engine::KeyCode::Left};
    return kKeys[Uniform<size_t>(0, kKeys.size() - 1)];
}

void MonkeyPlayer::Tap(engine::Vector2 screenPoint) {
    Press(screenPoint, screenPoint, 1);
}

// The release comes in a later frame, as a finger's does.
void MonkeyPlayer::Press(engine::Vector2 at, engine::Vector2 releaseAt, int frames) {
    engine::Input::Queue({InputEvent::Type::PointerMove, at});
    engine::Input::Queue({InputEvent::Type::ButtonDown, at});
    releaseAt_ = releaseAt;
    framesToRelease_ = frames;
}

// Down and up are queued in the same step, so a key leaves no release pending.
void MonkeyPlayer::PressKey(engine::KeyCode key) {
    InputEvent down{InputEvent::Type::KeyDown, {}};
    down.key = key;
    engine::Input::Queue(down);
    InputEvent up{InputEvent::Type::KeyUp, {}};
    up.key = key;
    engine::Input::Queue(up);
}

}  // namespace lawnkeep
