#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace engine {

// Which files the content folder holds, read one folder listing at a time: start-up looks up
// hundreds of files in a few dozen folders, and asking the file system about each file (and
// resolving each folder's real place) cost more than the reading. A listing serves only while a
// look at its folder shows the folder unchanged, so a file added, removed or replaced is seen
// as the file system sees it; a folder changed in the last seconds is left to the caller. Only a
// folder reached from the root through real folders, never a link, vouches for its plain files
// lying inside the root; links and anything unusual are left to the caller's full check.
class ContentIndex {
public:
    enum class Answer {
        File,     // a plain file, inside the root
        Missing,  // nothing of that name
        Unsure,   // a link, another kind of entry, or a folder that cannot be vouched for
    };
    enum class Kind { File, Folder, Other };
    using Entries = std::map<std::string, Kind, std::less<>>;

    explicit ContentIndex(const std::filesystem::path& root);

    // "art/ui/button.png" under the root.
    Answer Find(std::string_view file);
    // The names in a folder ("" is the root) reached through real folders only; null when it is
    // not there or cannot be vouched for.
    const Entries* List(std::string_view folder);

private:
    // What tells two states of a folder apart: which folder it is and when it last changed.
    struct Stamp {
        unsigned long long device = 0;
        unsigned long long inode = 0;
        long long changed[4] = {};  // modification and status change, seconds and nanoseconds
        bool operator==(const Stamp& other) const = default;
    };
    struct Listing {
        Stamp stamp;
        bool trusted = false;  // reached through real folders only
        Entries entries;
    };
    enum class Look { Folder, Missing, Unsure };

    // The folder's listing as it is now; null when it is missing or unsure (said in `look`).
    const Listing* Current(std::string_view folder, Look& look);
    bool Trusted(std::string_view folder);
    static Look StampOf(const std::string& folder, Stamp& stamp);
    // Last modified long enough ago that any later change shows in its stamp.
    static bool Settled(const Stamp& stamp);

    std::string rootText_;  // with a closing "/"
    std::map<std::string, Listing, std::less<>> listings_;
};

}  // namespace engine
