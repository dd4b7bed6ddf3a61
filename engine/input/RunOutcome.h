#pragma once

namespace engine {

enum class RunResult { None, Victory, Defeat };

// What a run has come to, for the summary line of headless and scripted runs: the game reports
// victory or defeat and keeps the counters current; the executable reads them.
class RunOutcome {
public:
    static void ReportVictory() { result_ = RunResult::Victory; }
    static void ReportDefeat() { result_ = RunResult::Defeat; }
    static RunResult result() { return result_; }

    static int level() { return level_; }
    static void SetLevel(int level) { level_ = level; }
    static int sun() { return sun_; }
    static void SetSun(int sun) { sun_ = sun; }
    static int defeated() { return defeated_; }
    static void SetDefeated(int defeated) { defeated_ = defeated; }

    static void Reset() {
        result_ = RunResult::None;
        level_ = 1;
        sun_ = 0;
        defeated_ = 0;
    }

private:
    static inline RunResult result_ = RunResult::None;
    static inline int level_ = 1;
    static inline int sun_ = 0;
    static inline int defeated_ = 0;
};

}  // namespace engine
