#include "app/TitleDemo.h"

#include "app/LevelLauncher.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace lawnkeep {

void TitleDemo::InstallSystem(float idleSeconds) {
    static TitleDemo demo(idleSeconds);
    engine::FrameLoop::AddSystem(
        engine::FramePhase::EndOfFrame, "title demo", [] { demo.Step(); }, [] { demo.Reset(); });
}

void TitleDemo::Reset() {
    idle_ = 0.0f;
    stage_ = Stage::Watching;
    bot_.Reset();
    if (playerStore_) {
        engine::PreferenceStore::Main() = std::move(*playerStore_);
        playerStore_.reset();
    }
}

bool TitleDemo::OnTitle() {
    return engine::SceneManager::GetActiveScene().name() == LevelLauncher::kTitleScene;
}

bool TitleDemo::PlayerActed(bool pressedByBot) {
    using engine::Input;
    return (Input::GetMouseButtonDown(0) && !pressedByBot) || Input::GetMouseButtonDown(1) ||
           Input::GetKeyDown(engine::KeyCode::Escape) ||
           Input::GetKeyDown(engine::KeyCode::Space) || Input::GetKeyDown(engine::KeyCode::Return);
}

void TitleDemo::Step() {
    switch (stage_) {
        case Stage::Watching:
            Watch();
            return;
        case Stage::Loading:
            // The level scene has come in place of the title: choose the level as a player would.
            if (!OnTitle()) {
                stage_ = Stage::Playing;
                if (!LevelLauncher::StartLevel(kDemoLevel)) {
                    End();
                }
            }
            return;
        case Stage::Playing:
            if (PlayerActed(bot_.PressedInLastStep())) {
                End();
                return;
            }
            bot_.Step();
            return;
        case Stage::Leaving:
            // The demo's world went in the last destroy sweep: nothing is left to save into the
            // player's store once it is back.
            if (OnTitle()) {
                Reset();
            }
            return;
    }
}

void TitleDemo::Watch() {
    if (!OnTitle() || PlayerActed(false) || engine::Input::GetMouseButton(0)) {
        idle_ = 0.0f;
        return;
    }
    idle_ += engine::Time::unscaledDeltaTime();
    if (idle_ >= idleSeconds_) {
        Begin();
    }
}

void TitleDemo::Begin() {
    engine::Log::Info("lawnkeep: the title's demo begins");
    playerStore_ = std::move(engine::PreferenceStore::Main());
    engine::PreferenceStore::Main() = engine::PreferenceStore();
    bot_.Reset();
    engine::SceneManager::LoadScene(LevelLauncher::kLevelScene);
    stage_ = Stage::Loading;
}

// Everything the demo made goes, the managers kept across scenes too, and the title comes back.
void TitleDemo::End() {
    engine::Log::Info("lawnkeep: the title's demo ends");
    for (engine::GameObject* root : engine::SceneManager::PersistentScene().GetRootGameObjects()) {
        engine::Object::Destroy(root);
    }
    engine::SceneManager::LoadScene(LevelLauncher::kTitleScene);
    engine::Time::SetTimeScale(1.0f);
    stage_ = Stage::Leaving;
}

}  // namespace lawnkeep
