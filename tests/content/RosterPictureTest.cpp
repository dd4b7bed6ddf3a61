#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/SdlBackend.h"
#include "engine/render/TextRenderer.h"
#include "game/Managers/PlantDataSO.h"
#include "tests/app/support/Picture.h"
#include "tests/content/LevelSceneWorld.h"

namespace lawnkeep {
namespace {

namespace fs = std::filesystem;
using testing::Box;

// Every plant of the catalogue on one lawn of the real level scene, with zombies walking in,
// drawn by the software renderer. The picture stays in the build tree (roster.png) to be
// looked at; the test checks that each plant draws on its own cell.
class RosterPictureTest : public testing::LevelSceneWorld, protected testing::Picture {
protected:
    static constexpr int kColumns = 8;
    static constexpr int kFrames = 3;  // before the log rolls off its cell or the bomb goes off

    void SetUp() override {
        setenv("SDL_RENDER_DRIVER", "software", 1);
        LevelSceneWorld::SetUp();
        engine::WindowSettings settings;
        settings.softwareRenderer = true;
        settings.vsync = false;
        ASSERT_TRUE(engine::Graphics::SetBackend(std::make_unique<engine::SdlBackend>(), settings));
        // The lawn as in play: the level menu the scene opens with is put away.
        engine::GameObject* menu = engine::GameObject::Find("LevelSelectionCanvas");
        ASSERT_NE(nullptr, menu);
        menu->SetActive(false);
    }
    void TearDown() override {
        Release();
        engine::TextRenderer::Shutdown();  // the HUD's fonts, opened by the first frame drawn
        engine::Graphics::Shutdown();
        LevelSceneWorld::TearDown();
    }

    bool Shoot(const fs::path& file) {
        return engine::Graphics::RenderScreenshot(file.string()) && Load(file);
    }
    // The cell's picture area, in the screenshot's pixels (rows from the top).
    static Box CellBox(GridPosition cell) {
        const engine::Vector2 centre = GridManager::Instance()->GridToWorldPosition(cell);
        const engine::Vector3 at =
            engine::Camera::main()->WorldToScreenPoint({centre.x, centre.y + 0.4f, 0.0f});
        const int x = static_cast<int>(at.x);
        const int y = 720 - static_cast<int>(at.y);
        return {x - 30, y - 30, x + 30, y + 30};
    }
};

TEST_F(RosterPictureTest, EveryPlantOfTheCatalogueStandsOnItsCellAndDraws) {
    const std::vector<PlantDataSO*> catalogue = store->LoadAll<PlantDataSO>("config/plantconfig");
    ASSERT_FALSE(catalogue.empty());
    const fs::path bare = fs::current_path() / "roster-bare.png";
    ASSERT_TRUE(Shoot(bare));
    std::vector<std::vector<testing::Pixel>> before;
    std::vector<GridPosition> cells;
    for (size_t i = 0; i < catalogue.size(); ++i) {
        const GridPosition cell{static_cast<int>(i) % kColumns, 4 - static_cast<int>(i) / kColumns};
        cells.push_back(cell);
        const Box box = CellBox(cell);
        std::vector<testing::Pixel>& pixels = before.emplace_back();
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                pixels.push_back(At(x, y));
            }
        }
    }

    for (size_t i = 0; i < catalogue.size(); ++i) {
        ASSERT_NE(nullptr, catalogue[i]->prefab) << catalogue[i]->plantId;
        engine::GameObject* plant = engine::Object::Instantiate(*catalogue[i]->prefab);
        ASSERT_TRUE(GridManager::Instance()->PlacePlant(cells[i], plant)) << catalogue[i]->plantId;
    }
    for (int row = 0; row < 3; ++row) {
        Spawn("NormalZombie", row);
    }
    engine::FrameLoop::Run(kFrames);
    ASSERT_TRUE(Shoot(fs::current_path() / "roster.png"));

    for (size_t i = 0; i < catalogue.size(); ++i) {
        const Box box = CellBox(cells[i]);
        int changed = 0;
        size_t at = 0;
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                const testing::Pixel now = At(x, y);
                const testing::Pixel was = before[i][at++];
                changed +=
                    std::abs(now.r - was.r) + std::abs(now.g - was.g) + std::abs(now.b - was.b) > 60
                        ? 1
                        : 0;
            }
        }
        EXPECT_GT(changed, box.Area() / 5) << catalogue[i]->plantId << " does not show";
    }
}

}  // namespace
}  // namespace lawnkeep
