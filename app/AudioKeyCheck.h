#pragma once

#include <set>
#include <string>
#include <vector>

namespace engine {
class AssetStore;
class GameObject;
}  // namespace engine

namespace lawnkeep {

class LevelConfigSO;

// Every sound and music key that the game code, the templates and the levels play, checked
// against the clips in "Audio/Sounds" and "Audio/Music" by lower-case name, as the audio service
// looks them up (in the source folder the recipes stand for the clips the build makes). Each key
// with no clip is one finding, by the file and field that name it; the code's own keys are
// reported by the folder their clip belongs in.
class AudioKeyCheck {
public:
    struct Finding {
        std::string file;
        std::string field;
        std::string message;
    };

    explicit AudioKeyCheck(engine::AssetStore& store);
    std::vector<Finding> Run();

private:
    void CheckCodeKeys();
    void CheckTemplates();
    void CheckTemplate(const engine::GameObject& root, const std::string& file);
    void CheckLevel(const LevelConfigSO& level);
    void Sound(const std::string& key, const std::string& file, const std::string& field);
    void Music(const std::string& key, const std::string& file, const std::string& field);
    std::set<std::string> ClipNames(const char* folder, bool recursive);

    engine::AssetStore& store_;
    std::set<std::string> sounds_;
    std::set<std::string> music_;
    std::vector<Finding> findings_;
};

}  // namespace lawnkeep
