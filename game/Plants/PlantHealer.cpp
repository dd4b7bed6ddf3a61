/*
 * Heals the plants in a circle on a timer and animates the result. Start builds the visuals once
 * as inactive children with textures painted pixel by pixel, and later heals reuse them. Update
 * advances the heal timer and the pulse; when the timer is full, Heal shows the disc, starts the
 * ring routines, heals what the physics query returns and schedules the hiding of the disc. Rings
 * and plus signs run as coroutines that switch their object on, animate it frame by frame and
 * switch it off again. For the plus signs, that active flag also marks which are free.
 */
#include "game/Plants/PlantHealer.h"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Texture.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/EffectManager.h"
#include "game/Plants/BasePlant.h"

namespace lawnkeep {

using engine::Color;
using engine::GameObject;
using engine::SpriteRenderer;
using engine::Vector3;
using engine::Mathf::Clamp01;

namespace {

constexpr Color kPlusColor{0.2f, 1.0f, 0.5f, 1.0f};
constexpr float kHideAfterNothing = 0.5f;
constexpr float kHideAfterHealing = 1.5f;
constexpr float kEffectTime = 2.0f;

// Distance of the pixel from the texture's centre, in texture radii.
float RadialDistance(int x, int y, int size) {
    // For a 128 pixel texture half is 64: pixel (64, 64) gives 0, (0, 64) gives 1, and the corner
    // (0, 0) gives about 1.41, outside the circle.
    const float half = static_cast<float>(size) * 0.5f;
    return std::hypot(static_cast<float>(x) - half, static_cast<float>(y) - half) / half;
}

std::shared_ptr<engine::Sprite> SpriteOf(const std::shared_ptr<engine::Texture>& texture,
                                         float pixelsPerUnit) {
    const engine::Rect whole{0.0f, 0.0f, static_cast<float>(texture->width()),
                             static_cast<float>(texture->height())};
    // The pivot (0.5, 0.5) is the middle of the sprite, so scaling a disc or ring grows it evenly
    // around its position.
    return engine::Sprite::Create(texture, whole, {0.5f, 0.5f}, pixelsPerUnit);
}

Color WithAlpha(Color color, float alpha) {
    color.a = alpha;
    return color;
}

}  // namespace

void PlantHealer::Start() {
    plantLayerMask_ = engine::LayerMask::GetMask({BasePlant::PLANT_LAYER});
    if (showHealArea) {
        CreateHealArea();
    }
    if (showRippleEffect) {
        CreateRipples();
    }
    CreateParticles();
    // Healers planted together do not heal in step.
    healTimer_ = engine::Random::Range(0.0f, healInterval * 0.5f);
}

GameObject* PlantHealer::CreateVisual(const std::string& name,
                                      std::shared_ptr<engine::Sprite> sprite, int sortingOrder) {
    GameObject* visual = GameObject::Create(name, transform());
    auto* renderer = visual->AddComponent<SpriteRenderer>();
    renderer->SetSprite(std::move(sprite));
    renderer->SetSortingOrder(sortingOrder);
    // Stays hidden until a heal shows it. For plus signs this also matters to LaunchParticle,
    // which takes an inactive object as free.
    visual->SetActive(false);
    return visual;
}

void PlantHealer::CreateHealArea() {
    auto texture = engine::Texture::Create(kAreaTextureSize, kAreaTextureSize);
    for (int y = 0; y < kAreaTextureSize; ++y) {
        for (int x = 0; x < kAreaTextureSize; ++x) {
            const float d = RadialDistance(x, y, kAreaTextureSize);
            // The root makes the alpha drop fastest near the centre: with healAreaColor.a at 0.15
            // it is 0.15 in the middle, 0.0975 at a quarter of the radius and 0.045 at the rim.
            // Beyond the rim it is 0, which cuts the square texture to a disc.
            const float alpha = d <= 1.0f ? (1.0f - 0.7f * std::sqrt(d)) * healAreaColor.a : 0.0f;
            texture->SetPixel(x, y, WithAlpha(healAreaColor, alpha));
        }
    }
    GameObject* area = CreateVisual("HealArea", SpriteOf(texture, kPixelsPerUnit), -1);
    area->transform()->SetLocalPosition({0.0f, healYOffset, 0.0f});
    area->transform()->SetLocalScale({2.0f * healRadius, 2.0f * healRadius, 1.0f});
    healAreaVisual_ = area;
    areaRenderer_ = area->GetComponent<SpriteRenderer>();
}

void PlantHealer::CreateRipples() {
    auto texture = engine::Texture::Create(kAreaTextureSize, kAreaTextureSize);
    for (int y = 0; y < kAreaTextureSize; ++y) {
        for (int x = 0; x < kAreaTextureSize; ++x) {
            // A ring at 80 % of the texture's radius.
            const float e = std::abs(RadialDistance(x, y, kAreaTextureSize) - 0.8f);
            // Strongest on the ring line and falling evenly to both sides: with a thickness of 0.1
            // the ring fades out at 0.7 and 0.9 of the radius, and at 0.75 it has half of
            // rippleColor.a.
            const float alpha =
                e < rippleThickness ? (1.0f - e / rippleThickness) * rippleColor.a : 0.0f;
            texture->SetPixel(x, y, WithAlpha(rippleColor, alpha));
        }
    }
    // One sprite serves all the rings; they differ in scale and tint, which belong to each ring's
    // own transform and renderer.
    const std::shared_ptr<engine::Sprite> sprite = SpriteOf(texture, kPixelsPerUnit);
    for (int32_t i = 0; i < rippleCount; ++i) {
        GameObject* ripple = CreateVisual(fmt::format("Ripple_{0}", i), sprite, -1);
        ripple->transform()->SetLocalPosition({0.0f, healYOffset, 0.0f});
        ripple->transform()->SetLocalScale({0.0f, 0.0f, 1.0f});
        ripples_.emplace_back(ripple);
    }
}

void PlantHealer::CreateParticles() {
    auto texture = engine::Texture::Create(kParticleTextureSize, kParticleTextureSize,
                                           engine::FilterMode::Point);
    for (int y = 0; y < kParticleTextureSize; ++y) {
        for (int x = 0; x < kParticleTextureSize; ++x) {
            // Two bars, each 4 pixels by 12, cross in the middle of the 16 pixel texture and leave
            // a clear border of 2 pixels. Point filtering keeps their edges hard.
            const bool upright = y >= 2 && y <= 13 && x >= 6 && x <= 9;
            const bool across = x >= 2 && x <= 13 && y >= 6 && y <= 9;
            texture->SetPixel(x, y, upright || across ? kPlusColor : Color(0, 0, 0, 0));
        }
    }
    const std::shared_ptr<engine::Sprite> sprite = SpriteOf(texture, kPixelsPerUnit);
    for (int32_t i = 0; i < particleCount; ++i) {
        healingParticles_.emplace_back(CreateVisual(fmt::format("HealParticle_{0}", i), sprite, 5));
    }
}

void PlantHealer::Update() {
    const float delta = engine::Time::deltaTime();
    healTimer_ += delta;
    if (healTimer_ >= healInterval) {
        Heal();
        // Set to zero rather than lowered by the interval, so a long frame leads to one heal and
        // not to several in a row.
        healTimer_ = 0.0f;
    }
    if (pulsingEffect) {
        UpdatePulse(delta);
    }
}

// Runs whether the disc is shown or hidden, so it never jumps when it appears.
void PlantHealer::UpdatePulse(float deltaTime) {
    GameObject* area = healAreaVisual_.Get();
    SpriteRenderer* renderer = areaRenderer_.Get();
    if (area == nullptr || renderer == nullptr) {
        return;
    }
    pulseTimer_ += deltaTime * pulseSpeed;
    // Maps the sine from -1 .. 1 to 0 .. 1, so the disc swells from its base size and never
    // shrinks below it. With healRadius 3 and pulseAmount 0.1 the scale moves between 6 and 6.6,
    // and the tint's alpha between 70 and 100 % of healAreaColor.a.
    const float s = 0.5f * std::sin(pulseTimer_) + 0.5f;
    const float size = (1.0f + s * pulseAmount) * 2.0f * healRadius;
    area->transform()->SetLocalScale({size, size, 1.0f});
    renderer->SetColor(WithAlpha(renderer->color(), (0.7f + 0.3f * s) * healAreaColor.a));
}

void PlantHealer::Heal() {
    SetAreaVisible(true);
    if (showRippleEffect) {
        for (size_t i = 0; i < ripples_.size(); ++i) {
            // The rings set off one after another: with three of them the delays are 0, 0.2 and
            // 0.4 seconds.
            StartCoroutine(RippleRoutine(ripples_[i], static_cast<float>(i) * kRippleDelayStep));
        }
    }
    const Vector3 at = transform()->position();
    // The centre is raised by healYOffset just as the disc and the rings are, so the area searched
    // and the area shown move together.
    engine::Physics2D::OverlapCircleAll({at.x, at.y + healYOffset}, healRadius, hits_,
                                        plantLayerMask_);
    int32_t healed = 0;
    for (engine::Collider2D* collider : hits_) {
        healed += HealPlant(collider) ? 1 : 0;
    }
    AudioManager* audio = AudioManager::Instance();
    // Without an audio manager the disc takes the short time too, even when plants were healed.
    if (healed == 0 || audio == nullptr) {
        StartCoroutine(HideAreaAfter(kHideAfterNothing));
        return;
    }
    audio->PlaySFX(healSoundName, 1.0f);
    if (debugMode) {
        engine::Log::Info("治疗了 {0} 个植物", healed);
    }
    StartCoroutine(HideAreaAfter(kHideAfterHealing));
}

bool PlantHealer::HealPlant(engine::Collider2D* collider) {
    GameObject* object = collider->gameObject();
    if (object == gameObject()) {
        return false;  // never itself
    }
    auto* plant = object->GetComponent<BasePlant>();
    // Plants authored above the maximum are never healed, nor lowered to it.
    if (plant == nullptr || plant->hitPoints >= BasePlant::MAX_HIT_POINTS) {
        return false;
    }
    // The last step is cut at the maximum: a plant 4 points short gains 4, not the full
    // healAmount.
    plant->hitPoints = std::min(plant->hitPoints + healAmount, BasePlant::MAX_HIT_POINTS);
    const Vector3 position = object->transform()->position();
    if (EffectManager* effects = EffectManager::Instance()) {
        effects->PlayEffect(healEffectName, position, 0.0f, nullptr, true, kEffectTime);
    }
    LaunchParticle(position);
    if (debugMode) {
        engine::Log::Info("治疗了植物: {0}，治疗量: {1}，当前生命值: {2}", object->name(),
                          healAmount, plant->hitPoints);
    }
    return true;
}

void PlantHealer::LaunchParticle(const Vector3& target) {
    // Takes the first idle plus. When none is idle the plant has still been healed and simply gets
    // no plus, so particleCount limits how many are in flight at once.
    for (const auto& particle : healingParticles_) {
        if (particle && !particle->activeSelf()) {
            StartCoroutine(ParticleRoutine(particle, target));
            return;
        }
    }
}

void PlantHealer::SetAreaVisible(bool visible) {
    if (GameObject* area = healAreaVisual_.Get()) {
        area->SetActive(visible);
    }
}

engine::Routine PlantHealer::HideAreaAfter(float delay) {
    co_await engine::WaitForSeconds{delay};
    SetAreaVisible(false);
}

engine::Routine PlantHealer::RippleRoutine(engine::Handle<GameObject> ripple, float delay) {
    co_await engine::WaitForSeconds{delay};
    // The ring may have been destroyed during the delay, so the handle is tested before its first
    // use.
    if (!ripple) {
        co_return;
    }
    ripple->transform()->SetLocalScale({0.0f, 0.0f, 1.0f});
    ripple->SetActive(true);
    auto* renderer = ripple->GetComponent<SpriteRenderer>();
    const float alpha = renderer->color().a;
    // The handle is tested again after every frame's wait, before the ring and its renderer are
    // touched. The timer runs at rippleSpeed, so at 2 the 1.5 seconds pass in 0.75.
    for (float timer = 0.0f; timer < kRippleDuration && ripple;) {
        const float p = timer / kRippleDuration;
        // Grows evenly with p: for healRadius 3 the scale is 1.875 halfway and nears 3 / 0.8 =
        // 3.75 at the end.
        const float size = Clamp01(p) * healRadius / 0.8f;
        ripple->transform()->SetLocalScale({size, size, 1.0f});
        renderer->SetColor(WithAlpha(rippleColor, (1.0f - std::pow(p, 1.5f)) * alpha));
        timer += engine::Time::deltaTime() * rippleSpeed;
        co_await engine::NextFrame{};
    }
    if (ripple) {
        ripple->SetActive(false);
    }
}

engine::Routine PlantHealer::ParticleRoutine(engine::Handle<GameObject> particle, Vector3 target) {
    // A small random shift keeps plus signs launched over the same spot from lying exactly on each
    // other.
    const Vector3 start = target + Vector3{engine::Random::Range(-0.3f, 0.3f),
                                           engine::Random::Range(-0.3f, 0.3f), 0.0f};
    engine::Transform* place = particle->transform();
    place->SetPosition(start);
    place->SetLocalScale({0.2f, 0.2f, 1.0f});
    // Must stay ahead of the first wait: until the plus is active, LaunchParticle would take it as
    // idle and could send it to a second plant.
    particle->SetActive(true);
    auto* renderer = particle->GetComponent<SpriteRenderer>();
    const float alpha = renderer->color().a;
    // place and renderer are plain pointers into the plus, so they may be used only after this
    // test of the handle has passed in the same frame.
    for (float timer = 0.0f; timer < kParticleDuration && particle;) {
        const float p = timer / kParticleDuration;
        // Set in world space, so the plus rises 1.5 units above the healed plant although it is a
        // child of the healer. The sine sways it by up to 0.1 to either side, not quite one full
        // swing.
        place->SetPosition({start.x + 0.1f * std::sin(6.0f * p), start.y + 1.5f * p, start.z});
        // Grows for the first 30 %, then shrinks.
        const float size =
            p < 0.3f ? 0.2f + 0.3f * Clamp01(p / 0.3f) : 0.5f - 0.4f * Clamp01((p - 0.3f) / 0.7f);
        // Both halves meet at 0.5 when p is 0.3, so there is no jump: the size goes from 0.2 up to
        // 0.5 and then down towards 0.1.
        place->SetLocalScale({size, size, 1.0f});
        renderer->SetColor(
            {0.2f + 0.8f * Clamp01(p), 1.0f, 0.5f - 0.5f * Clamp01(p), (1.0f - p * p) * alpha});
        // Turns by frame time alone; particleSpeed changes the rise and the fade but not the spin.
        place->SetLocalRotation(place->localRotation() + engine::Time::deltaTime() * 180.0f);
        timer += engine::Time::deltaTime() * particleSpeed;
        co_await engine::NextFrame{};
    }
    if (particle) {
        particle->SetActive(false);
    }
}

void PlantHealer::OnDestroy() {
    // Handles whose object is already gone are passed over, so the order in which the scene is
    // torn down does not matter here.
    for (const auto& ripple : ripples_) {
        if (ripple) {
            engine::Object::Destroy(ripple.Get());
        }
    }
    for (const auto& particle : healingParticles_) {
        if (particle) {
            engine::Object::Destroy(particle.Get());
        }
    }
}

void PlantHealer::Reflect() {
    // Settings alone are registered; timers, handles and the layer mask are set up anew at run
    // time.
    engine::Reflect<PlantHealer>("PlantHealer")
        .Field("healRadius", &PlantHealer::healRadius)
        .Field("healYOffset", &PlantHealer::healYOffset)
        .Field("healAmount", &PlantHealer::healAmount)
        .Field("healInterval", &PlantHealer::healInterval)
        .Field("healAreaColor", &PlantHealer::healAreaColor)
        .Field("rippleColor", &PlantHealer::rippleColor)
        .Field("showHealArea", &PlantHealer::showHealArea)
        .Field("showRippleEffect", &PlantHealer::showRippleEffect)
        .Field("rippleCount", &PlantHealer::rippleCount)
        .Field("rippleSpeed", &PlantHealer::rippleSpeed)
        .Field("rippleThickness", &PlantHealer::rippleThickness)
        .Field("pulsingEffect", &PlantHealer::pulsingEffect)
        .Field("pulseSpeed", &PlantHealer::pulseSpeed)
        .Field("pulseAmount", &PlantHealer::pulseAmount)
        .Field("healEffectName", &PlantHealer::healEffectName)
        .Field("healSoundName", &PlantHealer::healSoundName)
        .Field("particleCount", &PlantHealer::particleCount)
        .Field("particleSpeed", &PlantHealer::particleSpeed)
        .Field("debugMode", &PlantHealer::debugMode);
}

}  // namespace lawnkeep
