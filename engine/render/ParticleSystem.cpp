/*
 * Emits, moves and draws particles. Enabled systems stand in one shared list, which SimulateAll
 * walks with the game's time step; OnEnable and OnDisable keep it. Play and the stopping calls set
 * flags, and the next Simulate acts on them by making the burst and the steady flow. Draw turns
 * the particles left after that step into draw commands.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"

namespace engine {
namespace {

constexpr float kGravity = 9.81f;

// The pointers are not owned; OnDisable must take a system out before it is destroyed.
std::vector<ParticleSystem*>& Live() {
    static std::vector<ParticleSystem*> live;
    return live;
}

uint32_t NextSeed() {
    static uint32_t seed = 0x9E3779B9u;
    seed += 0x6D2B79F5u;
    // The low bit keeps the seed from being 0, a state xorshift can never leave.
    return seed | 1u;
}

// A soft round dot, white, the default particle picture.
const Sprite& DotSprite() {
    static const std::shared_ptr<Sprite> dot = [] {
        constexpr int kSize = 32;
        auto texture = Texture::Create(kSize, kSize);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // Pixel centres mapped to -1..1 across the dot: x = 0 gives -0.96875 and x = 31
                // gives 0.96875.
                float dx = (static_cast<float>(x) + 0.5f) / (kSize * 0.5f) - 1.0f;
                float dy = (static_cast<float>(y) + 0.5f) / (kSize * 0.5f) - 1.0f;
                // The corners lie further than 1 from the centre; clamping makes them clear and
                // keeps the square root below from a negative number.
                float falloff = Mathf::Clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
                texture->SetPixel(x, y, {1.0f, 1.0f, 1.0f, std::sqrt(falloff)});
            }
        }
        texture->SetName("particle dot");
        return Sprite::Create(texture, {0, 0, kSize, kSize}, {0.5f, 0.5f}, kSize);
    }();
    return *dot;
}

}  // namespace

ParticleSystem::ParticleSystem() : randomState_(NextSeed()) {}

void ParticleSystem::SimulateAll() {
    const float dt = Time::deltaTime();
    if (dt <= 0.0f) {
        return;
    }
    for (ParticleSystem* system : Live()) {
        system->Simulate(dt);
    }
}

// Empties the list alone; the systems keep their particles and flags.
void ParticleSystem::ResetAll() {
    Live().clear();
}

// A copy plays its own particles with its own random sequence.
// A clone has room for the particles one cycle keeps alive, so that playing it, in the
// middle of a game, makes no room.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : ComponentOf(other),
      settings(other.settings),
      sprite_(other.sprite_),
      randomState_(NextSeed()) {
    // With the default settings this is 10 a second for 1 second, so with no burst 10 + 0 + 1
    // makes room for 11.
    const float flowing =
        std::max(settings.rateOverTime, 0.0f) * std::max(settings.startLifetime, 0.0f);
    const float expected = static_cast<float>(std::max(settings.burstCount, 0)) + flowing + 1.0f;
    const int bound = std::clamp(settings.maxParticles, 0, kMaxParticles);
    // The smaller is taken as a float, before the cast, since a large rate times a long lifetime
    // can pass what an integer holds.
    particles_.reserve(static_cast<size_t>(std::min(expected, static_cast<float>(bound))));
}

void ParticleSystem::ReserveLiveRoom() {
    Live().reserve(InstanceCount<ParticleSystem>::Count());
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    Live().push_back(this);
    if (settings.playOnAwake) {
        Play();
    }
}

void ParticleSystem::OnDisable() {
    Renderer::OnDisable();
    std::erase(Live(), this);
    // Without this the particles would still be there, frozen, when the object is enabled again.
    Stop();
}

// Starts the cycle afresh but keeps particles that are still alive. The burst comes with the next
// Simulate.
void ParticleSystem::Play() {
    playing_ = true;
    emitting_ = true;
    cycleTime_ = 0.0f;
    emitDebt_ = 0.0f;
    burstDue_ = true;
}

// playing_ stays true while particles remain; Simulate clears it once the last one has died.
void ParticleSystem::StopEmitting() {
    emitting_ = false;
    playing_ = !particles_.empty();
}

void ParticleSystem::Clear() {
    particles_.clear();
    playing_ = emitting_;
}

void ParticleSystem::Stop() {
    StopEmitting();
    Clear();
}

float ParticleSystem::NextRandom() {
    // xorshift32: small, fast and the same everywhere.
    randomState_ ^= randomState_ << 13;
    randomState_ ^= randomState_ >> 17;
    randomState_ ^= randomState_ << 5;
    // The top 24 bits fit a float exactly, so the largest result is 16777215 / 16777216, still
    // below 1.
    return static_cast<float>(randomState_ >> 8) / 16777216.0f;
}

// Emit asks on each call, so the flag keeps the error from being logged every step. A negative
// maximum passes through and lets Emit make nothing.
int ParticleSystem::Capacity() {
    if (settings.maxParticles > kMaxParticles && !capacityReported_) {
        capacityReported_ = true;
        Log::Error("ParticleSystem {0}: maxParticles {1} is above the limit of {2}; {2} are made",
                   gameObject()->name(), settings.maxParticles, kMaxParticles);
    }
    return std::min(settings.maxParticles, kMaxParticles);
}

void ParticleSystem::Emit(int count) {
    Vector2 origin = transform()->position();
    const int capacity = Capacity();
    for (int i = 0; i < count && particleCount() < capacity; ++i) {
        // The square root spreads the places evenly over the circle's area: a draw of 0.25 gives
        // half the radius, which encloses a quarter of the area.
        float radius = settings.shapeRadius * std::sqrt(NextRandom());
        float placeAngle = NextRandom() * 2.0f * Mathf::PI;
        // The spread lies half on each side: direction 90 with spread 60 gives headings from 60 up
        // to 120 degrees.
        float heading =
            (settings.direction + (NextRandom() - 0.5f) * settings.spread) * Mathf::Deg2Rad;
        Particle particle;
        particle.position = origin + Vector2{std::cos(placeAngle), std::sin(placeAngle)} * radius;
        particle.velocity = Vector2{std::cos(heading), std::sin(heading)} * settings.startSpeed;
        // Draw divides the age by the lifetime, so it must be above 0.
        particle.lifetime = std::max(settings.startLifetime, 1e-3f);
        particles_.push_back(particle);
    }
}

// Moves and removes the old particles before emitting, so the dead free their places under the
// maximum and new ones are first drawn where they started.
void ParticleSystem::Simulate(float dt) {
    Vector2 gravity{0.0f, -kGravity * settings.gravityModifier};
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (emitting_) {
        if (burstDue_) {
            burstDue_ = false;
            Emit(settings.burstCount);
        }
        // Kept within what one system can hold: a float beyond int's range has no int value.
        const float debt = emitDebt_ + settings.rateOverTime * dt;
        // The fraction of a particle is carried over: at 10 a second and steps of 0.04 s the debt
        // grows 0.4, 0.8, 1.2, then one is made and 0.2 stays. A negative or NaN debt becomes 0.
        emitDebt_ = debt > 0.0f ? std::min(debt, static_cast<float>(kMaxParticles)) : 0.0f;
        const int due = static_cast<int>(emitDebt_);
        emitDebt_ -= static_cast<float>(due);
        Emit(due);
        cycleTime_ += dt;
        if (cycleTime_ >= settings.duration) {
            if (settings.looping) {
                // The time run over is kept, so 1.02 in a cycle of 1 second goes on from 0.02 and
                // the rhythm does not drift.
                cycleTime_ -= settings.duration;
                burstDue_ = true;
            } else {
                emitting_ = false;
            }
        }
    }
    playing_ = emitting_ || !particles_.empty();
}

void ParticleSystem::Draw(const Camera& camera, DrawList& out) const {
    if (particles_.empty()) {
        return;
    }
    const Sprite& picture = sprite_ != nullptr ? *sprite_ : DotSprite();
    Rect view = camera.pixelRect();
    // The orthographic size is half the view's height in world units: 600 points at size 5 give 60
    // points a unit.
    float pointsPerUnit = view.height / (2.0f * camera.orthographicSize());
    DrawCommand command;
    command.texture = picture.texture();
    command.source = picture.rect();
    command.blend = settings.additive ? BlendMode::Additive : BlendMode::Alpha;
    for (const Particle& p : particles_) {
        float t = p.age / p.lifetime;
        float size = Mathf::Lerp(settings.startSize, settings.endSize, t) * pointsPerUnit;
        Vector3 at = camera.WorldToScreenPoint(p.position);
        // The particle's place is its centre, so the square starts half a size before it on both
        // axes.
        command.dest = {at.x - size * 0.5f, at.y - size * 0.5f, size, size};
        command.pivot = {size * 0.5f, size * 0.5f};
        command.color = Color::Lerp(settings.startColor, settings.endColor, t);
        if (size > 0.0f && command.dest.Overlaps(view)) {
            out.Add(command);
        }
    }
}

}  // namespace engine
