#include "engine/render/SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

SdlBackend* openBackend = nullptr;  // the one window that owns uploads

// Uploads are keyed by texture and by form (the picture, or its white silhouette).
uint64_t UploadKey(uint64_t textureId, bool silhouette) {
    return textureId * 2 + (silhouette ? 1 : 0);
}

// Software frames go straight to the window, not through a GPU (or emulated GPU) texture,
// which costs a copy of every frame and, without a GPU, a GL driver's memory.
void SoftwareFramesToWindow() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

Uint8 ToByte(float channel) {
    return static_cast<Uint8>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

SdlBackend::~SdlBackend() {
    Close();
}

bool SdlBackend::Open(const WindowSettings& settings) {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error("Window: cannot start SDL video: {0}", SDL_GetError());
        return false;
    }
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
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (settings.softwareRenderer ||
        (driver != nullptr && SDL_strcasecmp(driver, "software") == 0)) {
        SoftwareFramesToWindow();
    }
    Uint32 rendererFlags = settings.softwareRenderer ? SDL_RENDERER_SOFTWARE : 0;
    if (settings.vsync) {
        rendererFlags |= SDL_RENDERER_PRESENTVSYNC;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, rendererFlags);
    if (renderer_ == nullptr && !settings.softwareRenderer) {
        Log::Warning("Window: no accelerated renderer ({0}); drawing in software", SDL_GetError());
        SoftwareFramesToWindow();
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ == nullptr) {
        Log::Error("Window: cannot create a renderer: {0}", SDL_GetError());
        Close();
        return false;
    }
    if (SDL_RendererInfo info;
        SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
        copies_ = std::make_unique<SoftwareCopies>();
    }
    fullscreen_ = settings.fullscreen;
    openBackend = this;
    Texture::SetReleaseListener(&SdlBackend::ReleaseFromAny);
    RefreshSize();
    return true;
}

void SdlBackend::Close() {
    for (auto& [id, upload] : uploads_) {
        SDL_DestroyTexture(upload.texture);
    }
    uploads_.clear();
    copies_.reset();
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
    if (renderer_ == nullptr || SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) {
        return;
    }
    outputHeight_ = height;
    Screen::SetSize(width, height);
}

void SdlBackend::SetFullscreen(bool fullscreen) {
    if (window_ == nullptr || fullscreen == fullscreen_) {
        return;
    }
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning("Window: cannot switch full screen: {0}", SDL_GetError());
        return;
    }
    fullscreen_ = fullscreen;
    RefreshSize();
}

void SdlBackend::ReleaseFromAny(uint64_t textureId) {
    if (openBackend != nullptr) {
        openBackend->Release(textureId);
    }
}

void SdlBackend::Release(uint64_t textureId) {
    if (copies_) {
        copies_->Release(textureId);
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
    Upload& upload = uploads_[key];
    if (upload.texture != nullptr && upload.version == texture.version()) {
        return upload.texture;
    }
    if (upload.texture == nullptr) {
        upload.texture =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                              texture.width(), texture.height());
        if (upload.texture == nullptr) {
            Log::Error("Window: cannot upload texture {0}: {1}", texture.name(), SDL_GetError());
            uploads_.erase(key);
            return nullptr;
        }
    }
    const std::vector<uint8_t>* pixels = &texture.pixels();
    std::vector<uint8_t> shape;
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
        SDL_SetRenderDrawBlendMode(renderer_, blend);
        SDL_SetRenderDrawColor(renderer_, r, g, b, a);
        SDL_RenderFillRectF(renderer_, &dest);
        return;
    }
    if (copies_ && screen_.pixels != nullptr) {
        SDL_RenderFlush(renderer_);
        if (copies_->Draw(command, outputHeight_, screen_)) {
            return;
        }
    }
    SDL_Texture* texture = Resolve(*command.texture, command.silhouette);
    if (texture == nullptr) {
        return;
    }
    const Rect& s = command.source;
    SDL_Rect source{static_cast<int>(s.x),
                    static_cast<int>(static_cast<float>(command.texture->height()) - s.yMax()),
                    static_cast<int>(s.width), static_cast<int>(s.height)};
    SDL_FPoint centre{command.pivot.x, command.dest.height - command.pivot.y};
    int flip = (command.flipX ? SDL_FLIP_HORIZONTAL : 0) | (command.flipY ? SDL_FLIP_VERTICAL : 0);
    SDL_SetTextureBlendMode(texture, blend);
    SDL_SetTextureColorMod(texture, r, g, b);
    SDL_SetTextureAlphaMod(texture, a);
    SDL_RenderCopyExF(renderer_, texture, &source, &dest, -command.angle, &centre,
                      static_cast<SDL_RendererFlip>(flip));
}

// The window's own pixels, when they are 32-bit and can be written to directly.
PixelTarget SdlBackend::WritableScreen() const {
    SDL_Surface* screen = copies_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (screen == nullptr || SDL_MUSTLOCK(screen) ||
        (screen->format->format != SDL_PIXELFORMAT_RGB888 &&
         screen->format->format != SDL_PIXELFORMAT_ARGB8888)) {
        return {};
    }
    return {static_cast<uint32_t*>(screen->pixels), screen->w, screen->h, screen->pitch / 4};
}

void SdlBackend::Draw(const Frame& frame) {
    if (renderer_ == nullptr) {
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, ToByte(frame.bars.r), ToByte(frame.bars.g),
                           ToByte(frame.bars.b), 255);
    SDL_RenderClear(renderer_);
    SDL_FRect view{frame.view.x, static_cast<float>(outputHeight_) - frame.view.yMax(),
                   frame.view.width, frame.view.height};
    SDL_SetRenderDrawColor(renderer_, ToByte(frame.background.r), ToByte(frame.background.g),
                           ToByte(frame.background.b), 255);
    SDL_RenderFillRectF(renderer_, &view);
    screen_ = WritableScreen();
    if (frame.drawList != nullptr) {
        for (const struct DrawCommand& command : frame.drawList->commands()) {
            DrawCommand(command);
        }
    }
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
