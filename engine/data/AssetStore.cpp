/*
 * Turns content paths into cached assets read from files below one root folder. A request has its
 * path checked, then Fetch looks in the cache, picks the loader for the type, finds the file and
 * runs the loader with a ReadContext, whose errors end up in errors_. Templates and data assets
 * use loaders bound to the store; other types come from a table shared by all stores, which has to
 * be filled before they are requested. Scenes go through BuildScene instead and are read anew on
 * each call. While a file is being fetched its key sits in loading_, which stops reference cycles
 * from recursing without end.
 */
#include "engine/data/AssetStore.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/data/ContentPath.h"
#include "engine/data/JsonText.h"
#include "engine/data/ObjectTreeReader.h"
#include "engine/data/TypeRegistry.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

const std::string kJson = ".json";

// Created on first use and null until Initialize fills it.
std::unique_ptr<AssetStore>& MainStore() {
    static std::unique_ptr<AssetStore> store;
    return store;
}

// Empty for a missing type, a type that is not a string and JSON that is not an object.
// ReadTemplate and ValidateAll take an empty type to mean a template.
std::string TypeOf(const Json& json) {
    auto type = json.find("type");
    return json.is_object() && type != json.end() && type->is_string() ? type->get<std::string>()
                                                                       : std::string();
}

// The type a JSON file names, read quietly: the loader it picks reports a bad file, once.
std::string TypeOfFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string ignored;
    std::optional<Json> json = JsonText::Parse(text.str(), ignored);
    return json ? TypeOf(*json) : std::string();
}

// The last step of an asset path: "Prefabs/Zombies/ConeZombie" gives "ConeZombie". Templates and
// data assets are named by it.
std::string StemOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Members are initialised in the order the class declares them. root_ comes first there, so the
// prefix and the index can be made from it.
AssetStore::AssetStore(fs::path root)
    : root_(std::move(root)), rootPrefix_(root_.string()), index_(root_) {
    // The root joined with a path, spelled as the path type joins them, in one parse.
    if (!rootPrefix_.empty() && rootPrefix_.back() != '/') {
        // An empty root keeps an empty prefix, since a lone "/" would turn every relative path
        // into an absolute one.
        rootPrefix_ += '/';
    }
    // Resolved once, because InsideRoot compares resolved paths with it.
    std::error_code error;
    canonicalRoot_ = fs::weakly_canonical(fs::absolute(root_, error), error);
    // These two loaders capture this store, so they live in the store rather than in the shared
    // table, where they would outlive it.
    ownKinds_.emplace(std::type_index(typeid(GameObject)),
                      LoaderEntry{"template", {kJson}, [this](ReadContext& context) {
                                      return ReadTemplate(context);
                                  }});
    ownKinds_.emplace(std::type_index(typeid(DataAsset)),
                      LoaderEntry{"data asset", {kJson}, [this](ReadContext& context) {
                                      return ReadDataAsset(context);
                                  }});
}

AssetStore::~AssetStore() {
    // Template components may point at other assets; they go first.
    templates_.clear();
    // Template entries carry a deleter that does nothing, so dropping them after their scenes
    // touches no destroyed object. The other assets are freed here.
    cache_.clear();
}

// One table for all stores. Being local to the function, it exists by the time the first
// registration reaches it.
std::map<std::type_index, AssetStore::LoaderEntry>& AssetStore::Loaders() {
    static std::map<std::type_index, LoaderEntry> loaders;
    return loaders;
}

void AssetStore::RegisterErased(std::type_index type, std::string typeName,
                                std::vector<std::string> extensions, ErasedLoader load) {
    // Replaces an earlier entry for the type. Assets a store has already cached stay as the
    // earlier loader made them.
    Loaders()[type] = LoaderEntry{std::move(typeName), std::move(extensions), std::move(load)};
}

std::string AssetStore::TypeName(std::type_index type) {
    if (type == std::type_index(typeid(GameObject))) {
        return "template";
    }
    auto it = Loaders().find(type);
    return it != Loaders().end() ? it->second.typeName : TypeRegistry::NameOf(type);
}

AssetStore* AssetStore::Main() {
    return MainStore().get();
}

