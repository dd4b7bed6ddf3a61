/*
 * Plays sounds through SDL_mixer, either as its single music stream or as decoded chunks on
 * channels. The channels are split in two ranges, voices first and one-shots after them, so
 * one-shots cannot push out a voice. Play picks the stream or a channel, and ChunkFor supplies the
 * chunk from a cache keyed by clip ID and pitch step. An entry in channels_ outlives the sound it
 * describes, so whether a channel still sounds is asked of SDL_mixer as well.
 */
#include "engine/audio/SdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr int kChannelCount = SdlMixerBackend::kVoiceChannels + SdlMixerBackend::kOneShotChannels;

// Pitches are rounded to whole steps, so nearly equal ones share one cached chunk.
int PitchStep(float pitch) {
    return static_cast<int>(std::lround(pitch / SdlMixerBackend::kPitchStep));
}

// Anything above 1 is capped, so a group boosted over 0 dB cannot exceed full volume. A gain of
// 0.5 gives 64 of 128.
int MixVolume(float gain) {
    return static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        error = Mix_GetError();
        // Undoes the step that succeeded, so a failed Open leaves the audio subsystem as it found
        // it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG);  // WAV needs nothing; without OGG support those clips report it
    std::unique_ptr<SdlMixerBackend> backend(new SdlMixerBackend());
    int frequency = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &backend->deviceChannels_);
    // Resample reads samples as signed 16-bit. On a device opened in another format it is switched
    // off and clips sound at their own pitch.
    backend->canResample_ = format == AUDIO_S16SYS && backend->deviceChannels_ > 0;
    Mix_AllocateChannels(kChannelCount);
    Mix_ReserveChannels(kVoiceChannels);  // Mix_PlayChannel(-1) never takes a voice channel
    return backend;
}

