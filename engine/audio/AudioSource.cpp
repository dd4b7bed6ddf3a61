/*
 * Turns a source's settings into AudioPlay requests for the current backend, which knows the
 * source only by its instance ID. The sounding_ flag is set by Play and PlayOneShot and cleared by
 * Stop; while it is false, pause, resume, stop and gain calls are not sent on. PushGain compares
 * the current gain with pushedGain_, so the backend hears only of changes.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"

namespace engine {

// The playing state keeps its defaults, so the copy does not take over the original's voice or its
// place in the registry.
AudioSource::AudioSource(const AudioSource& other)
    : ComponentOf(other),
      clip_(other.clip_),
      output_(other.output_),
      volume_(other.volume_),
      pitch_(other.pitch_),
      priority_(other.priority_),
      loop_(other.loop_),
      playOnAwake_(other.playOnAwake_) {}

AudioSource::~AudioSource() {
    Audio::Unregister(this);
    if (sounding_) {
        Audio::backend().Stop(GetInstanceID());
    }
}

void AudioSource::SetVolume(float volume) {
    volume_ = Mathf::Clamp01(volume);
}

void AudioSource::SetPitch(float pitch) {
    pitch_ = Mathf::Clamp(pitch, 0.1f, 3.0f);
}

void AudioSource::SetPriority(int priority) {
    priority_ = Mathf::Clamp(priority, 0, 256);
}

float AudioSource::EffectiveGain() const {
    return output_ ? volume_ * output_->gain() : volume_;
}

bool AudioSource::CanPlay(const char* what) const {
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource on {0}: cannot {1} while disabled or inactive", name(), what);
        return false;
    }
    return true;
}

void AudioSource::Play() {
    if (!clip_ || !CanPlay("play")) {
        return;
    }
    AudioPlay play;
    play.source = GetInstanceID();
    play.sourceName = name();
    play.clip = clip_;
    play.volume = volume_;
    play.gain = EffectiveGain();
    play.pitch = pitch_;
    play.priority = priority_;
    play.loop = loop_;
    Audio::backend().Play(play);
    pushedGain_ = play.gain;
    sounding_ = true;
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!clip) {
        Log::Warning("AudioSource on {0}: PlayOneShot without a clip", name());
        return;
    }
    if (!CanPlay("play a one-shot")) {
        return;
    }
    // Written so that a negative scale and NaN both become 0. There is no upper limit here.
    const float scale = volumeScale > 0.0f ? volumeScale : 0.0f;
    AudioPlay play;
    play.source = GetInstanceID();
    play.sourceName = name();
    play.clip = std::move(clip);
    play.volumeScale = scale;
    play.volume = volume_ * scale;
    play.gain = EffectiveGain() * scale;
    play.pitch = pitch_;
    play.priority = priority_;
    play.oneShot = true;
    Audio::backend().Play(play);
    // The unscaled gain is stored because SetGain applies each one-shot's own scale. When
    // something already sounds, pushedGain_ must stay: if the volume just fell from 1 to 0.5,
    // overwriting it would hide the change from PushGain and the voice would stay at 1.
    if (!sounding_) {
        pushedGain_ = EffectiveGain();
    }
    sounding_ = true;
}

void AudioSource::Pause() {
    // The flag stays set while paused, so UnPause and Stop still reach the backend.
    if (sounding_) {
        Audio::backend().Pause(GetInstanceID());
    }
}

void AudioSource::UnPause() {
    if (sounding_) {
        Audio::backend().Resume(GetInstanceID());
    }
}

void AudioSource::Stop() {
    if (sounding_) {
        Audio::backend().Stop(GetInstanceID());
        sounding_ = false;
    }
}

bool AudioSource::isPlaying() const {
    return sounding_ && Audio::backend().IsPlaying(GetInstanceID());
}

void AudioSource::PushGain() {
    const float gain = EffectiveGain();
    if (sounding_ && gain != pushedGain_) {
        Audio::backend().SetGain(GetInstanceID(), gain);
        pushedGain_ = gain;
    }
}

void AudioSource::OnEnable() {
    Audio::Register(this);
    if (playOnAwake_) {
        Play();
    }
}

// An inactive object makes no sound.
void AudioSource::OnDisable() {
    Stop();
    Audio::Unregister(this);
}

}  // namespace engine
