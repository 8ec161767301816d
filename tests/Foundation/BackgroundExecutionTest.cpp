#include <gtest/gtest.h>

#include <vector>

#include "Platform/Foundation/BackgroundExecution.h"
#include "Platform/Foundation/RunLoop.h"

namespace hv {
namespace {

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

}  // namespace
}  // namespace hv
