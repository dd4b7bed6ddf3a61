#pragma once

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace lawnkeep::testing {

// A content root in a fresh temporary folder, removed with the object.
class ContentFolder {
public:
    ContentFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lawnkeep-data-XXXXXX");
        base_ = mkdtemp(pattern.data());
        root_ = base_ / "content";
        std::filesystem::create_directories(root_);
    }
    ~ContentFolder() {
        std::error_code error;
        std::filesystem::remove_all(base_, error);
    }
    ContentFolder(const ContentFolder&) = delete;
    ContentFolder& operator=(const ContentFolder&) = delete;

    const std::filesystem::path& root() const { return root_; }
    // The folder around the root, for files that must stay out of reach.
    const std::filesystem::path& base() const { return base_; }

    void Write(std::string_view relative, std::string_view text) const {
        std::filesystem::path file = root_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    std::string Read(std::string_view relative) const {
        std::ifstream in(root_ / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Every folder of the root last changed an hour ago, as shipped content is: a folder
    // changed in the last seconds is looked at file by file, its listing not relied on.
    void Settle() const { SettleFolder(root_); }
    static void SettleFolder(const std::filesystem::path& folder) {
        const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
        std::filesystem::last_write_time(folder, past);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.is_directory() && !entry.is_symlink()) {
                std::filesystem::last_write_time(entry.path(), past);
            }
        }
    }
    // How messages name a file of the root.
    std::string Shown(std::string_view relative) const {
        return (root_ / relative).generic_string();
    }

private:
    std::filesystem::path base_;
    std::filesystem::path root_;
};

}  // namespace lawnkeep::testing
