#include "engine/data/ContentIndex.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ContentFolder.h"

namespace {

namespace fs = std::filesystem;
using engine::ContentIndex;
using Answer = ContentIndex::Answer;
using lawnkeep::testing::ContentFolder;

class ContentIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        content_.Write("a.json", "{}");
        content_.Write("sub/b.json", "{}");
        content_.Write("sub/deeper/c.json", "{}");
        content_.Write("afile", "not a folder");
        content_.Write("../outside.json", "{}");
        content_.Write("../elsewhere/y.json", "{}");
        fs::create_symlink(content_.base() / "outside.json", content_.root() / "link.json");
        fs::create_symlink(content_.base() / "elsewhere", content_.root() / "linked");
        fs::create_symlink("b.json", content_.root() / "sub/inner-link.json");
        content_.Settle();
    }

    ContentFolder content_;
};

TEST_F(ContentIndexTest, VouchesOnlyForPlainFilesReachedThroughRealFolders) {
    struct Case {
        const char* file;
        Answer answer;
    };
    const Case cases[] = {
        {"a.json", Answer::File},
        {"sub/b.json", Answer::File},
        {"sub/deeper/c.json", Answer::File},
        {"nothing.json", Answer::Missing},
        {"sub/nothing.json", Answer::Missing},
        {"none/x.json", Answer::Missing},
        {"afile/x.json", Answer::Missing},
        // Links, even ones that stay inside, and folders are for the caller to look at.
        {"link.json", Answer::Unsure},
        {"linked/y.json", Answer::Unsure},
        {"sub/inner-link.json", Answer::Unsure},
        {"sub/deeper", Answer::Unsure},
    };
    ContentIndex index(content_.root());
    // Twice: the second answers come from the listings the first ones read.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            EXPECT_EQ(index.Find(c.file), c.answer) << c.file << " round " << round;
        }
    }
    ASSERT_NE(index.List("sub"), nullptr);
    EXPECT_EQ(index.List("sub")->count("deeper"), 1u);
    EXPECT_EQ(index.List("linked"), nullptr);
    EXPECT_EQ(index.List("none"), nullptr);
}

// A listing read before a change must not answer for the folder after it.
TEST_F(ContentIndexTest, SeesFilesAddedRemovedOrReplacedAfterItsListing) {
    ContentIndex index(content_.root());
    ASSERT_EQ(index.Find("sub/b.json"), Answer::File);
    ASSERT_EQ(index.Find("sub/new.json"), Answer::Missing);
    ASSERT_EQ(index.Find("sub/deeper/c.json"), Answer::File);

    content_.Write("sub/new.json", "{}");
    fs::remove(content_.root() / "sub/b.json");
    fs::remove(content_.root() / "sub/deeper/c.json");
    fs::create_symlink(content_.base() / "outside.json", content_.root() / "sub/deeper/c.json");
    // Just changed: the folders' times may not yet tell a further change apart.
    EXPECT_EQ(index.Find("sub/new.json"), Answer::Unsure);
    EXPECT_EQ(index.Find("sub/deeper/c.json"), Answer::Unsure);

    content_.Settle();
    EXPECT_EQ(index.Find("sub/new.json"), Answer::File);
    EXPECT_EQ(index.Find("sub/b.json"), Answer::Missing);
    EXPECT_EQ(index.Find("sub/deeper/c.json"), Answer::Unsure);
    EXPECT_EQ(index.Find("a.json"), Answer::File);
}

// A folder moved out of the root and linked back in keeps its own name and files.
TEST_F(ContentIndexTest, AFolderReplacedByALinkIsNoLongerVouchedFor) {
    ContentIndex index(content_.root());
    ASSERT_EQ(index.Find("sub/deeper/c.json"), Answer::File);
    fs::rename(content_.root() / "sub/deeper", content_.base() / "deeper");
    fs::create_symlink(content_.base() / "deeper", content_.root() / "sub/deeper");
    content_.Settle();
    ContentFolder::SettleFolder(content_.base() / "deeper");
    EXPECT_EQ(index.Find("sub/deeper/c.json"), Answer::Unsure);
    EXPECT_EQ(index.List("sub/deeper"), nullptr);
}

}  // namespace
