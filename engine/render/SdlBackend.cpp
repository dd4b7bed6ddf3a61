/*
 * Draws frames into an SDL window in one of three ways, settled when the window opens: software
 * copies into the window's own pixels, batches of triangles, or one SDL call per quad. Draw walks
 * the frame's commands in order, and what one way has queued must be flushed before another draws,
 * or quads would overlap in the wrong order. The output height read by RefreshSize turns upward y
 * into SDL's downward y. Uploaded textures are cached by id and version, and a static listener
 * drops them through the one open backend.
 */
#include "engine/render/SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

SdlBackend* openBackend = nullptr;  // the one window that owns uploads

// Uploads are keyed by texture and by form (the picture, or its white silhouette).
uint64_t UploadKey(uint64_t textureId, bool silhouette) {
    // Texture 7 has key 14 for its picture and 15 for its silhouette.
    return textureId * 2 + (silhouette ? 1 : 0);
}

// Software frames go straight to the window, not through a GPU (or emulated GPU) texture,
// which costs a copy of every frame and, without a GPU, a GL driver's memory.
void SoftwareFramesToWindow() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

// Clamped first, so that a channel above 1 stays at 255 and doesn't wrap round; 0.5 becomes 127.5,
// rounded to 128.
Uint8 ToByte(float channel) {
    return static_cast<Uint8>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

// Batches hand their vertices to SDL as they are.
static_assert(sizeof(BatchVertex) == sizeof(SDL_Vertex));
// FlushBatches casts the whole array, so a field moved on either side has to stop the build here.
static_assert(offsetof(BatchVertex, x) == offsetof(SDL_Vertex, position));
static_assert(offsetof(BatchVertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(BatchVertex, u) == offsetof(SDL_Vertex, tex_coord));

// Atlas pages hold premultiplied pixels, drawn over what is there; added quads come with alpha 0
// (QuadBatcher): the same blending as SDL's own two modes on straight pixels.
SDL_BlendMode PremultipliedOver() {
    // Source plus destination times (1 - source alpha): 0.25 with alpha 0.5 over 0.6 gives 0.25 +
    // 0.3 = 0.55. With alpha 0 the destination stays whole, 0.25 + 0.6 = 0.85, which is adding.
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                      SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                      SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

// SDL's software renderer by its index: asked for by flags alone, SDL would take the driver that
// SDL_RENDER_DRIVER names, whatever it is.
int SoftwareDriverIndex() {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        if (SDL_RendererInfo info;
            SDL_GetRenderDriverInfo(i, &info) == 0 && SDL_strcmp(info.name, "software") == 0) {
            return i;
        }
    }
    // SDL_CreateRenderer reads -1 as "the first driver that fits the flags", so the flags still
    // decide when the name isn't found.
    return -1;
}

// Pages are packed anew once the window's height differs this much from the one they were for.
constexpr float kRepackedScaleChange = 0.1f;

// The command's source rectangle in 0..1 of its texture, from the top-left.
Rect SourceOnTexture(const DrawCommand& command) {
    const auto width = static_cast<float>(command.texture->width());
    const auto height = static_cast<float>(command.texture->height());
    const Rect& s = command.source;
    // The y is turned over: in a texture 128 high, the bottom 32 rows (y 0, height 32) start at
    // (128 - 32) / 128 = 0.75.
    return {s.x / width, (height - s.yMax()) / height, s.width / width, s.height / height};
}

}  // namespace

SdlBackend::~SdlBackend() {
    Close();
}

bool SdlBackend::Open(const WindowSettings& settings) {
    // Opening again starts from nothing, so an earlier window and its uploads go first.
    Close();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error("Window: cannot start SDL video: {0}", SDL_GetError());
        return false;
    }
    // Noted at once, so that Close balances the start of SDL video even when a later step fails.
    videoStarted_ = true;
    Uint32 windowFlags = SDL_WINDOW_RESIZABLE;
    if (settings.fullscreen) {
        windowFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    window_ =
        SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         settings.width, settings.height, windowFlags);
    if (window_ == nullptr) {
        Log::Error("Window: cannot open a {0} x {1} window: {2}", settings.width, settings.height,
                   SDL_GetError());
        Close();
        return false;
    }
    // The hint can bring the software renderer without the setting. The framebuffer hint has to be
    // set before the renderer is created, as SDL reads it when it makes the window's surface.
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (settings.softwareRenderer ||
        (driver != nullptr && SDL_strcasecmp(driver, "software") == 0)) {
        SoftwareFramesToWindow();
    }
    Uint32 rendererFlags = settings.softwareRenderer ? SDL_RENDERER_SOFTWARE : 0;
    if (settings.vsync) {
        rendererFlags |= SDL_RENDERER_PRESENTVSYNC;
    }
    renderer_ = SDL_CreateRenderer(window_, settings.softwareRenderer ? SoftwareDriverIndex() : -1,
                                   rendererFlags);
    // The second try asks for software by index and leaves out vsync. When software was asked for
    // in the first place, there is nothing left to fall back to.
    if (renderer_ == nullptr && !settings.softwareRenderer) {
        Log::Warning("Window: no accelerated renderer ({0}); drawing in software", SDL_GetError());
        SoftwareFramesToWindow();
        renderer_ = SDL_CreateRenderer(window_, SoftwareDriverIndex(), SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ == nullptr) {
        Log::Error("Window: cannot create a renderer: {0}", SDL_GetError());
        Close();
        return false;
    }
    // Asks the renderer what it is, since a hint or the fallback above may have made it a software
    // one. Copies and batches exclude each other; with neither, DrawCommand sends each quad
    // through SDL.
    if (SDL_RendererInfo info;
        SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
        copies_ = std::make_unique<SoftwareCopies>();
    } else if (settings.batchQuads) {
        batching_ = true;
        atlas_ = std::make_unique<TextureAtlas>();
    }
    fullscreen_ = settings.fullscreen;
    openBackend = this;
    Texture::SetReleaseListener(&SdlBackend::ReleaseFromAny);
    // Needs the renderer, and must come before the first frame: the y of each quad is worked out
    // from the height it stores.
    RefreshSize();
    return true;
}

// Lets go in the reverse order of Open: textures before the renderer they belong to, then the
// window, then SDL video. Each step checks what it frees, so this also serves a half-finished Open
// and a backend that was not opened.
void SdlBackend::Close() {
    for (auto& [id, upload] : uploads_) {
        SDL_DestroyTexture(upload.texture);
    }
    uploads_.clear();
    copies_.reset();
    DropAtlas();
    batching_ = false;
    // A backend opened later may have taken the listener over; then it stays with that one.
    if (openBackend == this) {
        openBackend = nullptr;
        Texture::SetReleaseListener(nullptr);
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (videoStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted_ = false;
    }
}

void SdlBackend::RefreshSize() {
    int width = 0;
    int height = 0;
    // Without a renderer or an answer from SDL, the last known size stays in force.
    if (renderer_ == nullptr || SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) {
        return;
    }
    outputHeight_ = height;
    Screen::SetSize(width, height);
    // Pages packed at a height of 720 stay for 780 (60 apart, limit 72) and are emptied for 800
    // (80 apart). An atlasHeight_ of zero means nothing is packed yet.
    if (atlas_ && atlasHeight_ > 0 &&
        std::abs(height - atlasHeight_) > kRepackedScaleChange * static_cast<float>(atlasHeight_)) {
        atlas_->Clear();  // the pages are reused; only what is packed again is drawn from them
        atlasHeight_ = 0;
    }
}

void SdlBackend::SetFullscreen(bool fullscreen) {
    if (window_ == nullptr || fullscreen == fullscreen_) {
        return;
    }
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning("Window: cannot switch full screen: {0}", SDL_GetError());
        return;
    }
    // Set only once SDL has switched, so after a failure the flag still tells the window's real
    // state.
    fullscreen_ = fullscreen;
    RefreshSize();
}

// A static function has no instance of its own, so it goes through openBackend.
void SdlBackend::ReleaseFromAny(uint64_t textureId) {
    if (openBackend != nullptr) {
        openBackend->Release(textureId);
    }
}

// Forgets the texture wherever something of it may be kept: the software copies, the atlas, and
// the uploads of both its forms.
void SdlBackend::Release(uint64_t textureId) {
    if (copies_) {
        copies_->Release(textureId);
    }
    if (atlas_) {
        atlas_->Release(textureId);
    }
    for (bool silhouette : {false, true}) {
        auto found = uploads_.find(UploadKey(textureId, silhouette));
        if (found != uploads_.end()) {
            SDL_DestroyTexture(found->second.texture);
            uploads_.erase(found);
        }
    }
}

SDL_Texture* SdlBackend::Resolve(const Texture& texture, bool silhouette) {
    uint64_t key = UploadKey(texture.id(), silhouette);
    // Makes an empty entry for a new key; the null texture in it leads to the creation below.
    Upload& upload = uploads_[key];
    if (upload.texture != nullptr && upload.version == texture.version()) {
        return upload.texture;
    }
    // Created once per key; a later version only rewrites the pixels.
    if (upload.texture == nullptr) {
        upload.texture =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                              texture.width(), texture.height());
        if (upload.texture == nullptr) {
            Log::Error("Window: cannot upload texture {0}: {1}", texture.name(), SDL_GetError());
            // Leaves no empty entry behind, so the next draw tries again. `upload` refers into the
            // map and must not be used after this.
            uploads_.erase(key);
            return nullptr;
        }
    }
    const std::vector<uint8_t>* pixels = &texture.pixels();
    std::vector<uint8_t> shape;
    // Turns colour white and keeps alpha, in a copy, as the texture's own pixels are still needed
    // for the picture: (200, 40, 10, 128) becomes (255, 255, 255, 128). The command's colour then
    // tints the shape evenly.
    if (silhouette) {
        shape = texture.pixels();
        for (size_t i = 0; i < shape.size(); i += 4) {
            shape[i] = shape[i + 1] = shape[i + 2] = 255;
        }
        pixels = &shape;
    }
    SDL_UpdateTexture(upload.texture, nullptr, pixels->data(), texture.width() * 4);
    SDL_SetTextureScaleMode(upload.texture, texture.filterMode() == FilterMode::Point
                                                ? SDL_ScaleModeNearest
                                                : SDL_ScaleModeLinear);
    upload.version = texture.version();
    return upload.texture;
}

