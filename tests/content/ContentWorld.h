#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "app/ContentTypes.h"
#include "engine/core/FrameLoop.h"
#include "engine/data/AssetStore.h"
#include "engine/render/SortingLayerList.h"
#include "game/Managers/PlantDataSO.h"

namespace lawnkeep::testing {

// A fresh world on the built content: every type registered and the content's sorting layers
// in force.
class ContentWorld : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FrameLoop::Reset();
        RegisterContentTypes();
        store = &engine::AssetStore::Initialize(LAWNKEEP_TEST_CONTENT_DIR);
        if (const auto* layers =
                store->Load<engine::SortingLayerList>(engine::SortingLayerList::kAssetPath)) {
            layers->Apply();
        }
    }
    void TearDown() override {
        engine::FrameLoop::Reset();
        engine::AssetStore::Shutdown();
    }

    // The catalogue's record of a plant, or null.
    const PlantDataSO* PlantRecord(std::string_view id) const {
        for (const PlantDataSO* asset : store->LoadAll<PlantDataSO>("config/plantconfig")) {
            if (asset->plantId == id) {
                return asset;
            }
        }
        return nullptr;
    }

    engine::AssetStore* store = nullptr;
};

}  // namespace lawnkeep::testing
