#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/SdlBackend.h"
#include "engine/render/Shader.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/engine/render/PngPicture.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Graphics;
namespace fs = std::filesystem;

constexpr int kNoAcceleratedRenderer = 77;

// A 64 x 64 picture file, its left half red and its right half green.
bool SaveHalvedPicture(const fs::path& file) {
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    if (image == nullptr) {
        return false;
    }
    SDL_Rect left{0, 0, 32, 64};
    SDL_Rect right{32, 0, 32, 64};
    SDL_FillRect(image, &left, SDL_MapRGBA(image->format, 255, 0, 0, 255));
    SDL_FillRect(image, &right, SDL_MapRGBA(image->format, 0, 255, 0, 255));
    const bool saved = IMG_SavePNG(image, file.string().c_str()) == 0;
    SDL_FreeSurface(image);
    return saved;
}

engine::SpriteRenderer* Place(const std::shared_ptr<engine::Sprite>& sprite, float x, float y) {
    auto* renderer = GameObject::Create("Sprite")->AddComponent<engine::SpriteRenderer>();
    renderer->SetSprite(sprite);
    renderer->transform()->SetPosition({x, y, 0.0f});
    return renderer;
}

// Pictures from a file upright, turned, flipped, faded and glowing, and one made at run time, in
// a 320 x 240 window (18 pixels a unit; each sprite 2 units, 36 pixels, wide).
void BuildScene(const engine::Texture& picture, const std::shared_ptr<engine::Texture>& runTime) {
    GameObject* eye = GameObject::Create("Main Camera");
    eye->SetTag(engine::Camera::kMainCameraTag);
    eye->transform()->SetPosition({0, 0, -10});
    eye->AddComponent<engine::Camera>()->SetBackgroundColor(Color::blue());
    auto fromFile = std::make_shared<engine::Sprite>(&picture, engine::Rect{0, 0, 64, 64},
                                                     engine::Vector2{0.5f, 0.5f}, 32.0f);
    Place(fromFile, -5.0f, 2.5f);
    Place(fromFile, 0.0f, 2.5f)->transform()->SetRotation(30.0f);
    Place(fromFile, 5.0f, 2.5f)->SetFlipX(true);
    Place(fromFile, -5.0f, -2.5f)->SetColor({1.0f, 1.0f, 1.0f, 0.5f});
    auto glow = std::make_shared<engine::Material>(engine::Shader::Find(engine::Shader::kGlow));
    glow->SetColor("_GlowColor", {1.0f, 1.0f, 0.0f, 1.0f});
    glow->SetFloat("_GlowIntensity", 2.0f);
    Place(fromFile, 0.0f, -2.5f)->SetMaterial(glow);
    Place(engine::Sprite::Create(runTime, {0, 0, 8, 8}, {0.5f, 0.5f}, 4.0f), 5.0f, -2.5f);
}

bool Shoot(bool batched, const fs::path& file, std::ofstream& stats) {
    engine::WindowSettings settings;
    settings.width = 320;
    settings.height = 240;
    settings.vsync = false;
    settings.batchQuads = batched;
    if (!Graphics::SetBackend(std::make_unique<engine::SdlBackend>(), settings)) {
        return false;
    }
    for (int frame = 0; frame < 2; ++frame) {
        Graphics::Render();
    }
    if (!Graphics::RenderScreenshot(file.string())) {
        return false;
    }
    const auto* backend = dynamic_cast<const engine::SdlBackend*>(Graphics::backend());
    stats << backend->lastFrameStats().drawCalls << ' ' << backend->lastFrameStats().textureBinds
          << '\n';
    return true;
}

bool Accelerated() {
    const auto* backend = dynamic_cast<const engine::SdlBackend*>(Graphics::backend());
    SDL_RendererInfo info;
    return backend != nullptr &&
           SDL_GetRendererInfo(SDL_GetRenderer(backend->window()), &info) == 0 &&
           (info.flags & SDL_RENDERER_ACCELERATED) != 0;
}

