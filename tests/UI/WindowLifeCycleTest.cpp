#include <gtest/gtest.h>

#include <gio/gio.h>

#include <cstdlib>
#include <memory>

#include "FakeLoginManager.h"
#include "FakeScreenSaver.h"
#include "LifeCycleRecorder.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/DesktopBus.h"
#include "Platform/UI/GlibLoopBridge.h"
#include "Platform/UI/GtkWindowHost.h"
#include "Platform/UI/SessionLockWatch.h"
#include "Platform/UI/Window.h"
#include "PrivateSessionBus.h"
#include "XConnection.h"
#include "XvfbDisplay.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

using Calls = std::vector<std::string>;

// The window on Xvfb, with session and system buses of the test's own whose
// screen saver and login manager are fakes; the application object's
// delegate records. The waits are for other processes, on the system clock.
class WindowLifeCycleTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(xvfb.isRunning());
        ASSERT_TRUE(screenSaver.isServing());
        ASSERT_TRUE(loginManager.isServing());
        SharedApplication::shared().setDelegate(&recorder);
        SharedApplication::shared().launch();
        recorder.take();
        window->makeKeyAndVisible();
    }
    void TearDown() override { SharedApplication::shared().setDelegate(nullptr); }
    bool heard(size_t calls) {
        return RunLoop::main().runUntil([&] { return recorder.calls.size() >= calls; }, kPatience);
    }

    DesktopEnvironment desktop;
    XvfbDisplay& xvfb = XvfbDisplay::forThisProcess();
    PrivateSessionBus sessionBus;
    PrivateSessionBus systemBus{"DBUS_SYSTEM_BUS_ADDRESS"};
    FakeScreenSaver screenSaver{sessionBus.address()};
    FakeLoginManager loginManager{systemBus.address()};
    LifeCycleRecorder recorder;
    std::shared_ptr<Window> window = std::make_shared<Window>();
};

// Unmapped by another client through the X server (as a window manager
// minimising it does) the window puts the application away; mapped again
// it is drawn first and then brings the application back. The session
// locked on the bus makes it inactive only.
TEST_F(WindowLifeCycleTest, TheWindowPutAwayAndShownAgainAndTheSessionLockedDriveTheApplication) {
    auto host = GtkWindowHost::create(*window);
    ASSERT_TRUE(host);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return host->hasDrawn(); }, kPatience));
    XConnection x(xvfb.name());
    x.unmapWindow(host->xWindowId());
    x.sync();
    ASSERT_TRUE(heard(2));
    EXPECT_EQ(recorder.take(), (Calls{"resign", "background"}));
    host->whenFirstDrawn([&] { recorder.calls.push_back("drawn"); });
    x.mapWindow(host->xWindowId());
    x.sync();
    ASSERT_TRUE(heard(3));
    EXPECT_EQ(recorder.take(), (Calls{"drawn", "foreground", "active"}));

    ASSERT_TRUE(roundTrip(DesktopBus::session()));
    ASSERT_TRUE(screenSaver.announceActive(true));
    ASSERT_TRUE(heard(1));
    EXPECT_EQ(recorder.take(), (Calls{"resign"}));
    ASSERT_TRUE(screenSaver.announceActive(false));
    ASSERT_TRUE(heard(1));
    EXPECT_EQ(recorder.take(), (Calls{"active"}));
}

// The watch hears GNOME's screen saver as well as the freedesktop one, and
// the login manager's Lock and Unlock of this process's session, not of
// another.
TEST_F(WindowLifeCycleTest, TheLockWatchHearsBothScreenSaversAndTheLoginManagerForItsOwnSession) {
    GlibLoopBridge glib;
    std::vector<bool> locks;
    SessionLockWatch watch([&](bool locked) { locks.push_back(locked); });
    auto heardLocks = [&](size_t count) {
        return RunLoop::main().runUntil([&] { return locks.size() >= count; }, kPatience);
    };
    ASSERT_TRUE(roundTrip(DesktopBus::session()));
    ASSERT_TRUE(screenSaver.announceActive(true, "org.gnome.ScreenSaver"));
    ASSERT_TRUE(heardLocks(1));
    ASSERT_TRUE(screenSaver.announceActive(false));
    ASSERT_TRUE(heardLocks(2));

    ASSERT_TRUE(RunLoop::main().runUntil([&] { return watch.followsLoginSession(); }, kPatience));
    ASSERT_TRUE(loginManager.announce("Lock", "/org/freedesktop/login1/session/_32"));
    ASSERT_TRUE(loginManager.announce("Lock"));
    ASSERT_TRUE(heardLocks(3));
    ASSERT_TRUE(loginManager.announce("Unlock"));
    ASSERT_TRUE(heardLocks(4));
    EXPECT_EQ(locks, (std::vector<bool>{true, false, true, false}));
}

}  // namespace
}  // namespace hv
