/*
 * Keeps typed values in memory and mirrors them in one JSON file. Constructing a store on a folder
 * clears leftover temporary files, then parses the file and passes its entries one at a time
 * through type and range checks into values_. Getters and setters touch only that map; Save turns
 * it into text, asks Holds whether the disk already has that text, and otherwise writes a
 * temporary file and renames it into place. ReadFile and Save both record the file's text, device
 * and inode, which Holds later compares against. The free functions at the top wrap the POSIX
 * calls and text checks these steps need.
 */
#include "engine/data/PreferenceStore.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/data/JsonText.h"

namespace engine {
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or values past
// U+10FFFF. The file is JSON text, which must be valid UTF-8.
bool IsUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence length. For C3 A9, C3 >> 5 is 6, so length
        // is 2; the mask 7F >> 2 = 1F leaves 3, and the next byte adds 29 hex, giving (3 << 6) |
        // 29 = E9.
        size_t length = c < 0x80           ? 1
                        : (c >> 5) == 0x6  ? 2
                        : (c >> 4) == 0xE  ? 3
                        : (c >> 3) == 0x1E ? 4
                                           : 0;
        // Length 0 means a byte that cannot start a character; the second test catches a sequence
        // cut off by the end of the text, before the loop below would read past it.
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        uint32_t code = length == 1 ? c : c & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Smallest code each length may carry, indexed by length. C0 80 decodes to 0, below the 80
        // hex required of two bytes, so it is refused as overlong.
        static constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

// A single write may take only part of the data, so the loop resumes at the offset reached. A
// result of zero counts as failure, since retrying it could loop forever.
bool WriteAll(int fd, const std::string& data) {
    size_t written = 0;
    while (written < data.size()) {
        ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

// Syncing a file does not cover its name in the folder; after a rename the folder needs its own
// fsync for the new entry to survive a crash.
bool SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// UTC with a resolution of one second, so two calls close together can give the same text;
// AsidePath adds a number for that case.
std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof(text), "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// The whole text must be one positive number: "12x" stops before the end and is refused, as is an
// empty text. Zero and negatives are refused because kill reads them as process groups, not as a
// process.
std::optional<pid_t> PidOf(std::string_view digits) {
    pid_t pid = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

// Our own process counts as running: its save may be in flight. So does one we may not signal.
bool IsRunning(pid_t pid) {
    // Signal 0 delivers nothing and only asks whether the process can be signalled; a failure such
    // as ESRCH gives false.
    return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM;
}

unsigned long long Device(const struct stat& status) {
    return static_cast<unsigned long long>(status.st_dev);
}

unsigned long long Inode(const struct stat& status) {
    return static_cast<unsigned long long>(status.st_ino);
}

// Returns the pointer itself by reference, so that Open can put another store in its place. The
// memory-only store is made on the first call.
std::unique_ptr<PreferenceStore>& MainStore() {
    static std::unique_ptr<PreferenceStore> store = std::make_unique<PreferenceStore>();
    return store;
}

}  // namespace

// The cheap tests come first: the remembered text, then the file's identity and size, and only
// then its bytes.
bool PreferenceStore::Holds(const std::string& text) const {
    if (!onDiskKnown_ || text != onDisk_) {
        return false;
    }
    // Read back rather than trusting times: an edit in place may keep them.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    // Asked of the open descriptor, not the path, so the identity belongs to the very file that is
    // read below even if another is renamed over it meanwhile.
    bool same = ::fstat(fd, &status) == 0 && Device(status) == onDiskDevice_ &&
                Inode(status) == onDiskInode_ && static_cast<size_t>(status.st_size) == text.size();
    // One byte more than expected, so a file that grew after fstat shows itself: for a text of 10
    // bytes, reading 11 makes the final size test fail.
    std::string held(text.size() + 1, '\0');
    size_t got = 0;
    while (same && got < held.size()) {
        const ssize_t n = ::read(fd, held.data() + got, held.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    return same && got == text.size() && std::equal(text.begin(), text.end(), held.begin());
}

PreferenceStore::PreferenceStore(fs::path dataDir) : path_(std::move(dataDir) / kFileName) {
    RemoveStaleTemporaries();
    ReadFile();
}

fs::path PreferenceStore::DefaultDataDir() {
    // Relative values are to be ignored, as the XDG rules say.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return fs::path(xdg) / "lawnkeep";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return fs::path(home) / ".local" / "share" / "lawnkeep";
    }
    // Open takes an empty path as the sign to run from memory only.
    return {};
}

PreferenceStore& PreferenceStore::Main() {
    return *MainStore();
}

PreferenceStore& PreferenceStore::Open(const fs::path& dataDir) {
    if (dataDir.empty()) {
        Log::Warning("PreferenceStore: no data folder; settings and progress last for this run");
        MainStore() = std::make_unique<PreferenceStore>();
    } else {
        // The assignment destroys the former store without saving it. Call Save first if its
        // changes matter, and do not keep using references obtained from Main or Open before this.
        MainStore() = std::make_unique<PreferenceStore>(dataDir);
    }
    return *MainStore();
}

void PreferenceStore::RemoveStaleTemporaries() const {
    const std::string prefix = path_.filename().string() + ".tmp-";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(path_.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        // Only names that begin with the prefix and end in a bare process id qualify:
        // "prefs.json.tmp-4711" yields 4711, while "prefs.json.tmp-old" yields nothing and is left
        // alone.
        std::optional<pid_t> pid =
            name.rfind(prefix, 0) == 0 ? PidOf(name.substr(prefix.size())) : std::nullopt;
        std::error_code removeError;
        if (pid && !IsRunning(*pid) && fs::remove(entry.path(), removeError)) {
            Log::Info("PreferenceStore: removed {0}, left by a save that did not finish",
                      entry.path().string());
        }
    }
}

void PreferenceStore::ReadFile() {
    std::error_code error;
    // No file is a normal first start: the store stays empty without a warning, and onDiskKnown_
    // stays false, so the first Save writes.
    if (!fs::exists(path_, error)) {
        return;
    }
    // Which file, before it is read: one renamed over it meanwhile is then another.
    struct stat status {};
    const bool identified = ::stat(path_.c_str(), &status) == 0;
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    if (in) {
        text << in.rdbuf();
    }
    if (!in || in.bad()) {
        MoveAside("it cannot be read");
        return;
    }
    std::string malformed;
    std::optional<Json> json = JsonText::Parse(text.str(), malformed);
    if (!json) {
        MoveAside(malformed);
        return;
    }
    if (!json->is_object()) {
        MoveAside("it is not a JSON object");
        return;
    }
    bool dropped = false;
    for (const auto& [section, entries] : json->items()) {
        if ((section != "int" && section != "float" && section != "string") ||
            !entries.is_object()) {
            MoveAside("it has an unknown section \"" + section + "\"");
            // Sections are visited in name order, so "float" may already have filled values_
            // before an unknown "misc" is met; clearing makes the store start empty, as the
            // warning says.
            values_.clear();
            return;
        }
        for (const auto& [key, value] : entries.items()) {
            if (!ReadEntry(section, key, value)) {
                Log::Warning(
                    "PreferenceStore: {0}: the {1} \"{2}\" has a wrong value; it is dropped",
                    path_.string(), section, key);
                dropped = true;
            }
        }
    }
    // Done once after the loop, so many dropped entries still make a single copy.
    if (dropped) {
        KeepAside();
    }
    // The raw text is kept, not what Serialize would give. A file with dropped entries or other
    // formatting therefore differs from the next Save's text and is rewritten.
    onDisk_ = text.str();
    onDiskKnown_ = identified;
    onDiskDevice_ = Device(status);
    onDiskInode_ = Inode(status);
}

bool PreferenceStore::ReadEntry(const std::string& section, const std::string& key,
                                const Json& value) {
    // A number written as 3.0 is not an integer to the parser and is dropped from this section,
    // whereas the float section accepts a plain 3.
    if (section == "int" && value.is_number_integer()) {
        // Unsigned first: a huge unsigned number read as signed would wrap into range.
        const bool fits =
            value.is_number_unsigned()
                ? value.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX)
                : value.get<int64_t>() >= INT32_MIN && value.get<int64_t>() <= INT32_MAX;
        if (fits) {
            values_[key] = static_cast<int>(value.get<int64_t>());
        }
        return fits;
    }
    if (section == "float" && value.is_number()) {
        // Checked as a double: narrowing one beyond float's range is undefined.
        const double number = value.get<double>();
        // For example, 1e39 is a finite double but above float's maximum of about 3.4e38, so the
        // entry is dropped.
        const bool fits =
            std::isfinite(number) && std::fabs(number) <= std::numeric_limits<float>::max();
        if (fits) {
            values_[key] = static_cast<float>(number);
        }
        return fits;
    }
    if (section == "string" && value.is_string()) {
        values_[key] = value.get<std::string>();
        return true;
    }
    return false;
}

fs::path PreferenceStore::AsidePath() const {
    fs::path aside = path_;
    aside += ".corrupt-" + Timestamp();
    std::error_code error;
    // Looks for a free name, adding "-1", "-2" and so on, because a rename onto an existing file
    // would replace an earlier kept copy.
    for (int n = 1; fs::exists(aside, error); ++n) {
        aside = path_;
        aside += ".corrupt-" + Timestamp() + "-" + std::to_string(n);
    }
    return aside;
}

void PreferenceStore::KeepAside() const {
    // The next save drops what could not be read; the player's original stays in a copy.
    const fs::path aside = AsidePath();
    std::error_code error;
    fs::copy_file(path_, aside, error);
    if (error) {
        Log::Warning("PreferenceStore: could not keep a copy of {0} as {1}: {2}", path_.string(),
                     aside.string(), error.message());
    } else {
        Log::Warning("PreferenceStore: {0} had entries that are dropped; kept the original as {1}",
                     path_.string(), aside.string());
    }
}

// Leaves values_ alone, so a caller that has already read entries must clear them itself.
void PreferenceStore::MoveAside(const std::string& reason) {
    const fs::path aside = AsidePath();
    std::error_code error;
    fs::rename(path_, aside, error);
    if (error) {
        Log::Warning(
            "PreferenceStore: {0} is unusable ({1}) and could not be moved aside: {2}; "
            "starting from defaults",
            path_.string(), reason, error.message());
    } else {
        Log::Warning(
            "PreferenceStore: {0} is unusable ({1}); moved it to {2} and starting from "
            "defaults",
            path_.string(), reason, aside.string());
    }
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    // The type must match exactly, with no conversion: a key stored as a float reads here as the
    // default. The map's transparent comparison lets find take the view without building a string.
    const int* value = it != values_.end() ? std::get_if<int>(&it->second) : nullptr;
    return value != nullptr ? *value : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    const float* value = it != values_.end() ? std::get_if<float>(&it->second) : nullptr;
    return value != nullptr ? *value : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    const std::string* value =
        it != values_.end() ? std::get_if<std::string>(&it->second) : nullptr;
    return value != nullptr ? *value : std::string(defaultValue);
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    // Refused on the way in because the JSON library's dump throws on invalid UTF-8, so one bad
    // key would make Serialize fail for the whole store.
    if (!IsUtf8(key)) {
        Log::Warning("PreferenceStore: a key that is not UTF-8 text is refused");
        return;
    }
    // A key already stored is found without copying it: balances are set on every change.
    if (auto it = values_.find(key); it != values_.end()) {
        it->second = value;
        return;
    }
    // A node prepared by MakeRoomFor already owns its key and its place in memory, so linking it
    // into the map allocates nothing. Without one, the ordinary emplace allocates.
    const auto made = room_.Find(key);
    if (made == room_.entries.end()) {
        values_.emplace(std::string(key), value);
        return;
    }
    // The value goes in first, since the handle is empty once moved from. The empty handle is then
    // erased because Find calls key() on each entry, which an empty handle does not allow.
    made->mapped() = value;
    values_.insert(std::move(*made));
    room_.entries.erase(made);
}

// Repeated calls for a key add nothing. The room is used up by the first SetInt that inserts the
// key, so after DeleteKey it must be made again.
void PreferenceStore::MakeRoomFor(std::string_view key) {
    if (!HasKey(key) && room_.Find(key) == room_.entries.end()) {
        room_.Make(key);
    }
}

// Node handles can be moved but not copied, so a copy builds fresh nodes from the keys. The
// self-assignment test matters because clear would otherwise destroy the source.
PreferenceStore::Room& PreferenceStore::Room::operator=(const Room& other) {
    if (this != &other) {
        entries.clear();
        for (const Entries::node_type& entry : other.entries) {
            Make(entry.key());
        }
    }
    return *this;
}

std::vector<PreferenceStore::Entries::node_type>::iterator PreferenceStore::Room::Find(
    std::string_view key) {
    return std::find_if(entries.begin(), entries.end(),
                        [key](const Entries::node_type& entry) { return entry.key() == key; });
}

// A node handle can only come out of a container, so a throwaway map makes the entry and extract
// releases it. Its value is a placeholder int that SetInt overwrites.
void PreferenceStore::Room::Make(std::string_view key) {
    Entries made;
    made.emplace(std::string(key), Value{});
    entries.push_back(made.extract(made.begin()));
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    if (!IsUtf8(key)) {
        Log::Warning("PreferenceStore: a key that is not UTF-8 text is refused");
        return;
    }
    // JSON has no form for NaN or infinity; the library would write null, which ReadEntry would
    // drop at the next load.
    if (!std::isfinite(value)) {
        Log::Warning("PreferenceStore: \"{0}\" cannot hold {1}; the value is not stored", key,
                     value);
        return;
    }
    values_.insert_or_assign(std::string(key), value);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    if (!IsUtf8(key) || !IsUtf8(value)) {
        Log::Warning("PreferenceStore: a key or string that is not UTF-8 text is refused");
        return;
    }
    values_.insert_or_assign(std::string(key), std::string(value));
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void PreferenceStore::DeleteKey(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) {
        values_.erase(it);
    }
}

// Memory only: the file keeps its entries until Save, and room made ahead in room_ remains usable.
void PreferenceStore::DeleteAll() {
    values_.clear();
}

// Objects are written with sorted keys and all three sections are present even when empty, so
// equal values give equal bytes, which Holds depends on. Floats are widened to double: 0.1f is
// written as 0.10000000149011612 and narrows back to the same float.
std::string PreferenceStore::Serialize() const {
    Json json = {{"int", Json::object()}, {"float", Json::object()}, {"string", Json::object()}};
    for (const auto& [key, value] : values_) {
        if (const int* i = std::get_if<int>(&value)) {
            json["int"][key] = *i;
        } else if (const float* f = std::get_if<float>(&value)) {
            json["float"][key] = *f;
        } else {
            json["string"][key] = std::get<std::string>(value);
        }
    }
    return json.dump(2) + "\n";
}

bool PreferenceStore::Save() {
    if (path_.empty()) {
        return true;
    }
    const std::string text = Serialize();
    if (Holds(text)) {
        return true;
    }
    const fs::path folder = path_.parent_path();
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        Log::Error("PreferenceStore: cannot make {0}: {1}", folder.string(), error.message());
        return false;
    }
    // The same folder keeps the rename within one file system, where it is atomic. The process id
    // in the name is what RemoveStaleTemporaries later reads to tell whether the writer still
    // runs.
    fs::path temporary = path_;
    temporary += ".tmp-" + std::to_string(::getpid());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Error("PreferenceStore: cannot write {0}: {1}", temporary.string(),
                   std::strerror(errno));
        return false;
    }
    // The data must be on disk before the rename; otherwise a crash could leave the new name
    // pointing at incomplete contents.
    const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    // Taken at once, because fstat and close below may change errno.
    const int writeErrno = errno;
    struct stat ours {};
    // A rename keeps device and inode, so the temporary file's identity is also that of the
    // finished file.
    const bool identified = ::fstat(fd, &ours) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        Log::Error("PreferenceStore: cannot write {0}: {1}", temporary.string(),
                   std::strerror(writeErrno));
        fs::remove(temporary, error);
        return false;
    }
    if (beforeRename_) {
        beforeRename_();
    }
    // Until this succeeds the old file is untouched, so a failure only costs the temporary file.
    if (::rename(temporary.c_str(), path_.c_str()) != 0) {
        Log::Error("PreferenceStore: cannot replace {0}: {1}", path_.string(),
                   std::strerror(errno));
        fs::remove(temporary, error);
        return false;
    }
    // The rename itself must reach the disk too; until it has, the next save writes again.
    onDiskKnown_ = false;
    // A failed folder sync is only a warning and Save still returns true, since the new file is
    // already in place.
    if (!SyncFolder(folder)) {
        Log::Warning("PreferenceStore: could not sync {0}", folder.string());
    } else if (identified) {
        onDisk_ = text;
        onDiskKnown_ = true;
        onDiskDevice_ = Device(ours);
        onDiskInode_ = Inode(ours);
    }
    // Reached only after a rename, so a Save that Holds cut short does not run the hook.
    if (afterSave_) {
        afterSave_();
    }
    return true;
}

}  // namespace engine
