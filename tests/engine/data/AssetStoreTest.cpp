/*
 * Checks what an asset store hands out and what it logs, using real files in a temporary content
 * root. A typical test writes its files, builds a store on the root, opens a log capture and then
 * loads by a path relative to the root, without the extension. Failures come back as null or as a
 * shorter list, so many tests also match the error text that tells why. Assets loaded through one
 * store are shared between its calls, which is why several tests compare pointers.
 */
#include "engine/data/AssetStore.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ContentFolder.h"
#include "TestTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::AssetStore;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using lawnkeep::testing::ContentFolder;
using lawnkeep::testing::Note;
using lawnkeep::testing::OtherSO;
using lawnkeep::testing::TestLevelSO;

// gtest builds a new fixture for each test, so every test starts with an empty content root and
// files written by one test cannot reach the next.
class AssetStoreTest : public lawnkeep::testing::WorldTest {
protected:
    void SetUp() override {
        // This override replaces the base version, so the base setup has to be called explicitly.
        // The test types are registered here because the bodies load JSON that names them in its
        // "type" field.
        WorldTest::SetUp();
        lawnkeep::testing::RegisterTestTypes();
    }

    ContentFolder content_;
};

TEST_F(AssetStoreTest, RefusesPathsThatLeaveTheRootWithoutOpeningThem) {
    // Real files where each refused path would lead, so only the refusal keeps them out.
    content_.Write("../x.json", R"({"type": "OtherSO", "count": 1})");
    content_.Write("a/b.json", R"({"type": "OtherSO", "count": 2})");
    std::filesystem::create_symlink(content_.base() / "x.json", content_.root() / "link.json");
    content_.Write("../elsewhere/y.json", R"({"type": "OtherSO", "count": 3})");
    std::filesystem::create_symlink(content_.base() / "elsewhere", content_.root() / "linked");
    AssetStore store(content_.root());
    struct Case {
        const char* path;
        const char* why;
    };
    // The text of the path alone decides these cases. "a/../b" is refused although it would end up
    // inside the root, because a ".." step is not resolved first.
    const Case cases[] = {
        {"../x", "the path leaves the content folder"},
        {"a/../../x", "the path leaves the content folder"},
        {"a/../b", "the path leaves the content folder"},
        {"/etc/passwd", "the path is absolute"},
        {"C:/x", "the path is absolute"},
        {"~/x", "the path is absolute"},
        {"a//b", "the path has an empty or \".\" step"},
        {"./a/b", "the path has an empty or \".\" step"},
        {"a\\b", "the path has a backslash or a NUL character"},
        {"", "the path is empty"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case lets the whole error list be compared, which proves there
        // is exactly one message and no second one from trying to open a file.
        LogCapture log;
        EXPECT_EQ(store.Load<OtherSO>(c.path), nullptr) << c.path;
        EXPECT_EQ(log.Messages(LogLevel::Error),
                  std::vector<std::string>{
                      fmt::format("AssetStore: refused path \"{0}\": {1}", c.path, c.why)})
            << c.path;
    }
    LogCapture log;
    // "link" is well formed, so it passes the check on the text and is refused by where the file
    // really lies. The message differs accordingly: "refused" here, "refused path" above.
    EXPECT_EQ(store.Load<OtherSO>("link"), nullptr);
    EXPECT_TRUE(
        log.Contains("AssetStore: refused \"link\": the file lies outside the content folder"));
    // A file of a folder that links out: where the folder really is decides.
    EXPECT_EQ(store.Load<OtherSO>("linked/y"), nullptr);
    EXPECT_TRUE(
        log.Contains("AssetStore: refused \"linked/y\": the file lies outside the content folder"));
    EXPECT_TRUE(store.LoadAll<OtherSO>("linked").empty());
    EXPECT_TRUE(store.LoadAll<OtherSO>("../").empty());
    // The same file that "a//b" and "./a/b" were refused for loads under its plain spelling, so
    // those refusals came from the path and not from the file.
    EXPECT_NE(store.Load<OtherSO>("a/b"), nullptr);
}

// Folders of shipped content are read once as listings; what happens to them later must still
// show as the files themselves would show it.
TEST_F(AssetStoreTest, AFolderReadBeforeAChangeAnswersAsItsFilesDoAfterIt) {
    const char* level = R"({"type": "TestLevelSO"})";
    content_.Write("config/Level/Level_1.json", level);
    content_.Write("config/Level/Level_2.json", level);
    content_.Write("../outside.json", level);
    // Backdates the folders by an hour, so that the load below may rely on a folder listing.
    // Without this the folders would count as just changed and the test would not cover a stale
    // listing.
    content_.Settle();
    AssetStore store(content_.root());
    ASSERT_NE(store.Load<TestLevelSO>("config/Level/Level_1"), nullptr);

    // Three changes to one folder: a file added, a file removed, and a link added that leads out
    // of the root.
    content_.Write("config/Level/Level_3.json", level);
    std::filesystem::remove(content_.root() / "config/Level/Level_2.json");
    std::filesystem::create_symlink(content_.base() / "outside.json",
                                    content_.root() / "config/Level/Level_4.json");
    // Looked at just after the change, then once the folder has settled again.
    for (bool settled : {false, true}) {
        if (settled) {
            content_.Settle();
        }
        // Each pass needs its own store: a store reports a missing asset once and keeps what it
        // has loaded, so a reused one would not log the Level_2 error again in the second pass.
        AssetStore later(content_.root());
        ASSERT_NE(later.Load<TestLevelSO>("config/Level/Level_1"), nullptr);
        LogCapture log;
        std::vector<std::string> paths;
        for (TestLevelSO* found : later.LoadAll<TestLevelSO>("config/Level")) {
            paths.push_back(found->assetPath());
        }
        // Level_4 is left out of the list, and since it is not loaded by name here, its refusal
        // message below comes from LoadAll.
        EXPECT_EQ(paths, (std::vector<std::string>{"config/Level/Level_1", "config/Level/Level_3"}))
            << settled;
        EXPECT_EQ(later.Load<TestLevelSO>("config/Level/Level_2"), nullptr);
        EXPECT_TRUE(log.Contains("AssetStore: no data asset at \"config/Level/Level_2\""));
        EXPECT_TRUE(log.Contains(
            "AssetStore: refused \"config/Level/Level_4\": the file lies outside the content "
            "folder"));
    }
    // The store that read the folder before the change sees it too.
    EXPECT_NE(store.Load<TestLevelSO>("config/Level/Level_3"), nullptr);
    // This store had loaded only Level_1 before the removal, so no kept object could answer for
    // Level_2; null shows that the old listing is not used either.
    EXPECT_EQ(store.Load<TestLevelSO>("config/Level/Level_2"), nullptr);
}

TEST_F(AssetStoreTest, ADataAssetLoadedTwiceIsTheSameObjectAndChangesAreNotWritten) {
    const char* text = R"({"type": "TestLevelSO", "levelIndex": 3, "battleMusicKey": ""})";
    content_.Write("config/Level/Level_3.json", text);
    AssetStore store(content_.root());
    TestLevelSO* level = store.Load<TestLevelSO>("config/Level/Level_3");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->levelIndex, 3);
    EXPECT_EQ(level->name(), "Level_3");
    EXPECT_EQ(level->assetPath(), "config/Level/Level_3");
    // Changes only the object in memory. The loads below must return this same pointer with the
    // change still in it, whether asked for by its own type, by the base type or through the
    // folder, while the file keeps its original text.
    level->battleMusicKey = "gameplay";
    EXPECT_EQ(store.Load<TestLevelSO>("config/Level/Level_3"), level);
    EXPECT_EQ(store.Load<engine::DataAsset>("config/Level/Level_3"), level);
    EXPECT_EQ(store.LoadAll<TestLevelSO>("config/Level"), std::vector<TestLevelSO*>{level});
    EXPECT_EQ(level->battleMusicKey, "gameplay");
    EXPECT_EQ(content_.Read("config/Level/Level_3.json"), text);
}

