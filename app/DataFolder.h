#pragma once

#include <filesystem>
#include <string>

namespace lawnkeep {

// Empty when the data folder is there or can be made and a file can be written in it; else why
// it cannot be used, so a launch is refused at once instead of failing at every save.
std::string DataFolderProblem(const std::filesystem::path& folder);

}  // namespace lawnkeep
