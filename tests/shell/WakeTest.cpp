#include <gtest/gtest.h>

#include "Classes/library/HVArtists.h"
#include "Classes/nowplaying/HVNowPlayingPad.h"
#include "Classes/nowplaying/NowPlayingViewController.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "Platform/Foundation/BackgroundExecution.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Storage/FileSystem.h"
#include "Platform/Storage/PropertyList.h"
#include "Platform/UI/DesktopLifeCycle.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/SystemSleepWatch.h"
#include "Platform/UI/Window.h"
#include "Classes/server/HVSqueezeNetwork.h"
#include "tests/shell/LifeCycleTestSupport.h"
#include "tests/UI/FakeLoginManager.h"
#include "tests/UI/PrivateSessionBus.h"
#include "tests/support/FakeAccountService.h"

namespace hv {
namespace {

class WakeTest : public LifeCycleTest {
protected:
    void SetUp() override {
        LifeCycleTest::SetUp();
        fake.library().activate();
    }
    void TearDown() override {
        HVArtists::releaseMaster();
        HVNowPlayingPad::resetClassStateForTesting();
        NowPlayingViewController::resetClassStateForTesting();
        LifeCycleTest::TearDown();
    }
    bool artistsAsked() { return !fake.library().pages("artists").empty(); }
    // Lets the clock run in small steps, the sockets keeping up.
    void pass(TimeInterval seconds) {
        for (TimeInterval passed = 0; passed < seconds - 1e-9; passed += 0.1) {
            advance(0.1, 0.1);
            waitUntilQuiet(fake, *server);
        }
    }
};

// The first wake (the launch's) restarts nothing; every later one restarts
// the streams and asks for the artists 1.0 s later.
TEST_F(WakeTest, TheSecondWakeRestartsTheStreamsAndAsksForTheArtists) {
    int wakeups = 0;
    Registration heard = NotificationCenter::defaultCenter().addObserver(
        this, HovraAppAppDelegate::kWakeupNotification, delegate.get(), [&](const Notification&) { ++wakeups; });
    EXPECT_TRUE(delegate->startedBefore());
    pass(1.5);
    EXPECT_FALSE(artistsAsked());

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        application().enterBackground();
        ASSERT_FALSE(streamOpen(fake, *server));
        fake.library().clearRecords();
        application().enterForeground();
        EXPECT_EQ(delegate->sleepState(), 0);
        EXPECT_TRUE(BackgroundExecution::isReceivingRemoteControlEvents());
        ASSERT_TRUE(bothSubscribed());
        pass(0.9);
        EXPECT_FALSE(artistsAsked());
        pass(0.2);
        EXPECT_TRUE(artistsAsked());
    }
    EXPECT_EQ(wakeups, 2);
    EXPECT_EQ(log.count("wake App"), 3u);
}

// A server that does not answer after the wake is asked again each second
// until it does; nothing hangs meanwhile.
TEST_F(WakeTest, AWakeWhileTheServerDoesNotAnswerTriesAgainUntilItDoes) {
    application().enterBackground();
    fake.stop();
    application().enterForeground();
    for (int second = 0; second < 5; ++second) advance(1, 1);
    EXPECT_EQ(delegate->sleepState(), 0);
    EXPECT_FALSE(artistsAsked());
    ASSERT_TRUE(fake.restart());
    ASSERT_TRUE(bothSubscribed());
    pass(1.1);
    EXPECT_TRUE(artistsAsked());
}

// With the online account service current, a wake asks for no artists.
TEST_F(WakeTest, AWakeWithTheAccountServiceCurrentAsksForNoArtists) {
    FakeAccountService account;
    ASSERT_TRUE(account.start());
    HVSqueezeNetwork::Site saved = HVSqueezeNetwork::liveSite();
    std::string domain = "127.0.0.1:" + std::to_string(account.port());
    HVSqueezeNetwork::setLiveSite({"127.0.0.1", account.port(), domain, "localhost"});
    auto service = HVSqueezeNetwork::init();
    HVServer::setCurrentServer(service.get());
    ASSERT_TRUE(runUntil([&] { return subscribed(*service); }));
    application().enterBackground();
    application().enterForeground();
    ASSERT_TRUE(runUntil([&] { return subscribed(*service); }));
    for (int step = 0; step < 30; ++step) advance(0.1, 0.1);
    EXPECT_TRUE(waitUntilQuiet(account.server(), *service));
    for (const FakeBayeuxMessage& message : account.server().cometdMessages())
        EXPECT_NE(message.message["data"]["request"].objectAtIndex(1).objectAtIndex(0).stringValue(), "artists");
    HVServer::setCurrentServer(server.get());
    HVSqueezeNetwork::setLiveSite(saved);
}

// The background stores the selected tab, the catalogue lists and the
// application data for the next run, as ending does.
TEST_F(WakeTest, TheBackgroundStoresTheApplicationData) {
    AppState::add("kept", "HovraLifeCycleProbe");
    application().enterBackground();
    auto bytes = FileSystem::readFile(FileSystem::defaultsFilePath());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(PropertyList::valueFromData(*bytes)["HovraLifeCycleProbe"].stringValue(), "kept");
    EXPECT_TRUE(delegate->applicationDataFromFile("HVCacheDict"));
}

// Without a current player the players popover opens 9.0 s after the wake,
// once no modal sheet is up.
TEST_F(WakeTest, WithoutAPlayerThePlayersPopoverOpensAfterTheWake) {
    auto pad = std::make_shared<HVNowPlayingPad>();
    delegate->setNPviewController(pad);
    delegate->window().makeKeyAndVisible();
    delegate->window().addSubview(pad->viewPointer());
    auto sheet = std::make_shared<ViewController>();
    sheet->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    application().enterBackground();
    application().enterForeground();
    delegate->tabBarController().presentModalViewController(sheet, false);
    advance(8.9, 0.1);
    EXPECT_FALSE(pad->multiPlayerPopover() && pad->multiPlayerPopover()->isPopoverVisible());
    advance(2, 0.1);
    EXPECT_FALSE(pad->multiPlayerPopover() && pad->multiPlayerPopover()->isPopoverVisible());
    sheet->dismissModalViewControllerAnimated(false);
    advance(1, 0.1);
    ASSERT_TRUE(pad->multiPlayerPopover());
    EXPECT_TRUE(pad->multiPlayerPopover()->isPopoverVisible());
}

// The computer's sleep (the login manager's PrepareForSleep on the system
// bus) puts the program away as the background does, and its wake checks
// every connection at once, with no clock moving: the stream let go for the
// sleep reconnects, and the current server's, kept while the program's own
// player played, asks its server at once; the server forgot the client
// meanwhile, so the stream shakes hands again (after the second the advice
// allows). The program's own player checks its connection too.
TEST_F(WakeTest, TheComputersWakeChecksEveryConnectionAtOnce) {
    PrivateSessionBus systemBus("DBUS_SYSTEM_BUS_ADDRESS");
    FakeLoginManager loginManager(systemBus.address());
    ASSERT_TRUE(loginManager.isServing());
    DesktopLifeCycle lifeCycle(application());
    SystemSleepWatch watch([&](bool asleep) { lifeCycle.setSystemAsleep(asleep); });
    ASSERT_TRUE(runUntil([&] { return watch.isListening(); }));

    local.playing = true;
    std::string client = server->clientId();
    ASSERT_TRUE(loginManager.announceSleep(true));
    ASSERT_TRUE(runUntil([&] { return delegate->sleepState() == 2; }));
    EXPECT_TRUE(subscribed(*server));
    EXPECT_FALSE(streamOpen(otherFake, *other));
    fake.forgetClients();
    EXPECT_EQ(local.checks, 0);

    ASSERT_TRUE(loginManager.announceSleep(false));
    ASSERT_TRUE(runUntil([&] { return delegate->sleepState() == 0; }));
    EXPECT_EQ(local.checks, 1);
    ASSERT_TRUE(runUntil([&] { return subscribed(*other); }));
    HVNotificationStream* stream = server->notificationStream();
    ASSERT_TRUE(runUntil([&] { return stream->sState() == HVNotificationStream::StateWaitingToReconnect; }));
    advance(1.0, 1.0);
    ASSERT_TRUE(runUntil([&] { return subscribed(*server) && server->clientId() != client; }));
}

}  // namespace
}  // namespace hv
