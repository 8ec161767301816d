#include <gtest/gtest.h>

#include "Platform/Foundation/BackgroundExecution.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "tests/shell/LifeCycleTestSupport.h"

namespace hv {
namespace {

// "keepConnection" × a running task × the local player playing × resigning
// or going to the background: the sleep state and the streams that stay.
struct SleepCase {
    bool keepConnection;
    bool task;
    bool playing;
    bool background;
    int state;
    bool currentStays;
    bool otherStays;
    bool silence;
    bool backgroundTask;
};

// What sets the case apart, as its test is named: "BackgroundKeepTask".
std::string describe(const SleepCase& c) {
    return std::string(c.background ? "Background" : "Resign") + (c.keepConnection ? "Keep" : "") +
           (c.task ? "Task" : "") + (c.playing ? "Playing" : "");
}

void PrintTo(const SleepCase& row, std::ostream* out) { *out << describe(row); }

class SleepStatesTest : public LifeCycleTest, public testing::WithParamInterface<SleepCase> {};

TEST_P(SleepStatesTest, TheStateDecidesWhichStreamsStay) {
    const SleepCase& c = GetParam();
    AppState::add(Value::boolean(c.keepConnection), "keepConnection");
    int task = 0;
    if (c.task) HovraAppAppDelegate::addRunningTask(&task);
    local.playing = c.playing;
    int suspends = 0;
    Registration heard = NotificationCenter::defaultCenter().addObserver(
        this, HovraAppAppDelegate::kSuspendNotification, delegate.get(), [&](const Notification&) { ++suspends; });

    if (c.background) {
        application().enterBackground();
    } else {
        application().resignActive();
    }
    EXPECT_EQ(delegate->sleepState(), c.state);
    EXPECT_EQ(streamOpen(fake, *server), c.currentStays);
    EXPECT_EQ(streamOpen(otherFake, *other), c.otherStays);
    EXPECT_EQ(delegate->silentPlayer()->isPlaying(), c.silence);
    EXPECT_EQ(delegate->bgTaskId() != BackgroundExecution::InvalidTask, c.backgroundTask);
    EXPECT_EQ(suspends, c.background ? 2 : 1);  // going to the background resigns first
    EXPECT_EQ(delegate->shouldBeSleeping(), c.state == -1 || c.state == 1);
}

// The state of each case follows from the first that applies: a kept
// connection while only inactive (3), the local player (2), a task (1), else asleep (-1).
INSTANTIATE_TEST_SUITE_P(
    Cases, SleepStatesTest,
    testing::Values(
        // keep   task   play   bg     state  cur    other  silence bgTask
        SleepCase{true, false, false, false, 3, true, true, true, false},
        SleepCase{true, true, false, false, 3, true, true, true, true},
        SleepCase{true, false, true, false, 3, true, true, true, false},
        SleepCase{true, true, true, false, 3, true, true, true, true},
        SleepCase{false, false, false, false, -1, false, false, false, false},
        SleepCase{false, true, false, false, 1, true, false, false, true},
        SleepCase{false, false, true, false, 2, true, false, false, false},
        SleepCase{false, true, true, false, 2, true, false, false, true},
        SleepCase{true, false, false, true, -1, false, false, false, false},
        SleepCase{true, true, false, true, 1, true, false, true, true},
        SleepCase{true, false, true, true, 2, true, false, true, false},
        SleepCase{true, true, true, true, 2, true, false, true, true},
        SleepCase{false, false, false, true, -1, false, false, false, false},
        SleepCase{false, true, false, true, 1, true, false, false, true},
        SleepCase{false, false, true, true, 2, true, false, false, false},
        SleepCase{false, true, true, true, 2, true, false, false, true}),
    [](const testing::TestParamInfo<SleepCase>& info) { return describe(info.param); });

}  // namespace
}  // namespace hv