// Draws one command by itself: a plain fill when it has no texture, else a software copy where
// that is possible, else an SDL copy.
void SdlBackend::DrawCommand(const struct DrawCommand& command) {
    // Our points grow upwards from the bottom; SDL's grow downwards from the top.
    SDL_FRect dest{command.dest.x, static_cast<float>(outputHeight_) - command.dest.yMax(),
                   command.dest.width, command.dest.height};
    Uint8 r = ToByte(command.color.r);
    Uint8 g = ToByte(command.color.g);
    Uint8 b = ToByte(command.color.b);
    Uint8 a = ToByte(command.color.a);
    SDL_BlendMode blend =
        command.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    if (command.texture == nullptr) {
        if (copies_) {
            copies_->Flush();  // SDL draws over what is queued before it
        }
        SDL_SetRenderDrawBlendMode(renderer_, blend);
        SDL_SetRenderDrawColor(renderer_, r, g, b, a);
        SDL_RenderFillRectF(renderer_, &dest);
        Count(nullptr);
        return;
    }
    // Two queues meet here. SDL's must reach the pixels before the copies write over them, and if
    // the copies turn the command down, theirs must go out before SDL draws it. A quad drawn by
    // the copies isn't counted in the stats.
    if (copies_ && screen_.pixels != nullptr) {
        SDL_RenderFlush(renderer_);
        if (copies_->Draw(command, outputHeight_, screen_)) {
            return;
        }
        copies_->Flush();
    }
    SDL_Texture* texture = Resolve(*command.texture, command.silhouette);
    if (texture == nullptr) {
        return;
    }
    const Rect& s = command.source;
    // Texture rows are counted from the bottom in the command and from the top in SDL: in a
    // texture 64 high, y 0 with height 16 becomes row 48.
    SDL_Rect source{static_cast<int>(s.x),
                    static_cast<int>(static_cast<float>(command.texture->height()) - s.yMax()),
                    static_cast<int>(s.width), static_cast<int>(s.height)};
    // The pivot is measured from the bottom of the quad, SDL's centre from its top: 20 up in a
    // height of 100 becomes 80 down.
    SDL_FPoint centre{command.pivot.x, command.dest.height - command.pivot.y};
    int flip = (command.flipX ? SDL_FLIP_HORIZONTAL : 0) | (command.flipY ? SDL_FLIP_VERTICAL : 0);
    // Blend mode and tint stay on an SDL texture between draws, so they are set anew for each
    // command.
    SDL_SetTextureBlendMode(texture, blend);
    SDL_SetTextureColorMod(texture, r, g, b);
    SDL_SetTextureAlphaMod(texture, a);
    // SDL's positive angles turn clockwise, the command's the other way, hence the minus.
    SDL_RenderCopyExF(renderer_, texture, &source, &dest, -command.angle, &centre,
                      static_cast<SDL_RendererFlip>(flip));
    Count(texture);
}