AssetStore& AssetStore::Initialize(fs::path root) {
    // Replaces any earlier main store, which destroys its assets; pointers taken from it are
    // dangling from here on.
    MainStore() = std::make_unique<AssetStore>(std::move(root));
    SceneManager::SetLoader([](const std::string& name, Scene& scene) {
        // Asks for the main store on each call instead of capturing it, so the loader follows a
        // later Initialize.
        return Main() != nullptr && Main()->BuildScene(name, scene);
    });
    return *MainStore();
}

void AssetStore::Shutdown() {
    // The loader is taken away before the store it uses is destroyed.
    SceneManager::SetLoader({});
    MainStore().reset();
}

// For errors the store finds itself. Those a reader records in its ReadContext are appended to
// errors_ by Fetch and BuildScene without passing through here.
void AssetStore::Report(const std::string& message) {
    Log::Error(message);
    errors_.push_back(message);
}

std::string AssetStore::DisplayName(const fs::path& file) const {
    fs::path relative = file.lexically_relative(root_);
    // When no relative path can be formed, the file is shown as given.
    return (relative.empty() ? file : root_ / relative).generic_string();
}

// An empty result means failure. Only successes are remembered, so a folder that could not be
// resolved is tried again next time, while a link changed during the run goes unnoticed.
fs::path AssetStore::RealFolder(const fs::path& folder) const {
    if (auto known = realFolders_.find(folder); known != realFolders_.end()) {
        return known->second;
    }
    std::error_code error;
    fs::path real = fs::weakly_canonical(folder, error);
    if (error) {
        return {};
    }
    realFolders_.emplace(folder, real);
    return real;
}

bool AssetStore::InsideRoot(const fs::path& file) const {
    // Symbolic links may point anywhere; what counts is where the file really is.
    std::error_code error;
    fs::path real;
    // A link, or a path that ends in a slash, is resolved in full. An ordinary file takes its
    // folder's remembered real path plus its own name, which saves resolving each step again for
    // every file in the folder.
    if (fs::is_symlink(file, error) || !file.has_filename()) {
        real = fs::weakly_canonical(file, error);
    } else if (fs::path folder = RealFolder(file.parent_path()); !folder.empty()) {
        real = (folder / file.filename()).lexically_normal();
    } else {
        return false;
    }
    if (error || real.empty()) {
        return false;
    }
    // Compares whole path steps, not characters: with the root "/data/content", the file
    // "/data/content2/a.png" differs at the second step and is outside, though its text begins the
    // same. The file is inside when all steps of the root have been matched.
    auto [rootEnd, fileAt] =
        std::mismatch(canonicalRoot_.begin(), canonicalRoot_.end(), real.begin(), real.end());
    return rootEnd == canonicalRoot_.end();
}

const AssetStore::LoaderEntry* AssetStore::EntryFor(std::type_index type) const {
    // The store's own kinds are looked up first, so a loader registered for GameObject or
    // DataAsset is not used.
    if (auto own = ownKinds_.find(type); own != ownKinds_.end()) {
        return &own->second;
    }
    auto it = Loaders().find(type);
    return it != Loaders().end() ? &it->second : nullptr;
}

fs::path AssetStore::FindFile(const LoaderEntry& entry, const std::string& path, bool& inside) {
    inside = false;
    for (const std::string& extension : entry.extensions) {
        const std::string name = path + extension;
        const ContentIndex::Answer answer = index_.Find(name);
        // Only a definite miss moves on at once. An answer other than File or Missing is settled
        // by asking the file system, and inside then stays false, which obliges the caller to run
        // InsideRoot before opening the file.
        if (answer == ContentIndex::Answer::Missing) {
            continue;
        }
        fs::path file(rootPrefix_ + name);
        inside = answer == ContentIndex::Answer::File;
        std::error_code error;
        if (inside || fs::is_regular_file(file, error)) {
            return file;
        }
    }
    return {};
}

