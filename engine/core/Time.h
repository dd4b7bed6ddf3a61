#pragma once

namespace engine {

// Frame time. The simulation advances in fixed steps of 1/60 s of real time; the game's time
// is that step times the time scale.
class Time {
public:
    static constexpr float kFixedStep = 1.0f / 60.0f;

    static float deltaTime() { return deltaTime_; }
    static float unscaledDeltaTime() { return unscaledDeltaTime_; }
    static float time() { return static_cast<float>(time_); }
    static double timeAsDouble() { return time_; }
    static float unscaledTime() { return static_cast<float>(unscaledTime_); }
    static double unscaledTimeAsDouble() { return unscaledTime_; }
    static float timeScale() { return timeScale_; }
    // Negative scales are taken as 0.
    static void SetTimeScale(float scale) { timeScale_ = scale > 0.0f ? scale : 0.0f; }
    static int frameCount() { return frameCount_; }

private:
    friend class FrameLoop;
    static void Advance();
    static void Reset();

    static inline float deltaTime_ = 0.0f;
    static inline float unscaledDeltaTime_ = 0.0f;
    static inline double time_ = 0.0;
    static inline double unscaledTime_ = 0.0;
    static inline float timeScale_ = 1.0f;
    static inline int frameCount_ = 0;
};

}  // namespace engine
