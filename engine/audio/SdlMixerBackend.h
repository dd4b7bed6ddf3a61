#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

// Plays through SDL_mixer. Each source's voice gets one of the reserved channels; one-shots
// share the rest, a pool sized for the throttled load of game sounds. When the pool is full the
// least important sound gives way. Pitch is applied by resampling the decoded chunk, cached per
// pitch step. A voice clip longer than kStreamSeconds (music) is never decoded whole: it streams
// through SDL_mixer's one music stream, from a copy of its file, which is far smaller than the
// decoded sound; a second long voice while the stream is taken (a crossfade) is decoded.
class SdlMixerBackend final : public AudioBackend {
public:
    static constexpr int kVoiceChannels = 8;
    static constexpr int kOneShotChannels = 32;
    static constexpr float kPitchStep = 0.05f;
    static constexpr float kStreamSeconds = 5.0f;

    // Null with `error` set when no device opens.
    [[nodiscard]] static std::unique_ptr<SdlMixerBackend> Open(std::string& error);
    ~SdlMixerBackend() override;
    SdlMixerBackend(const SdlMixerBackend&) = delete;
    SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

    const char* name() const override { return Audio::kDeviceBackendName; }
    void Prepare(const AudioClip& clip) override;
    void Play(const AudioPlay& play) override;
    void Pause(int64_t source) override;
    void Resume(int64_t source) override;
    void Stop(int64_t source) override;
    bool IsPlaying(int64_t source) const override;
    void SetGain(int64_t source, float gain) override;
    void Reset() override;

    // Decoded chunks held for a clip: the original and one per pitch step used.
    int CachedChunkCount(const AudioClip& clip) const;
    // One-shots sounding now.
    int SoundingOneShots() const;
    // The source whose voice is the music stream; 0 when none.
    int64_t StreamingSource() const { return stream_.source; }

private:
    SdlMixerBackend() = default;

    struct Decoded {
        Mix_Chunk* original = nullptr;
        std::map<int, Mix_Chunk*> pitched;  // by pitch step
        bool failed = false;
    };
    struct Channel {
        int64_t source = 0;  // 0: free
        float volumeScale = 1.0f;
        int priority = 0;
        uint64_t started = 0;
        Mix_Chunk* chunk = nullptr;
    };

    struct Stream {
        int64_t source = 0;  // 0: free
        Mix_Music* music = nullptr;
        std::vector<uint8_t> bytes;  // the file the stream reads, alive while it plays
    };

    static bool Streams(const AudioClip& clip) { return clip.length() > kStreamSeconds; }
    bool PlayStream(const AudioPlay& play);
    void StopStream();
    Decoded& Decode(const AudioClip& clip);
    Mix_Chunk* ChunkFor(const AudioClip& clip, float pitch);
    Mix_Chunk* Resample(const Mix_Chunk& original, float pitch) const;
    bool Sounding(int channel) const;
    int FindChannel(int first, int end, const AudioPlay& play) const;
    void Release(int channel);

    std::unordered_map<uint64_t, Decoded> decoded_;
    Stream stream_;
    std::array<Channel, kVoiceChannels + kOneShotChannels> channels_{};
    uint64_t plays_ = 0;
    int deviceChannels_ = 2;
    bool canResample_ = true;
};

}  // namespace engine
