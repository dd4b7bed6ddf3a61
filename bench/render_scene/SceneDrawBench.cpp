#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ContentTypes.h"
#include "app/LevelLauncher.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectQuery.h"
#include "engine/data/AssetStore.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/render/DrawList.h"
#include "engine/render/Graphics.h"
#include "engine/render/SdlBackend.h"
#include "engine/render/SortingLayerList.h"
#include "game/Managers/GridManager.h"
#include "game/Plants/BasePlant.h"
#include "game/Projectiles/Projectile.h"
#include "game/Zombies/BaseZombie.h"

namespace {

using engine::FrameLoop;
using engine::GameObject;

constexpr int kZombies = 100;
constexpr int kBullets = 300;
constexpr int kSeedSelectionFrames = 240;  // the first card chosen, the bank in place
constexpr int kPoseFrames = 20;            // every walker in its stride, shooters aiming

// The first card of the seed selection, then the start button: the HUD of a level in play.
constexpr const char* kChooseFirstCard = R"([
  {"t": 1.7, "pointer": [0.3333, 0.5574], "space": "viewport", "press": "primary"},
  {"t": 2.4, "pointer": [0.6849, 0.1806], "space": "viewport", "press": "primary"}
])";

bool OpenLevel(const engine::WindowSettings& window) {
    lawnkeep::RegisterContentTypes();
    engine::AssetStore& store = engine::AssetStore::Initialize(LAWNKEEP_BENCH_CONTENT_DIR);
    if (const auto* layers =
            store.Load<engine::SortingLayerList>(engine::SortingLayerList::kAssetPath)) {
        layers->Apply();
    }
    if (!engine::Graphics::SetBackend(std::make_unique<engine::SdlBackend>(), window)) {
        return false;
    }
    lawnkeep::LevelLauncher::InstallSystem();
    std::optional<engine::InputScript> script =
        engine::InputScript::Parse(kChooseFirstCard, "choose-first-card");
    if (!script || !lawnkeep::LevelLauncher::Open(lawnkeep::LevelLauncher::kLevelScene, 1, 1.0f)) {
        return false;
    }
    engine::Input::PlayScript(*script);
    FrameLoop::Run(kSeedSelectionFrames);
    return true;
}

// Every cell planted, cycling through the shipped plants.
bool PlantLawn(engine::AssetStore& store) {
    // No mines: an exploding lawn is another benchmark.
    const char* kinds[] = {"Prefabs/Plants/Shooter", "Prefabs/Plants/Sunflower",
                           "Prefabs/Plants/Shooter", "Prefabs/Plants/Healer"};
    lawnkeep::GridManager* grid = lawnkeep::GridManager::Instance();
    if (grid == nullptr) {
        return false;
    }
    int planted = 0;
    for (int row = 0; row < grid->rows; ++row) {
        for (int column = 0; column < grid->columns; ++column) {
            const GameObject* prefab = store.Load<GameObject>(kinds[planted++ % 4]);
            const engine::Vector2 at = grid->GridToWorldPosition({column, row});
            GameObject* plant =
                prefab != nullptr ? GameObject::Instantiate(*prefab, {at.x, at.y, 0.0f}) : nullptr;
            if (plant == nullptr || !grid->PlacePlant({column, row}, plant)) {
                return false;
            }
        }
    }
    return true;
}

// Walkers of the three armour kinds spread over the lanes, too tough to fall or lose armour.
bool SendZombies(engine::AssetStore& store) {
    const char* kinds[] = {"Prefabs/Zombies/NormalZombie", "Prefabs/Zombies/ConeZombie",
                           "Prefabs/Zombies/bucketZombie"};
    lawnkeep::GridManager* grid = lawnkeep::GridManager::Instance();
    for (int i = 0; i < kZombies; ++i) {
        GameObject* prefab = store.Load<GameObject>(kinds[i % 3]);
        if (prefab == nullptr) {
            return false;
        }
        auto* zombie = prefab->GetComponent<lawnkeep::BaseZombie>();
        zombie->hitPoints = 1 << 30;
        zombie->armorHitPoints = 1 << 30;
        // The right half of the lawn, where the peas meet them.
        const engine::Vector2 cell = grid->GridToWorldPosition({4 + i % 5, (i / 5) % grid->rows});
        const float stagger = 0.1f * static_cast<float>(i % 7);
        GameObject::Instantiate(*prefab, {cell.x + stagger, cell.y, 0.0f});
    }
    return true;
}

