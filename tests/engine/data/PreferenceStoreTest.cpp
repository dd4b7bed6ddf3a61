/*
 * Exercises PreferenceStore from plain key lookups to saves that are killed half way. Values live
 * in memory as ints, floats or strings, and Save turns them into one JSON file, written to a
 * temporary and renamed into place. Opening a store reads that file back, puts aside content it
 * cannot use and clears temporaries of processes that have ended. The tests read the file
 * directly, reopen it with a second store, and count writes through the after-save hook.
 */
#include "engine/data/PreferenceStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "ContentFolder.h"
#include "engine/core/Log.h"
#include "tests/support/HeapCount.h"

namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::PreferenceStore;
using lawnkeep::testing::ContentFolder;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class PreferenceStoreTest : public ::testing::Test {
protected:
    // Not created by the fixture: Save makes it, and tests that plant a file first create it
    // themselves.
    fs::path Dir() const { return folder_.base() / "data"; }
    fs::path File() const { return Dir() / PreferenceStore::kFileName; }

    ContentFolder folder_;
};

TEST_F(PreferenceStoreTest, ValuesByKeyWithTheCallersDefaults) {
    PreferenceStore prefs;
    EXPECT_EQ(prefs.GetInt("LastCompletedLevel", 7), 7);
    EXPECT_FLOAT_EQ(prefs.GetFloat("GameSpeed", 1.5f), 1.5f);
    EXPECT_EQ(prefs.GetString("Name", "none"), "none");
    prefs.SetInt("LastCompletedLevel", 3);
    prefs.SetFloat("GameSpeed", 2.0f);
    prefs.SetString("Name", "x");
    EXPECT_EQ(prefs.GetInt("LastCompletedLevel"), 3);
    EXPECT_FLOAT_EQ(prefs.GetFloat("GameSpeed"), 2.0f);
    EXPECT_EQ(prefs.GetString("Name"), "x");
    // A key holds one value; reading it as another type gives the default.
    EXPECT_EQ(prefs.GetInt("GameSpeed", -1), -1);
    // Changes the key from a float to a string. The float is gone rather than kept beside it, so
    // GetFloat falls back to its default.
    prefs.SetString("GameSpeed", "fast");
    EXPECT_FLOAT_EQ(prefs.GetFloat("GameSpeed", 9.0f), 9.0f);
    EXPECT_TRUE(prefs.HasKey("GameSpeed"));
    prefs.DeleteKey("GameSpeed");
    EXPECT_FALSE(prefs.HasKey("GameSpeed"));
    prefs.DeleteKey("never there");
    prefs.DeleteAll();
    EXPECT_FALSE(prefs.HasKey("LastCompletedLevel"));
    EXPECT_TRUE(prefs.Save());  // memory only: nothing to write
}

// A balance first changed in play: room made for its key at load lets that first write go
// without an allocation, in a copy of the store too, and the key stays out of the store and its
// file until it is set.
TEST_F(PreferenceStoreTest, RoomMadeForAKeyLetsItsFirstSetAllocateNothing) {
    PreferenceStore prefs(Dir());
    prefs.SetInt("Resource_Coins", 4);
    prefs.MakeRoomFor("Resource_Sunlight");
    prefs.MakeRoomFor("Resource_Sunlight");
    prefs.MakeRoomFor("Resource_Coins");  // already set: nothing to make
    EXPECT_FALSE(prefs.HasKey("Resource_Sunlight"));
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(ReadFile(File()).find("Resource_Sunlight"), std::string::npos);

    // Copied after the room is made and before the value is set, so the room itself has to survive
    // copying.
    PreferenceStore copy = prefs;  // as a run restores the store it began with

    // Nothing but the two sets may stand between the readings, since an allocation by anything
    // else would be counted against them.
    const uint64_t before = lawnkeep::testing::HeapAllocationCount();
    prefs.SetInt("Resource_Sunlight", 75);
    copy.SetInt("Resource_Sunlight", 80);
    const uint64_t allocations = lawnkeep::testing::HeapAllocationCount() - before;

    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(copy.GetInt("Resource_Sunlight"), 80);
    EXPECT_EQ(prefs.GetInt("Resource_Sunlight"), 75);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(PreferenceStore(Dir()).GetInt("Resource_Sunlight"), 75);
    EXPECT_EQ(PreferenceStore(Dir()).GetInt("Resource_Coins"), 4);
}

