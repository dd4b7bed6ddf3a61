/*
 * Fills a catalogue with the prefabs of a folder, keyed by lower-cased name. Entries are added to
 * the map passed in, so several folders can be loaded into one; without an asset store it stays
 * unchanged.
 */
#include "game/Shared/TemplateCatalogue.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/data/AssetStore.h"

namespace lawnkeep {

using engine::GameObject;
using engine::Log;

void AssignLowerCase(std::string& out, std::string_view text) {
    out.assign(text);
    for (char& c : out) {
        // Only ASCII letters change; the bytes of other UTF-8 characters stay as they are.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
}

void LoadTemplateCatalogue(std::string_view folder, std::string_view kind, bool debugMode,
                           TemplateCatalogue& into) {
    if (debugMode) {
        Log::Info("开始加载{0}资源...", kind);
    }
    engine::AssetStore* store = engine::AssetStore::Main();
    if (store == nullptr) {
        Log::Error("无法加载{0}预制体: 资源库不可用 {1}", kind, folder);
        return;
    }
    const std::vector<GameObject*> loaded = store->LoadAll<GameObject>(folder);
    if (debugMode) {
        Log::Info("从 {0} 加载{1}预制体: {2} 个", folder, kind, loaded.size());
    }
    for (GameObject* prefab : loaded) {
        if (prefab == nullptr || prefab->IsDestroyed()) {
            continue;
        }
        std::string key;
        AssignLowerCase(key, prefab->name());
        // The first one wins: "Rose" after "rose" has the same key and is skipped.
        if (into.count(key) != 0) {
            Log::Warning("{0} {1} 已存在，跳过重复项", kind, key);
            continue;
        }
        if (debugMode) {
            Log::Info("加载{0}: {1}", kind, key);
        }
        // The key is moved away here, so the log line above has to come first.
        into.emplace(std::move(key), prefab);
    }
}

}  // namespace lawnkeep
