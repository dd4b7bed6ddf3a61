/*
 * Connects audio to the asset store and to template files. RegisterAudioTypes installs a loader
 * for clips, a loader for mixers and the field table of AudioSource. When a template is read,
 * ReadClip and ReadOutput turn paths into loaded assets through the context's store; a failed
 * lookup is reported at its JSON pointer and leaves that setting of the source as it was.
 */
#include "engine/audio/AudioTypes.h"

#include <memory>
#include <string>

#include "engine/audio/AudioClipLoader.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Reflect.h"

namespace engine {
namespace {

std::string StemOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "Audio/GameMixer" gives "GameMixer"; an extension, if present, is kept.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void ReadClip(AudioSource& source, const Json& value, ReadContext& context,
              const std::string& pointer) {
    std::string path;
    bool isNull = false;
    if (!reading::AssetPath(value, path, isNull, context, pointer) || isNull) {
        return;
    }
    const AudioClip* clip =
        context.store() != nullptr ? context.store()->Load<AudioClip>(path) : nullptr;
    if (clip == nullptr) {
        context.Error(pointer, "no audio clip \"" + path + "\"");
        return;
    }
    // Store assets live as long as the store; the source only borrows the clip.
    source.SetClip(std::shared_ptr<const AudioClip>(clip, [](const AudioClip*) {}));
}

void ReadOutput(AudioSource& source, const Json& value, ReadContext& context,
                const std::string& pointer) {
    // An explicit null is allowed and leaves the source's output unchanged.
    if (value.is_null()) {
        return;
    }
    if (!value.is_object() || !value.contains("mixer") || !value["mixer"].is_string() ||
        !value.contains("group") || !value["group"].is_string()) {
        context.Error(pointer, "expected {\"mixer\": path, \"group\": \"Master/SFX\"}");
        return;
    }
    const std::string mixerPath = value["mixer"].get<std::string>();
    AudioMixer* mixer =
        context.store() != nullptr ? context.store()->Load<AudioMixer>(mixerPath) : nullptr;
    if (mixer == nullptr) {
        context.Error(ReadContext::Child(pointer, "mixer"), "no mixer \"" + mixerPath + "\"");
        return;
    }
    // The group may be given in short form, "SFX" for "Master/SFX". With several matches the first
    // one added is taken: "Master/SFX" also matches "Master/SFX/UI", but a parent is always added
    // before its children, so the group itself comes first.
    auto groups = mixer->FindMatchingGroups(value["group"].get<std::string>());
    if (groups.empty()) {
        context.Error(ReadContext::Child(pointer, "group"), "no such group in the mixer");
        return;
    }
    source.SetOutputAudioMixerGroup(groups.front());
}

}  // namespace

void RegisterAudioTypes(Sound sound) {
    // The setting is captured by value because the loader runs long after this function has
    // returned.
    AssetStore::RegisterLoader<AudioClip>(
        "AudioClip", {".wav", ".ogg"}, [sound](ReadContext& context) -> std::unique_ptr<AudioClip> {
            auto clip = AudioClipLoader::Load(context.file(), sound);
            if (!clip) {
                context.Error("", "not a sound this game plays (PCM WAV or Ogg Vorbis)");
            }
            return clip;
        });
    AssetStore::RegisterLoader<AudioMixer>(
        "AudioMixer", {".json"}, [](ReadContext& context) -> std::unique_ptr<AudioMixer> {
            std::optional<Json> json = context.ReadJson();
            if (!json) {
                return nullptr;
            }
            // The type is compared only once the JSON is known to be an object that has one;
            // dereferencing the end iterator would be invalid.
            auto type = json->is_object() ? json->find("type") : json->end();
            if (!json->is_object() || type == json->end() || *type != "AudioMixer") {
                // A JSON file of another type is not reported as an error here: its type is passed
                // on, or "template" when it has no type string.
                context.SetOtherKind(json->is_object() && type != json->end() && type->is_string()
                                         ? type->get<std::string>()
                                         : std::string("template"));
                return nullptr;
            }
            auto mixer =
                AudioMixer::FromJson(*json, context.displayFile(), StemOf(context.assetPath()));
            if (!mixer) {
                context.Error("", "malformed mixer");
            }
            return mixer;
        });
    // Plain values go through the setters, which hold the limits: a volume of 1.5 is stored as 1.
    // The clip and the output need a lookup in the store, so they have readers of their own.
    Reflect<AudioSource>("AudioSource")
        .Custom("clip", ReadClip)
        .Property("loop", &AudioSource::loop, &AudioSource::SetLoop)
        .Property("volume", &AudioSource::volume, &AudioSource::SetVolume)
        .Property("pitch", &AudioSource::pitch, &AudioSource::SetPitch)
        .Property("priority", &AudioSource::priority, &AudioSource::SetPriority)
        .Property("playOnAwake", &AudioSource::playOnAwake, &AudioSource::SetPlayOnAwake)
        .Custom("output", ReadOutput);
}

}  // namespace engine
