#pragma once

#include <set>
#include <string>
#include <vector>

namespace engine {
class AssetStore;
}

namespace lawnkeep {

class LevelConfigSO;

// What `lawnkeep --validate` checks beyond each file loading: every level's own checks, and
// the names one asset uses for another (zombie and boss keys, reward plants, level numbers,
// effects, and the sound and music keys played when the content has an "Audio" folder).
// Each problem is logged once, by the file a designer edits (relative to the content folder)
// and its field: "config/Level/Level_2.json: /totalZombies: ...".
class ContentValidation {
public:
    explicit ContentValidation(engine::AssetStore& store);

    // Loads and checks everything, logging what it finds; true when nothing is wrong (warnings
    // allowed).
    bool Run();
    const std::vector<std::string>& problems() const { return problems_; }

private:
    void CheckLevel(const LevelConfigSO& level);
    void CheckLevelNumber(const LevelConfigSO& level, const std::string& file);
    void CheckKeys(const LevelConfigSO& level, const std::string& file);
    // A zombie kind, or a template of that name whose own errors were reported.
    bool KnownOrReported(const std::string& key);
    // Every effect a zombie, bullet or plant template names has an effect template.
    void CheckEffectNames();
    std::vector<std::string> TemplatePaths(const std::string& folder) const;
    // The asset folder when it exists; a bare content copy may lack it.
    bool HasFolder(const std::string& folder) const;
    std::set<std::string> ZombieKinds();
    std::set<std::string> PlantIds();
    void Problem(const std::string& file, const std::string& field, const std::string& message);
    static void Warning(const std::string& file, const std::string& field,
                        const std::string& message);

    engine::AssetStore& store_;
    std::set<std::string> zombieKinds_;
    std::set<std::string> plantIds_;
    std::vector<std::string> problems_;
};

}  // namespace lawnkeep
