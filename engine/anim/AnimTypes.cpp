/*
 * Connects animation data to the asset store and to template files. Registration adds one loader
 * for clips and one for controllers, both on `.json`, so each first checks the file's "type" and
 * then hands the parsed JSON to AnimationJsonReader. A controller fetches its clips through the
 * same store, and an Animator read from a template fetches its controller there too. Clips and
 * controllers stay owned by the store; what is handed on are non-owning pointers.
 */
#include "engine/anim/AnimTypes.h"

#include <memory>
#include <string>

#include "engine/anim/AnimationJsonReader.h"
#include "engine/anim/Animator.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Reflect.h"

namespace engine {
namespace {

// Store assets live as long as the store; animators only borrow them.
template <class T>
std::shared_ptr<const T> Borrowed(const T* asset) {
    // The deleter does nothing, so the last copy going away leaves the asset in place. In return,
    // no copy may be used after the store has dropped the asset.
    return std::shared_ptr<const T>(asset, [](const T*) {});
}

// The last part of the path, used as the asset's name: "Animations/Zombie/Zombie" gives "Zombie",
// and a path without a slash is returned whole.
std::string StemOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The parsed file when it is of `kind`; another kind is passed to the loader that owns it.
std::optional<Json> JsonOfKind(ReadContext& context, const char* kind) {
    // Text that gives no JSON ends here without naming another kind; only a parsed file of the
    // wrong kind reaches SetOtherKind.
    std::optional<Json> json = context.ReadJson();
    if (!json) {
        return std::nullopt;
    }
    auto type = json->is_object() ? json->find("type") : json->end();
    // The order of the tests matters: `*type` may be read only once the value is known to be an
    // object that has the key.
    if (!json->is_object() || type == json->end() || *type != kind) {
        // A controller file asked for as a clip is reported as "AnimatorController". An array, or
        // an object whose "type" is absent or not a string, is reported as "template".
        context.SetOtherKind(json->is_object() && type != json->end() && type->is_string()
                                 ? type->get<std::string>()
                                 : std::string("template"));
        return std::nullopt;
    }
    return json;
}

// The returned function holds the context by reference, so it may be used only while the loader
// call that owns the context is running.
AnimationJsonReader::Report ToContext(ReadContext& context) {
    return [&context](const std::string& pointer, const std::string& message) {
        context.Error(pointer, message);
    };
}

}  // namespace

void RegisterAnimTypes() {
    AssetStore::RegisterLoader<AnimationClip>(
        "AnimationClip", {".json"}, [](ReadContext& context) -> std::unique_ptr<AnimationClip> {
            std::optional<Json> json = JsonOfKind(context, "AnimationClip");
            if (!json) {
                return nullptr;
            }
            auto clip = AnimationJsonReader::ReadClip(
                *json, context.displayFile(), StemOf(context.assetPath()), ToContext(context));
            // The clip is moved out of the reader's result into an object of its own for the
            // store; a failed read yields null.
            return clip ? std::make_unique<AnimationClip>(std::move(*clip)) : nullptr;
        });
    AssetStore::RegisterLoader<AnimatorController>(
        "AnimatorController", {".json"},
        [](ReadContext& context) -> std::unique_ptr<AnimatorController> {
            std::optional<Json> json = JsonOfKind(context, "AnimatorController");
            if (!json) {
                return nullptr;
            }
            AssetStore* store = context.store();
            // Resolves the clip paths met while reading a controller. Without a store, or when the
            // clip does not load, it answers null and leaves the reader to deal with it.
            auto clips = [store](const std::string& path) -> std::shared_ptr<const AnimationClip> {
                const AnimationClip* clip =
                    store != nullptr ? store->Load<AnimationClip>(path) : nullptr;
                return clip != nullptr ? Borrowed(clip) : nullptr;
            };
            auto controller = AnimationJsonReader::ReadController(*json, context.displayFile(),
                                                                  StemOf(context.assetPath()),
                                                                  clips, ToContext(context));
            return controller ? std::make_unique<AnimatorController>(std::move(*controller))
                              : nullptr;
        });
    Reflect<Animator>("Animator")
        .Custom("controller",
                [](Animator& animator, const Json& value, ReadContext& context,
                   const std::string& pointer) {
                    std::string path;
                    bool isNull = false;
                    // A null value, or one that gives no path, returns before SetController, so
                    // the animator keeps the controller it had.
                    if (!reading::AssetPath(value, path, isNull, context, pointer) || isNull) {
                        return;
                    }
                    const AnimatorController* controller =
                        context.store() != nullptr ? context.store()->Load<AnimatorController>(path)
                                                   : nullptr;
                    // A context without a store ends here as well, with the same error as an
                    // unknown path.
                    if (controller == nullptr) {
                        context.Error(pointer, "no animator controller \"" + path + "\"");
                        return;
                    }
                    animator.SetController(Borrowed(controller));
                })
        .Property("speed", &Animator::speed, &Animator::SetSpeed)
        .Property("applyRootMotion", &Animator::applyRootMotion, &Animator::SetApplyRootMotion)
        .Property("keepStateOnDisable", &Animator::keepStateOnDisable,
                  &Animator::SetKeepStateOnDisable);
}

}  // namespace engine