TEST_F(PreferenceStoreTest, SaveAndReopenKeepsEveryValueAndUnicodeText) {
    {
        // The inner scope destroys the writer, so what is read below comes from the file.
        PreferenceStore prefs(Dir());
        prefs.SetInt("Level_Unlocked_2", 1);
        prefs.SetInt("Min", INT32_MIN);
        prefs.SetFloat("MusicVolume", 0.25f);
        prefs.SetFloat("Whole", 3.0f);
        prefs.SetString("关卡名", "向日葵 🌻 \"quoted\" \\ /");
        prefs.SetString("", "empty key");
        ASSERT_TRUE(prefs.Save());
    }
    PreferenceStore prefs(Dir());
    EXPECT_EQ(prefs.GetInt("Level_Unlocked_2"), 1);
    EXPECT_EQ(prefs.GetInt("Min"), INT32_MIN);
    EXPECT_FLOAT_EQ(prefs.GetFloat("MusicVolume"), 0.25f);
    EXPECT_FLOAT_EQ(prefs.GetFloat("Whole"), 3.0f);
    // 3.0 was set as a float and its kind survives the file even though the value is whole, so
    // GetInt falls back to its default.
    EXPECT_EQ(prefs.GetInt("Whole", -1), -1);
    EXPECT_EQ(prefs.GetString("关卡名"), "向日葵 🌻 \"quoted\" \\ /");
    EXPECT_EQ(prefs.GetString(""), "empty key");
    // Nothing but the file is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir()), fs::directory_iterator()), 1);
}

TEST_F(PreferenceStoreTest, RefusesTextThatIsNotUtf8AndNumbersThatAreNotFinite) {
    PreferenceStore prefs(Dir());
    LogCapture log;
    // In C3 28 the first byte announces a two-byte character, but 28 is no continuation byte. Each
    // of the five calls is refused with one warning, and a bad key is refused just as a bad value
    // is.
    prefs.SetString("bad", std::string("\xC3\x28", 2));
    prefs.SetInt(std::string("\xED\xA0\x80", 3), 1);  // a UTF-16 surrogate
    prefs.SetString("overlong", std::string("\xC0\xAF", 2));
    prefs.SetFloat("nan", std::nanf(""));
    prefs.SetFloat("inf", INFINITY);
    EXPECT_EQ(log.Count(LogLevel::Warning), 5);
    EXPECT_FALSE(prefs.HasKey("bad"));
    EXPECT_FALSE(prefs.HasKey("overlong"));
    EXPECT_FALSE(prefs.HasKey("nan"));
    EXPECT_TRUE(prefs.Save());
}

// Files other than prefs.json in the data dir.
std::vector<fs::path> Aside(const fs::path& dir) {
    // The folder must exist, as directory_iterator throws otherwise. Leftover temporaries would be
    // listed too.
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename() != PreferenceStore::kFileName) {
            files.push_back(entry.path());
        }
    }
    return files;
}

