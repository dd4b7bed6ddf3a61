#pragma once

namespace lawnkeep {

// The sound of a collected sun token.
class SunlightAudio {
public:
    // "points" through the audio service, or an info line when there is none.
    static void PlaySunCollectSound();
};

}  // namespace lawnkeep
