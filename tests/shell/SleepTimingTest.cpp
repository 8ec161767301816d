#include <gtest/gtest.h>

#include "Classes/library/HVArtists.h"
#include "Classes/nowplaying/NowPlayingViewController.h"
#include "Platform/Audio/SystemVolume.h"
#include "Platform/Foundation/BackgroundExecution.h"
#include "tests/shell/LifeCycleTestSupport.h"

namespace hv {
namespace {

class SleepTimingTest : public LifeCycleTest {
protected:
    void TearDown() override {
        HVArtists::releaseMaster();
        NowPlayingViewController::resetClassStateForTesting();
        LifeCycleTest::TearDown();
    }
    HVPlayer* currentPlayer(const std::string& mode) {
        HVPlayer* kitchen = HVPlayer::HVPlayerWithID("aa:00:00:00:00:01", server.get());
        kitchen->setMode(mode);
        HVPlayer::setCurrentPlayer(kitchen);
        return kitchen;
    }
    bool bothClosed() { return !streamOpen(fake, *server) && !streamOpen(otherFake, *other); }
};

// Inactive with "keepConnection", the silence plays and every stream stays
// while the current player plays, checked every 59 s; 530 s after it stopped
// the application sleeps.
TEST_F(SleepTimingTest, KeptConnectedWhileThePlayerPlaysAndAsleep530sAfterItStops) {
    AppState::add(Value::boolean(true), "keepConnection");
    HVPlayer* kitchen = currentPlayer("play");
    application().resignActive();
    EXPECT_EQ(delegate->sleepState(), 3);
    EXPECT_TRUE(delegate->silentPlayer()->isPlaying());
    advance(59 * 2, 1);
    EXPECT_EQ(log.count("check timeout launched"), 3u);
    EXPECT_TRUE(streamOpen(fake, *server) && streamOpen(otherFake, *other));

    kitchen->setMode("pause");
    advance(59, 1);
    EXPECT_EQ(log.count("suspend timeout launched"), 1u);
    advance(529, 1);
    EXPECT_EQ(delegate->sleepState(), 3);
    advance(1, 1);
    EXPECT_EQ(delegate->sleepState(), -1);
    EXPECT_TRUE(log.contains("force suspend"));
    EXPECT_TRUE(log.contains("should REALLY Sleep now, bg time remaining: "));
    EXPECT_TRUE(bothClosed());
    EXPECT_FALSE(delegate->silentPlayer()->isPlaying());
    EXPECT_FALSE(BackgroundExecution::isReceivingRemoteControlEvents());
}

// Resigning keeps the connection; the background then decides without it.
TEST_F(SleepTimingTest, TheBackgroundAfterResigningWithKeepConnectionSleeps) {
    AppState::add(Value::boolean(true), "keepConnection");
    application().resignActive();
    EXPECT_EQ(delegate->sleepState(), 3);
    application().enterBackground();
    EXPECT_EQ(delegate->sleepState(), -1);
    EXPECT_TRUE(bothClosed());
    EXPECT_TRUE(log.contains("should Sleep now, bg time remaining: 600.000000"));
}

// A list loading keeps the current server, checked every 59 s; its end
// suspends at once.
TEST_F(SleepTimingTest, ALoadingListKeepsTheCurrentServerUntilItEnds) {
    int list = 0;
    HovraAppAppDelegate::addRunningTask(&list);
    application().enterBackground();
    EXPECT_EQ(delegate->sleepState(), 1);
    EXPECT_TRUE(log.contains("running Background Tasks"));
    advance(59 * 3, 1);
    EXPECT_EQ(log.count("check timeout launched"), 2u + 3u);  // resigning and the background decide each
    EXPECT_EQ(delegate->sleepState(), 1);
    EXPECT_TRUE(streamOpen(fake, *server));
    EXPECT_FALSE(streamOpen(otherFake, *other));
    int late = 0;
    HovraAppAppDelegate::addRunningTask(&late);  // none is taken while going to sleep
    EXPECT_EQ(HovraAppAppDelegate::runningTaskCount(), 1u);

    HovraAppAppDelegate::removeRunningTask(&list);
    EXPECT_EQ(delegate->sleepState(), -1);
    EXPECT_FALSE(streamOpen(fake, *server));
    EXPECT_EQ(delegate->bgTaskId(), BackgroundExecution::InvalidTask);
    EXPECT_EQ(BackgroundExecution::runningTaskCount(), 0u);
}

// A list the server refuses while the application waits for it ends its
// task, and the application sleeps.
TEST_F(SleepTimingTest, AListFailingWhileGoingToSleepEndsItsTaskAndTheApplicationSleeps) {
    fake.scriptCommand({"artists"}, [](const FakeCommand&) { return FakeReply::notDispatchable(); });
    HVArtists::artistsMaster();
    ASSERT_EQ(HovraAppAppDelegate::runningTaskCount(), 1u);
    application().enterBackground();
    EXPECT_EQ(delegate->sleepState(), 1);
    EXPECT_TRUE(runUntil([&] { return delegate->sleepState() == -1; }));
    EXPECT_EQ(HovraAppAppDelegate::runningTaskCount(), 0u);
    EXPECT_FALSE(streamOpen(fake, *server));
}

// The background time running out empties the tasks and forces the sleep.
TEST_F(SleepTimingTest, TheEndOfTheBackgroundTimeForcesTheSleep) {
    int list = 0;
    HovraAppAppDelegate::addRunningTask(&list);
    application().enterBackground();
    EXPECT_EQ(delegate->sleepState(), 1);
    advance(599, 1);
    EXPECT_EQ(delegate->sleepState(), 1);
    advance(1, 1);
    EXPECT_TRUE(log.contains("expirationHandler"));
    EXPECT_EQ(delegate->sleepState(), -1);
    EXPECT_EQ(HovraAppAppDelegate::runningTaskCount(), 0u);
    EXPECT_EQ(BackgroundExecution::runningTaskCount(), 0u);
    EXPECT_FALSE(streamOpen(fake, *server));
}

// The local player playing keeps the application running, checked every
// 59 s; 530 s after it stopped the application sleeps and the volume found
// at the activation comes back.
TEST_F(SleepTimingTest, TheLocalPlayerKeepsItRunningAndTheVolumeComesBackAtTheSleep) {
    ASSERT_EQ(delegate->startupVolume(), SystemVolume::volume());
    float found = delegate->startupVolume();
    local.playing = true;
    SystemVolume::setVolume(found / 2);
    application().enterBackground();
    EXPECT_EQ(delegate->sleepState(), 2);
    EXPECT_TRUE(log.contains("keep Running"));
    EXPECT_EQ(SystemVolume::volume(), found / 2) << "not while the local player plays";
    advance(59 * 2, 1);
    EXPECT_EQ(log.count("check timeout launched"), 2u + 2u);
    local.playing = false;
    advance(59 + 529, 1);
    EXPECT_EQ(delegate->sleepState(), 2);
    advance(1, 1);
    EXPECT_EQ(delegate->sleepState(), -1);
    EXPECT_EQ(SystemVolume::volume(), found);
    EXPECT_TRUE(bothClosed());
}

// The window hands remote events to now playing. Away, a remote pause
// re-checks in 59 s and a remote play keeps the application running; while
// it is active neither changes anything.
TEST_F(SleepTimingTest, RemotePlayKeepsItRunningAndRemotePauseChecksAgain) {
    delegate->setNPviewController(std::make_shared<NowPlayingViewController>());
    HVPlayer* kitchen = currentPlayer("play");
    sentSinceLastLook(kitchen->playerID());
    application().sendRemoteControl(101);
    application().sendRemoteControl(100);
    std::vector<std::string> sent = sentSinceLastLook(kitchen->playerID());
    std::erase(sent, "getexternalvolumeinfo");  // asked of a player that became current
    EXPECT_EQ(sent, (std::vector<std::string>{"pause 1", "play"}));
    advance(59, 1);
    EXPECT_EQ(delegate->sleepState(), 0);
    EXPECT_EQ(log.count("update sleep state"), 0u);

    application().enterBackground();
    ASSERT_EQ(delegate->sleepState(), -1);
    local.playing = true;
    application().sendRemoteControl(100);
    EXPECT_EQ(delegate->sleepState(), 2);
    advance(59, 1);
    EXPECT_EQ(log.count("update sleep state"), 1u);
    EXPECT_EQ(log.count("check timeout launched"), 1u);
    local.playing = false;
    application().sendRemoteControl(101);
    EXPECT_TRUE(log.contains("sleep RC"));
    advance(59, 1);
    EXPECT_EQ(log.count("update sleep state"), 2u);
    EXPECT_EQ(log.count("suspend timeout launched"), 1u);
    advance(530, 1);
    EXPECT_EQ(delegate->sleepState(), -1);
}

}  // namespace
}  // namespace hv
