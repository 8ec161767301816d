#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "Platform/Storage/DirectoryLock.h"
#include "Platform/Storage/FileSystem.h"

namespace hv {
namespace {

// A directory not made yet under the test process's own temporary directory.
std::string freshDirectory(const std::string& name) {
    return FileSystem::joinPath(FileSystem::temporaryDirectory(), name + "/data");
}

// One holder at a time, the next one once it has let go; the directory is
// made for the first, the owner's alone, and the lock file a run left
// behind holds nothing.
TEST(DirectoryLockTest, OneHolderAtATimeAndAFileLeftBehindHoldsNothing) {
    std::string directory = freshDirectory("one-holder");
    {
        DirectoryLock first(directory);
        ASSERT_EQ(first.state(), DirectoryLock::State::Held) << first.problem();
        struct stat info {};
        ASSERT_EQ(stat(directory.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(DirectoryLock(directory).state(), DirectoryLock::State::HeldElsewhere);
        EXPECT_EQ(DirectoryLock(directory + "/.").state(), DirectoryLock::State::HeldElsewhere);
    }
    ASSERT_TRUE(std::filesystem::exists(FileSystem::joinPath(directory, DirectoryLock::kFileName)));
    std::ofstream(FileSystem::joinPath(directory, DirectoryLock::kFileName)) << "4242\n";
    EXPECT_EQ(DirectoryLock(directory).state(), DirectoryLock::State::Held);
}

// The kernel lets go of a holder that is killed, and a program the holder
// starts (the desktop's browser, say) does not hold the directory after it.
TEST(DirectoryLockTest, AKilledHolderHoldsNothingAndNorDoItsPrograms) {
    std::string directory = freshDirectory("killed-holder");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    if (holder == 0) {
        DirectoryLock lock(directory);
        char held = lock.state() == DirectoryLock::State::Held ? 'y' : 'n';
        if (write(ready[1], &held, 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    EXPECT_EQ(held, 'y');
    EXPECT_EQ(DirectoryLock(directory).state(), DirectoryLock::State::HeldElsewhere);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    close(ready[0]);
    close(ready[1]);

    // The spawn returns while the program's exec is still closing the
    // descriptors it does not keep; once the program has said a word, it has.
    int said[2];
    ASSERT_EQ(pipe(said), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, said[1], STDOUT_FILENO);
    pid_t started = 0;
    {
        DirectoryLock lock(directory);
        ASSERT_EQ(lock.state(), DirectoryLock::State::Held);
        char shell[] = "sh", command[] = "-c", script[] = "echo started; exec sleep 60";
        char* arguments[] = {shell, command, script, nullptr};
        ASSERT_EQ(posix_spawnp(&started, "sh", &actions, nullptr, arguments, environ), 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(said[1]);
    char word = 0;
    ASSERT_EQ(read(said[0], &word, 1), 1);
    close(said[0]);
    EXPECT_EQ(DirectoryLock(directory).state(), DirectoryLock::State::Held);
    kill(started, SIGKILL);
    waitpid(started, nullptr, 0);
}

// A data directory where a file stands cannot be made, and a lock file
// where a directory stands cannot be opened: the lock is unavailable and
// says where.
TEST(DirectoryLockTest, ADirectoryThatCannotBeMadeOrALockFileThatCannotBeOpenedIsUnavailable) {
    std::string file = FileSystem::joinPath(FileSystem::temporaryDirectory(), "file");
    std::ofstream(file) << "x";
    std::string directory = freshDirectory("lock-file-a-directory");
    std::string lockFile = FileSystem::joinPath(directory, DirectoryLock::kFileName);
    std::filesystem::create_directories(lockFile);
    const std::pair<std::string, std::string> rows[] = {{file + "/data", file + "/data"}, {directory, lockFile}};
    for (const auto& [given, named] : rows) {
        DirectoryLock lock(given);
        EXPECT_EQ(lock.state(), DirectoryLock::State::Unavailable) << given;
        EXPECT_NE(lock.problem().find(named), std::string::npos) << lock.problem();
    }
}

}  // namespace
}  // namespace hv
