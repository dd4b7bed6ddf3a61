#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "game/Shared/Singleton.h"

namespace lawnkeep {

// The lawn's backdrop: a day map and a night map, of which exactly one is shown. Levels pick one
// by their night flag when they are chosen or started. Lives for the whole run.
class MapManager : public engine::ComponentOf<MapManager, engine::Behaviour>,
                   public Singleton<MapManager> {
public:
    // Authored settings.
    engine::Handle<engine::GameObject> dayScene;
    engine::Handle<engine::GameObject> nightScene;
    bool isNightTime = false;  // the mode shown before the first frame
    bool debugMode = false;

    // Without the map asked for, an error and nothing changes.
    void SetDayScene();
    void SetNightScene();
    void ToggleScene();
    bool IsNightTime() const { return isNightTime; }

    engine::GameObject* GetCurrentScene() const { return currentActiveScene_.Get(); }
    engine::GameObject* GetDayScene() const { return dayScene.Get(); }
    engine::GameObject* GetNightScene() const { return nightScene.Get(); }
    // Swap in another map object; the shown map stays the shown mode.
    void SetDaySceneObject(engine::GameObject* scene);
    void SetNightSceneObject(engine::GameObject* scene);

    static void Reflect();

protected:
    void Awake() override;
    void Start() override;

private:
    void InitializeMap();
    void WarnMissingMaps() const;

    engine::Handle<engine::GameObject> currentActiveScene_;
};

}  // namespace lawnkeep
