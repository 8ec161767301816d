#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FakeLoginManager.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/GlibLoopBridge.h"
#include "Platform/UI/SessionLockWatch.h"
#include "Platform/UI/SystemBusLink.h"
#include "Platform/UI/SystemSleepWatch.h"
#include "PrivateSessionBus.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

// A system bus of the test's own with a fake login manager, which the test
// stops and starts again as the machine restarts its bus. The watches try
// the bus again on the driven clock; the waits for the bus and the fake
// are on the system clock.
class SystemBusRestartTest : public testing::Test {
protected:
    void SetUp() override {
        Clock::install(clock);
        ASSERT_TRUE(systemBus.isRunning());
        ASSERT_TRUE(loginManager->isServing());
    }
    void TearDown() override { Clock::install(nullptr); }
    bool runUntil(const std::function<bool()>& condition) { return RunLoop::main().runUntil(condition, kPatience); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    PrivateSessionBus systemBus{"DBUS_SYSTEM_BUS_ADDRESS"};
    std::unique_ptr<FakeLoginManager> loginManager = std::make_unique<FakeLoginManager>(systemBus.address());
    // GLib's default context, where the lock watch and the fake work, as
    // the window host runs it.
    GlibLoopBridge glib;
};

// The system bus restarted while the program runs (an upgrade of it): the
// process goes on, the sleep the follower was told of ends (this code runs:
// the computer is awake), and once the bus is back both watches hear the
// login manager again.
TEST_F(SystemBusRestartTest, TheWatchesOutliveARestartOfTheSystemBusAndHearTheLoginManagerAgain) {
    std::vector<bool> sleeps;
    std::vector<bool> locks;
    SystemSleepWatch sleep([&](bool asleep) { sleeps.push_back(asleep); });
    SessionLockWatch lock([&](bool locked) { locks.push_back(locked); });
    auto listening = [&] { return sleep.isListening() && lock.followsLoginSession(); };
    ASSERT_TRUE(runUntil(listening));
    ASSERT_TRUE(loginManager->announceSleep(true));
    ASSERT_TRUE(runUntil([&] { return sleeps.size() == 1; }));

    loginManager.reset();
    systemBus.stop();
    ASSERT_TRUE(runUntil([&] { return !sleep.isListening() && !lock.followsLoginSession(); }));
    EXPECT_EQ(sleeps, (std::vector<bool>{true, false}));
    // Tried again at once, in vain: the next try waits for the clock.
    RunLoop::main().drain();

    ASSERT_TRUE(systemBus.start());
    loginManager = std::make_unique<FakeLoginManager>(systemBus.address());
    ASSERT_TRUE(loginManager->isServing());
    clock->advance(SystemBusLink::kRetryInterval);
    ASSERT_TRUE(runUntil(listening));
    ASSERT_TRUE(loginManager->announceSleep(true));
    ASSERT_TRUE(loginManager->announce("Lock"));
    ASSERT_TRUE(runUntil([&] { return sleeps.size() == 3 && locks.size() == 1; }));
    EXPECT_EQ(sleeps, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(locks, (std::vector<bool>{true}));
}

}  // namespace
}  // namespace hv
