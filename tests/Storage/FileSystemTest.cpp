#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Log.h"
#include "Platform/Storage/FileSystem.h"
#include "tests/support/FileModes.h"

namespace hv {
namespace {

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A fresh directory of its own for each test, out of the data directory.
class FileSystemTest : public testing::Test {
protected:
    void SetUp() override {
        root_ = FileSystem::temporaryDirectory() + "/hovra-files-XXXXXX";
        ASSERT_NE(mkdtemp(root_.data()), nullptr);
    }
    void TearDown() override {
        FileSystem::setHomeDirectory("");
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    std::string path(const std::string& name) const { return FileSystem::joinPath(root_, name); }
    std::vector<std::string> entriesOf(const std::string& directory) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string root_;
};

TEST_F(FileSystemTest, TheTemporaryFileHasTheAskedModeFromTheStartAndReplacesTheTarget) {
    struct Case {
        const char* name;
        std::optional<mode_t> asked;
        mode_t expected;
    };
    for (const Case& c : {Case{"defaults.plist", std::nullopt, 0600}, Case{"shared", 0640, 0640},
                          Case{"read-only", 0400, 0400}}) {
        SCOPED_TRACE(c.name);
        std::string target = path(c.name);
        ASSERT_TRUE(FileSystem::writeFileAtomically(target, bytesOf("old"), 0644));
        TemporaryFileWatch watch;
        bool written = c.asked ? FileSystem::writeFileAtomically(target, bytesOf("new"), *c.asked)
                               : FileSystem::writeFileAtomically(target, bytesOf("new"));
        ASSERT_TRUE(written);
        ASSERT_EQ(watch.sightings().size(), 1u);
        EXPECT_EQ(watch.sightings()[0].mode, c.expected);
        EXPECT_EQ(watch.sightings()[0].path.rfind(target + ".tmp-", 0), 0u);
        EXPECT_EQ(permissionsOf(target), c.expected);
        EXPECT_EQ(FileSystem::readFile(target), bytesOf("new"));
    }
    EXPECT_EQ(entriesOf(root_), (std::vector<std::string>{"defaults.plist", "read-only", "shared"}));
}

TEST_F(FileSystemTest, AFailedWriteLeavesTheTargetAndNoTemporaryFile) {
    // A directory cannot be replaced by a file: the rename fails.
    std::string occupied = path("occupied");
    ASSERT_TRUE(FileSystem::makeDirectories(FileSystem::joinPath(occupied, "inside")));
    TemporaryFileWatch watch;
    EXPECT_FALSE(FileSystem::writeFileAtomically(occupied, bytesOf("x")));
    ASSERT_EQ(watch.sightings().size(), 1u);
    EXPECT_FALSE(FileSystem::fileExists(watch.sightings()[0].path));

    // Beside a target whose directory cannot be made, nothing is created.
    ASSERT_TRUE(FileSystem::writeFileAtomically(path("plain"), bytesOf("x")));
    EXPECT_FALSE(FileSystem::writeFileAtomically(path("plain/child"), bytesOf("y")));
    EXPECT_EQ(entriesOf(root_), (std::vector<std::string>{"occupied", "plain"}));
    EXPECT_EQ(FileSystem::readFile(path("plain")), bytesOf("x"));
}

TEST_F(FileSystemTest, TheDataDirectoryIsItsOwnersAlone) {
    struct Case {
        const char* name;
        std::optional<mode_t> existing;
        mode_t expected;
    };
    LogCapture log;
    for (const Case& c : {Case{"made/hovra", std::nullopt, 0700}, Case{"open", 0755, 0700},
                          Case{"private", 0700, 0700}, Case{"shared-sticky", 01777, 01777}}) {
        SCOPED_TRACE(c.name);
        std::string home = path(c.name);
        if (c.existing) {
            ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
            ASSERT_EQ(chmod(home.c_str(), *c.existing), 0);
        }
        FileSystem::setHomeDirectory(home);
        EXPECT_EQ(FileSystem::homeDirectory(), home);
        EXPECT_EQ(permissionsOf(home), c.expected);
    }
    EXPECT_EQ(log.count("was open to other users"), 1u);
    EXPECT_EQ(permissionsOf(path("made")), 0700u);
    FileSystem::setHomeDirectory(path("made/hovra"));
    EXPECT_EQ(permissionsOf(FileSystem::documentsDirectory()), 0700u);
}

TEST_F(FileSystemTest, TemporaryFilesLeftByAKilledWriterAreRemovedAtFirstUseAndNothingElse) {
    std::string home = path("home");
    auto file = [&](const std::string& name) { return FileSystem::joinPath(home, name); };
    ASSERT_TRUE(FileSystem::makeDirectories(file("Documents/sub")));
    ASSERT_TRUE(FileSystem::makeDirectories(file("cache.tmp-abcdef")));
    const std::vector<std::string> stale = {"defaults.plist.tmp-Ab3xY9", "Documents/HVCacheApp.tmp-000000"};
    const std::vector<std::string> kept = {
        "defaults.plist",        "Credentials.plist.tmp-abc", "notes.tmp-ABCDEFG",          "notes.tmp-ab_d3f",
        ".tmp-abcdef",           "notes.tmp-abcdef.txt",      "Documents/sub/y.tmp-abcdef", "Documents/HVCacheApp",
    };
    for (const auto& name : stale) ASSERT_TRUE(FileSystem::writeFileAtomically(file(name), bytesOf("x")));
    for (const auto& name : kept) ASSERT_TRUE(FileSystem::writeFileAtomically(file(name), bytesOf("x")));
    ASSERT_EQ(symlink("defaults.plist", file("link.tmp-abcdef").c_str()), 0);

    FileSystem::setHomeDirectory(home);
    FileSystem::homeDirectory();
    for (const auto& name : stale) EXPECT_FALSE(FileSystem::fileExists(file(name))) << name;
    for (const auto& name : kept) EXPECT_TRUE(FileSystem::fileExists(file(name))) << name;
    EXPECT_NE(permissionsOf(file("link.tmp-abcdef")), 0u);
    EXPECT_TRUE(FileSystem::fileExists(file("cache.tmp-abcdef")));

    // Once a run: a later use takes nothing of this run's writers.
    ASSERT_TRUE(FileSystem::writeFileAtomically(file("late.tmp-abcdef"), bytesOf("x")));
    FileSystem::homeDirectory();
    EXPECT_TRUE(FileSystem::fileExists(file("late.tmp-abcdef")));
}

}  // namespace
}  // namespace hv
