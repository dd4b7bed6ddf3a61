#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "bench/support/FrameMeasure.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Graphics.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QuadRasterizer.h"
#include "engine/render/SortingGroup.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"

namespace {

using engine::GameObject;
using lawnkeep::bench::AllocationCount;

// A lawn's worth of sprites spread over the view on four layers, with a camera.
void Populate(int sprites) {
    engine::FrameLoop::Reset();
    GameObject* eye = GameObject::Create("Main Camera");
    eye->SetTag(engine::Camera::kMainCameraTag);
    eye->transform()->SetPosition({0, 0, -10});
    eye->AddComponent<engine::Camera>();
    static const auto sprite =
        engine::Sprite::Create(engine::Texture::Create(64, 64), {0, 0, 64, 64});
    const char* layers[] = {"Background", "Plants", "Zombies", "Projectiles"};
    for (int i = 0; i < sprites; ++i) {
        auto* renderer = GameObject::Create("Sprite")->AddComponent<engine::SpriteRenderer>();
        renderer->SetSprite(sprite.get());
        renderer->SetSortingLayerName(layers[i % 4]);
        renderer->SetSortingOrder(i % 7);
        renderer->transform()->SetPosition(
            {static_cast<float>(i % 17) - 8.0f, static_cast<float>(i % 9) - 4.0f, 0});
    }
}

// Sorting and quads for one frame: what the window's draw costs before SDL.
void BM_BuildFrame(benchmark::State& state) {
    const int sprites = static_cast<int>(state.range(0));
    Populate(sprites);
    engine::DrawList list;
    engine::Frame frame;
    engine::Graphics::BuildFrame(list, frame);  // warm-up: buffers reach their size
    const uint64_t before = AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        engine::Graphics::BuildFrame(list, frame);
        benchmark::DoNotOptimize(list.commands().data());
        ++frames;
    }
    state.counters["allocs/frame"] =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(frames);
    state.SetItemsProcessed(frames * sprites);
    engine::FrameLoop::Reset();
}
BENCHMARK(BM_BuildFrame)->Arg(100)->Arg(1000)->Arg(5000);

// A horde: characters of seven parts each under a position-sorted group, the parts two and
// three levels down as in the zombie templates, and the lawn behind them.
void BM_BuildFrameGrouped(benchmark::State& state) {
    constexpr int kParts = 7;
    const int characters = static_cast<int>(state.range(0));
    Populate(100);
    static const auto sprite =
        engine::Sprite::Create(engine::Texture::Create(32, 32), {0, 0, 32, 32});
    for (int i = 0; i < characters; ++i) {
        GameObject* root = GameObject::Create("Zombie");
        root->transform()->SetPosition(
            {static_cast<float>(i % 23) * 0.6f - 7.0f, static_cast<float>(i % 5) - 3.3f, 0});
        auto* group = root->AddComponent<engine::SortingGroup>();
        group->SetSortingLayerName("Zombies");
        group->SetSortByPosition(true);
        GameObject* body = GameObject::Create("Body", root->transform());
        for (int part = 0; part < kParts; ++part) {
            GameObject* bone = GameObject::Create("Bone", body->transform());
            auto* renderer = GameObject::Create("Sprite", bone->transform())
                                 ->AddComponent<engine::SpriteRenderer>();
            renderer->SetSprite(sprite.get());
            renderer->SetSortingLayerName("Zombies");
            renderer->SetSortingOrder((part * 3) % kParts);
        }
    }
    engine::DrawList list;
    engine::Frame frame;
    lawnkeep::bench::MeasureFrames(
        state, static_cast<int64_t>(characters) * kParts,
        [&] {
            engine::Graphics::BuildFrame(list, frame);
            benchmark::DoNotOptimize(list.commands().data());
        },
        "ns_per_part");
    engine::FrameLoop::Reset();
}
BENCHMARK(BM_BuildFrameGrouped)->Arg(500);