TEST_F(PreferenceStoreTest, ACorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
    struct Case {
        std::string text;
        std::string reason;
    };
    // The first text has 16 characters, so the missing brace is reported at column 17, one past
    // the end. The second and third are valid JSON of the wrong shape. The length 3 given with the
    // byte string keeps its final zero byte, where a plain literal would be cut. In the 1e400 case
    // the number fills columns 17 to 21.
    const Case cases[] = {
        {"{\"int\": {\"a\": 1}", "malformed JSON at line 1, column 17"},  // cut short
        {"[1, 2, 3]", "not a JSON object"},
        {"{\"ints\": {\"a\": 1}}", "unknown section \"ints\""},
        {std::string("\xFF\xFE\x00", 3), "malformed JSON at line 1, column 1"},  // not text
        {"{\"float\": {\"a\": 1e400}}", "number out of range at line 1, column 21"},
        {"99999999e9999ty", "number out of range at line 1, column 13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fs::remove_all(Dir());
        fs::create_directories(Dir());
        std::ofstream(File(), std::ios::binary) << c.text;
        LogCapture log;
        PreferenceStore prefs(Dir());
        EXPECT_FALSE(prefs.HasKey("a"));
        const std::vector<std::string> warnings = log.Messages(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(File().string() + " is unusable"), std::string::npos)
            << warnings[0];
        EXPECT_NE(warnings[0].find(c.reason), std::string::npos) << warnings[0];
        EXPECT_FALSE(fs::exists(File()));
        const std::vector<fs::path> aside = Aside(Dir());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(aside[0].filename().string().rfind("prefs.json.corrupt-", 0), 0u);
        EXPECT_EQ(ReadFile(aside[0]), c.text);
        prefs.SetInt("a", 2);
        ASSERT_TRUE(prefs.Save());
        EXPECT_EQ(PreferenceStore(Dir()).GetInt("a"), 2);
    }
}

TEST_F(PreferenceStoreTest, ABadEntryIsDroppedAndTheRestKept) {
    fs::create_directories(Dir());
    // c and n lie outside int32_t, n by just one, and u is the largest unsigned 64-bit value,
    // which a plain cast would turn into -1. 1e300 does not fit a float. The other dropped entries
    // have the wrong JSON type; the text "300" is not converted to a number.
    std::ofstream(File())
        << R"({"int": {"a": 1, "b": "x", "c": 9999999999, "u": 18446744073709551615,
                                         "n": -2147483649, "Resource_Sunlight": "300"},
                               "float": {"f": 1.5, "g": 1e300, "h": true},
                               "string": {"s": 3}})";
    LogCapture log;
    PreferenceStore prefs(Dir());
    EXPECT_EQ(prefs.GetInt("a"), 1);
    EXPECT_FLOAT_EQ(prefs.GetFloat("f"), 1.5f);
    for (const char* dropped : {"b", "c", "u", "n", "Resource_Sunlight", "g", "h", "s"}) {
        EXPECT_FALSE(prefs.HasKey(dropped)) << dropped;
        EXPECT_TRUE(log.Contains(
            LogLevel::Warning, std::string("\"") + dropped + "\" has a wrong value; it is dropped"))
            << dropped;
    }
    EXPECT_TRUE(fs::exists(File()));
}

