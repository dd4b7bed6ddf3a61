#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

// A small emitter for sparks, explosions and ripples. Particles live in world space, move on
// scaled game time and are drawn as tinted sprites (a soft dot unless a sprite is set). Each
// system has its own random sequence, so effects never shift the game's random numbers.
class ParticleSystem final : public ComponentOf<ParticleSystem, Renderer> {
public:
    struct Settings {
        float duration = 1.0f;  // seconds of one emission cycle
        bool looping = true;
        bool playOnAwake = true;  // plays whenever the object becomes active
        float startLifetime = 1.0f;
        float startSpeed = 2.0f;
        float startSize = 0.2f;  // world units
        float endSize = 0.2f;
        Color startColor = Color::white();
        Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
        float gravityModifier = 0.0f;  // 1 falls at 9.81 units/s²
        float rateOverTime = 10.0f;    // particles a second while emitting
        int burstCount = 0;            // particles at the start of each cycle
        float shapeRadius = 0.0f;      // particles start within this circle
        float direction = 90.0f;       // degrees, counter-clockwise from +x
        float spread = 360.0f;         // degrees around the direction
        int maxParticles = 200;        // at most kMaxParticles, whatever is authored
        bool additive = false;
    };

    struct Particle {
        Vector2 position;
        Vector2 velocity;
        float age = 0.0f;
        float lifetime = 1.0f;
    };

    // The most live particles of one system: far above any effect of the game, and a bound on
    // what an authored maximum can make us allocate.
    static constexpr int kMaxParticles = 10000;

    ParticleSystem();
    ParticleSystem(const ParticleSystem& other);

    Settings settings;

    void Play();
    // Live particles finish their lives; no new ones are made.
    void StopEmitting();
    // Removes every live particle at once.
    void Clear();
    // Stops emitting and clears.
    void Stop();

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    const Sprite* sprite() const { return sprite_; }
    void SetSprite(const Sprite* sprite) { sprite_ = sprite; }

    // Advances this system by dt seconds.
    void Simulate(float dt);
    // The frame's animation phase: every active system on scaled game time.
    static void SimulateAll();
    // Forgets every active system, for a new world.
    static void ResetAll();
    // Gives the list of the enabled ones room for every one that exists, so that objects made
    // asleep before play (pooled, prepared) join it without growing it.
    static void ReserveLiveRoom();
    void Draw(const Camera& camera, DrawList& out) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Emit(int count);
    // maxParticles within kMaxParticles; an authored value above it is reported once.
    int Capacity();
    float NextRandom();  // uniform in [0, 1)

    const Sprite* sprite_ = nullptr;
    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    float cycleTime_ = 0.0f;
    float emitDebt_ = 0.0f;
    bool burstDue_ = false;
    bool capacityReported_ = false;
    uint32_t randomState_;
    InstanceCount<ParticleSystem> counted_;
};

}  // namespace engine
