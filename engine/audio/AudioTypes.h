#pragma once

#include "engine/audio/AudioClipLoader.h"

namespace engine {

// Lets the asset store read sound files (".wav", ".ogg") as AudioClips and mixer files
// ({"type": "AudioMixer", ...}), and template files set an AudioSource's fields:
//   {"type": "AudioSource", "clip": "Audio/Music/gameplay", "loop": true, "volume": 0.8,
//    "pitch": 1, "priority": 0, "playOnAwake": false,
//    "output": {"mixer": "Audio/GameMixer", "group": "Master/Music"}}
// Call once at start-up, like every module's registration. A run that plays nothing keeps only
// the clips' lengths (Sound::LengthOnly).
void RegisterAudioTypes(Sound sound = Sound::Kept);

}  // namespace engine
