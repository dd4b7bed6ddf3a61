#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"

namespace engine {
class Scene;
}

namespace lawnkeep {

class LevelManager;

// What the summary line of a run reports, gathered by watching the game's own events: how the
// level ended, the sun balance, the defeats and the waves started. The game knows nothing of it.
class RunSummary {
public:
    enum class Result { None, Victory, Defeat };

    RunSummary(int32_t level, uint32_t seed) : level_(level), seed_(seed) {}
    ~RunSummary();
    RunSummary(const RunSummary&) = delete;
    RunSummary& operator=(const RunSummary&) = delete;

    // Starts watching the managers there are now, and again after each scene load (the title
    // has none; the level scene brings them); call once the first scene is open.
    void Observe();

    Result result() const { return result_; }
    // "result: victory level=1 time=12.35 sun=50 defeated=3 seed=7 wave=2 spawned=9", the
    // time in game seconds.
    std::string Line() const;

private:
    void FollowManagers();
    void StopFollowing();
    template <class Manager, class Signature, class Handler>
    void Follow(Manager* manager, engine::Event<Signature> Manager::*event, Handler handler);

    int32_t level_;
    uint32_t seed_;
    Result result_ = Result::None;
    int32_t sun_ = 0;
    int32_t defeated_ = 0;
    int32_t wave_ = 0;
    // The director counts its own spawns.
    engine::Handle<LevelManager> levels_;
    std::vector<std::function<void()>> unsubscribers_;
    engine::Event<void(engine::Scene&)>::Token sceneToken_ = 0;
};

}  // namespace lawnkeep