// `run` in a child process, which leaves by _exit with what it returns: the GL driver's
// libraries leak at exit, and the sanitizers would count that against the tests.
template <typename Run>
int ExitOfChild(Run run) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(run());
    }
    int status = 0;
    if (child == -1 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// The scene's pictures, kept for as long as the child draws them.
struct Pictures {
    std::unique_ptr<engine::Texture> fromFile;
    std::shared_ptr<engine::Texture> runTime;
};

// The scene on SDL's GLES2 renderer under the offscreen driver; false when it cannot be built.
bool BuildGlScene(const fs::path& dir, Pictures& pictures) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "opengles2", 1);
    const fs::path file = dir / "halves.png";
    if (!SaveHalvedPicture(file)) {
        return false;
    }
    pictures.fromFile = engine::Texture::Load(file.string());
    pictures.runTime = engine::Texture::Create(8, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            pictures.runTime->SetPixel(x, y, x < 4 ? Color::white() : Color::black());
        }
    }
    pictures.runTime->Apply();
    BuildScene(*pictures.fromFile, pictures.runTime);
    return true;
}

int DrawBothWays(const fs::path& dir) {
    Pictures pictures;
    if (!BuildGlScene(dir, pictures)) {
        return 1;
    }
    std::ofstream stats(dir / "stats.txt");
    if (!Shoot(true, dir / "batched.png", stats)) {
        return 2;
    }
    if (!Accelerated()) {
        return kNoAcceleratedRenderer;
    }
    if (!Shoot(false, dir / "unbatched.png", stats)) {
        return 3;
    }
    stats.close();
    Graphics::Shutdown();
    return 0;
}

class BatchedDrawTest : public lawnkeep::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        dir_ = fs::temp_directory_path() / ("lawnkeep_batched_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        WorldTest::TearDown();
    }
    fs::path dir_;
};

// The same frame drawn in batches from atlas pages and quad by quad by SDL: the same picture but
// for filtering at the edges, from far fewer draw calls.
TEST_F(BatchedDrawTest, BatchesShowWhatQuadByQuadShowsFromFewerDrawCalls) {
    const int exit = ExitOfChild([this] { return DrawBothWays(dir_); });
    if (exit == kNoAcceleratedRenderer) {
        GTEST_SKIP() << "no accelerated renderer here";
    }
    ASSERT_EQ(0, exit);

    std::ifstream stats(dir_ / "stats.txt");
    int batchedDraws = 0, batchedBinds = 0, unbatchedDraws = 0, unbatchedBinds = 0;
    stats >> batchedDraws >> batchedBinds >> unbatchedDraws >> unbatchedBinds;
    // The background, the file's pictures and glow in one batch from their page, the run-time
    // picture from its own texture.
    EXPECT_EQ(3, batchedDraws);
    EXPECT_EQ(2, batchedBinds);
    // The background, 6 sprites, the glow's rim (8 shifted silhouettes) and its added pass.
    EXPECT_EQ(16, unbatchedDraws);
    EXPECT_GT(unbatchedBinds, batchedBinds);

    lawnkeep::testing::PngPicture batched(dir_ / "batched.png");
    lawnkeep::testing::PngPicture unbatched(dir_ / "unbatched.png");
    ASSERT_TRUE(batched.loaded() && unbatched.loaded());
    ASSERT_EQ(unbatched.width(), batched.width());
    ASSERT_EQ(unbatched.height(), batched.height());
    double total = 0.0;
    int largest = 0;
    for (int y = 0; y < batched.height(); ++y) {
        for (int x = 0; x < batched.width(); ++x) {
            for (int c = 0; c < 3; ++c) {
                const int difference = std::abs(batched.At(x, y, c) - unbatched.At(x, y, c));
                total += difference;
                largest = std::max(largest, difference);
            }
        }
    }
    EXPECT_LT(total / (batched.width() * batched.height() * 3), 1.0);
    // Inside each sprite, away from its edges, the two agree; the flipped one has green on the
    // left, the turned one its halves turned.
    struct Probe {
        int x, y;
    };
    for (const Probe& p :
         {Probe{160 - 90 - 9, 75}, Probe{160 - 90 + 9, 75}, Probe{160 - 9, 70}, Probe{160 + 9, 80},
          Probe{160 + 90 - 9, 75}, Probe{160 + 90 + 9, 75}, Probe{160 - 90 - 9, 165},
          Probe{160 - 90 + 9, 165}, Probe{160 - 9, 165}, Probe{160 + 9, 165},
          Probe{160 + 90 - 9, 165}, Probe{160 + 90 + 9, 165}, Probe{10, 120}}) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(unbatched.At(p.x, p.y, c), batched.At(p.x, p.y, c), 3)
                << "at (" << p.x << ", " << p.y << ") channel " << c;
        }
    }
    EXPECT_EQ(0, batched.At(160 + 90 - 9, 75, 0)) << "flipped: green on the left";
    EXPECT_EQ(255, batched.At(160 + 90 - 9, 75, 1));
}

