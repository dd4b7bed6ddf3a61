#include "engine/render/RenderAssets.h"

#include "engine/data/AssetStore.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace engine {

void RegisterRenderAssets() {
    AssetStore::RegisterLoader<Texture>(
        "Texture", {".png"}, [](ReadContext& context) -> std::unique_ptr<Texture> {
            std::string error;
            std::unique_ptr<Texture> texture = Texture::Load(context.file().string(), &error);
            if (!texture) {
                context.Error("", error);
                return nullptr;
            }
            texture->SetName(context.assetPath());
            return texture;
        });
    AssetStore::RegisterLoader<Sprite>(
        "Sprite", {".png"}, [](ReadContext& context) -> std::unique_ptr<Sprite> {
            // The store keeps the texture as an asset of its own, for as long as the sprite.
            const Texture* texture = context.store() != nullptr
                                         ? context.store()->Load<Texture>(context.assetPath())
                                         : nullptr;
            if (texture == nullptr) {
                context.Error("", "the image cannot be read");
                return nullptr;
            }
            Rect whole{0.0f, 0.0f, static_cast<float>(texture->width()),
                       static_cast<float>(texture->height())};
            auto sprite = std::make_unique<Sprite>(texture, whole);
            sprite->SetName(context.assetPath());
            return sprite;
        });
}

}  // namespace engine