// Null means there is no loader for the type. A file that is missing, refused or broken gives an
// entry with a null asset instead, and that entry is cached, so its error is reported once and not
// at each request.
const AssetStore::Cached* AssetStore::Fetch(std::type_index type, const std::string& path) {
    static const Cached kFailed;
    const Key key{type, path};
    if (auto cached = cache_.find(key); cached != cache_.end()) {
        return &cached->second;
    }
    const LoaderEntry* entry = EntryFor(type);
    if (entry == nullptr) {
        Report(fmt::format("AssetStore: no loader for {0} (\"{1}\")", TypeName(type), path));
        return nullptr;
    }
    // If A refers to B and B back to A, reading B asks for A while A's key is still in loading_.
    // The shared failed entry is returned without being cached: an entry stored now would keep the
    // outer call's emplace from storing A's real result.
    if (loading_.count(key) != 0) {
        Report(fmt::format("AssetStore: {0} \"{1}\" refers to itself through its references",
                           entry->typeName, path));
        return &kFailed;
    }
    Cached result;
    bool inside = false;
    fs::path file = FindFile(*entry, path, inside);
    if (file.empty()) {
        Report(fmt::format("AssetStore: no {0} at \"{1}\"", entry->typeName, path));
    } else if (!inside && !InsideRoot(file)) {
        Report(fmt::format("AssetStore: refused \"{0}\": the file lies outside the content folder",
                           path));
    } else {
        // Has to be set before the loader runs, as the loader may come back into Fetch for the
        // assets it refers to. LoadGuarded catches standard exceptions, so the key is also removed
        // after one of those.
        loading_.insert(key);
        // The file is the root joined with the path: shown as it is.
        ReadContext context(this, path, file, file.generic_string());
        std::shared_ptr<void> asset = LoadGuarded(*entry, context);
        loading_.erase(key);
        // Files fetched during this load have already added their errors, so those stand before
        // the errors of the file that refers to them.
        errors_.insert(errors_.end(), context.errors().begin(), context.errors().end());
        result.otherKind = context.otherKind();
        // One recorded error is enough to drop the asset, even if the loader returned one. Another
        // kind is not an error at this point; the caller decides whether it matters.
        if (!context.failed() && result.otherKind.empty()) {
            result.asset = std::move(asset);
        }
    }
    // Entries of a std::map do not move when others are added, so the returned pointer survives
    // later loads.
    return &cache_.emplace(key, std::move(result)).first->second;
}

std::shared_ptr<void> AssetStore::LoadGuarded(const LoaderEntry& entry, ReadContext& context) {
    // Readers check what they read, but a library they call may still throw; a bad file must
    // never end the game.
    try {
        return entry.load(context);
    } catch (const std::exception& exception) {
        context.Error("", fmt::format("cannot be read ({0})", exception.what()));
    }
    return nullptr;
}

void* AssetStore::LoadErased(std::type_index type, std::string_view path,
                             const std::string& wanted) {
    std::string why;
    std::optional<std::string> checked = ContentPath::Check(path, false, why);
    if (!checked) {
        Report(fmt::format("AssetStore: refused path \"{0}\": {1}", path, why));
        return nullptr;
    }
    const Cached* cached = Fetch(type, *checked);
    if (cached == nullptr) {
        return nullptr;
    }
    // Asking for one asset by path makes a wrong kind an error, whereas LoadAllErased passes over
    // such files. This message comes again with each request, because the cache holds only the
    // kind.
    if (!cached->otherKind.empty() && cached->asset == nullptr) {
        Report(fmt::format("AssetStore: \"{0}\" is a {1}, not a {2}", *checked, cached->otherKind,
                           wanted));
    }
    return cached->asset.get();
}

const GameObject* AssetStore::LoadBase(std::string_view path, std::string& why) {
    std::optional<std::string> checked = ContentPath::Check(path, false, why);
    if (!checked) {
        return nullptr;
    }
    const std::type_index type(typeid(GameObject));
    // If template A extends B and B extends A, B's request for A arrives while A is still being
    // read. Testing here, ahead of Fetch, hands the reason to the caller instead of reporting it.
    if (loading_.count(Key{type, *checked}) != 0) {
        why = "its bases lead back to it";
        return nullptr;
    }
    // Looked for first because Fetch would report a missing file itself. The constructor always
    // adds an entry for GameObject, so EntryFor cannot return null here, nor can Fetch below.
    if (bool inside = false; FindFile(*EntryFor(type), *checked, inside).empty()) {
        why = "there is no such template";
        return nullptr;
    }
    const Cached* cached = Fetch(type, *checked);
    if (cached->asset == nullptr) {
        why = cached->otherKind.empty()
                  ? std::string("it has errors of its own")
                  : fmt::format("it is a {0}, not a template", cached->otherKind);
        return nullptr;
    }
    return static_cast<const GameObject*>(cached->asset.get());
}

