/*
 * Tests how FileSystem writes files and picks its directories, on real files whose modes, names
 * and log messages are then checked. Each test works under a root made by mkdtemp, and path()
 * builds names inside it. TemporaryFileWatch reports the short-lived files behind an atomic write,
 * and LogCapture counts the warnings. The home directory and the environment are shared by the
 * whole process, so TearDown resets the first and ScopedEnvironment limits changes to the second.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Log.h"
#include "Platform/Storage/FileSystem.h"
#include "tests/support/FileModes.h"
#include "tests/support/ScopedEnvironment.h"

namespace hv {
namespace {

// Turns text into the byte vector that writeFileAtomically takes and that readFile results are
// compared with.
std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A fresh directory of its own for each test, out of the data directory.
class FileSystemTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X in place, so it needs the string's writable buffer and
        // root_ then holds the real name. It creates just the last component; the temporary
        // directory must exist already.
        root_ = FileSystem::temporaryDirectory() + "/hovra-files-XXXXXX";
        ASSERT_NE(mkdtemp(root_.data()), nullptr);
    }
    void TearDown() override {
        // The home directory outlives the fixture. Resetting it before the root is removed keeps a
        // later test from working in a deleted directory.
        FileSystem::setHomeDirectory("");
        // The error_code form does not throw, so a failed clean-up cannot turn a passed test into
        // a failed one.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    std::string path(const std::string& name) const { return FileSystem::joinPath(root_, name); }
    std::vector<std::string> entriesOf(const std::string& directory) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives entries in no set order; sorting makes the comparison with a
        // fixed list valid.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string root_;
};

TEST_F(FileSystemTest, TheTemporaryFileHasTheAskedModeFromTheStartAndReplacesTheTarget) {
    struct Case {
        const char* name;
        // No value means the overload without a mode is called, whose default must come out as
        // 0600.
        std::optional<mode_t> asked;
        mode_t expected;
    };
    for (const Case& c : {Case{"defaults.plist", std::nullopt, 0600}, Case{"shared", 0640, 0640},
                          Case{"read-only", 0400, 0400}}) {
        SCOPED_TRACE(c.name);
        std::string target = path(c.name);
        // The old file has mode 0644, which no row expects, so a mode carried over from the
        // replaced file would show.
        ASSERT_TRUE(FileSystem::writeFileAtomically(target, bytesOf("old"), 0644));
        // Starts after the old file was written, so the single sighting below belongs to the write
        // under test.
        TemporaryFileWatch watch;
        bool written = c.asked ? FileSystem::writeFileAtomically(target, bytesOf("new"), *c.asked)
                               : FileSystem::writeFileAtomically(target, bytesOf("new"));
        ASSERT_TRUE(written);
        ASSERT_EQ(watch.sightings().size(), 1u);
        EXPECT_EQ(watch.sightings()[0].mode, c.expected);
        // rfind with position 0 tests for a prefix. The temporary file lies beside its target,
        // which keeps the rename within one directory.
        EXPECT_EQ(watch.sightings()[0].path.rfind(target + ".tmp-", 0), 0u);
        EXPECT_EQ(permissionsOf(target), c.expected);
        EXPECT_EQ(FileSystem::readFile(target), bytesOf("new"));
    }
    // Three targets and nothing else: no temporary file remains after the successful writes.
    EXPECT_EQ(entriesOf(root_), (std::vector<std::string>{"defaults.plist", "read-only", "shared"}));
}

TEST_F(FileSystemTest, AFailedWriteLeavesTheTargetAndNoTemporaryFile) {
    // A directory cannot be replaced by a file: the rename fails.
    std::string occupied = path("occupied");
    ASSERT_TRUE(FileSystem::makeDirectories(FileSystem::joinPath(occupied, "inside")));
    TemporaryFileWatch watch;
    EXPECT_FALSE(FileSystem::writeFileAtomically(occupied, bytesOf("x")));
    // One sighting shows that the write got as far as creating its temporary file, so the next
    // check really tests the removal and not an early refusal.
    ASSERT_EQ(watch.sightings().size(), 1u);
    EXPECT_FALSE(FileSystem::fileExists(watch.sightings()[0].path));

    // Beside a target whose directory cannot be made, nothing is created.
    ASSERT_TRUE(FileSystem::writeFileAtomically(path("plain"), bytesOf("x")));
    // "plain" is a file and cannot serve as a directory. The attempt must neither replace it nor
    // leave anything beside it.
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
    // Covers all four rows. Only "open" has its mode narrowed, so one warning in total also proves
    // that the other rows log none.
    LogCapture log;
    for (const Case& c : {Case{"made/hovra", std::nullopt, 0700}, Case{"open", 0755, 0700},
                          Case{"private", 0700, 0700}, Case{"shared-sticky", 01777, 01777}}) {
        SCOPED_TRACE(c.name);
        std::string home = path(c.name);
        if (c.existing) {
            ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
            // mkdir's mode is reduced by the umask, whereas chmod sets it exactly. Without this
            // step a umask of 022 would turn 01777 into 01755.
            ASSERT_EQ(chmod(home.c_str(), *c.existing), 0);
        }
        FileSystem::setHomeDirectory(home);
        EXPECT_EQ(FileSystem::homeDirectory(), home);
        EXPECT_EQ(permissionsOf(home), c.expected);
    }
    EXPECT_EQ(log.count("was open to other users"), 1u);
    // The parent that had to be created on the way is as private as the home directory itself.
    EXPECT_EQ(permissionsOf(path("made")), 0700u);
    // The loop ended with "shared-sticky" as home, so the private one is chosen again before the
    // documents directory is made.
    FileSystem::setHomeDirectory(path("made/hovra"));
    EXPECT_EQ(permissionsOf(FileSystem::documentsDirectory()), 0700u);
}

TEST_F(FileSystemTest, TemporaryFilesLeftByAKilledWriterAreRemovedAtFirstUseAndNothingElse) {
    std::string home = path("home");
    auto file = [&](const std::string& name) { return FileSystem::joinPath(home, name); };
    ASSERT_TRUE(FileSystem::makeDirectories(file("Documents/sub")));
    // A directory whose name fits the pattern; it must stay, as only files are removed.
    ASSERT_TRUE(FileSystem::makeDirectories(file("cache.tmp-abcdef")));
    // A leftover is a name followed by ".tmp-" and exactly six letters or digits, directly in the
    // home directory or in Documents.
    const std::vector<std::string> stale = {"defaults.plist.tmp-Ab3xY9", "Documents/HVCacheApp.tmp-000000"};
    // Each near miss breaks one part of that pattern: three or seven characters instead of six, an
    // underscore, no name before ".tmp-", more text after it, or a place one directory too deep.
    const std::vector<std::string> kept = {
        "defaults.plist",        "Credentials.plist.tmp-abc", "notes.tmp-ABCDEFG",          "notes.tmp-ab_d3f",
        ".tmp-abcdef",           "notes.tmp-abcdef.txt",      "Documents/sub/y.tmp-abcdef", "Documents/HVCacheApp",
    };
    for (const auto& name : stale) ASSERT_TRUE(FileSystem::writeFileAtomically(file(name), bytesOf("x")));
    for (const auto& name : kept) ASSERT_TRUE(FileSystem::writeFileAtomically(file(name), bytesOf("x")));
    // A link with a fitting name must stay as well. It points to defaults.plist, which is among
    // the kept files.
    ASSERT_EQ(symlink("defaults.plist", file("link.tmp-abcdef").c_str()), 0);

    FileSystem::setHomeDirectory(home);
    // Called for its effect: the first use of the home directory does the removal. The files
    // therefore had to be in place before it.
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

// The program's temporary directory is its user's alone: "hovra" in the
// session's runtime directory, else "hovra/tmp" in the cache directory. A
// place another user could have planted (a link, a folder open to all, or
// one in a runtime directory others may change) is refused, named in the
// log, and nothing is made in it; the runtime directory itself is never
// made; with no usable place there is none.
TEST_F(FileSystemTest, TheTemporaryDirectoryIsTheUsersOwn) {
    struct Case {
        const char* name;
        // Prepares the row's situation after the runtime directory exists and before the temporary
        // directory is asked for.
        std::function<void(const std::string& runtime, const std::string& cache)> plant;
        // "runtime", "cache" or "" (none).
        std::string chosen;
        // The places named in the log.
        size_t refused;
    };
    // ASSERT needs a function returning void, which these lambdas are. A failure leaves the lambda
    // but not the test, so the loop goes on with the row.
    auto openToAll = [](const std::string& directory) {
        ASSERT_TRUE(FileSystem::makeDirectories(directory));
        ASSERT_EQ(chmod(directory.c_str(), 0777), 0);
    };
    const Case cases[] = {
        {"the runtime directory", [](const std::string&, const std::string&) {}, "runtime", 0},
        {"a link to a folder open to all",
         [&](const std::string& runtime, const std::string&) {
             openToAll(runtime + "-planted");
             ASSERT_EQ(symlink((runtime + "-planted").c_str(), (runtime + "/hovra").c_str()), 0);
         },
         "cache", 1},
        {"a link to a folder of the user's own",
         [&](const std::string& runtime, const std::string&) {
             // The folder behind this link is the user's own, yet the place is refused: being a
             // link is reason enough.
             ASSERT_TRUE(FileSystem::makeDirectories(runtime + "-own"));
             ASSERT_EQ(symlink((runtime + "-own").c_str(), (runtime + "/hovra").c_str()), 0);
         },
         "cache", 1},
        {"a folder open to all", [&](const std::string& runtime, const std::string&) { openToAll(runtime + "/hovra"); },
         "cache", 1},
        {"a runtime directory others may change",
         [](const std::string& runtime, const std::string&) { ASSERT_EQ(chmod(runtime.c_str(), 0777), 0); }, "cache",
         1},
        {"no runtime directory", [](const std::string& runtime, const std::string&) { ASSERT_EQ(rmdir(runtime.c_str()), 0); },
         "cache", 0},
        {"no place of the user's own",
         [&](const std::string& runtime, const std::string& cache) {
             // Both candidates are spoiled, hence two refusals in the log and no directory chosen.
             ASSERT_EQ(chmod(runtime.c_str(), 0777), 0);
             openToAll(cache);
         },
         "", 2},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string runtime = path("run" + std::to_string(row));
        // The increment comes with the second use, so both names carry the same number and no row
        // meets the leftovers of another. The cache directory is not created here.
        std::string cache = path("cache" + std::to_string(row++));
        ASSERT_TRUE(FileSystem::makeDirectories(runtime));
        ScopedEnvironment environment({{"XDG_RUNTIME_DIR", runtime}, {"XDG_CACHE_HOME", cache}});
        c.plant(runtime, cache);
        // Starts after the planting, so the counts below concern the lookup alone.
        LogCapture log;
        std::string chosen = FileSystem::temporaryDirectory();
        std::string expected = c.chosen == "runtime" ? runtime + "/hovra" : c.chosen == "cache" ? cache + "/hovra/tmp" : "";
        EXPECT_EQ(chosen, expected);
        if (!expected.empty()) EXPECT_EQ(permissionsOf(expected), 0700u);
        EXPECT_EQ(log.count("is not used"), c.refused);
        EXPECT_EQ(log.count("No temporary directory of this user's own"), c.chosen.empty() ? 1u : 0u);
        std::error_code none;
        std::string refused = runtime + "/hovra";
        // exists() and is_empty() follow links, so for a planted link this looks into the folder
        // behind it, where nothing may have been created either.
        if (c.chosen != "runtime") EXPECT_TRUE(!std::filesystem::exists(refused) || std::filesystem::is_empty(refused, none));
        if (c.chosen.empty()) EXPECT_FALSE(std::filesystem::exists(cache + "/hovra"));
        // name is a char pointer; without the std::string the comparison would be between
        // addresses.
        if (std::string(c.name) == "no runtime directory") EXPECT_FALSE(std::filesystem::exists(runtime)) << "never made";
    }
}

// A directory of another user is never the program's own: as root, one
// given to nobody; as a user, root's own /.
TEST_F(FileSystemTest, AnotherUsersDirectoryIsNotPrivate) {
    std::string others = "/";
    // Only root can give a directory away, and for root "/" is no other user's. Without root the
    // test cannot use chown and takes "/" as it stands.
    if (geteuid() == 0) {
        others = path("nobody's");
        ASSERT_TRUE(FileSystem::makeDirectories(others));
        ASSERT_EQ(chown(others.c_str(), 65534, 65534), 0);
    }
    EXPECT_EQ(FileSystem::whyNotPrivate(others), "it belongs to another user");
    // The counterpart: mkdtemp made root_ for this user with mode 0700, so no reason is given
    // against it.
    EXPECT_EQ(FileSystem::whyNotPrivate(root_), "");
}

}  // namespace
}  // namespace hv
