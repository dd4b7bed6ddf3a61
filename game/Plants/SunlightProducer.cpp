#include "game/Plants/SunlightProducer.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectQuery.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "game/Collectibles/Sunlight.h"
#include "game/Collectibles/SunlightGenerator.h"

namespace lawnkeep {

using engine::GameObject;
using engine::Handle;
using engine::Log;
using engine::Vector3;

void SunlightProducer::SetGenerationInterval(float interval) {
    sunGenerationInterval = std::max(interval, MIN_INTERVAL);
}

void SunlightProducer::Start() {
    sunlightGenerator_ = engine::FindObjectOfType<SunlightGenerator>();
    if (!sunlightGenerator_) {
        Log::Warning("未找到阳光生成器，" + gameObject()->name() + " 将无法生成阳光");
    }
    // A head start of up to half an interval, so plants planted together do not pulse together.
    sunGenerationTimer_ =
        startWithRandomDelay ? engine::Random::Range(0.0f, sunGenerationInterval * 0.5f) : 0.0f;
}

void SunlightProducer::Update() {
    if (!isActive_) {
        return;
    }
    sunGenerationTimer_ += engine::Time::deltaTime();
    if (sunGenerationTimer_ >= sunGenerationInterval) {
        sunGenerationTimer_ = 0.0f;
        GenerateSunlight();
    }
}

void SunlightProducer::GenerateSunlight() {
    const Vector3 spawn = transform()->position() + sunSpawnOffset;
    SunlightGenerator* generator = sunlightGenerator_.Get();
    if (generator == nullptr) {
        Log::Warning("阳光生成器不可用，无法生成阳光");
        return;
    }
    GameObject* token = generator->GenerateSingleSunlightWithoutRecycling(spawn, false);
    if (token == nullptr) {
        Log::Warning("无法获取生成的阳光对象引用，无法添加动画效果");
        return;
    }
    if (auto* animator = GetComponent<engine::Animator>();
        animator != nullptr && animator->HasParameter(PRODUCE_TRIGGER)) {
        animator->SetTrigger(PRODUCE_TRIGGER);
    }
    activeSunlights_->emplace_back(token);
    if (auto* sun = token->GetComponent<Sunlight>()) {
        sun->SetEnabled(false);
    }
    StartCoroutine(AnimateSunlight(token, spawn));
}

// The first half of the curve (up to the top) takes heightPeakTime of the duration, the
// second half the rest: a quick rise and a slower fall.
Vector3 SunlightProducer::ArcPoint(const Vector3& start, const Vector3& control, const Vector3& end,
                                   float s) const {
    const float t = s < heightPeakTime
                        ? 0.5f * s / heightPeakTime
                        : 0.5f + 0.5f * (s - heightPeakTime) / (1.0f - heightPeakTime);
    const float u = 1.0f - t;
    return start * (u * u) + control * (2.0f * u * t) + end * (t * t);
}

engine::Routine SunlightProducer::AnimateSunlight(Handle<GameObject> token, Vector3 launch) {
    if (!token) {
        co_return;
    }
    const Vector3 start = launch;
    const float dx = engine::Random::Range(-horizontalOffsetMax, horizontalOffsetMax);
    // The camera is orthographic, so the token never moves in depth.
    const Vector3 end{start.x + dx, start.y, start.z};
    const Vector3 control = (start + end) * 0.5f + Vector3::up() * arcHeight;
    float elapsed = 0.0f;
    while (elapsed < animationDuration) {
        if (!token) {
            Forget(nullptr);
            co_return;
        }
        token->transform()->SetPosition(ArcPoint(start, control, end, elapsed / animationDuration));
        elapsed += engine::Time::deltaTime();
        co_await engine::NextFrame{};
    }
    if (!token) {
        Forget(nullptr);
        co_return;
    }
    token->transform()->SetPosition(end);
    if (auto* sun = token->GetComponent<Sunlight>()) {
        sun->SetupSunlight(end, false);
        sun->SetEnabled(true);
    }
    // Landed: from here it is an ordinary floating sun, no longer this plant's to let go.
    Forget(token.Get());
}

// Drops the token, and every token that no longer exists (null forgets only those).
void SunlightProducer::Forget(const GameObject* token) {
    std::erase_if(*activeSunlights_,
                  [token](const Handle<GameObject>& held) { return !held || held.Get() == token; });
}

// A token caught mid-arc stays where it is and floats from there: set up afresh at that point,
// or it would bob back to where it was made.
void SunlightProducer::OnDestroy() {
    for (const Handle<GameObject>& token : *activeSunlights_) {
        if (!token) {
            continue;
        }
        if (auto* sun = token->GetComponent<Sunlight>()) {
            sun->SetupSunlight(token->transform()->position(), false);
            sun->SetEnabled(true);
        }
    }
    activeSunlights_->clear();
}

void SunlightProducer::Reflect() {
    engine::Reflect<SunlightProducer>("SunlightProducer")
        .Field("sunGenerationInterval", &SunlightProducer::sunGenerationInterval)
        .Field("sunSpawnOffset", &SunlightProducer::sunSpawnOffset)
        .Field("startWithRandomDelay", &SunlightProducer::startWithRandomDelay)
        .Field("arcHeight", &SunlightProducer::arcHeight)
        .Field("horizontalOffsetMax", &SunlightProducer::horizontalOffsetMax)
        .Field("animationDuration", &SunlightProducer::animationDuration)
        .Field("heightPeakTime", &SunlightProducer::heightPeakTime);
}

}  // namespace lawnkeep