DataAsset* AssetStore::LoadDataAsset(std::string_view path, std::type_index wanted,
                                     bool (*isA)(const DataAsset*)) {
    // Data assets of all types are cached under DataAsset, so asking through a base or a derived
    // type yields the same object. The pointer was stored as a DataAsset and has to be cast back
    // to exactly that before isA tests its real type.
    auto* asset = static_cast<DataAsset*>(
        LoadErased(std::type_index(typeid(DataAsset)), path, TypeRegistry::NameOf(wanted)));
    if (asset != nullptr && !isA(asset)) {
        Report(fmt::format("AssetStore: \"{0}\" is a {1}, not a {2}", path,
                           TypeRegistry::NameOf(std::type_index(typeid(*asset))),
                           TypeRegistry::NameOf(wanted)));
        return nullptr;
    }
    return asset;
}

// On false, paths may already hold part of the listing, so the caller clears it before walking the
// folder itself.
bool AssetStore::ListIndexed(const LoaderEntry& entry, const std::string& folder, bool recursive,
                             std::vector<std::string>& paths) {
    const ContentIndex::Entries* listed = index_.List(folder);
    if (listed == nullptr) {
        return false;
    }
    // A copy: looking into a sub-folder may read this folder's listing again.
    const ContentIndex::Entries entries = *listed;
    for (const auto& [name, kind] : entries) {
        const std::string relative = folder.empty() ? name : folder + "/" + name;
        if (kind == ContentIndex::Kind::Folder) {
            if (recursive && !ListIndexed(entry, relative, true, paths)) {
                return false;
            }
            continue;
        }
        const std::string extension = fs::path(name).extension().string();
        if (std::find(entry.extensions.begin(), entry.extensions.end(), extension) ==
            entry.extensions.end()) {
            continue;
        }
        // A link counts when it leads to a file; where it leads is checked as it is read.
        std::error_code error;
        if (kind == ContentIndex::Kind::File || fs::is_regular_file(root_ / relative, error)) {
            // Cuts off just the last extension: "Audio/hit.wav" becomes "Audio/hit".
            paths.push_back(relative.substr(0, relative.size() - extension.size()));
        }
    }
    return true;
}

std::vector<void*> AssetStore::LoadAllErased(std::type_index type, std::string_view folder,
                                             bool recursive) {
    std::string why;
    std::optional<std::string> checked = ContentPath::Check(folder, true, why);
    if (!checked) {
        Report(fmt::format("AssetStore: refused path \"{0}\": {1}", folder, why));
        return {};
    }
    const LoaderEntry* entry = EntryFor(type);
    if (entry == nullptr) {
        Report(fmt::format("AssetStore: no loader for {0} (\"{1}\")", TypeName(type), folder));
        return {};
    }
    const fs::path dir = checked->empty() ? root_ : root_ / fs::path(*checked);
    std::vector<std::string> paths;
    auto collect = [&](const fs::directory_entry& file) {
        const std::string extension = file.path().extension().string();
        std::error_code error;
        if (!file.is_regular_file(error) ||
            std::find(entry->extensions.begin(), entry->extensions.end(), extension) ==
                entry->extensions.end()) {
            return;
        }
        // The listing walks below the root: no need to resolve links to know the path.
        fs::path relative = file.path().lexically_relative(root_);
        relative.replace_extension();
        paths.push_back(relative.generic_string());
    };
    // The directory walk is the fallback for folders the index cannot vouch for. There the folder
    // has to exist and lie inside the root before it is opened.
    if (!ListIndexed(*entry, *checked, recursive, paths)) {
        paths.clear();
        std::error_code error;
        if (!fs::is_directory(dir, error) || !InsideRoot(dir)) {
            Report(fmt::format("AssetStore: no folder \"{0}\"", *checked));
            return {};
        }
        if (recursive) {
            // With default options the walk does not enter links to folders. If the folder cannot
            // be opened, the error code makes the loop empty instead of throwing.
            for (const auto& file : fs::recursive_directory_iterator(dir, error)) {
                collect(file);
            }
        } else {
            for (const auto& file : fs::directory_iterator(dir, error)) {
                collect(file);
            }
        }
    }
    // Byte order of the paths: the same on every file system. One asset per path even when
    // it exists with two extensions.
    std::sort(paths.begin(), paths.end());
    // unique removes only neighbouring duplicates and so relies on the sort. "Icons/sun.png" and
    // "Icons/sun.jpg" both become "Icons/sun", and Fetch then takes the first extension of the
    // loader that is found.
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    std::vector<void*> assets;
    for (const std::string& path : paths) {
        // A file whose name breaks the path rules is skipped without a word here; ValidateAll
        // reports it.
        if (std::string pathWhy; !ContentPath::Check(path, false, pathWhy)) {
            continue;
        }
        const Cached* cached = Fetch(type, path);
        if (cached != nullptr && cached->asset != nullptr) {
            assets.push_back(cached->asset.get());
        }
    }
    return assets;
}

