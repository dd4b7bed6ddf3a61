#include "engine/data/ContentIndex.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <utility>

namespace engine {
namespace fs = std::filesystem;
namespace {

// Some file systems keep times to the second or two: a folder changed less than that long ago
// could change again without its modification time showing it.
constexpr long long kSettledSeconds = 2;

std::pair<std::string_view, std::string_view> SplitLast(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return {std::string_view(), path};
    }
    return {path.substr(0, slash), path.substr(slash + 1)};
}

ContentIndex::Kind KindOf(const fs::directory_entry& entry) {
    // The listing's own type where the file system gives one: no look at the file itself.
    std::error_code error;
    if (entry.is_symlink(error) || error) {
        return ContentIndex::Kind::Other;
    }
    if (entry.is_regular_file(error)) {
        return ContentIndex::Kind::File;
    }
    return entry.is_directory(error) && !error ? ContentIndex::Kind::Folder
                                               : ContentIndex::Kind::Other;
}

}  // namespace

ContentIndex::ContentIndex(const fs::path& root)
    : rootText_(root.empty() ? std::string(".") : root.string()) {
    if (rootText_.back() != '/') {
        rootText_ += '/';
    }
}

ContentIndex::Look ContentIndex::StampOf(const std::string& folder, Stamp& stamp) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? Look::Missing : Look::Unsure;
    }
    if (!S_ISDIR(status.st_mode)) {
        return Look::Missing;
    }
    stamp.device = static_cast<unsigned long long>(status.st_dev);
    stamp.inode = static_cast<unsigned long long>(status.st_ino);
    stamp.changed[0] = status.st_mtim.tv_sec;
    stamp.changed[1] = status.st_mtim.tv_nsec;
    stamp.changed[2] = status.st_ctim.tv_sec;
    stamp.changed[3] = status.st_ctim.tv_nsec;
    return Look::Folder;
}

bool ContentIndex::Trusted(std::string_view folder) {
    if (folder.empty()) {
        return true;  // the root is where the content is, wherever it really lies
    }
    auto [parent, name] = SplitLast(folder);
    Look look = Look::Unsure;
    const Listing* above = Current(parent, look);
    if (above == nullptr) {
        return false;
    }
    auto entry = above->entries.find(name);
    return entry != above->entries.end() && entry->second == Kind::Folder;
}

bool ContentIndex::Settled(const Stamp& stamp) {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    return now - stamp.changed[0] > kSettledSeconds;
}

const ContentIndex::Listing* ContentIndex::Current(std::string_view folder, Look& look) {
    // A plain string: the path type's parsing costs more than the look itself.
    std::string path = rootText_;
    path.append(folder);
    Stamp stamp;
    look = StampOf(path, stamp);
    if (look != Look::Folder) {
        return nullptr;
    }
    auto known = listings_.find(folder);
    if (known == listings_.end() || !(known->second.stamp == stamp)) {
        // A folder changed just now may change again within the same tick of its clock.
        if (!Settled(stamp)) {
            look = Look::Unsure;
            return nullptr;
        }
        // Stamped before it is read: a change while reading shows at the next look.
        Listing fresh;
        fresh.stamp = stamp;
        fresh.trusted = Trusted(folder);
        std::error_code error;
        if (fresh.trusted) {
            for (fs::directory_iterator it(path, error), end; !error && it != end;
                 it.increment(error)) {
                fresh.entries.emplace(it->path().filename().string(), KindOf(*it));
            }
        }
        if (error) {
            look = Look::Unsure;
            return nullptr;
        }
        known = listings_.insert_or_assign(std::string(folder), std::move(fresh)).first;
    }
    if (!known->second.trusted) {
        look = Look::Unsure;
        return nullptr;
    }
    return &known->second;
}

ContentIndex::Answer ContentIndex::Find(std::string_view file) {
    auto [folder, name] = SplitLast(file);
    Look look = Look::Unsure;
    const Listing* listing = Current(folder, look);
    if (listing == nullptr) {
        return look == Look::Missing ? Answer::Missing : Answer::Unsure;
    }
    auto entry = listing->entries.find(name);
    if (entry == listing->entries.end()) {
        return Answer::Missing;
    }
    return entry->second == Kind::File ? Answer::File : Answer::Unsure;
}

const ContentIndex::Entries* ContentIndex::List(std::string_view folder) {
    Look look = Look::Unsure;
    const Listing* listing = Current(folder, look);
    return listing != nullptr ? &listing->entries : nullptr;
}

}  // namespace engine
