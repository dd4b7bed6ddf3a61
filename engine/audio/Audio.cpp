/*
 * Holds the one current backend and the list of registered sources, and drives both once a frame.
 * Open swaps in the platform's device and Close brings back a null backend, so the pointer stays
 * non-null and backend() can dereference it unchecked. Each source stores its own slot in the
 * list, which lets it leave without a search.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"

namespace engine {

// Never destroyed: sources may still stop their sound while the program's statics go away.
std::unique_ptr<AudioBackend>& Audio::Current() {
    static auto* current = new std::unique_ptr<AudioBackend>(
        std::make_unique<NullAudioBackend>(NullAudioBackend::Record::Nothing));
    return *current;
}

std::vector<AudioSource*>& Audio::Sources() {
    static auto* sources = new std::vector<AudioSource*>();
    return *sources;
}

AudioBackend& Audio::backend() {
    return *Current();
}

void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
    Current() = backend ? std::move(backend)
                        : std::make_unique<NullAudioBackend>(NullAudioBackend::Record::Nothing);
}

bool Audio::Open() {
    // Wrapped in a string_view to compare the text; two plain char pointers would compare
    // addresses.
    if (Current()->name() == std::string_view(kDeviceBackendName)) {
        return true;
    }
    std::string error;
    Platform* platform = Platform::Get();
    std::unique_ptr<AudioBackend> device =
        platform != nullptr ? platform->OpenAudio(error) : nullptr;
    // Without a platform OpenAudio did not run, so error is still empty and the reason is fetched
    // here.
    if (platform == nullptr) {
        error = Platform::problem();
    }
    if (!device) {
        if (!warnedNoDevice_) {
            warnedNoDevice_ = true;
            Log::Warning("Audio: no sound device ({0}); playing silently", error);
        }
        return false;
    }
    SetBackend(std::move(device));
    return true;
}

void Audio::Close() {
    SetBackend(nullptr);
}

void Audio::Prepare(const AudioClip& clip) {
    backend().Prepare(clip);
}

void Audio::Register(AudioSource* source) {
    if (source->registryIndex_ < 0) {
        source->registryIndex_ = static_cast<int>(Sources().size());
        Sources().push_back(source);
    }
}

// Swap-remove: the order of upkeep does not matter.
void Audio::Unregister(AudioSource* source) {
    std::vector<AudioSource*>& sources = Sources();
    const auto index = static_cast<size_t>(source->registryIndex_);
    if (source->registryIndex_ >= 0 && index < sources.size() && sources[index] == source) {
        // From [a, b, c], removing a puts c in slot 0 with index 0. If the source is itself the
        // last entry this assigns it to itself, and the -1 set at the end still wins.
        sources[index] = sources.back();
        sources[index]->registryIndex_ = source->registryIndex_;
        sources.pop_back();
    }
    source->registryIndex_ = -1;
}

void Audio::Step() {
    backend().Update(Time::unscaledDeltaTime());
    for (AudioSource* source : Sources()) {
        source->PushGain();
    }
}

void Audio::Reset() {
    // Register looks only at the sign of the index, so a source that outlives the reset could not
    // register again if it kept its old one.
    for (AudioSource* source : Sources()) {
        source->registryIndex_ = -1;
    }
    Sources().clear();
    backend().Reset();
}

}  // namespace engine