TEST_F(AssetStoreTest, LoadAllIsInPathByteOrderAndSkipsOtherKinds) {
    // Written out of order; the listing order of the file system must not matter.
    for (const char* name : {"Level_2", "Level_10", "b", "Level_1", "A"}) {
        content_.Write(fmt::format("config/Level/{0}.json", name), R"({"type": "TestLevelSO"})");
    }
    // The next four files must not appear in the flat list: a data asset of another type, a
    // template, a file that is not an asset, and a level one folder down.
    content_.Write("config/Level/other.json", R"({"type": "OtherSO"})");
    content_.Write("config/Level/template.json", R"({"name": "NotData"})");
    content_.Write("config/Level/readme.md", "not an asset");
    content_.Write("config/Level/deeper/Level_0.json", R"({"type": "TestLevelSO"})");
    AssetStore store(content_.root());
    LogCapture log;
    auto names = [](const std::vector<TestLevelSO*>& levels) {
        std::vector<std::string> out;
        for (TestLevelSO* level : levels) {
            out.push_back(level->assetPath());
        }
        return out;
    };
    // Bytes are compared, not numbers or letters without case: "A" comes before "L" and "b" after
    // it, and "Level_10" comes before "Level_2" because '1' is less than '2'.
    const std::vector<std::string> flat = {"config/Level/A", "config/Level/Level_1",
                                           "config/Level/Level_10", "config/Level/Level_2",
                                           "config/Level/b"};
    EXPECT_EQ(names(store.LoadAll<TestLevelSO>("config/Level")), flat);
    EXPECT_EQ(names(store.LoadAll<TestLevelSO>("config/Level/")), flat);
    std::vector<std::string> deep = flat;
    // The deeper level sorts last because the whole path is compared and "d" follows "b".
    deep.push_back("config/Level/deeper/Level_0");
    EXPECT_EQ(names(store.LoadAll<TestLevelSO>("config/Level", true)), deep);
    EXPECT_EQ(store.LoadAll<OtherSO>("config/Level").size(), 1u);
    // Passing over other kinds is normal for a folder load and logs no error, unlike a single load
    // of the wrong kind.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(AssetStoreTest, ASingleLoadOfTheWrongKindIsAnError) {
    content_.Write("data/other.json", R"({"type": "OtherSO"})");
    content_.Write("Prefabs/Thing.json", R"({"name": "Thing"})");
    AssetStore store(content_.root());
    LogCapture log;
    // Asking for one asset by path states what it must be, so a mismatch gives null and an error
    // naming both the kind found and the kind wanted. Templates count as a kind of their own,
    // checked in both directions.
    EXPECT_EQ(store.Load<TestLevelSO>("data/other"), nullptr);
    EXPECT_TRUE(log.Contains("AssetStore: \"data/other\" is a OtherSO, not a TestLevelSO"));
    EXPECT_EQ(store.Load<GameObject>("data/other"), nullptr);
    EXPECT_TRUE(log.Contains("AssetStore: \"data/other\" is a OtherSO, not a template"));
    EXPECT_EQ(store.Load<TestLevelSO>("Prefabs/Thing"), nullptr);
    EXPECT_TRUE(log.Contains("AssetStore: \"Prefabs/Thing\" is a template, not a TestLevelSO"));
    EXPECT_NE(store.Load<GameObject>("Prefabs/Thing"), nullptr);
}

