#pragma once

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using Json = nlohmann::json;

class AssetStore;
class GameObject;

// What a reader knows while it turns one file into an asset: the store it reads for, which
// file, where in the JSON it is, the errors so far, and the object references that wait for
// the whole tree to exist. Loaders of other modules get one too.
class ReadContext {
public:
    // A reference field's setter; false when the target lacks what the field needs.
    using Assign = std::function<bool(GameObject* target)>;

    ReadContext(AssetStore* store, std::string assetPath, std::filesystem::path file,
                std::string displayFile);

    AssetStore* store() const { return store_; }
    // "Prefabs/Zombies/ConeZombie"
    const std::string& assetPath() const { return assetPath_; }
    // The file on disk, for loaders that hand it to a library (images, sounds).
    const std::filesystem::path& file() const { return file_; }
    // The file as messages name it: "content/Prefabs/Zombies/ConeZombie.json".
    const std::string& displayFile() const { return displayFile_; }

    // Logs "<file>: <pointer>: <message>" and marks the asset as failed.
    void Error(std::string_view pointer, std::string_view message);
    bool failed() const { return !errors_.empty(); }
    const std::vector<std::string>& errors() const { return errors_; }

    // A loader that finds the file holds another kind of asset says so; a single Load reports
    // it, LoadAll of a folder passes over it quietly.
    void SetOtherKind(std::string kind) { otherKind_ = std::move(kind); }
    const std::string& otherKind() const { return otherKind_; }

    // The whole file; an unreadable file gives one error.
    [[nodiscard]] std::optional<std::string> ReadText();
    // ReadText, then parse; malformed JSON, or a number beyond a double, gives one error with
    // its line and column.
    [[nodiscard]] std::optional<Json> ReadJson();

    // References to objects of the tree being read, by path relative to the holder
    // ("Head/Eye", "..", "../Arm", "/Root/Child" from the tree's roots).
    void DeferReference(GameObject* holder, std::string path, std::string pointer,
                        std::string wanted, Assign assign);
    // The object whose components are being read; null outside templates and scenes.
    GameObject* holder() const { return holder_; }
    void SetHolder(GameObject* holder) { holder_ = holder; }
    // Resolves every deferred reference against the finished tree; dangling ones are errors.
    void ResolveReferences(const std::vector<GameObject*>& roots);

    // JSON pointer helpers: Child("/components", 2) == "/components/2".
    static std::string Child(std::string_view pointer, std::string_view key);
    static std::string Child(std::string_view pointer, size_t index);

private:
    struct Pending {
        GameObject* holder;
        std::string path;
        std::string pointer;
        std::string wanted;
        Assign assign;
    };

    AssetStore* store_;
    std::string assetPath_;
    std::filesystem::path file_;
    std::string displayFile_;
    std::vector<std::string> errors_;
    std::string otherKind_;
    std::vector<Pending> pending_;
    GameObject* holder_ = nullptr;
};

}  // namespace engine
