#include "app/ContentTypes.h"

#include <string>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/AnimationSpriteSetter.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/GameObject.h"
#include "engine/data/AssetStore.h"
#include "engine/physics/RegisterPhysicsTypes.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"

namespace lawnkeep {
namespace {

// An empty key hides the part; an unknown sprite has been reported by the store and leaves the
// part as it was.
void ShowSprite(engine::GameObject& target, const std::string& sprite) {
    auto* renderer = target.GetComponent<engine::SpriteRenderer>();
    if (renderer == nullptr) {
        return;
    }
    if (sprite.empty()) {
        renderer->SetSprite(static_cast<const engine::Sprite*>(nullptr));
        return;
    }
    engine::AssetStore* store = engine::AssetStore::Main();
    if (const auto* loaded = store != nullptr ? store->Load<engine::Sprite>(sprite) : nullptr) {
        renderer->SetSprite(loaded);
    }
}

}  // namespace

void RegisterContentTypes(bool checking, bool drawing) {
    engine::RegisterRenderAssets(checking,
                                 drawing ? engine::Decode::Now : engine::Decode::OnFirstUse);
    engine::RegisterRenderTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterAnimTypes();
    // Without a window nothing is heard: a clip's length is all the game asks of it.
    engine::RegisterAudioTypes(checking || drawing ? engine::Sound::Kept
                                                   : engine::Sound::LengthOnly);
    engine::RegisterUiTypes();
    RegisterGameTypes();
    engine::AnimationSpriteSetter::Install(ShowSprite);
}

}  // namespace lawnkeep