// Peas in flight along every lane towards the walkers, topped up to kBullets as they land.
bool TopUpBullets(engine::AssetStore& store) {
    const GameObject* pea = store.Load<GameObject>("Prefabs/Projectiles/Pea");
    lawnkeep::GridManager* grid = lawnkeep::GridManager::Instance();
    if (pea == nullptr) {
        return false;
    }
    static int fired = 0;
    for (size_t flying = engine::FindObjectsOfType<lawnkeep::Projectile>().size();
         flying < kBullets; ++flying, ++fired) {
        // Fired from the left half, so they fly a while before they land.
        const engine::Vector2 cell = grid->GridToWorldPosition({fired % 4, fired % grid->rows});
        const float along = 0.37f * static_cast<float>(fired % 3);
        GameObject::Instantiate(*pea, {cell.x + along, cell.y + 0.6f, 0.0f});
    }
    return true;
}

// Bitten plants are mended before they fall, so the lawn stays full and the walkers keep eating
// where they stand (and the healers keep healing): without it the plants go one by one, the
// walkers move on into the peas, and each frame draws more than the one before.
void MendPlants() {
    static std::vector<lawnkeep::BasePlant*> plants;
    engine::FindObjectsOfType(plants);
    for (lawnkeep::BasePlant* plant : plants) {
        plant->hitPoints = std::max(plant->hitPoints, lawnkeep::BasePlant::MAX_HIT_POINTS / 2);
    }
}

// The window's renderer when it is a GPU's (or an emulated one's), else null.
SDL_Renderer* AcceleratedRenderer() {
    const auto* sdl = dynamic_cast<const engine::SdlBackend*>(engine::Graphics::backend());
    SDL_Renderer* renderer = sdl != nullptr ? SDL_GetRenderer(sdl->window()) : nullptr;
    SDL_RendererInfo info;
    return renderer != nullptr && SDL_GetRendererInfo(renderer, &info) == 0 &&
                   (info.flags & SDL_RENDERER_ACCELERATED) != 0
               ? renderer
               : nullptr;
}

