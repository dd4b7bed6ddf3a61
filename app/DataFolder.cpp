/*
 * Tests whether a folder can hold saved data by making it if needed and creating a temporary file
 * in it, which is removed at once. The first step that fails supplies the returned text.
 */
#include "app/DataFolder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace lawnkeep {

namespace fs = std::filesystem;

namespace {

// Permissions alone do not tell (a read-only mount, an administrator): try a file.
std::string WriteProblem(const fs::path& folder) {
    // mkstemp replaces the six X's in place, so it needs this writable copy, and unlink then uses
    // the finished name.
    std::string probe = (folder / ".lawnkeep-write-check-XXXXXX").string();
    int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        return std::strerror(errno);
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

}  // namespace

std::string DataFolderProblem(const fs::path& folder) {
    std::error_code error;
    if (fs::exists(folder, error) && !fs::is_directory(folder, error)) {
        return "it is not a folder";
    }
    fs::create_directories(folder, error);
    if (error) {
        return error.message();
    }
    return WriteProblem(folder);
}

}  // namespace lawnkeep