// Looks for the picture on an atlas page first, then falls back to a texture of its own. False
// leaves the command to DrawCommand.
bool SdlBackend::Batch(const struct DrawCommand& command) {
    if (!batching_ || command.texture == nullptr) {
        return false;
    }
    const AtlasEntry* entry = nullptr;
    if (atlas_ && !atlasFailed_) {
        // The atlas may call back into UploadToPage during the search, which can add pages or set
        // atlasFailed_.
        entry = atlas_->Find(command, [this](int page, int x, int y, int width, int height,
                                             const std::vector<uint8_t>& pixels) {
            return UploadToPage(page, x, y, width, height, pixels);
        });
    }
    if (entry != nullptr) {
        // The first picture after the pages were emptied fixes the height that RefreshSize
        // compares with.
        if (atlasHeight_ == 0) {
            atlasHeight_ = outputHeight_;
        }
        batcher_.Add(command, pages_[static_cast<size_t>(entry->page)], true,
                     atlas_->SourceOnPage(command, *entry), outputHeight_);
        return true;
    }
    // Own textures hold straight alpha, hence the false; FlushBatches picks their blend mode by
    // it.
    if (SDL_Texture* own = Resolve(*command.texture, command.silhouette)) {
        batcher_.Add(command, own, false, SourceOnTexture(command), outputHeight_);
    }
    return true;
}

