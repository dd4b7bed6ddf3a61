#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/data/ContentIndex.h"
#include "engine/data/DataAsset.h"
#include "engine/data/ReadContext.h"

namespace engine {

class GameObject;
class Scene;

// The game's content, read from files under one root folder and addressed by paths without
// extension ("config/Level/Level_1", "Prefabs/Zombies/ConeZombie").
//
//   store.Load<LevelConfigSO>("config/Level/Level_1")   // a data asset, or null
//   store.Load<GameObject>("Prefabs/Zombies/ConeZombie") // a template root, or null
//   store.LoadAll<AudioClip>("Audio", true)              // with sub-folders
//
// Assets are cached and live as long as the store, so components may keep plain pointers to
// them; a data asset loaded twice is the same object, and run-time changes to it last for the
// run without being written back. Templates live in a scene of the store that never runs.
// A path that is absolute, has a "." or ".." step, or otherwise leads outside the root is
// refused with an error and never opened.
//
// Other modules add their asset types once per run:
//
//   AssetStore::RegisterLoader<Texture>("Texture", {".png"},
//       [](ReadContext& context) -> std::unique_ptr<Texture> { ... context.file() ... });
class AssetStore {
public:
    template <class T>
    using Loader = std::function<std::unique_ptr<T>(ReadContext& context)>;

    // Extensions are tried in the order given. Registering a type again replaces its loader.
    template <class T>
    static void RegisterLoader(std::string typeName, std::vector<std::string> extensions,
                               Loader<T> loader) {
        RegisterErased(std::type_index(typeid(T)), std::move(typeName), std::move(extensions),
                       [loader = std::move(loader)](ReadContext& context) {
                           return std::shared_ptr<void>(loader(context));
                       });
    }

    explicit AssetStore(std::filesystem::path root);
    ~AssetStore();
    AssetStore(const AssetStore&) = delete;
    AssetStore& operator=(const AssetStore&) = delete;

    const std::filesystem::path& root() const { return root_; }

    // The asset, or null (an error says why).
    template <class T>
    [[nodiscard]] T* Load(std::string_view path) {
        if constexpr (std::is_base_of_v<DataAsset, T>) {
            return static_cast<T*>(LoadDataAsset(path, std::type_index(typeid(T)), IsA<T>));
        } else {
            return static_cast<T*>(
                LoadErased(std::type_index(typeid(T)), path, TypeName(std::type_index(typeid(T)))));
        }
    }

    // Every asset of the type in the folder ("" is the root), ordered by asset path in byte
    // order ("a/Level_10" before "a/Level_2"), files of sub-folders among them when asked.
    // Files that fail to load are left out; files of another kind are passed over.
    template <class T>
    std::vector<T*> LoadAll(std::string_view folder, bool recursive = false) {
        std::vector<T*> assets;
        if constexpr (std::is_base_of_v<DataAsset, T>) {
            for (void* asset :
                 LoadAllErased(std::type_index(typeid(DataAsset)), folder, recursive)) {
                if (T* typed = dynamic_cast<T*>(static_cast<DataAsset*>(asset))) {
                    assets.push_back(typed);
                }
            }
        } else {
            for (void* asset : LoadAllErased(std::type_index(typeid(T)), folder, recursive)) {
                assets.push_back(static_cast<T*>(asset));
            }
        }
        return assets;
    }

    // The template another one extends, or null with the reason in `why`: no such template, a
    // chain of bases that leads back to a template being read, or a base that has errors of its
    // own (reported by its file). Unlike Load, it reports nothing itself.
    const GameObject* LoadBase(std::string_view path, std::string& why);

    // Builds "Scenes/<name>.json" into the scene; false (with errors) when it cannot. In a
    // running scene the half-built objects are destroyed; the owner of a scene that does not
    // run drops it.
    [[nodiscard]] bool BuildScene(const std::string& name, Scene& scene);

    // Every error reported by this store so far, in order.
    const std::vector<std::string>& errors() const { return errors_; }

    // Loads every file under the root with every loader its extension has, and every scene,
    // and returns the errors that gave (empty when the content is sound).
    std::vector<std::string> ValidateAll();

    // The store game code reaches; null before Initialize.
    static AssetStore* Main();
    // Makes the main store and has SceneManager::LoadScene(name) build "Scenes/<name>.json".
    static AssetStore& Initialize(std::filesystem::path root);
    static void Shutdown();

    // The type name loaders and messages use ("Sprite"); the C++ name when unregistered.
    static std::string TypeName(std::type_index type);

private:
    using ErasedLoader = std::function<std::shared_ptr<void>(ReadContext&)>;
    struct LoaderEntry {
        std::string typeName;
        std::vector<std::string> extensions;
        ErasedLoader load;
    };
    struct Cached {
        std::shared_ptr<void> asset;  // null when the file failed
        std::string otherKind;
    };
    using Key = std::pair<std::type_index, std::string>;

    template <class T>
    static bool IsA(const DataAsset* asset) {
        return dynamic_cast<const T*>(asset) != nullptr;
    }

    static void RegisterErased(std::type_index type, std::string typeName,
                               std::vector<std::string> extensions, ErasedLoader load);
    static std::map<std::type_index, LoaderEntry>& Loaders();

    // `wanted` names the requested type in messages.
    void* LoadErased(std::type_index type, std::string_view path, const std::string& wanted);
    [[nodiscard]] DataAsset* LoadDataAsset(std::string_view path, std::type_index wanted,
                                           bool (*isA)(const DataAsset*));
    std::vector<void*> LoadAllErased(std::type_index type, std::string_view folder, bool recursive);
    // The cache entry, loading on first use; null when the type has no loader or the path
    // is refused.
    const Cached* Fetch(std::type_index type, const std::string& path);
    // The loader's asset; whatever it throws becomes an error of the file.
    static std::shared_ptr<void> LoadGuarded(const LoaderEntry& entry, ReadContext& context);
    void ReadScene(ReadContext& context, Scene& scene, std::vector<GameObject*>& roots);
    const LoaderEntry* EntryFor(std::type_index type) const;
    // The file of the first extension that is there; `inside` when the index vouches that it
    // lies inside the root.
    std::filesystem::path FindFile(const LoaderEntry& entry, const std::string& path, bool& inside);
    bool InsideRoot(const std::filesystem::path& file) const;
    // The asset paths of the folder's files with the entry's extensions; false when the index
    // cannot vouch for the folder, which is then walked and checked file by file.
    bool ListIndexed(const LoaderEntry& entry, const std::string& folder, bool recursive,
                     std::vector<std::string>& paths);
    // Where a folder really is, worked out once per folder: start-up reads hundreds of files.
    std::filesystem::path RealFolder(const std::filesystem::path& folder) const;
    std::string DisplayName(const std::filesystem::path& file) const;
    void Report(const std::string& message);

    std::shared_ptr<void> ReadTemplate(ReadContext& context);
    std::shared_ptr<void> ReadDataAsset(ReadContext& context);

    std::filesystem::path root_;
    std::string rootPrefix_;  // the root with a closing "/", or empty
    std::filesystem::path canonicalRoot_;
    mutable std::map<std::filesystem::path, std::filesystem::path> realFolders_;
    ContentIndex index_;
    std::map<std::type_index, LoaderEntry> ownKinds_;  // templates and data assets
    std::vector<std::unique_ptr<Scene>> templates_;    // one non-running scene per template
    std::map<Key, Cached> cache_;
    std::set<Key> loading_;  // for reference cycles between files
    std::vector<std::string> errors_;
};

}  // namespace engine