// Explosions and sparks: simulation of many particles a frame.
void BM_Particles(benchmark::State& state) {
    engine::FrameLoop::Reset();
    const int systems = static_cast<int>(state.range(0));
    for (int i = 0; i < systems; ++i) {
        auto* particles = GameObject::Create("Sparks")->AddComponent<engine::ParticleSystem>();
        particles->settings.rateOverTime = 60.0f;
        particles->settings.startLifetime = 1.0f;
    }
    engine::FrameLoop::Run(120);
    const uint64_t before = AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        engine::FrameLoop::Step();
        ++frames;
    }
    state.counters["allocs/frame"] =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(frames);
    engine::FrameLoop::Reset();
}
BENCHMARK(BM_Particles)->Arg(10)->Arg(100);

// A label that does not change: a cache hit, no rasterisation.
void BM_UnchangedLabel(benchmark::State& state) {
    engine::TextRenderer::Render("阳光: 150", 32);
    const int before = engine::TextRenderer::rasterizations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::TextRenderer::Render("阳光: 150", 32));
    }
    state.counters["rasterised"] = engine::TextRenderer::rasterizations() - before;
    engine::TextRenderer::Shutdown();
}
BENCHMARK(BM_UnchangedLabel);

// A sprite-like picture: an opaque disc with a soft rim and clear corners, premultiplied.
engine::PremultipliedPicture Disc(int side) {
    engine::PremultipliedPicture picture;
    picture.Resize(side, side);
    const float radius = side * 0.5f;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const float out = std::hypot(x + 0.5f - radius, y + 0.5f - radius) - (radius - 2.0f);
            const auto a =
                static_cast<uint32_t>(255.0f * std::fmin(1.0f, std::fmax(0.0f, 1.0f - out * 0.5f)));
            const uint32_t green = a * 200 / 255;
            picture.Row(y)[x] = a << 24 | (a / 3) << 16 | green << 8 | (a / 4);
        }
    }
    picture.FindShownSpans();
    return picture;
}

// Laying copies onto a 1280 x 720 window: discs 90 pixels wide (side:90) or 9 (a particle's dot)
// over a 16 x 8 grid, plain or tinted and faded (a hit flash, a fading splat), eight pixels at a
// time where the processor can (wide:1) or four (wide:0). Items are the pixels of the copies.
void BM_RasterizerBlit(benchmark::State& state) {
    const bool tinted = state.range(0) != 0;
    engine::QuadRasterizer::UseWidestSpans(state.range(1) != 0);
    const int side = static_cast<int>(state.range(2));
    const engine::PremultipliedPicture disc = Disc(side);
    std::vector<uint32_t> window(1280 * 720, 0xFF336633u);
    engine::PixelTarget target{window.data(), 1280, 720, 1280};
    const engine::Paint paint = tinted ? engine::Paint{255, 128, 128, 160, false} : engine::Paint{};
    for (auto _ : state) {
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 16; ++column) {
                engine::QuadRasterizer::Blit(disc, column * 80 - 5, row * 90, paint, target);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 128 * side * side);
    engine::QuadRasterizer::UseWidestSpans(true);
}
BENCHMARK(BM_RasterizerBlit)
    ->ArgNames({"tinted", "wide", "side"})
    ->ArgsProduct({{0, 1}, {0, 1}, {90, 9}});

// Mapping quads pixel by pixel from a 128-pixel picture: drawn at 90 pixels and turned 30 degrees
// (a particle that grows, a tween, the making of a turned copy), sampled eight at a time where the
// processor can (wide:1) or one by one (wide:0). Items are the quads' pixels.
void BM_RasterizerMappedQuad(benchmark::State& state) {
    engine::QuadRasterizer::UseWidestSpans(state.range(0) != 0);
    const engine::PremultipliedPicture disc = Disc(128);
    std::vector<uint32_t> window(1280 * 720, 0xFF336633u);
    engine::PixelTarget target{window.data(), 1280, 720, 1280};
    for (auto _ : state) {
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 16; ++column) {
                const engine::QuadMap map = engine::QuadRasterizer::MapQuad(
                    column * 80 - 5, row * 90, 90, 90, 45, 45, 30, false, false, 128, 128);
                engine::QuadRasterizer::Draw(disc, map, false, engine::QuadRasterizer::Edges::Faded,
                                             {}, target);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 128 * 90 * 90);
    engine::QuadRasterizer::UseWidestSpans(true);
}
BENCHMARK(BM_RasterizerMappedQuad)->ArgName("wide")->Arg(0)->Arg(1);

}  // namespace