bool SdlBackend::UploadToPage(int page, int x, int y, int width, int height,
                              const std::vector<uint8_t>& pixels) {
    // Pages are made on demand up to the index asked for: page 2 with one page present makes pages
    // 1 and 2.
    while (static_cast<int>(pages_.size()) <= page) {
        const int side = atlas_->pageSide();
        SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                                 SDL_TEXTUREACCESS_STATIC, side, side);
        // Not every SDL driver accepts a composed blend mode, and premultiplied pixels would blend
        // wrongly without it, so a refusal counts as a failed page.
        if (texture == nullptr || SDL_SetTextureBlendMode(texture, PremultipliedOver()) != 0) {
            Log::Warning("Window: pictures drawn one by one, no atlas page ({0})", SDL_GetError());
            SDL_DestroyTexture(texture);
            atlasFailed_ = true;  // let go at the end of the frame, once its batches are out
            return false;
        }
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        pages_.push_back(texture);
    }
    // Drawn from before in this frame: SDL draws what it queued first.
    const SDL_Rect cell{x, y, width, height};
    if (SDL_UpdateTexture(pages_[static_cast<size_t>(page)], &cell, pixels.data(), width * 4) !=
        0) {
        Log::Warning("Window: cannot put a picture on an atlas page: {0}", SDL_GetError());
        // Only this picture is turned down; the atlas stays in use for others.
        return false;
    }
    ++stats_.picturesPacked;
    return true;
}

void SdlBackend::FlushBatches() {
    if (batcher_.empty()) {
        return;
    }
    // All batches share one vertex array; each finds its own quads through its range of indices.
    const auto* vertices = reinterpret_cast<const SDL_Vertex*>(batcher_.vertices().data());
    const int vertexCount = static_cast<int>(batcher_.vertices().size());
    for (const QuadBatch& batch : batcher_.batches()) {
        // Ours: the batcher holds what Batch gave it.
        auto* texture = static_cast<SDL_Texture*>(const_cast<void*>(batch.texture));
        // Pages got their blend mode when they were made. Own textures get theirs per batch, as
        // one texture can be drawn both ways in a frame.
        if (!batch.premultiplied) {
            SDL_SetTextureBlendMode(texture, batch.blend == BlendMode::Additive
                                                 ? SDL_BLENDMODE_ADD
                                                 : SDL_BLENDMODE_BLEND);
        }
        if (SDL_RenderGeometry(renderer_, texture, vertices, vertexCount,
                               batcher_.indices().data() + batch.firstIndex,
                               batch.indexCount) != 0) {
            // This frame loses its batches; the next draws every quad by itself.
            Log::Warning("Window: quads drawn one by one, no batches ({0})", SDL_GetError());
            // This empties the list that the loop is walking, so the return has to follow.
            DropAtlas();
            batching_ = false;
            return;
        }
        Count(texture);
    }
    batcher_.Clear();
}

void SdlBackend::DropAtlas() {
    // Batches hold bare pointers to the pages, so they go before the pages are destroyed.
    batcher_.Clear();
    atlas_.reset();
    for (SDL_Texture* page : pages_) {
        SDL_DestroyTexture(page);
    }
    pages_.clear();
    atlasHeight_ = 0;
}

