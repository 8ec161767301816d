#include <gtest/gtest.h>

#include "FakeScreenSaver.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/GtkWindowHost.h"
#include "Platform/UI/SharedApplication.h"
#include "Platform/UI/Window.h"
#include "PrivateSessionBus.h"
#include "XvfbDisplay.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

// The window on Xvfb with a session bus of the test's own, whose screen
// saver is the fake. The waits are for other processes, on the system clock.
class ScreenSaverTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(xvfb.isRunning());
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(screenSaver.isServing());
        window->makeKeyAndVisible();
    }
    void TearDown() override { SharedApplication::shared().setIdleTimerDisabled(false); }
    // With the window shown its host runs GLib's context on the main loop.
    bool heard(size_t calls) {
        return RunLoop::main().runUntil([&] { return screenSaver.calls().size() >= calls; }, kPatience);
    }

    DesktopEnvironment desktop;
    XvfbDisplay& xvfb = XvfbDisplay::forThisProcess();
    PrivateSessionBus bus;
    FakeScreenSaver screenSaver{bus.address()};
    std::shared_ptr<Window> window = std::make_shared<Window>();
};

// The screen saver is held off while the window shows with the idle timer
// disabled, and let go when it is enabled again.
TEST_F(ScreenSaverTest, TheDisabledIdleTimerHoldsTheScreenSaverOffWhileTheWindowShows) {
    SharedApplication::shared().setIdleTimerDisabled(true);
    auto host = GtkWindowHost::create(*window);
    ASSERT_TRUE(host);
    ASSERT_TRUE(heard(1));
    EXPECT_EQ(screenSaver.activeInhibitions(), 1u);

    SharedApplication::shared().setIdleTimerDisabled(false);
    ASSERT_TRUE(heard(2));
    EXPECT_EQ(screenSaver.activeInhibitions(), 0u);

    // Let go before the screen saver's answer arrived: it is told once the answer is there.
    SharedApplication::shared().setIdleTimerDisabled(true);
    SharedApplication::shared().setIdleTimerDisabled(false);
    ASSERT_TRUE(heard(4)) << testing::PrintToString(screenSaver.calls());
    EXPECT_EQ(screenSaver.calls(),
              (std::vector<std::string>{"Inhibit Hovra", "UnInhibit 1", "Inhibit Hovra", "UnInhibit 2"}));
    EXPECT_EQ(screenSaver.activeInhibitions(), 0u);
}

}  // namespace
}  // namespace hv
