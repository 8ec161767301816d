#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Platform/Audio/AudioSession.h"
#include "Platform/Foundation/RunLoop.h"

namespace hv {
namespace {

// The session is the process's: its first listener, kept for good, would
// point into a finished case's stack.
class AudioSessionTest : public testing::Test {
protected:
    void TearDown() override { AudioSession::resetForTesting(); }
};

// The first listener is kept; an interruption raised on any thread reaches
// it on the main loop, begin and end in the order raised.
TEST_F(AudioSessionTest, InterruptionsReachTheFirstListenerOnTheMainLoop) {
    std::vector<uint32_t> heard;
    bool onMain = true;
    EXPECT_EQ(AudioSession::initialize([&](uint32_t state) {
                  onMain = onMain && RunLoop::isMainThread();
                  heard.push_back(state);
              }),
              AudioSession::NoErr);
    EXPECT_EQ(AudioSession::initialize([&](uint32_t) { heard.push_back(99); }), AudioSession::AlreadyInitialized);
    std::thread other([] {
        AudioSession::raiseInterruption(AudioSession::BeginInterruption);
        AudioSession::raiseInterruption(AudioSession::EndInterruption);
    });
    other.join();
    EXPECT_TRUE(heard.empty());  // never inside the raising call
    RunLoop::main().drain();
    EXPECT_EQ(heard, (std::vector<uint32_t>{AudioSession::BeginInterruption, AudioSession::EndInterruption}));
    EXPECT_TRUE(onMain);
}

TEST_F(AudioSessionTest, ActivationIsKeptUntilChanged) {
    EXPECT_FALSE(AudioSession::isActive());
    EXPECT_EQ(AudioSession::setCategoryMediaPlayback(), AudioSession::NoErr);
    EXPECT_EQ(AudioSession::setActive(true), AudioSession::NoErr);
    EXPECT_TRUE(AudioSession::isActive());
    AudioSession::setActive(false);
    EXPECT_FALSE(AudioSession::isActive());
}

}  // namespace
}  // namespace hv
