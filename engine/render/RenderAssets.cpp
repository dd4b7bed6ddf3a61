/*
 * Registers two loaders over the same file extensions, one making textures and one making sprites.
 * A sprite load asks the store for the texture at its own asset path, so one picture file serves
 * both types and the sprite only points at the store's texture. Failures are reported through the
 * read context and end in a null result.
 */
#include "engine/render/RenderAssets.h"

#include <string>
#include <vector>

#include "engine/data/AssetStore.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace engine {

void RegisterRenderAssets(bool checking, Decode pictures) {
    std::vector<std::string> extensions = {".png"};
    if (checking) {
        extensions.push_back(".svg");  // SDL_image reads SVG at its own width and height
    }
    // A check overrides the caller's choice, even Decode::OnFirstUse, because a picture left
    // undecoded could not report its damage.
    const Decode when = checking ? Decode::Now : pictures;
    // The loader captures `when` by value because it runs long after this function has returned.
    AssetStore::RegisterLoader<Texture>(
        "Texture", extensions, [when](ReadContext& context) -> std::unique_ptr<Texture> {
            std::string error;
            std::unique_ptr<Texture> texture = Texture::Load(context.file().string(), &error, when);
            if (!texture) {
                context.Error("", error);
                return nullptr;
            }
            texture->SetName(context.assetPath());
            return texture;
        });
    AssetStore::RegisterLoader<Sprite>(
        "Sprite", extensions, [](ReadContext& context) -> std::unique_ptr<Sprite> {
            // The store keeps the texture as an asset of its own, for as long as the sprite.
            const Texture* texture = context.store() != nullptr
                                         ? context.store()->Load<Texture>(context.assetPath())
                                         : nullptr;
            // Null covers both a context without a store and a texture that failed to load.
            if (texture == nullptr) {
                context.Error("", "the image cannot be read");
                return nullptr;
            }
            // A 64 x 32 picture gives the rectangle (0, 0, 64, 32).
            Rect whole{0.0f, 0.0f, static_cast<float>(texture->width()),
                       static_cast<float>(texture->height())};
            auto sprite = std::make_unique<Sprite>(texture, whole);
            sprite->SetName(context.assetPath());
            return sprite;
        });
}

}  // namespace engine