// A GL driver queues frames and makes the caller wait only every few dozen; reading a pixel
// back waits until the frame is drawn, so that each iteration pays for a whole frame.
void WaitUntilDrawn(SDL_Renderer* accelerated) {
    if (accelerated != nullptr) {
        SDL_Rect corner{0, 0, 1, 1};
        uint32_t pixel = 0;
        SDL_RenderReadPixels(accelerated, &corner, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    }
}

// The last frame as `name`.png; drawn in batches, the same frame also as SDL draws it quad by
// quad (-unbatched) and as the software renderer does (-software), each in a new window, to
// compare.
void SaveScreenshots(benchmark::State& state, const engine::WindowSettings& window,
                     const std::string& name) {
    if (!engine::Graphics::RenderScreenshot(name + ".png")) {
        state.SkipWithError("the screenshot cannot be saved");
        return;
    }
    if (!window.batchQuads || window.softwareRenderer) {
        return;
    }
    engine::WindowSettings unbatched = window;
    unbatched.batchQuads = false;
    engine::WindowSettings software = window;
    software.softwareRenderer = true;
    if (!engine::Graphics::SetBackend(std::make_unique<engine::SdlBackend>(), unbatched) ||
        !engine::Graphics::RenderScreenshot(name + "-unbatched.png") ||
        !engine::Graphics::SetBackend(std::make_unique<engine::SdlBackend>(), software) ||
        !engine::Graphics::RenderScreenshot(name + "-software.png")) {
        state.SkipWithError("the frame cannot be drawn again to compare");
    }
}

// The heavy lawn in play, `moving` frames drawn (the game stepped between them, untimed, or the
// same frame again), then what the last frame asked of the renderer. `shot` names the
// screenshot of the last frame.
void DrawHeavyLawn(benchmark::State& state, const engine::WindowSettings& window, bool moving,
                   const std::string& shot) {
    FrameLoop::Reset();
    if (!OpenLevel(window)) {
        state.SkipWithError("the level cannot be opened in a window");
        return;
    }
    engine::AssetStore& store = *engine::AssetStore::Main();
    if (!PlantLawn(store) || !SendZombies(store)) {
        state.SkipWithError("the lawn cannot be filled from the content");
        return;
    }
    FrameLoop::Run(kPoseFrames);
    if (!TopUpBullets(store)) {
        state.SkipWithError("no pea in the content");
        return;
    }
    SDL_Renderer* accelerated = AcceleratedRenderer();
    for (int i = 0; i < kPoseFrames; ++i) {
        engine::Graphics::Render();
        WaitUntilDrawn(accelerated);
    }
    for (auto _ : state) {
        if (moving) {
            state.PauseTiming();
            FrameLoop::Step();
            MendPlants();
            TopUpBullets(store);
            state.ResumeTiming();
        }
        engine::Graphics::Render();
        WaitUntilDrawn(accelerated);
    }
    // What the last frame asked of the renderer: turned quads cost the software renderer most.
    engine::DrawList list;
    engine::Frame frame;
    engine::Graphics::BuildFrame(list, frame);
    int turned = 0;
    for (const engine::DrawCommand& command : list.commands()) {
        turned += command.angle != 0.0f || command.flipX || command.flipY ? 1 : 0;
    }
    state.counters["quads"] = static_cast<double>(list.commands().size());
    state.counters["turned_quads"] = turned;
    if (const auto* sdl = dynamic_cast<const engine::SdlBackend*>(engine::Graphics::backend())) {
        const engine::DrawStats& stats = sdl->lastFrameStats();
        state.counters["draw_calls"] = stats.drawCalls;
        state.counters["texture_binds"] = stats.textureBinds;
        state.counters["atlas_pages"] = stats.atlasPages;
        state.counters["pictures_packed"] = stats.picturesPacked;
    }
    // To look at what was measured: LAWNKEEP_BENCH_SCREENSHOT=/tmp/heavy saves heavy-moving1.png.
    if (const char* prefix = std::getenv("LAWNKEEP_BENCH_SCREENSHOT")) {
        SaveScreenshots(state, window, std::string(prefix) + "-" + shot);
    }
    FrameLoop::Reset();
    engine::Graphics::Shutdown();
    engine::AssetStore::Shutdown();
}

// The heaviest fight drawn by SDL's software renderer into a 1280 x 720 window: the day lawn,
// 45 plants, 100 zombies, 300 peas and the HUD; each iteration the whole picture from sorting to
// the finished back buffer (laid by the threads of the window's drawing, so the time is the
// wall clock's). Moving (argument 1), the game steps between frames, untimed, as in play: limbs
// swing and particles fade, so most quads differ from the frame before. Still (argument 0), the
// same frame is drawn again and again.
void BM_DrawnFrameHeavyLawn(benchmark::State& state) {
    engine::WindowSettings window;
    window.vsync = false;
    window.softwareRenderer = true;
    DrawHeavyLawn(state, window, state.range(0) != 0, "moving" + std::to_string(state.range(0)));
}
BENCHMARK(BM_DrawnFrameHeavyLawn)
    ->ArgName("moving")
    ->Arg(1)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same frames through SDL's GLES2 renderer, the one phones and browsers get, with the
// pictures packed onto atlas pages and the quads drawn in batches (batched:1), or each quad a
// draw call from its own texture (batched:0): the counters are the draw calls and texture binds
// of the last frame. Here the GL driver is a software one (Mesa's llvmpipe), so the time says
// little of a real GPU.
void BM_DrawnFrameHeavyLawnAccelerated(benchmark::State& state) {
    setenv("SDL_RENDER_DRIVER", "opengles2", 1);
    engine::WindowSettings window;
    window.vsync = false;
    window.batchQuads = state.range(0) != 0;
    DrawHeavyLawn(state, window, state.range(1) != 0,
                  "gles2-batched" + std::to_string(state.range(0)) + "-moving" +
                      std::to_string(state.range(1)));
    unsetenv("SDL_RENDER_DRIVER");
}
BENCHMARK(BM_DrawnFrameHeavyLawnAccelerated)
    ->ArgNames({"batched", "moving"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->UseRealTime()  // the GL driver draws on threads of its own
    ->Unit(benchmark::kMillisecond);

}  // namespace

// SDL draws without a display or a sound card here.
static const bool kHeadlessDisplay = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();
