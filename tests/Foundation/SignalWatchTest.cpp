#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SignalWatch.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

volatile std::sig_atomic_t earlierHandlerRan = 0;
void earlierHandler(int) { earlierHandlerRan = 1; }

// A signal reaches the handler on the loop's turn, not inside the signal
// handler, as often as it came and in order; the watch's end gives the
// signal back to the handler it found.
TEST(SignalWatchTest, SignalsReachTheHandlerOnTheLoopAndTheEarlierHandlerComesBack) {
    RunLoop& loop = RunLoop::main();
    std::signal(SIGUSR1, earlierHandler);
    std::vector<int> heard;
    {
        SignalWatch watch({SIGUSR1, SIGUSR2}, [&](int signal) { heard.push_back(signal); }, loop);
        ASSERT_TRUE(watch.isWatching());
        raise(SIGUSR2);
        raise(SIGUSR1);
        raise(SIGUSR1);
        EXPECT_TRUE(heard.empty());
        EXPECT_TRUE(loop.runUntil([&] { return heard.size() == 3; }, kPatience));
        EXPECT_EQ(heard, (std::vector<int>{SIGUSR2, SIGUSR1, SIGUSR1}));
        EXPECT_EQ(earlierHandlerRan, 0);
    }
    raise(SIGUSR1);
    EXPECT_EQ(earlierHandlerRan, 1);
    loop.drain();
    EXPECT_EQ(heard.size(), 3u);
    std::signal(SIGUSR1, SIG_DFL);
}

}  // namespace
}  // namespace hv
