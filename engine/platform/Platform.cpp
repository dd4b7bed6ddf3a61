/*
 * Creates the program's one platform on the first request and remembers the outcome, whether
 * success or failure. The creating function is either linked in through Link or, in builds that
 * name a module file, looked up in a shared library near the executable. Link has to come before
 * the first Get, since later calls return the stored result without looking at it again.
 */
#include "engine/platform/Platform.h"

#ifdef LAWNKEEP_PLATFORM_MODULE_FILE
#include <dlfcn.h>
#endif
#include <fmt/core.h>

#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct State {
    Platform::Create linked = nullptr;
    std::unique_ptr<Platform> platform;
    bool tried = false;
    std::string problem;
};

// Built on first use, so that Link can be called from another file's static initialiser, before
// main, whatever the initialisation order.
State& S() {
    static State state;
    return state;
}

#ifdef LAWNKEEP_PLATFORM_MODULE_FILE
// Never closed: SDL keeps threads and exit handlers of its own inside the module.
Platform::Create LoadModule(std::string& problem) {
    for (const fs::path& file : Platform::ModuleCandidates()) {
        std::error_code error;
        // With an error code passed in, a path that cannot be examined counts as absent instead of
        // throwing.
        if (!fs::exists(file, error)) {
            continue;
        }
        // RTLD_NOW resolves the module's undefined functions here, so a missing one is reported as
        // a load failure rather than ending the program at its first call.
        void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            // The first file that exists decides: if it fails to load, the later candidates are
            // not tried.
            problem = fmt::format("the platform module {0} cannot be loaded: {1}", file.string(),
                                  dlerror());
            return nullptr;
        }
        auto create = reinterpret_cast<Platform::Create>(dlsym(module, "lawnkeep_platform_create"));
        if (create == nullptr) {
            problem = fmt::format("{0} is no platform module", file.string());
        }
        return create;
    }
    std::string folders;
    for (const fs::path& file : Platform::ModuleCandidates()) {
        folders += (folders.empty() ? "" : ", ") + file.parent_path().lexically_normal().string();
    }
    problem = fmt::format("the platform module {0} is missing (looked in: {1})",
                          LAWNKEEP_PLATFORM_MODULE_FILE, folders);
    return nullptr;
}
#endif

}  // namespace

Platform* Platform::Get() {
    State& s = S();
    if (s.tried) {
        return s.platform.get();
    }
    // Set before the attempt, so a failure is neither retried nor logged again.
    s.tried = true;
    Create create = s.linked;
#ifdef LAWNKEEP_PLATFORM_MODULE_FILE
    if (create == nullptr) {
        create = LoadModule(s.problem);
    }
#else
    if (create == nullptr) {
        s.problem = "this program was built without a platform";
    }
#endif
    if (create != nullptr) {
        s.platform.reset(create());
    }
    if (!s.platform) {
        Log::Error("Platform: {0}", s.problem);
    }
    return s.platform.get();
}

const std::string& Platform::problem() {
    return S().problem;
}

void Platform::Shutdown() {
    // The object is kept after Quit, so pointers from Get stay valid; a platform that was never
    // created is not created just to be shut down.
    if (S().platform) {
        S().platform->Quit();
    }
}

void Platform::Link(Create create) {
    S().linked = create;
}

fs::path Platform::ExecutableFolder() {
#ifdef __EMSCRIPTEN__
    return "/";
#else
    std::error_code error;
    // On Linux this link names the running binary, whatever the working directory; on failure the
    // empty path leaves ModuleCandidates with nothing to offer.
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self.parent_path();
#endif
}

std::vector<fs::path> Platform::ModuleCandidates() {
#ifdef LAWNKEEP_PLATFORM_MODULE_FILE
    const fs::path folder = ExecutableFolder();
    if (folder.empty()) {
        return {};
    }
    // For a program in /opt/game/bin, the module is sought there first and then in
    // /opt/game/lib/lawnkeep.
    return {folder / LAWNKEEP_PLATFORM_MODULE_FILE,
            folder / ".." / "lib" / "lawnkeep" / LAWNKEEP_PLATFORM_MODULE_FILE};
#else
    return {};
#endif
}

}  // namespace engine