// Drawing page A twice, then a fill, then A again makes four draw calls and two binds, as the fill
// clears bound_.
void SdlBackend::Count(SDL_Texture* texture) {
    ++stats_.drawCalls;
    if (texture != nullptr && texture != bound_) {
        ++stats_.textureBinds;
    }
    bound_ = texture;
}

bool SdlBackend::CoversOutput(const SDL_FRect& rect) const {
    int width = 0;
    int height = 0;
    // Compared exactly: a view that misses by a rounding error only costs one more clear.
    return SDL_GetRendererOutputSize(renderer_, &width, &height) == 0 && rect.x == 0.0f &&
           rect.y == 0.0f && rect.w == static_cast<float>(width) &&
           rect.h == static_cast<float>(height);
}

// The window's own pixels, when they are 32-bit and can be written to directly.
PixelTarget SdlBackend::WritableScreen() const {
    SDL_Surface* screen = copies_ ? SDL_GetWindowSurface(window_) : nullptr;
    // An empty target makes DrawCommand use SDL for textured quads.
    if (screen == nullptr || SDL_MUSTLOCK(screen) ||
        (screen->format->format != SDL_PIXELFORMAT_RGB888 &&
         screen->format->format != SDL_PIXELFORMAT_ARGB8888)) {
        return {};
    }
    // SDL gives the pitch in bytes; the target counts in pixels, so 5120 becomes 1280.
    return {static_cast<uint32_t*>(screen->pixels), screen->w, screen->h, screen->pitch / 4};
}

void SdlBackend::Draw(const Frame& frame) {
    if (renderer_ == nullptr) {
        return;
    }
    // The bars and the background replace what is there, with no blending.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_FRect view{frame.view.x, static_cast<float>(outputHeight_) - frame.view.yMax(),
                   frame.view.width, frame.view.height};
    if (!CoversOutput(view)) {  // else the view's fill leaves nothing of the bars
        SDL_SetRenderDrawColor(renderer_, ToByte(frame.bars.r), ToByte(frame.bars.g),
                               ToByte(frame.bars.b), 255);
        SDL_RenderClear(renderer_);
    }
    SDL_SetRenderDrawColor(renderer_, ToByte(frame.background.r), ToByte(frame.background.g),
                           ToByte(frame.background.b), 255);
    // Reset after the bars are cleared, so the stats begin with the view's fill.
    stats_ = {};
    bound_ = nullptr;
    SDL_RenderFillRectF(renderer_, &view);
    Count(nullptr);
    // Fetched for each frame, since SDL replaces the window's surface when the size changes.
    screen_ = WritableScreen();
    if (frame.drawList != nullptr) {
        for (const struct DrawCommand& command : frame.drawList->commands()) {
            // Tested for each command, as a failed flush can switch batching off midway through
            // the list.
            if (!batching_) {
                DrawCommand(command);
            } else if (!Batch(command)) {
                // The command can't join a batch, so the quads queued before it go out first and
                // stay beneath it.
                FlushBatches();
                DrawCommand(command);
            }
        }
    }
    // Sends out the last batches; no texture pointer stays in the batcher after the frame.
    FlushBatches();
    if (atlasFailed_) {
        // Batching itself stays on: from the next frame, quads are batched from their own
        // textures.
        DropAtlas();
        atlasFailed_ = false;
    }
    stats_.atlasPages = static_cast<int>(pages_.size());
    if (copies_) {
        copies_->EndFrame();
    }
}

bool SdlBackend::SaveScreenshot(const std::string& filePath) {
    if (renderer_ == nullptr) {
        Log::Error("Screenshot {0}: no window is open", filePath);
        return false;
    }
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (picture == nullptr) {
        Log::Error("Screenshot {0}: {1}", filePath, SDL_GetError());
        return false;
    }
    // Has to run between Draw and Present, as SDL leaves the back buffer undefined once it is
    // presented. The PNG is written only if the pixels could be read.
    bool saved = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, picture->pixels,
                                      picture->pitch) == 0 &&
                 IMG_SavePNG(picture, filePath.c_str()) == 0;
    if (!saved) {
        Log::Error("Screenshot {0}: {1}", filePath, SDL_GetError());
    }
    SDL_FreeSurface(picture);
    return saved;
}

void SdlBackend::Present() {
    if (renderer_ != nullptr) {
        SDL_RenderPresent(renderer_);
    }
}

}  // namespace engine
