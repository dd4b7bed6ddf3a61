#include "app/DepthSorting.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectQuery.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/schedule/FrameLoop.h"

namespace lawnkeep {
namespace {

// Rows of the lawn are a unit apart; these steps tell apart anything a twentieth of a unit
// higher and a quarter of a unit further left, over a world of 20 x 16 units.
constexpr float kTop = 10.0f;
constexpr float kRowStepsPerUnit = 20.0f;
constexpr int kRowSteps = 400;
constexpr float kLeft = -8.0f;
constexpr float kColumnStepsPerUnit = 4.0f;
constexpr int kColumnSteps = 64;

int Step(float distance, float stepsPerUnit, int steps) {
    return std::clamp(static_cast<int>(std::lround(distance * stepsPerUnit)), 0, steps - 1);
}

// Authored orders stay below 10, so the part survives any order this pass gave before.
int PartOf(int order) {
    const int n = DepthSorting::kPartsPerCharacter;
    return ((order % n) + n) % n;
}

}  // namespace

void DepthSorting::Install() {
    engine::FrameLoop::AddSystem(engine::FramePhase::EndOfFrame, SortAll);
}

std::vector<engine::SpriteRenderer*>& DepthSorting::Scratch() {
    static std::vector<engine::SpriteRenderer*> renderers;
    return renderers;
}

int DepthSorting::OrderAt(float x, float y, int part) {
    const int row = Step(kTop - y, kRowStepsPerUnit, kRowSteps);
    // Further left is further ahead on the way to the house: in front.
    const int column = kColumnSteps - 1 - Step(x - kLeft, kColumnStepsPerUnit, kColumnSteps);
    return PartOf(part) + kPartsPerCharacter * (row * kColumnSteps + column);
}

void DepthSorting::SortAll() {
    std::vector<engine::SpriteRenderer*>& renderers = Scratch();
    for (engine::Animator* animator : engine::FindObjectsOfType<engine::Animator>()) {
        const engine::Vector3 at = animator->transform()->position();
        renderers.clear();
        animator->gameObject()->GetComponentsInChildren(renderers);
        for (engine::SpriteRenderer* renderer : renderers) {
            renderer->SetSortingOrder(OrderAt(at.x, at.y, renderer->sortingOrder()));
        }
    }
}

}  // namespace lawnkeep
