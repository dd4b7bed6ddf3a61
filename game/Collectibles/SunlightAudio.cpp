/*
 * Fetches the audio service anew on each call, so the caller needs no reference to it.
 */
#include "game/Collectibles/SunlightAudio.h"

#include "engine/core/Log.h"
#include "game/Managers/AudioManager.h"

namespace lawnkeep {

void SunlightAudio::PlaySunCollectSound() {
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlaySFX("points", 1.0f);
        return;
    }
    engine::Log::Info("播放阳光收集音效");
}

}  // namespace lawnkeep
