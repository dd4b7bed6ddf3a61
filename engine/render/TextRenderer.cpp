/*
 * Looks up a text image by text, size, style and wrap width, and draws it with a platform font
 * only on a miss. One shared State holds the font path, the open fonts by pixel size, the images
 * and a count of calls, which serves as the clock for dropping old images. A miss goes through
 * FontOfSize, which finds and opens the font file on demand, then Rasterise, then into the cache.
 * Setting another font path or shutting down destroys the cached images, so pointers handed out
 * earlier must not be used afterwards.
 */
#include "engine/render/TextRenderer.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformFont.h"

namespace engine {
namespace {

constexpr size_t kCacheLimit = 512;

struct Key {
    std::string text;
    int size;
    FontStyle style;
    int wrap;
    // Compares the text last, so keys that differ in size, style or wrap are told apart without a
    // string comparison.
    bool operator<(const Key& o) const {
        return std::tie(size, style, wrap, text) < std::tie(o.size, o.style, o.wrap, o.text);
    }
};

struct Entry {
    std::unique_ptr<Texture> image;
    uint64_t lastUse = 0;
};

struct State {
    bool fontSearched = false;
    std::string fontPath;
    std::map<int, std::unique_ptr<PlatformFont>> fonts;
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
    S().fonts.clear();
}

PlatformFont* FontOfSize(int pixelSize) {
    State& s = S();
    if (auto found = s.fonts.find(pixelSize); found != s.fonts.end()) {
        return found->second.get();
    }
    Platform* platform = Platform::Get();
    // Checked before the search is marked as done, so a call made without a platform does not use
    // up the one search.
    if (platform == nullptr) {
        Log::Error("Text: cannot draw text: {0}", Platform::problem());
        return nullptr;
    }
    if (!s.fontSearched) {
        // Set before searching, so a missing font is looked for and reported once, not at each
        // call.
        s.fontSearched = true;
        if (s.fontPath.empty()) {
            s.fontPath = TextRenderer::FindDefaultFont();
        }
    }
    if (s.fontPath.empty()) {
        return nullptr;
    }
    std::string why;
    std::unique_ptr<PlatformFont> font = platform->OpenFont(s.fontPath, pixelSize, why);
    if (!font) {
        Log::Error("Text: cannot open font {0}: {1}", s.fontPath, why);
        return nullptr;
    }
    return (s.fonts[pixelSize] = std::move(font)).get();
}

std::unique_ptr<Texture> Rasterise(PlatformFont& font, const Key& key) {
    RgbaImage pixels;
    if (std::string why; !font.Render(key.text, key.style, key.wrap, pixels, why)) {
        Log::Error("Text: cannot draw \"{0}\": {1}", key.text, why);
        return nullptr;
    }
    std::unique_ptr<Texture> image = Texture::FromImage(std::move(pixels));
    image->SetName(key.text);
    return image;
}

// Keeps the images used since the last sweep's half-way point; drops older ones.
void Sweep() {
    State& s = S();
    // Each cached image took a call of its own, so uses is above kCacheLimit here and the
    // subtraction cannot wrap. With uses at 600, images last used at call 343 or earlier go; at
    // most 256 stay.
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
    // Neither the fonts' key nor the images' key names the file, so both maps must be emptied or
    // the old font would still be served.
    CloseFonts();
    S().cache.clear();
    S().fontPath = std::move(filePath);
    // Also turns the default search off: after an empty path, Render returns null for texts.
    S().fontSearched = true;
}

const Texture* TextRenderer::Render(const std::string& utf8, int pixelSize, FontStyle style,
                                    int wrapWidth) {
    if (utf8.empty() || pixelSize <= 0) {
        return nullptr;
    }
    State& s = S();
    ++s.uses;
    // Negative widths become 0, so they share the unwrapped image.
    Key key{utf8, pixelSize, style, wrapWidth > 0 ? wrapWidth : 0};
    if (auto found = s.cache.find(key); found != s.cache.end()) {
        found->second.lastUse = s.uses;
        return found->second.image.get();
    }
    PlatformFont* font = FontOfSize(pixelSize);
    if (font == nullptr) {
        return nullptr;
    }
    std::unique_ptr<Texture> image = Rasterise(*font, key);
    if (!image) {
        return nullptr;
    }
    ++s.rasterizations;
    // Sweeps before the new entry exists, as a fresh entry has lastUse 0 and would be dropped.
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
    // The font path stays, so a later Render opens the same file again.
    s.cache.clear();
    CloseFonts();
}

}  // namespace engine
