#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// The player's settings and progress: integers, floats and strings by key, kept in one JSON
// file in the data dir. Changes stay in memory until Save, which replaces the file atomically
// (a temporary file in the same folder, synced, then renamed over the old one), so a crash
// leaves either the old or the new file, never a mix. A file that cannot be read is moved
// aside as "prefs.json.corrupt-<timestamp>" with a warning and the store starts empty; a file
// with entries that are dropped (a wrong type, a number out of range) is copied there once, so
// the next save cannot erase the only copy of them. Opening a store removes the temporary files
// ("prefs.json.tmp-<pid>") that saves of processes no longer running left behind. A save whose
// text the file already holds, as this store last read or wrote it, writes nothing.
//
// A key holds one value; setting it with another type replaces it. A read of an absent key,
// or of a key of another type, returns the caller's default.
class PreferenceStore {
public:
    static constexpr const char* kFileName = "prefs.json";

    // Memory only: Save keeps nothing (game code and tests without a data dir).
    PreferenceStore() = default;
    // Reads dir/prefs.json if it is there; the folder is made on the first Save.
    explicit PreferenceStore(std::filesystem::path dataDir);

    // $XDG_DATA_HOME/lawnkeep, else ~/.local/share/lawnkeep; empty when neither is known.
    static std::filesystem::path DefaultDataDir();

    // The store game code reaches: memory only until Open.
    static PreferenceStore& Main();
    // Replaces the main store with one on the data dir (the app's --data-dir, or the default).
    static PreferenceStore& Open(const std::filesystem::path& dataDir);

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    // Keys and strings are UTF-8; text that is not valid UTF-8, and floats that are not
    // finite, are refused with a warning.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    // Room for a key that play may set for the first time: that SetInt allocates nothing. The
    // key stays absent until it is set.
    void MakeRoomFor(std::string_view key);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the file; false (with an error) when it could not, leaving the old file as it was.
    // True without writing when the file is still the one this store last read or wrote and
    // holds the same text to the byte.
    bool Save();

    // The file, empty for a memory-only store.
    const std::filesystem::path& path() const { return path_; }

    // Runs after each save that reached the file: a browser copies the file to its own
    // persistent storage then.
    void SetAfterSave(std::function<void()> hook) { afterSave_ = std::move(hook); }

    // Tests: runs between the synced temporary file and the rename.
    void SetBeforeRenameForTesting(std::function<void()> hook) { beforeRename_ = std::move(hook); }

private:
    using Value = std::variant<int, float, std::string>;
    // True when the file is still the one last read or written and holds exactly `text`.
    bool Holds(const std::string& text) const;

    void RemoveStaleTemporaries() const;
    void ReadFile();
    // False when the value does not fit the section; the entry is then left out.
    bool ReadEntry(const std::string& section, const std::string& key, const nlohmann::json& value);
    std::filesystem::path AsidePath() const;
    void MoveAside(const std::string& reason);
    void KeepAside() const;
    std::string Serialize() const;
    using Entries = std::map<std::string, Value, std::less<>>;
    // Entries made ahead for keys not yet set; a copy of the store makes its own.
    struct Room {
        std::vector<Entries::node_type> entries;

        Room() = default;
        Room(const Room& other) { *this = other; }
        Room(Room&&) noexcept = default;
        Room& operator=(const Room& other);
        Room& operator=(Room&&) noexcept = default;
        std::vector<Entries::node_type>::iterator Find(std::string_view key);
        void Make(std::string_view key);
    };

    std::filesystem::path path_;
    Entries values_;
    Room room_;
    // The text the file held when this store last read or wrote it, and which file that was
    // (device and inode: another file renamed over it is another).
    std::string onDisk_;
    bool onDiskKnown_ = false;
    unsigned long long onDiskDevice_ = 0;
    unsigned long long onDiskInode_ = 0;
    std::function<void()> beforeRename_;
    std::function<void()> afterSave_;
};

}  // namespace engine
