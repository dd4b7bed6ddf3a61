/*
 * Supplies sun tokens by two routes: a timer in Update drops them from the sky, and the
 * GenerateSingle calls place them on request. Both go through TakeToken, which fetches or clones
 * the object, and then SetUpToken, which sets its motion and hands it the counter. Start creates
 * the pool and begins a routine that waits for the UI service and subscribes to the closing of the
 * plant-choosing panel. The timer stands still until that event or a direct StartGenerator call
 * sets isGenerating_.
 */
#include "game/Collectibles/SunlightGenerator.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "game/Collectibles/Sunlight.h"
#include "game/Managers/ObjectPoolManager.h"
#include "game/Managers/UIManager.h"

namespace lawnkeep {

using engine::GameObject;
using engine::Log;
using engine::Vector3;

namespace {

// Tokens appear inside the middle 80 % of the view; sky drops just above its top edge.
constexpr float kViewMin = 0.1f;
constexpr float kViewMax = 0.9f;
// In viewport units, where 1 is the top edge, so a drop starts a tenth of the view's height above
// it.
constexpr float kSkyDropHeight = 1.1f;
constexpr float kDepthFromCamera = 10.0f;
// Ten waits of 0.2 seconds give the UI service about 2 seconds to appear.
constexpr int kUiRegistrationTries = 10;
constexpr float kUiRegistrationWait = 0.2f;

}  // namespace

void SunlightGenerator::Awake() {
    // A camera set beforehand wins. GenerateRandomSunlight repeats this look-up when the handle is
    // empty; ClampToView does not.
    if (!mainCamera) {
        mainCamera = engine::Camera::main();
    }
    if (!mainCamera) {
        Log::Error("未找到主摄像机，阳光生成可能会出现问题");
    }
}

void SunlightGenerator::Start() {
    // Leaving here also skips the subscription below, so without a template closing the panel does
    // not start the sky drops.
    if (sunlightPrefab == nullptr) {
        Log::Error("阳光预制体未设置!");
        return;
    }
    if (ObjectPoolManager* pools = ObjectPoolManager::Instance()) {
        pools->CreatePool(sunlightPrefab, initialPoolSize, maxPoolSize, expandSize, true);
        Log::Info("阳光对象池已创建，初始大小: {0}，最大容量: {1}，扩展大小: {2}，自动扩展: 已启用",
                  initialPoolSize, maxPoolSize, expandSize);
    }
    if (!sunlightCollectionPoint) {
        if (GameObject* display = GameObject::FindWithTag(Sunlight::SUN_DISPLAY_TAG)) {
            sunlightCollectionPoint = display->transform();
        }
    }
    StartCoroutine(RegisterChoosePlantsEvent());
    // StartGenerator has a lasting effect only once Start has run, because this line clears the
    // flag.
    isGenerating_ = false;
}

engine::Routine SunlightGenerator::RegisterChoosePlantsEvent() {
    int attempts = 0;
    // The test comes before the wait, so an existing UI service is subscribed to without delay.
    // After the tenth wait the routine gives up, and drops then need an explicit StartGenerator.
    while (UIManager::Instance() == nullptr && attempts < kUiRegistrationTries) {
        co_await engine::WaitForSeconds{kUiRegistrationWait};
        ++attempts;
    }
    UIManager* ui = UIManager::Instance();
    if (ui == nullptr) {
        Log::Warning("无法找到UIManager实例，阳光生成器将无法自动启动");
        co_return;
    }
    ui->OnHideChoosePlantsPanel.Add(this, &SunlightGenerator::OnChoosePlantsFinished);
    Log::Info("阳光生成器成功订阅了选卡面板关闭事件");
}

void SunlightGenerator::OnChoosePlantsFinished() {
    StartGenerator();
    Log::Info("选卡完成，阳光生成器已启动");
}

void SunlightGenerator::OnDestroy() {
    // The event refers to this object, so the entry must go before the object does. The UI service
    // may already be gone at that point.
    if (UIManager* ui = UIManager::Instance()) {
        ui->OnHideChoosePlantsPanel.Remove(this, &SunlightGenerator::OnChoosePlantsFinished);
    }
}

bool SunlightGenerator::IsInLevelSelectionMenu() const {
    const UIManager* ui = UIManager::Instance();
    // A missing UI service counts as not being in the menu, so a generator started directly still
    // runs.
    return ui != nullptr && ui->IsLevelSelectionPanelActive();
}

void SunlightGenerator::StartGenerator() {
    // Time gathered before a stop is dropped: stopped at 7 of 10 seconds and started again, it
    // waits a full 10.
    timer_ = 0.0f;
    isGenerating_ = true;
    Log::Info("阳光生成器已启动");
}

void SunlightGenerator::StopGenerator() {
    isGenerating_ = false;
    Log::Info("阳光生成器已停止");
}

void SunlightGenerator::Update() {
    // The selection menu freezes the timer without clearing it: 4 seconds gathered are still 4
    // when the menu closes.
    if (!isGenerating_ || IsInLevelSelectionMenu()) {
        return;
    }
    timer_ += engine::Time::deltaTime();
    if (timer_ >= generationInterval) {
        // Set to zero rather than reduced by the interval, so one long frame gives a single drop
        // and the overshoot is not carried over.
        timer_ = 0.0f;
        if (generateRandomly) {
            GenerateRandomSunlight();
        }
    }
}

void SunlightGenerator::GenerateRandomSunlight() {
    if (!mainCamera) {
        mainCamera = engine::Camera::main();
    }
    engine::Camera* camera = mainCamera.Get();
    if (camera == nullptr) {
        Log::Error("未找到主摄像机，无法生成阳光");
        return;
    }
    // Chance decides just the horizontal place; height and depth are fixed.
    const float across = engine::Random::Range(kViewMin, kViewMax);
    const Vector3 spawn = camera->ViewportToWorldPoint({across, kSkyDropHeight, kDepthFromCamera});
    if (GameObject* token = TakeToken(spawn, true)) {
        SetUpToken(*token, spawn, true);
    }
}

GameObject* SunlightGenerator::GenerateSingleSunlight(const Vector3& position, bool shouldFall) {
    // Clamped before the token is taken, so its transform and SetupSunlight get the same point.
    const Vector3 placed = ClampToView(position);
    GameObject* token = TakeToken(placed, true);
    if (token != nullptr) {
        SetUpToken(*token, placed, shouldFall);
    }
    return token;
}

GameObject* SunlightGenerator::GenerateSingleSunlightWithoutRecycling(const Vector3& position,
                                                                      bool shouldFall) {
    const Vector3 placed = ClampToView(position);
    GameObject* token = TakeToken(placed, false);
    if (token != nullptr) {
        SetUpToken(*token, placed, shouldFall);
    }
    return token;
}

void SunlightGenerator::ReserveNewTokens(int32_t count) {
    ObjectPoolManager* pools = ObjectPoolManager::Instance();
    if (pools != nullptr && sunlightPrefab != nullptr) {
        pools->ReserveNew(sunlightPrefab, count);
    }
}

// A point inside the band stays exactly where it was; without a camera nothing is clamped.
Vector3 SunlightGenerator::ClampToView(const Vector3& position) const {
    const engine::Camera* camera = mainCamera.Get();
    if (camera == nullptr) {
        return position;
    }
    const Vector3 view = camera->WorldToViewportPoint(position);
    const auto inside = [](float v) { return v >= kViewMin && v <= kViewMax; };
    if (inside(view.x) && inside(view.y)) {
        return position;
    }
    // Each axis is pulled in by itself: a view point of (0.95, 0.5) becomes (0.9, 0.5), and (-0.2,
    // 1.3) becomes (0.1, 0.9). The result takes the fixed depth, not the one passed in.
    return camera->ViewportToWorldPoint({std::clamp(view.x, kViewMin, kViewMax),
                                         std::clamp(view.y, kViewMin, kViewMax), kDepthFromCamera});
}

GameObject* SunlightGenerator::TakeToken(const Vector3& position, bool recycle) {
    if (sunlightPrefab == nullptr) {
        Log::Error("阳光预制体未设置!");
        return nullptr;
    }
    GameObject* token = nullptr;
    if (ObjectPoolManager* pools = ObjectPoolManager::Instance()) {
        token = recycle ? pools->GetObjectFromPool(sunlightPrefab)
                        : pools->GetObjectFromPoolForceCreate(sunlightPrefab);
    }
    // Reached without a pool service or when it returned nothing. The clone is made at the
    // position, so the move below is needed just for pool objects.
    if (token == nullptr) {
        return engine::Object::Instantiate(*sunlightPrefab, position);
    }
    token->transform()->SetPosition(position);
    return token;
}

void SunlightGenerator::SetUpToken(GameObject& token, const Vector3& position,
                                   bool shouldFall) const {
    auto* sun = token.GetComponent<Sunlight>();
    // An object without the component is still returned to the caller, merely not set up.
    if (sun == nullptr) {
        return;
    }
    sun->SetupSunlight(position, shouldFall);
    // With no counter known here, the token's own collectPoint stays as it is.
    if (engine::Transform* point = sunlightCollectionPoint.Get()) {
        sun->collectPoint = point;
    }
}

void SunlightGenerator::Reflect() {
    engine::Reflect<SunlightGenerator>("SunlightGenerator")
        .Field("sunlightPrefab", &SunlightGenerator::sunlightPrefab)
        .Field("generationInterval", &SunlightGenerator::generationInterval)
        .Field("generateRandomly", &SunlightGenerator::generateRandomly)
        .Field("initialPoolSize", &SunlightGenerator::initialPoolSize)
        .Field("maxPoolSize", &SunlightGenerator::maxPoolSize)
        .Field("expandSize", &SunlightGenerator::expandSize)
        .Field("sunlightCollectionPoint", &SunlightGenerator::sunlightCollectionPoint)
        .Field("mainCamera", &SunlightGenerator::mainCamera);
}

}  // namespace lawnkeep
