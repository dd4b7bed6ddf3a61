#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/core/Component.h"

namespace engine {

// Sounds clips for its object through the current audio backend: one voice (Play, with loop,
// pause and stop) and any number of one-shots over it. What is heard is volume x the output
// group's gain; changes to either reach the sound within the frame.
class AudioSource final : public ComponentOf<AudioSource, Component> {
public:
    AudioSource() = default;
    AudioSource(const AudioSource& other);  // the settings; the copy is silent
    ~AudioSource() override;

    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
    // Takes effect at the next Play.
    void SetClip(std::shared_ptr<const AudioClip> clip) { clip_ = std::move(clip); }
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    float volume() const { return volume_; }
    void SetVolume(float volume);  // clamped to 0..1
    float pitch() const { return pitch_; }
    void SetPitch(float pitch);  // clamped to 0.1..3; takes effect at the next play
    int priority() const { return priority_; }
    void SetPriority(int priority);  // 0 (most important) ..256
    const std::shared_ptr<AudioMixerGroup>& outputAudioMixerGroup() const { return output_; }
    void SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group) {
        output_ = std::move(group);
    }
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

    // Plays the clip from its start on the source's voice.
    void Play();
    void Pause();
    void UnPause();
    // Silences the voice and the one-shots.
    void Stop();
    bool isPlaying() const;
    // Plays `clip` once over whatever the source is playing, at volume x volumeScale.
    void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);

    // volume x the output group's gain.
    float EffectiveGain() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Audio;
    bool CanPlay(const char* what) const;
    // Sends the gain to the backend when it changed since the last time.
    void PushGain();

    std::shared_ptr<const AudioClip> clip_;
    std::shared_ptr<AudioMixerGroup> output_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    int priority_ = 128;
    bool loop_ = false;
    bool playOnAwake_ = false;

    float pushedGain_ = -1.0f;
    bool sounding_ = false;  // something was played since the last Stop
    int registryIndex_ = -1;
};

}  // namespace engine
