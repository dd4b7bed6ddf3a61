#pragma once

#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

// Plays nothing, but keeps time like a device (real time, clip length over pitch) so that
// isPlaying tells the truth, and records every play for tests.
class NullAudioBackend final : public AudioBackend {
public:
    // The engine's own stand-in for a device keeps no record: a long headless run would keep
    // every sound it ever made.
    enum class Record { Plays, Nothing };

    explicit NullAudioBackend(Record record = Record::Plays);

    const char* name() const override { return "null"; }

    void Play(const AudioPlay& play) override;
    void Pause(int64_t source) override;
    void Resume(int64_t source) override;
    void Stop(int64_t source) override;
    bool IsPlaying(int64_t source) const override;
    void SetGain(int64_t source, float gain) override;
    void Update(float realSeconds) override;
    void Reset() override;

    // Every play since the last reset, in order (none when made to record nothing).
    const std::vector<AudioPlay>& plays() const { return plays_; }
    void ClearPlays() { plays_.clear(); }
    // The gain the source's voice plays at now; 0 without a voice.
    float VoiceGain(int64_t source) const;
    // One-shots still sounding.
    int oneShotCount() const { return static_cast<int>(oneShots_.size()); }

private:
    struct Sounding {
        AudioPlay play;
        double left;  // real seconds; a loop never runs out
        bool paused = false;
    };
    const Sounding* Voice(int64_t source) const;

    bool recordPlays_;
    std::vector<AudioPlay> plays_;
    std::vector<Sounding> voices_;
    std::vector<Sounding> oneShots_;
};

}  // namespace engine
