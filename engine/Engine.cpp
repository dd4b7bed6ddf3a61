#include "engine/Engine.h"

#include "engine/anim/AnimatorSystem.h"
#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"
#include "engine/core/FrameLoop.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Graphics.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingGroup.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"

namespace engine {

// The frame runs the phases in FramePhase's order; inside a phase, systems run in the order
// installed here.
void Engine::InstallSystems() {
    if (installed_) {
        return;
    }
    installed_ = true;

    // First of all: everything later in the frame sees this frame's pointer and keys.
    FrameLoop::AddSystem(FramePhase::Input, "input", &Input::BeginFrame, &Input::Reset);
    // After input, so the UI's pointer events use the pointer just read; Update then asks the
    // UI whether the pointer is over it, and the renderer draws the canvases over the world.
    FrameLoop::AddSystem(FramePhase::Input, "ui", &UiSystem::Step, &UiSystem::Reset);
    Input::SetPointerOverUiQuery(&EventSystem::IsPointerOverGameObject);
    Graphics::AddOverlay(&UiSystem::DrawCanvases);

    // After Start, before Update: behaviours see this step's positions and trigger contacts.
    FrameLoop::AddSystem(
        FramePhase::Physics, "physics", [] { PhysicsWorld::Get().Step(); },
        [] { PhysicsWorld::Get().Reset(); });

    // After Update and routines, so a tween made this frame first moves in the next.
    FrameLoop::AddSystem(FramePhase::Tweens, "tweens", &TweenRunner::Step, &TweenRunner::Reset);

    // Animators before particles: an animation event may start an effect, whose particles
    // then move in the same frame.
    FrameLoop::AddSystem(FramePhase::Animation, "animators", &AnimatorSystem::Step,
                         &AnimatorSystem::Reset);
    FrameLoop::AddSystem(FramePhase::Animation, "particles", &ParticleSystem::SimulateAll,
                         &ParticleSystem::ResetAll);

    // Last: the sources push the volumes that this frame's behaviours set.
    FrameLoop::AddSystem(FramePhase::EndOfFrame, "audio", &Audio::Step, &Audio::Reset);
}

void Engine::ReserveLiveRoom() {
    Renderer::ReserveLiveRoom();
    ParticleSystem::ReserveLiveRoom();
    SortingGroup::ReserveLiveRoom();
    Physics2D::ReserveLiveRoom();
    AnimatorSystem::ReserveLiveRoom();
    Behaviour::ReserveLiveRoom();
}

}  // namespace engine
