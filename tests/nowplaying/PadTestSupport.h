#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "Classes/nowplaying/HVNowPlayingPad.h"
#include "Classes/nowplaying/NowPlayingViewController.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Platform/UI/ViewDriver.h"
#include "Platform/UI/Window.h"
#include "tests/nowplaying/TabsSharedScreens.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/support/FakeMusicServer.h"

namespace hv {

// The iPad panel in a window beside a tab container, on a current server
// on the fake music server whose streaming connection is subscribed (so
// commands reach the wire), with a driver that lets time pass on the
// test's clock.
class PadTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        ASSERT_TRUE(fake.start());
        server = HVServer::initWithURLString(fake.baseURL());
        ASSERT_EQ(HVServer::currentServer(), server.get());
        ASSERT_TRUE(runUntil([&] { return subscribed(*server); }));
        window->makeKeyAndVisible();
        shared.tabs->view().setFrame(window->bounds());
        window->addSubview(shared.tabs->viewPointer());
        panel->view().setFrame({0, 300, 240, 430});
        window->addSubview(panel->viewPointer());
    }
    void TearDown() override {
        advance(1);
        driver.reset();
        panel.reset();
        window.reset();
        HVNowPlayingPad::resetClassStateForTesting();
        NowPlayingViewController::resetClassStateForTesting();
        // Gone before the fresh-run reset: kept, a status in the loop's last
        // turn would make it current again, dangling once the test ends.
        server.reset();
        ServerTest::TearDown();
        fake.stop();
    }
    void advance(TimeInterval seconds) { ServerTest::advance(seconds, 0.05); }

    static bool subscribed(HVServer& known) {
        return known.notificationStream()->sState() == HVNotificationStream::StateSubscribed;
    }
    static std::string idOf(int n) {
        char text[32];
        std::snprintf(text, sizeof text, "aa:00:00:00:00:%02x", n);
        return text;
    }

    FakeMusicServer fake;
    std::shared_ptr<HVServer> server;
    std::shared_ptr<Window> window = std::make_shared<Window>();
    TabsSharedScreens shared;
    Registration sharedHook = SharedScreens::install(&shared);
    std::shared_ptr<HVNowPlayingPad> panel = std::make_shared<HVNowPlayingPad>();
    std::unique_ptr<ViewDriver> driver = std::make_unique<ViewDriver>(*window, [this](TimeInterval t) { advance(t); });
};

}  // namespace hv