SdlMixerBackend::~SdlMixerBackend() {
    // Chunks and music must be freed while the mixer is still open.
    Reset();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMixerBackend::Reset() {
    StopStream();
    // The channels are halted before the chunks they play from are freed.
    Mix_HaltChannel(-1);
    for (auto& [id, decoded] : decoded_) {
        for (auto& [step, chunk] : decoded.pitched) {
            Mix_FreeChunk(chunk);
        }
        if (decoded.original != nullptr) {
            Mix_FreeChunk(decoded.original);
        }
    }
    // Failure marks go too, so a clip that could not be decoded is tried again after a reset.
    decoded_.clear();
    channels_.fill({});
}

SdlMixerBackend::Decoded& SdlMixerBackend::Decode(const AudioClip& clip) {
    Decoded& decoded = decoded_[clip.id()];
    // A failed clip is remembered, so the error is logged once and not at every play.
    if (decoded.original != nullptr || decoded.failed) {
        return decoded;
    }
    const std::vector<uint8_t>& bytes = clip.encoded();
    SDL_RWops* in =
        bytes.empty() ? nullptr : SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The samples come out in the device's format and are complete on return, so the clip's bytes
    // are not needed afterwards. The 1 makes SDL_mixer close the reader, also on failure.
    decoded.original = in != nullptr ? Mix_LoadWAV_RW(in, 1) : nullptr;
    if (decoded.original == nullptr) {
        decoded.failed = true;
        Log::Error("Audio: clip {0} cannot be decoded: {1}", clip.name(),
                   bytes.empty() ? "it has no sound data" : Mix_GetError());
    }
    return decoded;
}

// Music is left to stream when it plays.
void SdlMixerBackend::Prepare(const AudioClip& clip) {
    if (!Streams(clip)) {
        Decode(clip);
    }
}

bool SdlMixerBackend::PlayStream(const AudioPlay& play) {
    StopStream();
    // Music is decoded while it plays and the reader does not copy, so the bytes are kept in
    // stream_ beside it. The old stream has to stop first because its bytes are replaced here.
    stream_.bytes = play.clip->encoded();
    SDL_RWops* in =
        stream_.bytes.empty()
            ? nullptr
            : SDL_RWFromConstMem(stream_.bytes.data(), static_cast<int>(stream_.bytes.size()));
    stream_.music = in != nullptr ? Mix_LoadMUS_RW(in, 1) : nullptr;
    if (stream_.music == nullptr) {
        Log::Error("Audio: clip {0} cannot be streamed: {1}", play.clip->name(),
                   stream_.bytes.empty() ? "it has no sound data" : Mix_GetError());
        StopStream();
        return false;
    }
    // Set before the start, so the first moments are not heard at the previous music's volume.
    Mix_VolumeMusic(MixVolume(play.gain));
    if (Mix_PlayMusic(stream_.music, play.loop ? -1 : 0) < 0) {
        Log::Warning("Audio: {0} cannot play: {1}", play.clip->name(), Mix_GetError());
        StopStream();
        return false;
    }
    // Set only once the music runs; a failed start leaves the stream free.
    stream_.source = play.source;
    return true;
}

void SdlMixerBackend::StopStream() {
    if (stream_.music != nullptr) {
        Mix_HaltMusic();
        Mix_FreeMusic(stream_.music);
    }
    // Comes last, since the music may read its bytes until it is freed.
    stream_ = {};
}

Mix_Chunk* SdlMixerBackend::ChunkFor(const AudioClip& clip, float pitch) {
    Decoded& decoded = Decode(clip);
    const int step = PitchStep(pitch);
    // A clip that failed to decode gives null here. A step of zero would mean a pitch of 0, by
    // which Resample would divide.
    if (decoded.original == nullptr || !canResample_ || step == PitchStep(1.0f) || step <= 0) {
        return decoded.original;
    }
    Mix_Chunk*& pitched = decoded.pitched[step];
    if (pitched == nullptr) {
        // Uses the rounded pitch, so the cached chunk does not depend on which exact pitch asked
        // first.
        pitched = Resample(*decoded.original, static_cast<float>(step) * kPitchStep);
    }
    // If resampling fails, the clip still plays at its own pitch.
    return pitched != nullptr ? pitched : decoded.original;
}

// Linear interpolation over interleaved 16-bit frames: a pitch of 2 plays in half the time,
// an octave up.
Mix_Chunk* SdlMixerBackend::Resample(const Mix_Chunk& original, float pitch) const {
    const size_t channels = static_cast<size_t>(deviceChannels_);
    const auto* in = reinterpret_cast<const Sint16*>(original.abuf);
    // A frame is one sample per channel: 400 bytes of stereo are 100 frames, which a pitch of 2
    // turns into 50.
    const size_t frames = original.alen / (sizeof(Sint16) * channels);
    const auto outFrames = static_cast<size_t>(static_cast<double>(frames) / pitch);
    if (frames == 0 || outFrames == 0) {
        return nullptr;
    }
    // Allocated with SDL_malloc because Mix_FreeChunk will release both blocks.
    auto* out = static_cast<Sint16*>(SDL_malloc(outFrames * channels * sizeof(Sint16)));
    auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    if (out == nullptr || chunk == nullptr) {
        // Either one may have succeeded; SDL_free accepts null.
        SDL_free(out);
        SDL_free(chunk);
        return nullptr;
    }
    for (size_t i = 0; i < outFrames; ++i) {
        const double at = static_cast<double>(i) * pitch;
        // At pitch 1.5 output frame 1 reads position 1.5, the even mix of frames 1 and 2. Past the
        // last frame there is no neighbour, so that frame is mixed with itself.
        const size_t a = std::min(static_cast<size_t>(at), frames - 1);
        const size_t b = std::min(a + 1, frames - 1);
        const double t = at - static_cast<double>(a);
        for (size_t c = 0; c < channels; ++c) {
            const double mixed = in[a * channels + c] * (1.0 - t) + in[b * channels + c] * t;
            out[i * channels + c] = static_cast<Sint16>(std::lround(mixed));
        }
    }
    chunk->allocated = 1;  // Mix_FreeChunk frees both
    chunk->abuf = reinterpret_cast<Uint8*>(out);
    chunk->alen = static_cast<Uint32>(outFrames * channels * sizeof(Sint16));
    // Full chunk volume leaves the loudness to the channel alone.
    chunk->volume = MIX_MAX_VOLUME;
    return chunk;
}

bool SdlMixerBackend::Sounding(int channel) const {
    // Mix_Playing is also true for a paused channel, so a paused sound keeps its place.
    return channels_[static_cast<size_t>(channel)].source != 0 && Mix_Playing(channel) != 0;
}

// A free channel in [first, end), else the least important sound no more important than the
// new one (the oldest among equals); -1 when every sound there matters more.
int SdlMixerBackend::FindChannel(int first, int end, const AudioPlay& play) const {
    int victim = -1;
    for (int c = first; c < end; ++c) {
        if (!Sounding(c)) {
            return c;
        }
        const Channel& ch = channels_[static_cast<size_t>(c)];
        // Lower numbers matter more. With channels at 50, 128 and 200 and a new sound at 100, the
        // 50 is skipped and the 200 gives way.
        if (ch.priority < play.priority) {
            continue;
        }
        const Channel* best = victim >= 0 ? &channels_[static_cast<size_t>(victim)] : nullptr;
        if (best == nullptr || ch.priority > best->priority ||
            (ch.priority == best->priority && ch.started < best->started)) {
            victim = c;
        }
    }
    return victim;
}

void SdlMixerBackend::Release(int channel) {
    Mix_HaltChannel(channel);
    // Clearing the entry keeps later calls for the old source from touching the channel's next
    // sound.
    channels_[static_cast<size_t>(channel)] = {};
}

void SdlMixerBackend::Play(const AudioPlay& play) {
    if (!play.clip) {
        return;
    }
    // There is only one music stream. While another source holds it, a clip that would stream is
    // decoded and played on a channel instead.
    const bool streamFree = stream_.source == 0 || stream_.source == play.source;
    if (!play.oneShot && Streams(*play.clip) && streamFree) {
        Stop(play.source);  // a voice it had on a channel
        PlayStream(play);
        return;
    }
    if (!play.oneShot && stream_.source == play.source) {
        StopStream();  // the source's voice moves from the stream to a channel
    }
    // Fetched before any channel is released, so a clip that cannot be decoded cuts off no sound
    // on a channel.
    Mix_Chunk* chunk = ChunkFor(*play.clip, play.pitch);
    if (chunk == nullptr) {
        return;  // reported when decoding failed
    }
    int channel = -1;
    if (play.oneShot) {
        channel = FindChannel(kVoiceChannels, kChannelCount, play);
    } else {
        // A source has one voice, so its own channel is reused whatever the priorities.
        for (int c = 0; c < kVoiceChannels && channel < 0; ++c) {
            if (channels_[static_cast<size_t>(c)].source == play.source) {
                channel = c;
            }
        }
        if (channel < 0) {
            channel = FindChannel(0, kVoiceChannels, play);
        }
    }
    if (channel < 0) {
        return;  // every channel holds a more important sound
    }
    Release(channel);
    // A channel keeps its volume from sound to sound, so it is set for each play.
    Mix_Volume(channel, MixVolume(play.gain));
    if (Mix_PlayChannel(channel, chunk, play.loop ? -1 : 0) < 0) {
        Log::Warning("Audio: {0} cannot play: {1}", play.clip->name(), Mix_GetError());
        return;
    }
    // Written only after a successful start; otherwise the entry stays empty from Release. The
    // rising count lets FindChannel tell which sound is oldest.
    channels_[static_cast<size_t>(channel)] = {play.source, play.volumeScale, play.priority,
                                               ++plays_, chunk};
}

void SdlMixerBackend::Pause(int64_t source) {
    if (stream_.source == source) {
        Mix_PauseMusic();
    }
    for (int c = 0; c < kChannelCount; ++c) {
        if (channels_[static_cast<size_t>(c)].source == source) {
            Mix_Pause(c);
        }
    }
}

void SdlMixerBackend::Resume(int64_t source) {
    if (stream_.source == source) {
        Mix_ResumeMusic();
    }
    for (int c = 0; c < kChannelCount; ++c) {
        if (channels_[static_cast<size_t>(c)].source == source) {
            Mix_Resume(c);
        }
    }
}

void SdlMixerBackend::Stop(int64_t source) {
    if (stream_.source == source) {
        StopStream();
    }
    for (int c = 0; c < kChannelCount; ++c) {
        if (channels_[static_cast<size_t>(c)].source == source) {
            Release(c);
        }
    }
}

bool SdlMixerBackend::IsPlaying(int64_t source) const {
    if (stream_.source == source) {
        // Mix_PlayingMusic stays true during a pause, so the pause is asked for separately.
        return Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
    }
    // Only voice channels are searched, so one-shots do not make a source count as playing.
    for (int c = 0; c < kVoiceChannels; ++c) {
        const Channel& ch = channels_[static_cast<size_t>(c)];
        if (ch.source == source) {
            return Mix_Playing(c) != 0 && Mix_Paused(c) == 0 && Mix_GetChunk(c) == ch.chunk;
        }
    }
    return false;
}

void SdlMixerBackend::SetGain(int64_t source, float gain) {
    if (stream_.source == source) {
        Mix_VolumeMusic(MixVolume(gain));
    }
    for (int c = 0; c < kChannelCount; ++c) {
        const Channel& ch = channels_[static_cast<size_t>(c)];
        if (ch.source == source) {
            // One-shots keep their own scale: a gain of 0.5 at scale 0.4 plays at 0.2.
            Mix_Volume(c, MixVolume(c < kVoiceChannels ? gain : gain * ch.volumeScale));
        }
    }
}

int SdlMixerBackend::CachedChunkCount(const AudioClip& clip) const {
    auto it = decoded_.find(clip.id());
    if (it == decoded_.end() || it->second.original == nullptr) {
        return 0;
    }
    // The original plus one per pitch step: two other pitches make 3.
    return 1 + static_cast<int>(it->second.pitched.size());
}

int SdlMixerBackend::SoundingOneShots() const {
    int count = 0;
    for (int c = kVoiceChannels; c < kChannelCount; ++c) {
        // Paused one-shots are counted, finished ones are not.
        count += Sounding(c) ? 1 : 0;
    }
    return count;
}

}  // namespace engine
