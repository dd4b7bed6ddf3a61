/*
 * Takes one launch from its options to an exit code. Run answers help and balance first, before
 * any set-up; for the rest SetUp installs the frame systems, opens content and preferences and
 * starts the game. Control then passes to one of the runners, which step the shared frame loop
 * headless, in a window or up to a screenshot. contentRoot_ steers much of this: while it is empty
 * there is no asset store to read and an empty scene takes the level's place. summary_ belongs to
 * the current game and is made by StartGame, so the runners that build a RunLimit need StartGame
 * to have succeeded.
 */
#include "app/App.h"

#include <fmt/core.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <map>

#include "app/AutoPlayer.h"
#include "app/BalanceRunner.h"
#include "app/ContentTypes.h"
#include "app/ContentValidation.h"
#include "app/DataFolder.h"
#include "app/DesktopLoop.h"
#include "app/LevelLauncher.h"
#include "app/MonkeyPlayer.h"
#include "app/RunLimit.h"
#include "app/TapTarget.h"
#include "app/TitleDemo.h"
#ifdef __EMSCRIPTEN__
#include "app/web/WebLoop.h"
#endif
#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/core/Application.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/data/AssetStore.h"
#include "engine/data/PreferenceStore.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/physics/LayerCollisionList.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/NullBackend.h"
#include "engine/render/Screen.h"
#include "engine/render/SortingLayerList.h"
#include "engine/render/TextRenderer.h"
#include "game/Managers/PlantDataSO.h"
#include "game/Managers/PlantManager.h"

namespace fs = std::filesystem;

