#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/RgbaImage.h"

namespace engine {

class AudioBackend;
class PlatformFont;
class RenderBackend;
struct WindowRequests;

// What needs the window system, the sound device or the picture and font decoders. On the
// desktop it is a module of its own, loaded on first use, so that a run needing none of them
// (headless) never maps the many libraries they bring; a program that links it in (the
// browser build, the tests) has it from the start.
class Platform {
public:
    using Create = Platform* (*)();

    virtual ~Platform() = default;

    // A window not yet opened.
    virtual std::unique_ptr<RenderBackend> CreateWindowBackend() = 0;
    // The window's pending events; only while a window backend of this platform is open.
    virtual WindowRequests PollEvents() = 0;
    // Of the display the window is on; 0 when unknown or when `window` is none of ours.
    virtual int DisplayRefreshRate(RenderBackend* window) = 0;
    // Null with `error` set when no device opens.
    virtual std::unique_ptr<AudioBackend> OpenAudio(std::string& error) = 0;
    // A PNG (or SVG) file, whole; false with the reason in `why`.
    virtual bool DecodeImage(const std::string& filePath, bool svg, RgbaImage& image,
                             std::string& why) = 0;
    // Face 0 of the font file at this pixel size; null with the reason in `why`.
    virtual std::unique_ptr<PlatformFont> OpenFont(const std::string& filePath, int pixelSize,
                                                   std::string& why) = 0;
    // Shuts the libraries down, once everything they made is gone.
    virtual void Quit() = 0;

    // The platform, loaded on first use; null when it cannot be, with the reason logged once
    // and kept in problem().
    static Platform* Get();
    static const std::string& problem();
    // At exit: quits the platform if one was ever made; never loads one.
    static void Shutdown();
    // Called before main by a program that links the platform in.
    static void Link(Create create);

    // The folder of the running executable; empty when unknown.
    static std::filesystem::path ExecutableFolder();
    // Where the module is looked for: next to the executable (a build tree), then in the
    // installed library folder beside bin. Never a path from the environment.
    static std::vector<std::filesystem::path> ModuleCandidates();
};

}  // namespace engine
