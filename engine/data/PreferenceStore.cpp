#include "engine/data/PreferenceStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"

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
        size_t length = c < 0x80           ? 1
                        : (c >> 5) == 0x6  ? 2
                        : (c >> 4) == 0xE  ? 3
                        : (c >> 3) == 0x1E ? 4
                                           : 0;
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
        static constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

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

bool SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof(text), "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

std::unique_ptr<PreferenceStore>& MainStore() {
    static std::unique_ptr<PreferenceStore> store = std::make_unique<PreferenceStore>();
    return store;
}

}  // namespace

PreferenceStore::PreferenceStore(fs::path dataDir) : path_(std::move(dataDir) / kFileName) {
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
        MainStore() = std::make_unique<PreferenceStore>(dataDir);
    }
    return *MainStore();
}

void PreferenceStore::ReadFile() {
    std::error_code error;
    if (!fs::exists(path_, error)) {
        return;
    }
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    if (in) {
        text << in.rdbuf();
    }
    if (!in || in.bad()) {
        MoveAside("it cannot be read");
        return;
    }
    Json json = Json::parse(text.str(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        MoveAside("it is not a JSON object");
        return;
    }
    for (const auto& [section, entries] : json.items()) {
        if ((section != "int" && section != "float" && section != "string") ||
            !entries.is_object()) {
            MoveAside("it has an unknown section \"" + section + "\"");
            values_.clear();
            return;
        }
        for (const auto& [key, value] : entries.items()) {
            if (section == "int" && value.is_number_integer() &&
                value.get<int64_t>() >= INT32_MIN && value.get<int64_t>() <= INT32_MAX) {
                values_[key] = static_cast<int>(value.get<int64_t>());
            } else if (section == "float" && value.is_number() &&
                       std::isfinite(value.get<float>())) {
                values_[key] = value.get<float>();
            } else if (section == "string" && value.is_string()) {
                values_[key] = value.get<std::string>();
            } else {
                Log::Warning(
                    "PreferenceStore: {0}: the {1} \"{2}\" has a wrong value; it is dropped",
                    path_.string(), section, key);
            }
        }
    }
}

void PreferenceStore::MoveAside(const std::string& reason) {
    fs::path aside = path_;
    aside += ".corrupt-" + Timestamp();
    std::error_code error;
    for (int n = 1; fs::exists(aside, error); ++n) {
        aside = path_;
        aside += ".corrupt-" + Timestamp() + "-" + std::to_string(n);
    }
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
    if (!IsUtf8(key)) {
        Log::Warning("PreferenceStore: a key that is not UTF-8 text is refused");
        return;
    }
    values_.insert_or_assign(std::string(key), value);
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    if (!IsUtf8(key)) {
        Log::Warning("PreferenceStore: a key that is not UTF-8 text is refused");
        return;
    }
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

void PreferenceStore::DeleteAll() {
    values_.clear();
}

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
    const fs::path folder = path_.parent_path();
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        Log::Error("PreferenceStore: cannot make {0}: {1}", folder.string(), error.message());
        return false;
    }
    fs::path temporary = path_;
    temporary += ".tmp-" + std::to_string(::getpid());
    const std::string text = Serialize();
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Error("PreferenceStore: cannot write {0}: {1}", temporary.string(),
                   std::strerror(errno));
        return false;
    }
    const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    const int writeErrno = errno;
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
    if (::rename(temporary.c_str(), path_.c_str()) != 0) {
        Log::Error("PreferenceStore: cannot replace {0}: {1}", path_.string(),
                   std::strerror(errno));
        fs::remove(temporary, error);
        return false;
    }
    // The rename itself must reach the disk too.
    if (!SyncFolder(folder)) {
        Log::Warning("PreferenceStore: could not sync {0}", folder.string());
    }
    return true;
}

}  // namespace engine
