#pragma once

#include <filesystem>
#include <string>

#include "engine/data/PreferenceStore.h"
#include "tests/support/WorldTest.h"

namespace lawnkeep::testing {

// A fresh world with the preference store on an empty folder of its own.
class PreferenceWorldTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("lawnkeep-test-" + std::string(CurrentTestName()));
        std::filesystem::remove_all(dataDir_);
        engine::PreferenceStore::Open(dataDir_);
    }
    void TearDown() override {
        std::filesystem::remove_all(dataDir_);
        WorldTest::TearDown();
    }
    static engine::PreferenceStore& Prefs() { return engine::PreferenceStore::Main(); }
    // The store as the next run would read it from disk.
    engine::PreferenceStore Reread() const { return engine::PreferenceStore(dataDir_); }

    const std::filesystem::path& dataDir() const { return dataDir_; }

private:
    static std::string CurrentTestName() {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        return name;
    }

    std::filesystem::path dataDir_;
};

}  // namespace lawnkeep::testing
