#include <gtest/gtest.h>

#include "tests/shell/LifeCycleTestSupport.h"

namespace hv {
namespace {

class SilentSoundTest : public LifeCycleTest {
protected:
    void otherAudio(bool playing) {
        AudioSession::setOtherAudioIsPlaying(playing);
        RunLoop::main().drain();
    }
    bool silence() { return delegate->silentPlayer()->isPlaying(); }
};

// Kept connected, the silence waits for other audio to end and plays again
// after an interruption or its end; awake, the end of other audio starts
// nothing.
TEST_F(SilentSoundTest, TheSilenceWaitsForOtherAudioAndComesBackAfterAnInterruption) {
    AppState::add(Value::boolean(true), "keepConnection");
    otherAudio(true);
    application().resignActive();
    ASSERT_EQ(delegate->sleepState(), 3);
    EXPECT_FALSE(silence());
    otherAudio(false);
    EXPECT_TRUE(silence());
    EXPECT_EQ(delegate->silentPlayer()->numberOfLoops(), -1);

    AudioSession::beginInterruption();
    RunLoop::main().drain();
    EXPECT_FALSE(silence());
    AudioSession::endInterruption(false);
    RunLoop::main().drain();
    EXPECT_TRUE(silence());
    // Played to its end, it starts again from the beginning.
    AudioPlayer& player = *delegate->silentPlayer();
    player.setCurrentTime(0);
    player.setNumberOfLoops(0);
    advance(player.duration() / 2, 1);
    EXPECT_NEAR(player.currentTime(), player.duration() / 2, 1e-6);
    advance(player.duration() / 2 + 0.01, 1);
    EXPECT_TRUE(silence());
    EXPECT_EQ(player.currentTime(), 0);

    otherAudio(true);
    application().becomeActive();
    advance(0.3, 0.1);
    EXPECT_EQ(delegate->sleepState(), 0);
    EXPECT_FALSE(silence());
    otherAudio(false);
    EXPECT_FALSE(silence());
    EXPECT_EQ(AudioSession::preferredIOBufferDuration(), 0.093);
}

}  // namespace
}  // namespace hv
