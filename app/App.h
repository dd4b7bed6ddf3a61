#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/LaunchOptions.h"
#include "app/RunSummary.h"

namespace lawnkeep {

class RunLimit;

// The executable's work for one launch: set up the engine, then validate, simulate headless,
// take a screenshot or play in a window, and answer with the exit code.
class App {
public:
    App(LaunchOptions options, std::string basePath);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    int Run();

private:
    // The folder given, else "content" next to the executable or one folder up (a build
    // tree), else the content this build made.
    std::optional<std::filesystem::path> FindContentRoot() const;
    [[nodiscard]] bool SetUp();
    // A window and a check of the content need the platform; false with the reason printed
    // when it cannot be had, before any content is read.
    [[nodiscard]] bool PlatformReady() const;
    // A simulation without --data-dir keeps its preferences in memory: it never spends the
    // player's sun or unlocks the player's levels.
    bool OpenPreferences();
    int Validate();
    [[nodiscard]] bool StartGame(uint32_t seed);
    int RunHeadless();
    int RunSeedRange();
    int RunWindowed();
    int TakeScreenshot();
    int RunBalance();
    // The title, unless a level was asked for or the content has no title.
    std::string FirstScene() const;
    // For a content folder without the level scene: a camera over the lawn colour.
    static void BuildEmptyScene();
    [[nodiscard]] bool SaveRecording() const;
    void InstallTitleDemo() const;
    // The summary line, unless the level could not start: its errors said why.
    int Finish(const RunLimit& limit, bool recorded) const;

    LaunchOptions options_;
    std::string basePath_;
    std::optional<std::filesystem::path> contentRoot_;
    std::unique_ptr<RunSummary> summary_;
};

}  // namespace lawnkeep
