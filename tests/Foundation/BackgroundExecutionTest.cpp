/*
 * Exercises the bookkeeping of background tasks, the remote control switch and the countdown that
 * expires tasks while the program is in the background. Expiry handlers are called from the main
 * run loop, so a test has to drain it before looking at their effect. This state is shared by the
 * whole process, so each test must end its tasks and undo its switches. The countdown tests
 * replace the clock with a manual one and pass hundreds of seconds without waiting.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/Foundation/BackgroundExecution.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"

namespace hv {
namespace {

// Task 1 ends before the expiry and task 3 between the expiry and the loop's turn, so only handler
// 2 runs. A handler is thus checked against the running tasks when its turn comes, not when expire
// is called.
TEST(BackgroundExecutionTest, WhenTimeRunsOutOnlyTheTasksStillRunningHearIt) {
    std::vector<int> expired;
    auto first = BackgroundExecution::beginTask([&] { expired.push_back(1); });
    auto second = BackgroundExecution::beginTask([&] { expired.push_back(2); });
    auto third = BackgroundExecution::beginTask([&] { expired.push_back(3); });
    EXPECT_NE(first, BackgroundExecution::InvalidTask);
    EXPECT_NE(first, second);
    BackgroundExecution::endTask(first);
    EXPECT_EQ(BackgroundExecution::runningTaskCount(), 2u);
    BackgroundExecution::expire();
    BackgroundExecution::endTask(third);  // ends before the handlers run
    EXPECT_TRUE(expired.empty());
    RunLoop::main().drain();
    EXPECT_EQ(expired, std::vector<int>{2});
    // Ending the invalid identifier is harmless, so callers need not check for it first.
    BackgroundExecution::endTask(BackgroundExecution::InvalidTask);
    BackgroundExecution::endTask(second);
    EXPECT_EQ(BackgroundExecution::runningTaskCount(), 0u);
}

TEST(BackgroundExecutionTest, RemoteControlEventsAreReceivedBetweenBeginAndEnd) {
    EXPECT_FALSE(BackgroundExecution::isReceivingRemoteControlEvents());
    BackgroundExecution::beginReceivingRemoteControlEvents();
    EXPECT_TRUE(BackgroundExecution::isReceivingRemoteControlEvents());
    BackgroundExecution::endReceivingRemoteControlEvents();
    EXPECT_FALSE(BackgroundExecution::isReceivingRemoteControlEvents());
}

// Gives each case a manual clock and puts the process-wide state back afterwards.
class BackgroundTimeTest : public testing::Test {
protected:
    void SetUp() override { Clock::install(clock); }
    void TearDown() override {
        // Tasks end first, while the loop can still hold calls to their handlers. Pending calls
        // are then discarded rather than run, and the manual clock goes last.
        for (auto task : tasks) BackgroundExecution::endTask(task);
        BackgroundExecution::enterForeground();
        unsetenv("HOVRA_BACKGROUND_TIME");
        RunLoop::main().discardPending();
        Clock::install(nullptr);
    }
    // Moves the clock and runs what became due.
    void pass(TimeInterval seconds) {
        clock->advance(seconds);
        RunLoop::main().drain();
    }
    // The tasks are process-wide: one left running would call its handler,
    // and the case's stack it points into, in a later case.
    void beginTask(std::function<void()> expiryHandler) {
        tasks.push_back(BackgroundExecution::beginTask(std::move(expiryHandler)));
    }
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::vector<BackgroundExecution::TaskIdentifier> tasks;
};

// The background time runs down from 600 s only in the background; when it
// is over, the tasks held then expire, and coming back in time stops it.
TEST_F(BackgroundTimeTest, TasksHeldInTheBackgroundExpireWhenItsTimeIsOver) {
    int expired = 0;
    beginTask([&] { ++expired; });
    EXPECT_EQ(BackgroundExecution::backgroundTimeRemaining(), BackgroundExecution::kUnlimitedTime);
    BackgroundExecution::enterBackground();
    pass(599);
    EXPECT_DOUBLE_EQ(BackgroundExecution::backgroundTimeRemaining(), 1);
    BackgroundExecution::enterForeground();
    // Together with the 599 s before, this makes 609 s, past the limit of 600, so a countdown
    // still running in the foreground would have fired here.
    pass(10);
    EXPECT_EQ(expired, 0);
    // A second stay starts again from the full 600 s: nothing has expired after 599 s, and one
    // more second expires the task.
    BackgroundExecution::enterBackground();
    pass(599);
    EXPECT_EQ(expired, 0);
    pass(1);
    EXPECT_EQ(expired, 1);
    EXPECT_EQ(BackgroundExecution::backgroundTimeRemaining(), 0);
}

TEST_F(BackgroundTimeTest, TheEnvironmentSetsTheTimeAndABadValueLeavesTheUsualOne) {
    struct Case {
        const char* given;
        TimeInterval seconds;
    };
    // Zero is a valid limit, while an empty, negative or non-numeric text gives 600. The whole
    // text must be a number, so "5s" is refused rather than read as 5.
    for (Case c : {Case{"2.5", 2.5}, Case{"0", 0}, Case{"", 600}, Case{"ten", 600}, Case{"-3", 600},
                   Case{"5s", 600}, Case{"nan", 600}}) {
        // The limit is asked for again after every change, so it must follow the variable and not
        // a value kept from the first call.
        setenv("HOVRA_BACKGROUND_TIME", c.given, 1);
        EXPECT_EQ(BackgroundExecution::backgroundTimeLimit(), c.seconds) << c.given;
    }
    setenv("HOVRA_BACKGROUND_TIME", "2.5", 1);
    int expired = 0;
    beginTask([&] { ++expired; });
    BackgroundExecution::enterBackground();
    // Under the usual 600 s this would expire nothing, so the count shows that the countdown
    // itself uses the variable.
    pass(2.5);
    EXPECT_EQ(expired, 1);
}

}  // namespace
}  // namespace hv
