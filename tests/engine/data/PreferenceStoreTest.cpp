#include "engine/data/PreferenceStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "ContentFolder.h"
#include "engine/core/Log.h"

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

TEST_F(PreferenceStoreTest, SaveAndReopenKeepsEveryValueAndUnicodeText) {
    {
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
    EXPECT_EQ(prefs.GetInt("Whole", -1), -1);
    EXPECT_EQ(prefs.GetString("关卡名"), "向日葵 🌻 \"quoted\" \\ /");
    EXPECT_EQ(prefs.GetString(""), "empty key");
    // Nothing but the file is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir()), fs::directory_iterator()), 1);
}

TEST_F(PreferenceStoreTest, RefusesTextThatIsNotUtf8AndNumbersThatAreNotFinite) {
    PreferenceStore prefs(Dir());
    LogCapture log;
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

TEST_F(PreferenceStoreTest, ACorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
    const std::string cases[] = {
        "{\"int\": {\"a\": 1}",          // cut short
        "[1, 2, 3]",                     // not an object
        "{\"ints\": {\"a\": 1}}",        // unknown section
        std::string("\xFF\xFE\x00", 3),  // not text at all
    };
    for (const std::string& text : cases) {
        fs::remove_all(Dir());
        fs::create_directories(Dir());
        std::ofstream(File(), std::ios::binary) << text;
        LogCapture log;
        PreferenceStore prefs(Dir());
        EXPECT_FALSE(prefs.HasKey("a")) << text;
        ASSERT_EQ(log.Count(LogLevel::Warning), 1) << text;
        EXPECT_FALSE(fs::exists(File())) << text;
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(Dir())) {
            aside.push_back(entry.path());
        }
        ASSERT_EQ(aside.size(), 1u) << text;
        EXPECT_EQ(aside[0].filename().string().rfind("prefs.json.corrupt-", 0), 0u) << text;
        EXPECT_EQ(ReadFile(aside[0]), text);
        prefs.SetInt("a", 2);
        ASSERT_TRUE(prefs.Save());
        EXPECT_EQ(PreferenceStore(Dir()).GetInt("a"), 2) << text;
    }
}

TEST_F(PreferenceStoreTest, ABadEntryIsDroppedAndTheRestKept) {
    fs::create_directories(Dir());
    std::ofstream(File()) << R"({"int": {"a": 1, "b": "x", "c": 9999999999}, "float": {"f": 1.5},
                               "string": {"s": 3}})";
    LogCapture log;
    PreferenceStore prefs(Dir());
    EXPECT_EQ(prefs.GetInt("a"), 1);
    EXPECT_FLOAT_EQ(prefs.GetFloat("f"), 1.5f);
    EXPECT_FALSE(prefs.HasKey("b"));
    EXPECT_FALSE(prefs.HasKey("c"));
    EXPECT_FALSE(prefs.HasKey("s"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    EXPECT_TRUE(fs::exists(File()));
}

TEST_F(PreferenceStoreTest, AFailedSaveLeavesTheOldFileAndSaysSo) {
    fs::create_directories(folder_.base());
    std::ofstream(folder_.base() / "blocker") << "a file where the folder should be";
    PreferenceStore prefs(folder_.base() / "blocker");
    prefs.SetInt("a", 1);
    LogCapture log;
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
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
        PreferenceStore prefs(Dir());
        prefs.SetInt("LastCompletedLevel", 2);
        prefs.SetBeforeRenameForTesting([] { raise(SIGKILL); });
        prefs.Save();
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
        prefs.SetString("padding", std::string(64 * 1024, 'x'));
        ASSERT_TRUE(prefs.Save());
    }
    for (int round = 0; round < 20; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PreferenceStore prefs(Dir());
            for (int version = 1;; ++version) {
                prefs.SetInt("version", version);
                prefs.Save();
            }
        }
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
    std::vector<Saved> saved;
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
        const char* value = std::getenv(name);
        saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    setenv("HOME", "/home/player", 1);
    setenv("XDG_DATA_HOME", "/xdg", 1);
    EXPECT_EQ(PreferenceStore::DefaultDataDir(), fs::path("/xdg/lawnkeep"));
    setenv("XDG_DATA_HOME", "relative/dir", 1);
    EXPECT_EQ(PreferenceStore::DefaultDataDir(), fs::path("/home/player/.local/share/lawnkeep"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(PreferenceStore::DefaultDataDir(), fs::path("/home/player/.local/share/lawnkeep"));
    unsetenv("HOME");
    EXPECT_EQ(PreferenceStore::DefaultDataDir(), fs::path());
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
    PreferenceStore::Open({});
    EXPECT_TRUE(PreferenceStore::Main().path().empty());
}

}  // namespace