std::shared_ptr<void> AssetStore::ReadTemplate(ReadContext& context) {
    std::optional<Json> json = context.ReadJson();
    if (!json) {
        return nullptr;
    }
    // Templates carry no type, so a file that names one is another kind of asset and not a broken
    // template.
    if (std::string type = TypeOf(*json); !type.empty()) {
        context.SetOtherKind(type);
        return nullptr;
    }
    auto scene = std::make_unique<Scene>(context.assetPath(), false);
    ObjectTreeReader reader(context, *scene);
    GameObject* root = reader.ReadRoot(*json, "", StemOf(context.assetPath()));
    // On failure the local scene goes out of scope and takes the half-built objects with it.
    if (!reader.Finish()) {
        return nullptr;
    }
    // Moving the unique_ptr leaves the scene itself where it is, so root stays valid.
    templates_.push_back(std::move(scene));
    // The template scene owns the objects; the cache only points at the root.
    return std::shared_ptr<void>(root, [](void*) {});
}

std::shared_ptr<void> AssetStore::ReadDataAsset(ReadContext& context) {
    std::optional<Json> json = context.ReadJson();
    if (!json) {
        return nullptr;
    }
    if (!json->is_object()) {
        context.Error("", "expected an object");
        return nullptr;
    }
    auto type = json->find("type");
    if (type == json->end()) {
        // The counterpart of the test in ReadTemplate: an object without a type is a template,
        // which lets both kinds share a folder.
        context.SetOtherKind("template");
        return nullptr;
    }
    if (!type->is_string()) {
        context.Error("/type", "expected a type name");
        return nullptr;
    }
    const std::string typeName = type->get<std::string>();
    const TypeInfo* info = TypeRegistry::Find(typeName);
    std::unique_ptr<DataAsset> asset = info != nullptr ? info->CreateDataAsset() : nullptr;
    if (asset == nullptr) {
        // A name that belongs to another loader marks a file of a different kind, while an unknown
        // name is an error in the file. "Scene" is tested by hand because scenes are built by
        // BuildScene and not by a loader entry of this store.
        bool otherLoader = typeName == "Scene" ||
                           std::any_of(Loaders().begin(), Loaders().end(), [&](const auto& entry) {
                               return entry.second.typeName == typeName;
                           });
        if (otherLoader) {
            context.SetOtherKind(typeName);
        } else {
            context.Error("/type", fmt::format("unknown data asset type \"{0}\"", typeName));
        }
        return nullptr;
    }
    // Errors in the fields do not stop the asset from being returned; Fetch drops it when the
    // context has failed.
    info->ReadFields(asset.get(), *json, context, "", {"type"});
    asset->name_ = StemOf(context.assetPath());
    asset->assetPath_ = context.assetPath();
    // The cache holds void pointers, so the deleter has to turn this one back into the DataAsset
    // pointer it was made from.
    return std::shared_ptr<void>(asset.release(),
                                 [](void* p) { delete static_cast<DataAsset*>(p); });
}

void AssetStore::ReadScene(ReadContext& context, Scene& scene, std::vector<GameObject*>& roots) {
    std::optional<Json> json = context.ReadJson();
    if (json && !json->is_object()) {
        context.Error("", "expected a scene object {\"type\": \"Scene\", \"objects\": [...]}");
    } else if (json) {
        ObjectTreeReader reader(context, scene);
        // Goes through all keys without stopping at the first problem, so one read gathers the
        // errors of the whole scene.
        for (const auto& [key, value] : json->items()) {
            if (key == "type") {
                if (TypeOf(*json) != "Scene") {
                    context.Error("/type", "a scene file has the type \"Scene\"");
                }
            } else if (key == "objects" && value.is_array()) {
                for (size_t i = 0; i < value.size(); ++i) {
                    reader.ReadRoot(value[i], ReadContext::Child("/objects", i), "GameObject");
                }
            } else if (key == "objects") {
                context.Error("/objects", "expected a list of objects");
            } else {
                context.Error(ReadContext::Child("", key),
                              fmt::format("unknown key \"{0}\" of a scene", key));
            }
        }
        // Handed out before Finish, so BuildScene has the roots to destroy whatever Finish
        // returns.
        roots = reader.roots();
        reader.Finish();
    }
}