TEST_F(AssetStoreTest, MissingAssetsAndFoldersAreReportedOnce) {
    AssetStore store(content_.root());
    LogCapture log;
    EXPECT_EQ(store.Load<OtherSO>("nothing/here"), nullptr);
    // The second failure still returns null but adds no message, as the exact list below shows.
    EXPECT_EQ(store.Load<OtherSO>("nothing/here"), nullptr);
    EXPECT_EQ(log.Messages(LogLevel::Error),
              std::vector<std::string>{"AssetStore: no data asset at \"nothing/here\""});
    EXPECT_TRUE(store.LoadAll<OtherSO>("nothing").empty());
    EXPECT_TRUE(log.Contains("AssetStore: no folder \"nothing\""));
}

TEST_F(AssetStoreTest, ModulesAddTheirOwnAssetTypes) {
    content_.Write("Notes/b.txt", "second");
    content_.Write("Notes/a.txt", "first");
    content_.Write("Notes/deep/c.txt", "third");
    content_.Write("Notes/empty.txt", "");
    content_.Write("Notes/ignored.json", R"({"name": "x"})");
    AssetStore store(content_.root());
    LogCapture log;
    Note* a = store.Load<Note>("Notes/a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text, "first");
    std::vector<std::string> texts;
    for (Note* note : store.LoadAll<Note>("Notes", true)) {
        texts.push_back(note->text);
    }
    // The empty note is dropped and the rest still load, in path order through the subfolder: a,
    // b, deep/c.
    EXPECT_EQ(texts, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(store.LoadAll<Note>("Notes").front(), a);
    // Two folder loads passed over empty.txt, yet its error appears once.
    EXPECT_EQ(log.Messages(LogLevel::Error),
              std::vector<std::string>{content_.Shown("Notes/empty.txt") + ": an empty note"});
}

TEST_F(AssetStoreTest, ADataAssetRefersToTemplatesByPath) {
    content_.Write("Prefabs/Cone.json", R"({"name": "Cone"})");
    // The two fields take different forms: "prefab" is a plain path, while "prefabHandle" needs an
    // object with an "asset" key. Both must resolve to the very template that a direct load
    // returns.
    content_.Write("config/l.json", R"({"type": "TestLevelSO", "prefab": "Prefabs/Cone",
                                        "prefabHandle": {"asset": "Prefabs/Cone"}})");
    // A bare string in the handle field is rejected, and the whole asset fails with it rather than
    // loading with an empty handle.
    content_.Write("config/bad.json", R"({"type": "TestLevelSO", "prefabHandle": "Cone"})");
    AssetStore store(content_.root());
    TestLevelSO* level = store.Load<TestLevelSO>("config/l");
    ASSERT_NE(level, nullptr);
    GameObject* cone = store.Load<GameObject>("Prefabs/Cone");
    EXPECT_EQ(level->prefab, cone);
    EXPECT_EQ(level->prefabHandle.Get(), cone);
    LogCapture log;
    EXPECT_EQ(store.Load<TestLevelSO>("config/bad"), nullptr);
    EXPECT_TRUE(log.Contains(content_.Shown("config/bad.json") +
                             ": /prefabHandle: only templates and scenes refer to objects by "
                             "path; use {\"asset\": path} for a template"));
}

TEST_F(AssetStoreTest, TemplatesReferringToEachOtherInACircleFailCleanly) {
    // Loading P/A needs P/B, which needs P/A again while it is still being loaded. The load must
    // end with null and an error naming P/A, not recurse without end.
    content_.Write("P/A.json", R"({"components": [{"type": "Walker", "prefab": "P/B"}]})");
    content_.Write("P/B.json", R"({"components": [{"type": "Walker", "prefab": "P/A"}]})");
    AssetStore store(content_.root());
    LogCapture log;
    EXPECT_EQ(store.Load<GameObject>("P/A"), nullptr);
    EXPECT_TRUE(
        log.Contains("AssetStore: template \"P/A\" refers to itself through its "
                     "references"));
}

TEST_F(AssetStoreTest, ValidateAllReportsEveryErrorOfTheContent) {
    content_.Write("Prefabs/Good.json", R"({"components": [{"type": "Walker"}]})");
    content_.Write("Prefabs/Bad.json", R"({"components": [{"type": "Walker", "speed": "x"}]})");
    content_.Write("config/Level/Level_1.json", R"({"type": "TestLevelSO", "levelIndex": 1.5})");
    // The value after "type" is absent, so parsing stops at the closing brace, the first character
    // of the third line.
    content_.Write("config/broken.json", "{\n  \"type\": \n}");
    content_.Write("Scenes/Main.json",
                   R"({"type": "Scene", "objects": [{"name": "A", "layer": "Nowhere"}]})");
    content_.Write("Notes/n.txt", "fine");
    content_.Write("art/readme.svg", "<svg/>");
    AssetStore store(content_.root());
    LogCapture log;
    // One bad file does not stop the run. Errors come in path byte order, so capitals lead:
    // Prefabs, Scenes, config/Level, config/broken. The good template, the note and the SVG add
    // nothing.
    std::vector<std::string> errors = store.ValidateAll();
    EXPECT_EQ(
        errors,
        (std::vector<std::string>{
            content_.Shown("Prefabs/Bad.json") + ": /components/0/speed: "
                                                 "expected a number",
            content_.Shown("Scenes/Main.json") + ": /objects/0/layer: unknown layer \"Nowhere\"",
            content_.Shown("config/Level/Level_1.json") + ": /levelIndex: expected an integer",
            content_.Shown("config/broken.json") + ": malformed JSON at line 3, column 1",
        }));
    // The four returned errors are logged as well, once each.
    EXPECT_EQ(log.Count(LogLevel::Error), 4);
    EXPECT_TRUE(AssetStore(content_.root() / "Notes").ValidateAll().empty());
}

TEST_F(AssetStoreTest, InitializeMakesTheMainStore) {
    EXPECT_EQ(AssetStore::Main(), nullptr);
    AssetStore& store = AssetStore::Initialize(content_.root());
    EXPECT_EQ(AssetStore::Main(), &store);
    // Main is static state that outlasts the test, so Shutdown also restores the null that the
    // first check expects.
    AssetStore::Shutdown();
    EXPECT_EQ(AssetStore::Main(), nullptr);
}

}  // namespace
