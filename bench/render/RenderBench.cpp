#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/AllocationCounter.h"
#include "bench/support/FrameMeasure.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Graphics.h"
#include "engine/render/ParticleSystem.h"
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

}  // namespace
