#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/app/Hovra4iPadAppDelegate.h"
#include "Classes/appstate/AppState.h"
#include "Platform/Audio/AudioSession.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/SharedApplication.h"
#include "tests/server/QuietClient.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/support/FakeLocalPlayer.h"
#include "tests/support/FakeMusicServer.h"

namespace hv {

// The running delegate without the launch's screens and probes: what it
// does at the life-cycle calls is what is looked at. A wake's preferences
// run ends with the probe of the stored server the fixture adds, on the
// main thread: so a test knows when the run is over.
class LifeCycleDelegate : public Hovra4iPadAppDelegate {
public:
    ~LifeCycleDelegate() override { waitForThreads(); }
    bool didFinishLaunching() override {
        takeRemoteControlEvents();
        return true;
    }
    void probeServer(const std::string&, Probed) override { ++preferencesRuns; }
    int preferencesRuns = 0;

protected:
    void restoreLastServer(const std::string&) override {}
    std::string reachSCThread(const std::string&) override { return {}; }
    void reachSNThread() override {}
    void addDiscovery() override {}
};

// Two servers on two fake music servers, their streams subscribed, the
// first current; the device's own player installed (idle); the delegate
// launched through the application object, which is its first wake.
class LifeCycleTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        AudioSession::resetForTesting();
        ASSERT_TRUE(fake.start());
        ASSERT_TRUE(otherFake.start());
        server = HVServer::initWithURLString(fake.baseURL());
        other = HVServer::initWithURLString(otherFake.baseURL());
        ASSERT_TRUE(server && other);
        HVServer::setCurrentServer(server.get());
        ASSERT_TRUE(runUntil([&] { return subscribed(*server) && subscribed(*other); }));
        ASSERT_EQ(HVPlayer::initLocalAudioWithIPString("127.0.0.1", false), &local);
        AppState::add(Value::array({Value("http://192.0.2.1:9000")}), "additionalServers");
        delegate = std::make_shared<LifeCycleDelegate>();
        HovraAppAppDelegate::setAppDelegate(delegate);
        application().setDelegate(delegate.get());
        ASSERT_TRUE(application().launch());
        RunLoop::main().drain();
        ASSERT_TRUE(delegate->silentPlayer() && delegate->silentPlayer()->isPlaying());
        advance(0.1, 0.1);  // the audio activated: the silence played and stopped
        ASSERT_FALSE(delegate->silentPlayer()->isPlaying());
    }
    void TearDown() override {
        application().setDelegate(nullptr);
        // The application object is the process's: the next test launches
        // it in the foreground, as a program starts.
        application().enterForeground();
        // Each wake but the launch's runs the preferences again, which asks
        // the main thread on the way.
        int runs = int(log.count("wake App")) - int(log.count("wake App RC")) - 1;
        EXPECT_TRUE(runUntil([&] { return delegate->preferencesRuns >= runs; }));
        delegate->waitForThreads();
        HovraAppAppDelegate::setAppDelegate(nullptr);
        delegate.reset();
        ServerTest::TearDown();
        fake.stop();
        otherFake.stop();
    }

    static SharedApplication& application() { return SharedApplication::shared(); }
    static bool subscribed(HVServer& of) {
        return of.notificationStream()->sState() == HVNotificationStream::StateSubscribed;
    }
    // Whether the server's stream is still open on the client's side; a
    // closed one is also waited for at the fake, so the wire shows it.
    static bool streamOpen(FakeMusicServer& at, HVServer& of) {
        if (of.notificationStream()->isConnected()) return true;
        EXPECT_TRUE(at.waitFor([&] { return !at.hasStream(of.clientId()); })) << "still open at the fake";
        return false;
    }
    // Both streams subscribed again, as the clock moves their reconnection on.
    bool bothSubscribed() {
        for (int second = 0; second < 30; ++second) {
            if (runUntil([&] { return subscribed(*server) && subscribed(*other); }, 0.5)) return true;
            advance(1.0, 1.0);
        }
        return false;
    }
    // The device's own player, known to the current server by the device's id.
    HVPlayer* ownPlayer(const std::string& mode) {
        HovraAppAppDelegate::setMAC("aa:00:00:00:00:09");
        HVPlayer* own = HVPlayer::HVPlayerWithID(HovraAppAppDelegate::MAC(), server.get());
        own->setMode(mode);
        return own;
    }
    // The command words the fake received for a player since the last look.
    std::vector<std::string> sentSinceLastLook(const std::string& playerId) {
        EXPECT_TRUE(waitUntilQuiet(fake, *server));
        std::vector<std::string> sent = fake.commandTextsFor(playerId);
        fake.clearRecords();
        return sent;
    }

    FakeMusicServer fake;
    FakeMusicServer otherFake;
    std::shared_ptr<HVServer> server;
    std::shared_ptr<HVServer> other;
    FakeLocalPlayer local;
    Registration localInstalled = HVPlayer::setLocalPlayer(&local);
    std::shared_ptr<LifeCycleDelegate> delegate;
    LogCapture log;
};

}  // namespace hv
