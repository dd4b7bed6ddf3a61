/*
 * Parses the command line and runs the app, returning its code, or 2 with the error on stderr when
 * parsing yields no options.
 */
#include <fmt/core.h>

#include <string>
#include <vector>

#include "app/App.h"
#include "app/LaunchOptions.h"
#include "engine/platform/Platform.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    lawnkeep::ParseResult parsed = lawnkeep::ParseLaunchOptions(arguments);
    if (!parsed.options) {
        fmt::print(stderr, "{0}\n", parsed.error);
        return 2;
    }
    int code = 0;
    {
        // The block destroys the app before the platform shuts down.
        lawnkeep::App app(*parsed.options, engine::Platform::ExecutableFolder().string());
        code = app.Run();
    }
    engine::Platform::Shutdown();
    return code;
}