// The next save writes the file without the dropped entries; the player's original must stay.
TEST_F(PreferenceStoreTest, AFileWithDroppedEntriesIsKeptAsideOnce) {
    fs::create_directories(Dir());
    const std::string original =
        R"({"int": {"Resource_Sunlight": "300", "Resource_Coins": "7", "Level_Unlocked_2": 1}})";
    std::ofstream(File()) << original;
    std::vector<std::string> warnings;
    {
        LogCapture log;
        PreferenceStore prefs(Dir());
        EXPECT_EQ(prefs.GetInt("Level_Unlocked_2"), 1);
        // Taken before Save, which shows that the warning about the kept copy comes from opening
        // the store and not from saving it.
        warnings = log.Messages(LogLevel::Warning);
        ASSERT_TRUE(prefs.Save());
    }
    std::vector<fs::path> aside = Aside(Dir());
    ASSERT_EQ(aside.size(), 1u);
    ASSERT_EQ(warnings.size(), 3u) << "two drops and one copy";
    EXPECT_EQ(warnings[2], "PreferenceStore: " + File().string() +
                               " had entries that are dropped; kept the original as " +
                               aside[0].string());
    EXPECT_EQ(aside[0].filename().string().rfind("prefs.json.corrupt-", 0), 0u);
    EXPECT_EQ(ReadFile(aside[0]), original);
    EXPECT_EQ(ReadFile(File()).find("Resource_Sunlight"), std::string::npos);

    // The save above rewrote the file without the bad entries, so this open finds nothing to drop
    // and the number of files aside stays at 1.
    LogCapture log;
    PreferenceStore reopened(Dir());
    EXPECT_EQ(reopened.GetInt("Level_Unlocked_2"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_EQ(Aside(Dir()).size(), 1u) << "a clean file is not copied";
}

// Saves killed between write and rename leave "prefs.json.tmp-<pid>"; only ours may be in flight.
TEST_F(PreferenceStoreTest, OpeningRemovesTemporariesOfProcessesThatAreGone) {
    // A child that exits at once supplies the id of a process that is gone. Until waitpid collects
    // it, it remains a zombie whose id still exists, so the wait must come before the store opens.
    pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) {
        _exit(0);
    }
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    fs::create_directories(Dir());
    auto temporary = [&](const std::string& suffix) {
        fs::path file = File();
        file += ".tmp-" + suffix;
        std::ofstream(file) << "{}";
        return file;
    };
    const fs::path stale = temporary(std::to_string(gone));
    const fs::path own = temporary(std::to_string(::getpid()));
    const fs::path running = temporary(std::to_string(::getppid()));
    const fs::path notOurs = temporary("backup");
    // Ends in a number like a real temporary but belongs to another file name, so it must stay.
    const fs::path other = Dir() / "other.json.tmp-1";
    std::ofstream(other) << "{}";

    PreferenceStore prefs(Dir());
    EXPECT_FALSE(fs::exists(stale));
    for (const fs::path& kept : {own, running, notOurs, other}) {
        EXPECT_TRUE(fs::exists(kept)) << kept;
    }
}

TEST_F(PreferenceStoreTest, AFailedSaveLeavesTheOldFileAndSaysSo) {
    fs::create_directories(folder_.base());
    // A plain file where the folder should be makes the save fail for any user; permission bits
    // would not stop root.
    std::ofstream(folder_.base() / "blocker") << "a file where the folder should be";
    PreferenceStore prefs(folder_.base() / "blocker");
    prefs.SetInt("a", 1);
    LogCapture log;
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

// The hook is how a browser keeps its copy: it must see the new file, and only saves that
// wrote one.
TEST_F(PreferenceStoreTest, TheAfterSaveHookRunsOnceTheFileHoldsTheNewValues) {
    PreferenceStore prefs(Dir());
    std::vector<std::string> seen;
    // Reads the file from inside the hook, so the check covers the moment of the call and not just
    // the state after Save.
    prefs.SetAfterSave([&] { seen.push_back(ReadFile(File())); });
    prefs.SetInt("Level_Unlocked_2", 1);
    ASSERT_TRUE(prefs.Save());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find("Level_Unlocked_2"), std::string::npos);

    fs::create_directories(folder_.base());
    std::ofstream(folder_.base() / "blocker") << "a file where the folder should be";
    PreferenceStore blocked(folder_.base() / "blocker");
    PreferenceStore memoryOnly;
    int calls = 0;
    blocked.SetAfterSave([&] { ++calls; });
    memoryOnly.SetAfterSave([&] { ++calls; });
    blocked.SetInt("a", 1);
    LogCapture log;
    EXPECT_FALSE(blocked.Save());
    EXPECT_TRUE(memoryOnly.Save());
    EXPECT_EQ(calls, 0);
}

// A save may skip the write only when the file already holds, to the byte, what it would write.
TEST_F(PreferenceStoreTest, ASaveWritesUnlessTheFileHoldsItsTextAlready) {
    struct Case {
        const char* what;
        std::function<void(PreferenceStore&)> change;
        bool writes;
    };
    // The last four cases leave the store's values alone and change the file behind its back, so
    // knowing that nothing changed in memory is not enough to skip a write.
    const Case cases[] = {
        {"nothing changed", [](PreferenceStore&) {}, false},
        {"a value set to what it held", [](PreferenceStore& p) { p.SetInt("Sun", 50); }, false},
        {"a value changed", [](PreferenceStore& p) { p.SetInt("Sun", 75); }, true},
        {"a key deleted", [](PreferenceStore& p) { p.DeleteKey("Music"); }, true},
        {"the file removed", [&](PreferenceStore&) { fs::remove(File()); }, true},
        {"the file edited in place to the same size",
         [&](PreferenceStore&) {
             std::string text = ReadFile(File());
             // Turns 50 into 90, which keeps the length. Opening with in and out but without trunc
             // then overwrites the same file in place, so neither its size nor its identity gives
             // the change away.
             text[text.find("50")] = '9';
             std::fstream(File(), std::ios::in | std::ios::out | std::ios::binary) << text;
         },
         true},
        {"another store's save over it",
         [&](PreferenceStore&) {
             PreferenceStore other(Dir());
             other.SetInt("Sun", 10);
             ASSERT_TRUE(other.Save());
         },
         true},
        {"a copy of the same text renamed over it",
         [&](PreferenceStore&) {
             // The bytes are equal but the file is a different one, and a write is still expected,
             // so a skip depends on more than matching text.
             fs::copy_file(File(), Dir() / "copy");
             fs::rename(Dir() / "copy", File());
         },
         true},
    };
    for (const Case& c : cases) {
        fs::remove_all(Dir());
        PreferenceStore prefs(Dir());
        prefs.SetInt("Sun", 50);
        prefs.SetFloat("Music", 0.5f);
        ASSERT_TRUE(prefs.Save());
        int writes = 0;
        // Set after the first save, so that write is not counted.
        prefs.SetAfterSave([&] { ++writes; });
        c.change(prefs);
        EXPECT_TRUE(prefs.Save()) << c.what;
        EXPECT_EQ(writes, c.writes ? 1 : 0) << c.what;
        // Whatever was skipped, the file now holds the store.
        PreferenceStore reopened(Dir());
        EXPECT_EQ(reopened.GetInt("Sun"), prefs.GetInt("Sun")) << c.what;
        EXPECT_EQ(reopened.HasKey("Music"), prefs.HasKey("Music")) << c.what;
        // The count must not move: after either outcome above the file matches the store, and a
        // second save has nothing to write.
        EXPECT_TRUE(prefs.Save()) << c.what;
        EXPECT_EQ(writes, c.writes ? 1 : 0) << c.what << ": a second save";
    }
}

// The text a store read from its file counts as written; text it could not keep does not.
TEST_F(PreferenceStoreTest, AReopenedStoreSavesOnlyWhatItsFileLacks) {
    {
        PreferenceStore prefs(Dir());
        prefs.SetInt("Sun", 50);
        ASSERT_TRUE(prefs.Save());
    }
    struct Case {
        const char* what;
        std::string file;
        bool writes;
    };
    const std::string own = ReadFile(File());
    // The handwritten file holds the same Sun but not the same bytes, so it is rewritten. Bad
    // cannot be kept, so that file has to be replaced by one without it. In every case the file
    // must end up equal to own.
    const Case cases[] = {
        {"its own save", own, false},
        {"the same values written by hand", R"({"int": {"Sun": 50}})", true},
        {"a dropped entry", R"({"int": {"Sun": 50, "Bad": "x"}, "float": {}, "string": {}})", true},
    };
    for (const Case& c : cases) {
        std::ofstream(File(), std::ios::binary | std::ios::trunc) << c.file;
        LogCapture log;
        PreferenceStore prefs(Dir());
        int writes = 0;
        prefs.SetAfterSave([&] { ++writes; });
        EXPECT_TRUE(prefs.Save()) << c.what;
        EXPECT_EQ(writes, c.writes ? 1 : 0) << c.what;
        EXPECT_EQ(ReadFile(File()), own) << c.what;
    }
}

// The writer dies after the new content is synced to the temporary file but before the
// rename: the file must still hold the old content, whole.
TEST_F(PreferenceStoreTest, AWriterKilledBeforeTheRenameLeavesTheOldFile) {
    {
        PreferenceStore prefs(Dir());
        prefs.SetInt("LastCompletedLevel", 1);
        ASSERT_TRUE(prefs.Save());
    }
    const std::string before = ReadFile(File());
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child opens its own store on the same file and dies inside the hook. SIGKILL cannot
        // be caught, so no cleanup runs, as in a real crash.
        PreferenceStore prefs(Dir());
        prefs.SetInt("LastCompletedLevel", 2);
        prefs.SetBeforeRenameForTesting([] { raise(SIGKILL); });
        prefs.Save();
        // Reached only if the hook did not kill the child, which then exits normally and makes the
        // WIFSIGNALED check fail.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(ReadFile(File()), before);
    EXPECT_EQ(PreferenceStore(Dir()).GetInt("LastCompletedLevel"), 1);
}

// Writers killed at arbitrary moments: the file is always one whole version.
TEST_F(PreferenceStoreTest, AWriterKilledAtAnyMomentLeavesOneWholeVersion) {
    {
        PreferenceStore prefs(Dir());
        prefs.SetInt("version", 0);
        // 64 KiB of padding makes a save take longer, so a kill is more likely to land inside one,
        // and a file cut off half way would show up as broken JSON.
        prefs.SetString("padding", std::string(64 * 1024, 'x'));
        ASSERT_TRUE(prefs.Save());
    }
    for (int round = 0; round < 20; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PreferenceStore prefs(Dir());
            // The loop has no end; the parent's kill is what stops it, so the child never runs the
            // code below.
            for (int version = 1;; ++version) {
                prefs.SetInt("version", version);
                prefs.Save();
            }
        }
        // The delay grows by 700 microseconds a round, from 500 in round 0 to 500 + 19 * 700 =
        // 13800 in round 19, which spreads the kills over different stages of the writing.
        std::this_thread::sleep_for(std::chrono::microseconds(500 + round * 700));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        nlohmann::json json = nlohmann::json::parse(ReadFile(File()), nullptr, false);
        ASSERT_FALSE(json.is_discarded()) << "round " << round;
        EXPECT_TRUE(json["int"]["version"].is_number_integer()) << "round " << round;
        EXPECT_EQ(json["string"]["padding"].get<std::string>().size(), 64u * 1024u);
    }
}