// Half as large, the window packs its pictures again at the size they are now drawn (a picture
// drawn smaller than it was packed would otherwise keep its place).
TEST_F(BatchedDrawTest, AWindowResizedMuchPacksItsPicturesAgainAtTheirNewSize) {
    const int exit = ExitOfChild([this] {
        Pictures pictures;
        std::ofstream stats(dir_ / "stats.txt");
        if (!BuildGlScene(dir_, pictures) || !Shoot(true, dir_ / "small.png", stats)) {
            return 1;
        }
        if (!Accelerated()) {
            return kNoAcceleratedRenderer;
        }
        auto* backend = dynamic_cast<engine::SdlBackend*>(Graphics::backend());
        SDL_SetWindowSize(backend->window(), 160, 120);
        backend->RefreshSize();
        Graphics::Render();
        stats << backend->lastFrameStats().picturesPacked << '\n';
        Graphics::Render();
        stats << backend->lastFrameStats().picturesPacked << '\n';
        const bool shot = Graphics::RenderScreenshot((dir_ / "resized.png").string());
        stats.close();
        Graphics::Shutdown();
        return shot ? 0 : 2;
    });
    if (exit == kNoAcceleratedRenderer) {
        GTEST_SKIP() << "no accelerated renderer here";
    }
    ASSERT_EQ(0, exit);
    std::ifstream stats(dir_ / "stats.txt");
    int draws = 0, binds = 0, packedOnResizing = 0, packedAfter = 0;
    stats >> draws >> binds >> packedOnResizing >> packedAfter;
    EXPECT_EQ(2, packedOnResizing);  // the picture and its silhouette
    EXPECT_EQ(0, packedAfter);
    lawnkeep::testing::PngPicture resized(dir_ / "resized.png");
    ASSERT_TRUE(resized.loaded());
    ASSERT_EQ(160, resized.width());
    // At half the size about the centre, the faded sprite, its halves blended over the blue
    // background.
    struct Probe {
        int x, y;
        std::array<int, 3> rgb;
    };
    for (const Probe& p :
         {Probe{30, 82, {128, 0, 127}}, Probe{40, 82, {0, 128, 127}}, Probe{15, 82, {0, 0, 255}}}) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(p.rgb[static_cast<size_t>(c)], resized.At(p.x, p.y, c), 3)
                << "at (" << p.x << ", " << p.y << ") channel " << c;
        }
    }
}

// Pinned to software, a window draws in software even where the environment names another
// renderer that the video driver can make.
TEST(SdlBackendRendererTest, ThePinnedSoftwareRendererWinsOverTheEnvironment) {
    const int exit = ExitOfChild([] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_RENDER_DRIVER", "opengles2", 1);
        engine::WindowSettings settings;
        settings.width = 64;
        settings.height = 48;
        settings.softwareRenderer = true;
        if (!Graphics::SetBackend(std::make_unique<engine::SdlBackend>(), settings)) {
            return 1;
        }
        const bool accelerated = Accelerated();
        Graphics::Shutdown();
        return accelerated ? 2 : 0;
    });
    EXPECT_EQ(0, exit) << (exit == 2 ? "drawn by the renderer the environment named" : "");
}

}  // namespace
