#include "engine/render/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <tuple>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr size_t kCacheLimit = 512;

struct Key {
    std::string text;
    int size;
    FontStyle style;
    int wrap;
    bool operator<(const Key& o) const {
        return std::tie(size, style, wrap, text) < std::tie(o.size, o.style, o.wrap, o.text);
    }
};

struct Entry {
    std::unique_ptr<Texture> image;
    uint64_t lastUse = 0;
};

struct State {
    bool ttfStarted = false;
    bool fontSearched = false;
    std::string fontPath;
    std::map<int, TTF_Font*> fonts;
    std::map<Key, Entry> cache;
    uint64_t uses = 0;
    int rasterizations = 0;
};

State& S() {
    static State state;
    return state;
}

std::string AskFontconfig() {
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
    // A fixed command line: nothing from outside reaches the shell.
    FILE* pipe = popen("fc-match -f '%{file}' 'WenQuanYi Micro Hei' 2>/dev/null", "r");
    if (pipe == nullptr) {
        return {};
    }
    std::string path;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        path += buffer;
    }
    pclose(pipe);
    // fontconfig answers with its best substitute when the family is missing.
    bool isMicroHei = path.find("wqy-microhei") != std::string::npos;
    return isMicroHei && std::filesystem::exists(path) ? path : std::string();
#else
    return {};
#endif
}

void CloseFonts() {
    for (auto& [size, font] : S().fonts) {
        TTF_CloseFont(font);
    }
    S().fonts.clear();
}

TTF_Font* FontOfSize(int pixelSize) {
    State& s = S();
    if (auto found = s.fonts.find(pixelSize); found != s.fonts.end()) {
        return found->second;
    }
    if (!s.ttfStarted) {
        if (TTF_Init() != 0) {
            Log::Error("Text: cannot start SDL_ttf: {0}", TTF_GetError());
            return nullptr;
        }
        s.ttfStarted = true;
    }
    if (!s.fontSearched) {
        s.fontSearched = true;
        if (s.fontPath.empty()) {
            s.fontPath = TextRenderer::FindDefaultFont();
        }
    }
    if (s.fontPath.empty()) {
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFontIndex(s.fontPath.c_str(), pixelSize, 0);
    if (font == nullptr) {
        Log::Error("Text: cannot open font {0}: {1}", s.fontPath, TTF_GetError());
        return nullptr;
    }
    s.fonts[pixelSize] = font;
    return font;
}

int TtfStyle(FontStyle style) {
    switch (style) {
        case FontStyle::Normal:
            return TTF_STYLE_NORMAL;
        case FontStyle::Bold:
            return TTF_STYLE_BOLD;
        case FontStyle::Italic:
            return TTF_STYLE_ITALIC;
        case FontStyle::BoldAndItalic:
            return TTF_STYLE_BOLD | TTF_STYLE_ITALIC;
    }
    return TTF_STYLE_NORMAL;
}

std::unique_ptr<Texture> Rasterise(TTF_Font* font, const Key& key) {
    TTF_SetFontStyle(font, TtfStyle(key.style));
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* rendered = key.wrap > 0
                                ? TTF_RenderUTF8_Blended_Wrapped(font, key.text.c_str(), white,
                                                                 static_cast<Uint32>(key.wrap))
                                : TTF_RenderUTF8_Blended(font, key.text.c_str(), white);
    if (rendered == nullptr) {
        Log::Error("Text: cannot draw \"{0}\": {1}", key.text, TTF_GetError());
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (rgba == nullptr) {
        return nullptr;
    }
    auto image = std::make_unique<Texture>(rgba->w, rgba->h);
    image->SetName(key.text);
    SDL_LockSurface(rgba);
    // Texture pixels are rows top to bottom, as the surface's.
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) +
                          static_cast<size_t>(rgba->pitch) * static_cast<size_t>(y);
        for (int x = 0; x < rgba->w; ++x) {
            const uint8_t* p = row + static_cast<size_t>(x) * 4;
            image->SetPixel(x, rgba->h - 1 - y,
                            {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f});
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

// Keeps the images used since the last sweep's half-way point; drops older ones.
void Sweep() {
    State& s = S();
    uint64_t keepFrom = s.uses - kCacheLimit / 2;
    std::erase_if(s.cache, [keepFrom](const auto& item) { return item.second.lastUse < keepFrom; });
}

}  // namespace

std::string TextRenderer::FindDefaultFont() {
    std::string path = AskFontconfig();
    if (!path.empty()) {
        return path;
    }
    if (std::filesystem::exists(kFontFallbackPath)) {
        return kFontFallbackPath;
    }
    Log::Error("Text: the font \"{0}\" is missing; install the package fonts-wqy-microhei",
               kFontFamily);
    return {};
}

void TextRenderer::SetFontPath(std::string filePath) {
    CloseFonts();
    S().cache.clear();
    S().fontPath = std::move(filePath);
    S().fontSearched = true;
}

const Texture* TextRenderer::Render(const std::string& utf8, int pixelSize, FontStyle style,
                                    int wrapWidth) {
    if (utf8.empty() || pixelSize <= 0) {
        return nullptr;
    }
    State& s = S();
    ++s.uses;
    Key key{utf8, pixelSize, style, wrapWidth > 0 ? wrapWidth : 0};
    if (auto found = s.cache.find(key); found != s.cache.end()) {
        found->second.lastUse = s.uses;
        return found->second.image.get();
    }
    TTF_Font* font = FontOfSize(pixelSize);
    if (font == nullptr) {
        return nullptr;
    }
    std::unique_ptr<Texture> image = Rasterise(font, key);
    if (!image) {
        return nullptr;
    }
    ++s.rasterizations;
    if (s.cache.size() >= kCacheLimit) {
        Sweep();
    }
    Entry& entry = s.cache[key];
    entry.image = std::move(image);
    entry.lastUse = s.uses;
    return entry.image.get();
}

int TextRenderer::rasterizations() {
    return S().rasterizations;
}

void TextRenderer::Shutdown() {
    State& s = S();
    s.cache.clear();
    CloseFonts();
    if (s.ttfStarted) {
        TTF_Quit();
        s.ttfStarted = false;
    }
}

}  // namespace engine