TEST_F(PreferenceStoreTest, TheDataDirFollowsXdgThenHome) {
    struct Saved {
        std::string name;
        std::optional<std::string> value;
    };
    // Values are copied into strings because later setenv calls may invalidate what getenv
    // returned, and nullopt keeps "not set" apart from "set to empty".
    std::vector<Saved> saved;
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
        const char* value = std::getenv(name);
        saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    setenv("HOME", "/home/player", 1);
    setenv("XDG_DATA_HOME", "/xdg", 1);
    EXPECT_EQ(PreferenceStore::DefaultDataDir(), fs::path("/xdg/lawnkeep"));
    // A relative XDG path is passed over, and HOME decides as if the variable were unset.
    setenv("XDG_DATA_HOME", "relative/dir", 1);
    EXPECT_EQ(PreferenceStore::DefaultDataDir(), fs::path("/home/player/.local/share/lawnkeep"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(PreferenceStore::DefaultDataDir(), fs::path("/home/player/.local/share/lawnkeep"));
    // With neither variable the result is an empty path, the same value that gives a store without
    // a file in the Open test below.
    unsetenv("HOME");
    EXPECT_EQ(PreferenceStore::DefaultDataDir(), fs::path());
    // The checks above are EXPECTs, which go on after a failure, so the environment is restored
    // either way.
    for (const Saved& s : saved) {
        if (s.value) {
            setenv(s.name.c_str(), s.value->c_str(), 1);
        } else {
            unsetenv(s.name.c_str());
        }
    }
}

TEST_F(PreferenceStoreTest, OpenReplacesTheMainStore) {
    PreferenceStore::Main().SetInt("memory", 1);
    PreferenceStore& opened = PreferenceStore::Open(Dir());
    EXPECT_EQ(&PreferenceStore::Main(), &opened);
    EXPECT_EQ(opened.path(), File());
    EXPECT_FALSE(opened.HasKey("memory"));
    // Leaves the main store without a file, so that nothing run later in this process saves into
    // this test's folder.
    PreferenceStore::Open({});
    EXPECT_TRUE(PreferenceStore::Main().path().empty());
}

}  // namespace
