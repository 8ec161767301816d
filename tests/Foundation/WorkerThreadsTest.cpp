#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Foundation/WorkerThreads.h"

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
    ASSERT_TRUE(group.startLongLived("loop", [&loop, held] { loop.pass(); }, [&loop] { loop.open(); }));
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
