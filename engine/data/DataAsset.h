#pragma once

#include <string>
#include <utility>

namespace engine {

// Base of authored records stored as files of their own (a level, a plant). Each derived type
// registers its fields with Reflect<T>("LevelConfigSO"); its files name that type:
//
//   { "type": "LevelConfigSO", "levelIndex": 1, "zombies": [ ... ] }
//
// The store owns every loaded data asset; there is one object per file for the whole run.
class DataAsset {
public:
    DataAsset() = default;
    DataAsset(const DataAsset&) = default;
    DataAsset& operator=(const DataAsset&) = default;
    virtual ~DataAsset() = default;

    // The file name without extension ("Level_1"), or what code set.
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // The asset path it was loaded from; empty for records made in code.
    const std::string& assetPath() const { return assetPath_; }

private:
    friend class AssetStore;
    std::string name_;
    std::string assetPath_;
};

}  // namespace engine
