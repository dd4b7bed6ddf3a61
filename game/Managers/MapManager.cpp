/*
 * Shows one of two map objects, day or night, by switching their active flags, and keeps the mode
 * flag and the current-map handle beside them. Start hides both maps and shows the authored mode,
 * falling back to the other map when the wanted one is unset. Later switches go through
 * SetDayScene and SetNightScene, which update the flags, the handle and the mode together. The two
 * SetSceneObject methods replace a map without changing the mode.
 */
#include "game/Managers/MapManager.h"

#include "engine/core/Log.h"
#include "engine/data/Reflect.h"

namespace lawnkeep {

using engine::GameObject;
using engine::Log;

namespace {

constexpr const char* kMissingDayMap = "未设置白天场景，请在Inspector中拖入白天场景预制体";
constexpr const char* kMissingNightMap = "未设置夜晚场景，请在Inspector中拖入夜晚场景预制体";

// Skips null, so callers can pass the Get() of a map that was never set.
void SetActiveIfSet(GameObject* map, bool active) {
    if (map != nullptr) {
        map->SetActive(active);
    }
}

}  // namespace

void MapManager::Awake() {
    ClaimInstance();
}

void MapManager::Start() {
    InitializeMap();
}

// Both maps go off first because either may have been left active by its author. The fallback also
// rewrites the mode: with isNightTime true and only a day map set, SetDayScene leaves isNightTime
// false.
void MapManager::InitializeMap() {
    SetActiveIfSet(dayScene.Get(), false);
    SetActiveIfSet(nightScene.Get(), false);
    if (isNightTime) {
        if (nightScene) {
            SetNightScene();
        } else {
            Log::Warning(kMissingNightMap);
            if (dayScene) {
                SetDayScene();
            }
        }
    } else {
        if (dayScene) {
            SetDayScene();
        } else {
            Log::Warning(kMissingDayMap);
            if (nightScene) {
                SetNightScene();
            }
        }
    }
    WarnMissingMaps();
    if (debugMode) {
        Log::Info(std::string("地图管理器初始化完成，当前场景模式：") +
                  (isNightTime ? "夜晚" : "白天"));
    }
}

void MapManager::WarnMissingMaps() const {
    if (!dayScene) {
        Log::Warning(kMissingDayMap);
    }
    if (!nightScene) {
        Log::Warning(kMissingNightMap);
    }
}

// The check comes before any change, so a failed switch leaves the shown map, the handle and the
// mode as they were.
void MapManager::SetNightScene() {
    if (!nightScene) {
        Log::Error("无法切换到夜晚场景：夜晚场景未设置");
        return;
    }
    SetActiveIfSet(dayScene.Get(), false);
    nightScene->SetActive(true);
    currentActiveScene_ = nightScene;
    isNightTime = true;
    if (debugMode) {
        Log::Info("已切换到夜晚场景");
    }
}

void MapManager::SetDayScene() {
    if (!dayScene) {
        Log::Error("无法切换到白天场景：白天场景未设置");
        return;
    }
    SetActiveIfSet(nightScene.Get(), false);
    dayScene->SetActive(true);
    currentActiveScene_ = dayScene;
    isNightTime = false;
    if (debugMode) {
        Log::Info("已切换到白天场景");
    }
}

// The setter flips isNightTime, so repeated calls alternate. If the target map is unset the flag
// stays, and the next call tries the same map again.
void MapManager::ToggleScene() {
    if (isNightTime) {
        SetDayScene();
    } else {
        SetNightScene();
    }
}

// The new map is shown at once when the old day map was active, or when the mode is day and a set
// night map is inactive. Otherwise it is just stored, with its own active flag untouched.
void MapManager::SetDaySceneObject(GameObject* scene) {
    if (dayScene && dayScene->activeSelf()) {
        dayScene->SetActive(false);
        dayScene = scene;
        SetActiveIfSet(scene, true);
        currentActiveScene_ = dayScene;
    } else {
        dayScene = scene;
        if (!isNightTime && nightScene && !nightScene->activeSelf()) {
            SetActiveIfSet(scene, true);
            currentActiveScene_ = dayScene;
        }
    }
    if (debugMode) {
        Log::Info("已设置白天场景");
    }
}

void MapManager::SetNightSceneObject(GameObject* scene) {
    if (nightScene && nightScene->activeSelf()) {
        nightScene->SetActive(false);
        nightScene = scene;
        SetActiveIfSet(scene, true);
        currentActiveScene_ = nightScene;
    } else {
        nightScene = scene;
        if (isNightTime && dayScene && !dayScene->activeSelf()) {
            SetActiveIfSet(scene, true);
            currentActiveScene_ = nightScene;
        }
    }
    if (debugMode) {
        Log::Info("已设置夜晚场景");
    }
}

// currentActiveScene_ is left out because the switches set it at run time.
void MapManager::Reflect() {
    engine::Reflect<MapManager>("MapManager")
        .Field("dayScene", &MapManager::dayScene)
        .Field("nightScene", &MapManager::nightScene)
        .Field("isNightTime", &MapManager::isNightTime)
        .Field("debugMode", &MapManager::debugMode);
}

}  // namespace lawnkeep
