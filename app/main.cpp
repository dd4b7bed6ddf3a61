#include <SDL.h>
#include <fmt/core.h>

#include <string>
#include <vector>

#include "app/App.h"
#include "app/LaunchOptions.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    lawnkeep::ParseResult parsed = lawnkeep::ParseLaunchOptions(arguments);
    if (!parsed.options) {
        fmt::print(stderr, "{0}\n", parsed.error);
        return 2;
    }
    std::string basePath;
    if (char* base = SDL_GetBasePath()) {
        basePath = base;
        SDL_free(base);
    }
    int code = 0;
    {
        lawnkeep::App app(*parsed.options, basePath);
        code = app.Run();
    }
    SDL_Quit();
    return code;
}
