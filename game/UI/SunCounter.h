#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/ui/Text.h"
#include "game/Managers/ResourceManager.h"

namespace lawnkeep {

// The number on the sun counter: the sun balance as a plain decimal, kept up with every change.
class SunCounter : public engine::ComponentOf<SunCounter, engine::Behaviour> {
public:
    // Authored.
    engine::Handle<engine::Text> sunCountText;

    void UpdateSunCount(int32_t count);

    static void Reflect();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnResourceChanged(ResourceManager::ResourceType type, int32_t oldAmount,
                           int32_t newAmount);

    bool subscribed_ = false;
};

}  // namespace lawnkeep
