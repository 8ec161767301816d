/*
 * Puts a live panel in a window for tests that act on it as a user would. SetUp brings up the fake
 * server and waits for the client's subscription before it places any view, so each test begins
 * with the connection ready. The driver acts on the window and passes its waiting time to advance,
 * the same call the tests use. TearDown takes the screen apart first, then the class-wide state,
 * then the server side.
 */
#pragma once

#include <memory>

#include "Classes/nowplaying/HVNowPlayingPad.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Platform/UI/ViewDriver.h"
#include "Platform/UI/Window.h"
#include "tests/nowplaying/TabsSharedScreens.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/support/FakeMusicServer.h"

namespace hv {

// The iPad panel in a window beside a tab container, on a current server
// on the fake music server, on the driven clock.
class PadWindowTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        ASSERT_TRUE(fake.start());
        server = HVServer::initWithURLString(fake.baseURL());
        ASSERT_TRUE(runUntil([&] { return server->notificationStream()->isSubscribed(); }));
        window->makeKeyAndVisible();
        shared.tabs->view().setFrame(window->bounds());
        window->addSubview(shared.tabs->viewPointer());
        panel->view().setFrame({0, 300, 240, 430});
        window->addSubview(panel->viewPointer());
    }
    void TearDown() override {
        // Work still pending gets a second to run while the panel and window exist.
        advance(1);
        driver.reset();
        panel.reset();
        window.reset();
        HVNowPlayingPad::resetClassStateForTesting();
        NowPlayingViewController::resetClassStateForTesting();
        HVSyncedPlaylist::resetClassStateForTesting();
        HVPlayer::resetClassStateForTesting();
        ServerTest::TearDown();
        fake.stop();
    }
    void advance(TimeInterval seconds) { ServerTest::advance(seconds, 0.05); }

    FakeMusicServer fake;
    std::shared_ptr<HVServer> server;
    std::shared_ptr<Window> window = std::make_shared<Window>();
    TabsSharedScreens shared;
    // Follows shared, whose address it takes, and precedes panel, which is thus built with the
    // hook in place.
    Registration sharedHook = SharedScreens::install(&shared);
    std::shared_ptr<HVNowPlayingPad> panel = std::make_shared<HVNowPlayingPad>();
    std::unique_ptr<ViewDriver> driver = std::make_unique<ViewDriver>(*window, [this](TimeInterval t) { advance(t); });
};

}  // namespace hv