namespace lawnkeep {
namespace {

// The answer to failed set-up, failed validation and output that cannot be written. RunSeedRange
// also compares against it to give up on the remaining seeds.
constexpr int kExitBadInput = 2;
// The list is optional: without it the built-in layers hold.
const char* const kSortingLayersFile = "config/SortingLayers.json";
const char* const kLayerCollisionsFile = "config/LayerCollisions.json";
// A content folder without the level scene (a bare test folder) shows an empty lawn; one
// without the title opens on the level menu.
const char* const kLevelSceneFile = "Scenes/GameScene.json";
const char* const kTitleSceneFile = "Scenes/MainMenu.json";

// The error_code overload answers false for a missing or unreadable path instead of throwing, so
// candidates can simply be tried in turn.
bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// Optional too: without it every layer pair reports trigger contacts.
bool ApplyLayerCollisions(engine::AssetStore& store) {
    // Tells an absent file, which is fine, from one that is there but does not load or apply,
    // which fails the set-up.
    if (!fs::exists(store.root() / kLayerCollisionsFile)) {
        return true;
    }
    const auto* pairs =
        store.Load<engine::LayerCollisionList>(engine::LayerCollisionList::kAssetPath);
    return pairs != nullptr && pairs->Apply();
}

// A window of the platform (there, as PlatformReady saw), open; false with the reason printed.
bool OpenWindow(const engine::WindowSettings& settings, const char* purpose) {
    engine::Platform* platform = engine::Platform::Get();
    // The null test stands first, so the backend is asked for only from a platform that exists.
    if (platform == nullptr ||
        !engine::Graphics::SetBackend(platform->CreateWindowBackend(), settings)) {
        fmt::print(stderr, "lawnkeep: cannot open a window {0}\n", purpose);
        return false;
    }
    return true;
}

}  // namespace

App::App(LaunchOptions options, std::string basePath)
    : options_(std::move(options)), basePath_(std::move(basePath)) {}

// The world goes first, while audio, drawing and assets still stand; the asset store goes last.
// This also runs after an early return from Run, so the calls can come for services that this
// launch did not open, such as audio in a headless run.
App::~App() {
    engine::FrameLoop::Reset();
    engine::Audio::Close();
    engine::TextRenderer::Shutdown();
    engine::Graphics::Shutdown();
    engine::AssetStore::Shutdown();
}

std::optional<fs::path> App::FindContentRoot() const {
    // A folder that was asked for is taken or refused, with no fallback: a mistyped --content must
    // not quietly play other content.
    if (!options_.contentDir.empty()) {
        return IsFolder(options_.contentDir) ? std::optional<fs::path>(options_.contentDir)
                                             : std::nullopt;
    }
    // The first folder that exists wins, so the order is the priority. With a base path of
    // /opt/bin the tries are /opt/bin/content, /opt/content, /opt/share/lawnkeep/content and then
    // the build's own folder.
    for (const fs::path& candidate :
         {fs::path(basePath_) / "content", fs::path(basePath_) / ".." / "content",
          fs::path(basePath_) / ".." / "share" / "lawnkeep" / "content",
          fs::path(LAWNKEEP_BUILT_CONTENT_DIR)}) {
        if (IsFolder(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

// False means that the launch ends with kExitBadInput. A validation gets true early, with no
// preferences opened and no game started, so summary_ is still null on that path.
bool App::SetUp() {
    engine::Engine::InstallSystems();
    // The app's own frame work comes after every engine module's.
    LevelLauncher::InstallSystem();
    // With autoplayIdle alone the argument is false: the bot still fills the bank and starts the
    // level, but plants nothing.
    if (options_.autoplay || options_.autoplayIdle) {
        AutoPlayer::InstallSystem(options_.autoplay);
    }
    if (!PlatformReady()) {
        return false;
    }
    RegisterContentTypes(options_.validate, !options_.headless);

    contentRoot_ = FindContentRoot();
    // Only a folder named in the options is an error when missing; a failed search is a warning
    // below, and the launch goes on.
    if (!contentRoot_ && !options_.contentDir.empty()) {
        fmt::print(stderr, "lawnkeep: the content folder {0} does not exist\n",
                   options_.contentDir);
        return false;
    }
    if (!contentRoot_) {
        engine::Log::Warning("lawnkeep: no content folder found; the scene stays empty");
    } else {
        engine::AssetStore& store = engine::AssetStore::Initialize(*contentRoot_);
        // Returning before the layer lists are loaded keeps a broken one from ending the launch
        // before the validation has looked at the rest.
        if (options_.validate) {
            return true;  // problems are reported by the validation, all of them
        }
        if (fs::exists(*contentRoot_ / kSortingLayersFile)) {
            const auto* layers =
                store.Load<engine::SortingLayerList>(engine::SortingLayerList::kAssetPath);
            // The file is known to exist, so null means that it did not load.
            if (layers == nullptr) {
                return false;
            }
            layers->Apply();
        }
        if (!ApplyLayerCollisions(store)) {
            return false;
        }
    }
    // Reached by a validation only when no content folder was found; Validate then prints that and
    // fails.
    if (options_.validate) {
        return true;
    }

    if (!OpenPreferences()) {
        return false;
    }

    engine::Input::SetTapTargetQuery(TapTargetAt);
    if (!options_.scriptFile.empty()) {
        std::optional<engine::InputScript> script = engine::InputScript::Load(options_.scriptFile);
        if (!script) {
            fmt::print(stderr, "lawnkeep: cannot use the script {0} (see the error above)\n",
                       options_.scriptFile);
            return false;
        }
        engine::Input::PlayScript(*script);
    }
    if (!options_.recordFile.empty()) {
        // Find out now, not after the player's session, that the file cannot be written.
        if (!std::ofstream(options_.recordFile, std::ios::app)) {
            fmt::print(stderr, "lawnkeep: cannot write the recording {0}\n", options_.recordFile);
            return false;
        }
        engine::Input::StartRecording();
    }

    // A given seed wins. Otherwise a headless run takes 0, so that it repeats, and a window takes
    // the clock, cut to 32 bits.
    uint32_t seed = options_.seed.value_or(
        options_.headless
            ? 0u
            : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // The range overrides a single seed: seed 7 with the range 3 to 5 starts at 3.
    if (options_.seedRange) {
        seed = options_.seedRange->first;
    }
    if (options_.monkey) {
        MonkeyPlayer::InstallSystem(seed);
    }
    if (!StartGame(seed)) {
        return false;
    }
    InstallTitleDemo();
    return true;
}

bool App::PlatformReady() const {
    // A screenshot needs a window even with the headless option, because TakeScreenshot opens one.
    // A plain headless run passes without the platform being asked for at all.
    const bool window = !options_.headless || !options_.screenshotFile.empty();
    if ((!window && !options_.validate) || engine::Platform::Get() != nullptr) {
        return true;
    }
    fmt::print(stderr, "lawnkeep: cannot {0}: {1}\n",
               options_.validate ? "check the pictures" : "open a window (try --headless)",
               engine::Platform::problem());
    return false;
}

bool App::StartGame(uint32_t seed) {
    // Seeded before the scene opens, so random numbers drawn while it loads already follow from
    // this seed.
    engine::Random::InitState(seed);
    engine::Log::Info("lawnkeep: seed {0}", seed);
    // Replaces the summary of the game before. The defaults differ: with no level asked for, the
    // summary gets 1 and the launcher below gets 0.
    summary_ = std::make_unique<RunSummary>(options_.level.value_or(1), seed);
    engine::Time::SetTimeScale(options_.speed);
    PlantDataSO::SetEveryPlantUnlockedForRun(options_.unlockAll);
    // contentRoot_ has to be tested before it is read through, here and in FirstScene. The level
    // scene decides even when the title would open first: content with a title but no level scene
    // gets the empty lawn.
    if (!contentRoot_ || !fs::exists(*contentRoot_ / kLevelSceneFile)) {
        BuildEmptyScene();
    } else if (!LevelLauncher::Open(FirstScene(), options_.level.value_or(0), options_.speed)) {
        fmt::print(stderr, "lawnkeep: the scene {0} in {1} is broken (see the errors above)\n",
                   FirstScene(), contentRoot_->string());
        return false;
    }
    summary_->Observe();
    return true;
}

// Seed after seed in one process: the content stays loaded; the world starts afresh and the
// preferences as the run opened them for each game, so each plays as a run of its own would.
int App::RunSeedRange() {
    // A copy, not a reference: it is assigned back before each later game, so progress saved under
    // seed 3 is not there under seed 4.
    const engine::PreferenceStore opening = engine::PreferenceStore::Main();
    // A won level marks its reward plant unlocked in the plant's asset itself.
    std::map<PlantDataSO*, bool> authoredUnlocks;
    // Without content there is no store; the map then stays empty and the restoring loop does
    // nothing.
    if (engine::AssetStore* store = engine::AssetStore::Main()) {
        for (PlantDataSO* plant : store->LoadAll<PlantDataSO>(PlantManager::plantConfigFolder)) {
            authoredUnlocks[plant] = plant->unlocked;
        }
    }
    int code = 0;
    // SetUp has already started the first seed, so only later ones are started here. The end is
    // tested before ++seed, so a range that ends at 4294967295 stops there instead of wrapping to
    // 0.
    for (uint32_t seed = options_.seedRange->first;; ++seed) {
        if (seed != options_.seedRange->first) {
            // The order matters: the finished game saves while its world still exists, then the
            // world is reset, and only then are the preferences put back. Restoring them earlier
            // would let that last save reach the next game.
            engine::Application::NotifyQuit();
            summary_.reset();
            engine::FrameLoop::Reset();
            engine::PreferenceStore::Main() = opening;
            for (const auto& [plant, unlocked] : authoredUnlocks) {
                plant->unlocked = unlocked;
            }
            if (!StartGame(seed)) {
                return kExitBadInput;
            }
        }
        // Keeps the highest code of the games so far: 0, 1, 0 gives 1.
        code = std::max(code, RunHeadless());
        // Sends each game's line out before the next game starts, also when the output is a
        // buffered pipe.
        std::fflush(stdout);
        if (code == kExitBadInput || seed == options_.seedRange->second) {
            return code;
        }
    }
}

// For a player on the title: a window, or a run that asks for it; never beside the bot, and
// never into a recording of the player's input.
void App::InstallTitleDemo() const {
    const bool player = !options_.SimulatesPlay() && options_.scriptFile.empty() &&
                        options_.screenshotFile.empty() && options_.recordFile.empty();
    // contentRoot_ comes first because FirstScene reads through it. When a level was asked for,
    // FirstScene is not the title, so even demoAfter installs nothing.
    if (!contentRoot_ || FirstScene() != LevelLauncher::kTitleScene ||
        (!player && !options_.demoAfter)) {
        return;
    }
    TitleDemo::InstallSystem(options_.demoAfter.value_or(TitleDemo::kDefaultIdleSeconds));
}

// Only a folder named in the options can fail the launch. When the platform offers no default
// folder, the path is empty, nothing is opened and the player can still play.
bool App::OpenPreferences() {
    if (options_.dataDir.empty()) {
        if (options_.SimulatesPlay()) {
            engine::Log::Info("lawnkeep: preferences stay in memory (use --data-dir to keep them)");
            return true;
        }
        fs::path playerDir = engine::PreferenceStore::DefaultDataDir();
        if (!playerDir.empty()) {
            engine::PreferenceStore::Open(playerDir);
        }
        return true;
    }
    if (std::string problem = DataFolderProblem(options_.dataDir); !problem.empty()) {
        fmt::print(stderr, "lawnkeep: the data folder {0} cannot be used: {1}\n", options_.dataDir,
                   problem);
        return false;
    }
    engine::PreferenceStore::Open(options_.dataDir);
    return true;
}

// Needs contentRoot_ to be set; the callers test it first.
std::string App::FirstScene() const {
    const bool title = !options_.level && fs::exists(*contentRoot_ / kTitleSceneFile);
    return title ? LevelLauncher::kTitleScene : LevelLauncher::kLevelScene;
}

// Nothing is placed on the lawn: the green background colour of the camera is the whole picture.
void App::BuildEmptyScene() {
    engine::GameObject* eye = engine::GameObject::Create("Main Camera");
    eye->SetTag(engine::Camera::kMainCameraTag);
    eye->transform()->SetPosition({0.0f, 0.0f, -10.0f});
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->SetBackgroundColor({0.36f, 0.62f, 0.25f, 1.0f});
}

int App::Validate() {
    // SetUp initializes the store whenever contentRoot_ is set, so past this test the store can be
    // read.
    if (!contentRoot_) {
        fmt::print(stderr, "lawnkeep: no content folder to validate (use --content DIR)\n");
        return kExitBadInput;
    }
    // Every problem has been logged as it was found; once is enough.
    ContentValidation validation(*engine::AssetStore::Main());
    if (!validation.Run()) {
        fmt::print(stderr, "validate: {0} problem(s) in {1}\n", validation.problems().size(),
                   contentRoot_->string());
        return kExitBadInput;
    }
    fmt::print("validate: {0} is sound\n", contentRoot_->string());
    return 0;
}

// With no recording asked for there is nothing to fail, and the answer is true.
bool App::SaveRecording() const {
    return options_.recordFile.empty() || engine::Input::recording().Save(options_.recordFile);
}

// A failed recording outweighs the limit's own result: a run that would have answered 0 answers 2
// when the file could not be saved.
int App::Finish(const RunLimit& limit, bool recorded) const {
    if (!RunLimit::ContentFailed()) {
        fmt::print("{0}\n", summary_->Line());
    }
    // The run asked for its recording; without it the run has not done what it was asked.
    return recorded ? limit.ExitCode() : kExitBadInput;
}

int App::RunHeadless() {
    if (!engine::Graphics::SetBackend(std::make_unique<engine::NullBackend>(), {})) {
        fmt::print(stderr, "lawnkeep: cannot set up headless drawing\n");
        return kExitBadInput;
    }
    // Built anew for each game on the current summary_, which RunSeedRange replaces between seeds.
    RunLimit limit(options_.until, options_.untilSeconds, true, *summary_);
    // The game's own quit (the title's quit button) ends the simulation as it closes a window.
    do {
        // At least one frame runs before the limit or a quit is looked at.
        engine::FrameLoop::Step();
    } while (!limit.Reached() && !engine::Application::quitRequested());
    return Finish(limit, SaveRecording());
}

int App::RunWindowed() {
    engine::WindowSettings settings;
    settings.fullscreen = options_.fullscreen;
    if (!OpenWindow(settings, "(try --headless)")) {
        return kExitBadInput;
    }
    engine::Audio::Open();
#ifdef __EMSCRIPTEN__
    // The browser loop owns its limit on the heap, whereas the desktop loop below borrows one from
    // this stack frame.
    WebLoop::Run(
        std::make_unique<RunLimit>(options_.until, options_.untilSeconds, false, *summary_));
#endif
    RunLimit limit(options_.until, options_.untilSeconds, false, *summary_);
    DesktopLoop loop(limit, DesktopLoop::DisplayRefreshRate());
    loop.Run();
    // Saved before the two endings part, so closing the window keeps the recording just as
    // reaching the limit does.
    const bool recorded = SaveRecording();
    if (!limit.reached()) {
        return recorded ? 0 : kExitBadInput;  // the player closed the window
    }
    return Finish(limit, recorded);
}

int App::TakeScreenshot() {
    engine::WindowSettings settings;
    settings.fullscreen = options_.fullscreen;
    settings.vsync = false;
    settings.softwareRenderer = true;  // the same picture on every machine
    if (!OpenWindow(settings, "for the screenshot")) {
        return kExitBadInput;
    }
    // As fast as the machine allows: the picture depends on game time, not on the clock.
    int frames = engine::InputScript::FrameOf(options_.screenshotAfter);
    for (int frame = 0; frame < frames; ++frame) {
        engine::FrameLoop::Step();
    }
    if (!engine::Graphics::RenderScreenshot(options_.screenshotFile)) {
        fmt::print(stderr, "lawnkeep: cannot write the screenshot {0}\n", options_.screenshotFile);
        return kExitBadInput;
    }
    fmt::print("screenshot: {0} ({1} x {2}) after {3:.2f} s\n", options_.screenshotFile,
               engine::Screen::width(), engine::Screen::height(), engine::Time::unscaledTime());
    return 0;
}

// The games are this same program, run as children.
int App::RunBalance() {
    // SetUp has not run on this path, so the folder is looked up here; this process opens no
    // store, window or preferences itself.
    contentRoot_ = FindContentRoot();
    if (!contentRoot_) {
        fmt::print(stderr, "lawnkeep: no content folder to balance (use --content DIR)\n");
        return kExitBadInput;
    }
    std::error_code error;
    // This link exists on Linux. Elsewhere the read sets error, and the program is assumed to lie
    // in the base path under its usual name.
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        executable = fs::path(basePath_) / "lawnkeep";
    }
    // Made absolute so that the folder stays right for a child whatever its working folder is.
    return BalanceRunner(options_, executable, fs::absolute(*contentRoot_)).Run();
}

int App::Run() {
    if (options_.help) {
        fmt::print("{0}", kUsage);
        return 0;
    }
    if (options_.balance) {
        return RunBalance();
    }
    if (!SetUp()) {
        return kExitBadInput;
    }
    if (options_.validate) {
        return Validate();
    }
    int code = 0;
    // A screenshot wins over a seed range: the picture then shows the range's first seed, which
    // SetUp started.
    if (!options_.screenshotFile.empty()) {
        code = TakeScreenshot();
    } else {
        code = options_.seedRange  ? RunSeedRange()
               : options_.headless ? RunHeadless()
                                   : RunWindowed();
    }
    // However the run ended, the game saves what it keeps before the world goes.
    engine::Application::NotifyQuit();
    return code;
}

}  // namespace lawnkeep
