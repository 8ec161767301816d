#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Foundation/WorkerThreads.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

// Where a worker waits until the test, or the end, opens it.
class Gate {
public:
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    void pass() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// The end tells a long-lived thread to stop and waits for every worker, one
// that a worker started too; what a body held is gone with it, and nothing
// starts after the end.
TEST(WorkerThreadsTest, TheEndStopsTheLongLivedAndWaitsForEveryWorker) {
    WorkerThreads group;
    Gate loop, chainedStarted;
    auto held = std::make_shared<int>(0);
    std::atomic<bool> chainedReturned{false};
    ASSERT_TRUE(group.start("loop", [&loop, held] { loop.pass(); }, [&loop] { loop.open(); }));
    ASSERT_TRUE(group.start("first", [&] {
        EXPECT_TRUE(group.start("chained", [&] {
            loop.pass();
            chainedReturned = true;
        }));
        chainedStarted.open();
    }));
    chainedStarted.pass();
    EXPECT_EQ(group.end(INFINITY), std::vector<std::string>{});
    EXPECT_TRUE(chainedReturned);
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_TRUE(group.ending());
    EXPECT_FALSE(group.start("late", [] { ADD_FAILURE() << "ran after the end"; }));
}

// The address space the process has mapped, in bytes: a thread's stack
// stays mapped until the thread is joined.
size_t mappedBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return size_t(std::stoull(line.substr(7))) * 1024;
    return 0;
}

size_t threadStackBytes() {
    pthread_attr_t attributes;
    pthread_getattr_default_np(&attributes);
    size_t bytes = 0;
    pthread_attr_getstacksize(&attributes, &bytes);
    pthread_attr_destroy(&attributes);
    return bytes;
}

// Whether a thread of the process bears the name: until it has returned,
// its body and all, and exited (joined or not).
bool threadRuns(const std::string& name) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string shown;
        if (std::getline(comm, shown) && shown == name) return true;
    }
    return false;
}

bool waitUntilGone(const std::string& name) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
    while (threadRuns(name)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// A long run starts many short workers, one after another: each start
// joins those that have returned, so their stacks do not pile up until the
// end (64 of them would keep 512 MB mapped).
TEST(WorkerThreadsTest, WorkersThatReturnedAreJoinedAsTheNextStarts) {
    constexpr int kWorkers = 64;
    WorkerThreads group;
    size_t before = mappedBytes();
    for (int started = 0; started < kWorkers; ++started) {
        ASSERT_TRUE(group.start("short worker", [] {}));
        ASSERT_TRUE(waitUntilGone("short worker"));
    }
    size_t grown = mappedBytes() - std::min(before, mappedBytes());
    EXPECT_LT(grown, kWorkers / 4 * threadStackBytes()) << grown / threadStackBytes() << " stacks' worth";
}

// A worker caught in a call the end cannot cut short is named once the
// bound has passed, and left to return on its own.
TEST(WorkerThreadsTest, AWorkerCaughtPastTheBoundIsNamedAndLeft) {
    Gate stuck;
    WorkerThreads group;
    ASSERT_TRUE(group.start("slow look-up", [&] { stuck.pass(); }));
    EXPECT_EQ(group.end(0), std::vector<std::string>{"slow look-up"});
    stuck.open();
    group.waitForAll();
}

}  // namespace
}  // namespace hv