bool AssetStore::BuildScene(const std::string& name, Scene& scene) {
    std::string why;
    // The prefix is added before the check, so the rules apply to the full path and not just to
    // the name.
    std::optional<std::string> path = ContentPath::Check("Scenes/" + name, false, why);
    if (!path) {
        Report(fmt::format("AssetStore: refused scene \"{0}\": {1}", name, why));
        return false;
    }
    const ContentIndex::Answer indexed = index_.Find(*path + kJson);
    const fs::path file = root_ / fs::path(*path + kJson);
    std::error_code error;
    // An index answer of File is enough by itself. An unsure one needs both disk checks: that the
    // file exists and that it lies inside the root.
    if (indexed == ContentIndex::Answer::Missing ||
        (indexed == ContentIndex::Answer::Unsure &&
         (!fs::is_regular_file(file, error) || !InsideRoot(file)))) {
        Report(fmt::format("AssetStore: no scene at \"{0}\"", *path));
        return false;
    }
    ReadContext context(this, *path, file, file.generic_string());
    std::vector<GameObject*> roots;
    try {
        ReadScene(context, scene, roots);
    } catch (const std::exception& exception) {
        context.Error("", fmt::format("cannot be read ({0})", exception.what()));
    }
    errors_.insert(errors_.end(), context.errors().begin(), context.errors().end());
    if (!context.failed()) {
        return true;
    }
    // In a running scene the roots are live objects beside those already there, so just the ones
    // from this file are destroyed.
    if (scene.running()) {
        for (GameObject* root : roots) {
            Object::Destroy(root);
        }
    }
    return false;
}

std::vector<std::string> AssetStore::ValidateAll() {
    // errors_ also holds what was reported earlier; only what is added after this point is
    // returned. A file already in the cache is not read again, so its earlier errors do not appear
    // in the result.
    const size_t before = errors_.size();
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& file : fs::recursive_directory_iterator(root_, error)) {
        if (file.is_regular_file(error)) {
            files.push_back(file.path());
        }
    }
    // Directory order varies between file systems; sorting gives the errors a steady order.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        fs::path relative = fs::relative(file, root_, error);
        const std::string extension = relative.extension().string();
        relative.replace_extension();
        const std::string path = relative.generic_string();
        if (std::string why; !ContentPath::Check(path, false, why)) {
            Report(fmt::format("AssetStore: {0}: {1}", DisplayName(file), why));
            continue;
        }
        if (extension == kJson) {
            const std::string type = TypeOfFile(file);
            if (type == "Scene" && path.rfind("Scenes/", 0) == 0) {
                Scene scratch(path, false);
                // Its problems join the report; the built scene is thrown away either way.
                static_cast<void>(BuildScene(path.substr(7), scratch));
                continue;
            }
            // No readable type means a template, or a file that does not parse, whose error then
            // comes from the template loader.
            if (type.empty()) {
                Fetch(std::type_index(typeid(GameObject)), path);
                continue;
            }
            bool byLoader = false;
            for (const auto& [loaderType, entry] : Loaders()) {
                // The type named in the file selects the loader, provided that loader accepts
                // .json files.
                if (entry.typeName == type &&
                    std::find(entry.extensions.begin(), entry.extensions.end(), kJson) !=
                        entry.extensions.end()) {
                    Fetch(loaderType, path);
                    byLoader = true;
                }
            }
            if (!byLoader) {
                // Whatever no registered loader claims goes to the data asset reader, which
                // reports type names it does not know.
                Fetch(std::type_index(typeid(DataAsset)), path);
            }
            continue;
        }
        // Several types may share an extension, so the file is loaded once for each of them.
        for (const auto& [loaderType, entry] : Loaders()) {
            if (std::find(entry.extensions.begin(), entry.extensions.end(), extension) !=
                entry.extensions.end()) {
                Fetch(loaderType, path);
            }
        }
    }
    return std::vector<std::string>(errors_.begin() + static_cast<long>(before), errors_.end());
}

}  // namespace engine
