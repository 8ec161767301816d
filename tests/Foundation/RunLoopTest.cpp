#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <atomic>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DeferEvent.h"
#include "Platform/Foundation/DelayedCalls.h"
#include "Platform/Foundation/InjectEvent.h"
#include "Platform/Foundation/TimerEvent.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotifierList.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Foundation/FdWatch.h"
#include "Platform/Foundation/RunLoop.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

class ManualClockTest : public testing::Test {
protected:
    void SetUp() override { Clock::install(clock); }
    void TearDown() override {
        RunLoop::main().discardPending();
        Clock::install(nullptr);
    }
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    RunLoop& loop = RunLoop::main();
};

TEST_F(ManualClockTest, DelayedCallsFireInTheirOrderWhenTheClockReachesThem) {
    DelayedCalls calls;
    std::vector<std::string> fired;
    calls.perform("late", 29.0, [&] { fired.push_back("late"); });
    calls.perform("early", 0.5, [&] { fired.push_back("early"); });
    calls.perform("early too", 0.5, [&] { fired.push_back("early too"); });
    loop.drain();
    EXPECT_TRUE(fired.empty());
    clock->advance(0.5);
    loop.drain();
    EXPECT_EQ(fired, (std::vector<std::string>{"early", "early too"}));
    clock->advance(28.5);
    loop.drain();
    EXPECT_EQ(fired, (std::vector<std::string>{"early", "early too", "late"}));
    EXPECT_TRUE(calls.empty());
}

TEST_F(ManualClockTest, DelayedCallsCancelByNameAndArgumentAndWithTheirTable) {
    std::vector<std::string> fired;
    auto schedule = [&](DelayedCalls& calls, const char* name, Value argument) {
        calls.perform(name, argument, 1.0,
                      [&fired, name, argument] { fired.push_back(std::string(name) + argument.stringValue()); });
    };
    DelayedCalls a;
    auto b = std::make_unique<DelayedCalls>();
    schedule(a, "x", 1);
    schedule(a, "x", 2);
    schedule(a, "y", 1);
    schedule(*b, "z", 1);
    a.cancel("x", Value(1));
    EXPECT_TRUE(a.has("x"));
    a.cancel("y");
    EXPECT_FALSE(a.has("y"));
    b.reset();  // its owner is gone: so is its call
    clock->advance(1);
    loop.drain();
    EXPECT_EQ(fired, (std::vector<std::string>{"x2"}));
    schedule(a, "x", 1);
    a.cancel();
    clock->advance(1);
    loop.drain();
    EXPECT_EQ(fired.size(), 1u);
}

// A call may re-arm itself or destroy the table it ran from.
TEST_F(ManualClockTest, DelayedCallsMayChangeOrDestroyTheirTable) {
    auto calls = std::make_unique<DelayedCalls>();
    int runs = 0;
    std::function<void()> again = [&] {
        if (++runs < 3) {
            calls->perform("again", 1.0, again);
        } else {
            calls.reset();
        }
    };
    calls->perform("again", 1.0, again);
    for (int i = 0; i < 4; ++i) {
        clock->advance(1.0);
        loop.drain();
    }
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(calls, nullptr);
}

TEST_F(ManualClockTest, TimerEventsFireOnceAndMoveCancelAndDieWithTheirOwner) {
    int fired = 0;
    TimerEvent timer([&] { ++fired; });
    timer.schedule(5.0);
    timer.schedule(2.0);  // moved, not added
    EXPECT_TRUE(timer.isPending());
    clock->advance(2.0);
    loop.drain();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer.isPending());
    clock->advance(10.0);
    loop.drain();
    EXPECT_EQ(fired, 1);

    timer.scheduleIfIdle(1.0);
    timer.scheduleIfIdle(9.0);  // already pending: stays at 1 s
    clock->advance(1.0);
    loop.drain();
    EXPECT_EQ(fired, 2);

    timer.schedule(1.0);
    timer.cancel();
    auto owned = std::make_unique<TimerEvent>([&] { ++fired; });
    owned->schedule(1.0);
    owned.reset();
    clock->advance(1.0);
    loop.drain();
    EXPECT_EQ(fired, 2);
}

// Two timers due in one turn: the first destroys the second, which then
// never runs; a timer due at once that is made during a turn waits for the next.
TEST_F(ManualClockTest, TimerEventsMayDestroyEachOtherWithinATurn) {
    std::vector<std::string> fired;
    std::unique_ptr<TimerEvent> second;
    TimerEvent later([&] { fired.push_back("later"); });
    TimerEvent first([&] {
        fired.push_back("first");
        second.reset();
        later.schedule(0);
    });
    second = std::make_unique<TimerEvent>([&] { fired.push_back("second"); });
    first.schedule(1.0);
    second->schedule(1.0);
    clock->advance(1.0);
    loop.runOnce(0);
    EXPECT_EQ(fired, std::vector<std::string>{"first"});
    loop.runOnce(0);
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "later"}));
}

// A thread of its own loop (the artwork loader's lives as long as the
// process) may be asking a clock for the time just as a test puts it away
// and lets it go: the clock it asked still answers.
TEST(ClockTest, AReplacedClockStillAnswersAThreadThatTookItBefore) {
    auto clock = std::make_shared<ManualClock>();
    Clock::install(clock);
    Clock& taken = Clock::shared();
    clock->advance(2);
    Clock::install(nullptr);
    clock.reset();
    EXPECT_EQ(taken.now(), 1002.0);
}

// A loop of another thread sleeping until its timer's time is a waiter of
// the clock until the clock wakes it: a test advances the clock then, not
// before the timer is set.
TEST_F(ManualClockTest, ALoopSleepingUntilItsTimerIsAWaiterUntilTheClockWakesIt) {
    EXPECT_EQ(clock->waiters(), 0u);
    std::atomic<bool> fired = false;
    std::thread worker([&] {
        RunLoop& own = RunLoop::current();
        TimerEvent wait([&] { fired = true; }, own);
        wait.schedule(1.0);
        while (!fired) own.runOnce(std::numeric_limits<TimeInterval>::infinity());
    });
    EXPECT_TRUE(loop.runUntil([&] { return clock->waiters() == 1; }, kPatience));
    clock->advance(1.0);
    worker.join();
    EXPECT_TRUE(fired);
    EXPECT_EQ(clock->waiters(), 0u);
}

TEST(RunLoopTest, DeferEventsRunOnTheNextTurnOnceAndNotAfterCancelling) {
    RunLoop& loop = RunLoop::main();
    int runs = 0;
    DeferEvent deferred([&] { ++runs; });
    deferred.schedule();
    deferred.schedule();  // one pending call
    EXPECT_EQ(runs, 0);
    loop.drain();
    EXPECT_EQ(runs, 1);

    // One scheduled from its own call waits for the turn after.
    int chained = 0;
    DeferEvent chain([&] { ++chained; });
    DeferEvent starter([&] { chain.schedule(); });
    starter.schedule();
    loop.runOnce(0);
    EXPECT_EQ(chained, 0);
    loop.runOnce(0);
    EXPECT_EQ(chained, 1);

    deferred.schedule();
    deferred.cancel();
    auto owned = std::make_unique<DeferEvent>([&] { ++runs; });
    owned->schedule();
    owned.reset();
    loop.drain();
    EXPECT_EQ(runs, 1);
}

TEST(RunLoopTest, InjectEventsCarryWakeUpsFromOtherThreadsToTheLoop) {
    RunLoop& loop = RunLoop::main();
    std::atomic<int> runs = 0;
    bool onLoopThread = false;
    InjectEvent injected([&] {
        onLoopThread = RunLoop::isMainThread();
        ++runs;
    });
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) injected.schedule();
    });
    worker.join();
    EXPECT_TRUE(loop.runUntil([&] { return runs > 0; }, kPatience));
    loop.drain();
    EXPECT_EQ(runs, 1);  // a hundred wake-ups before it ran make one call
    EXPECT_TRUE(onLoopThread);

    auto owned = std::make_unique<InjectEvent>([&] { ++runs; });
    std::thread([&] { owned->schedule(); }).join();
    owned.reset();
    loop.drain();
    EXPECT_EQ(runs, 1);
}

TEST_F(ManualClockTest, RepeatingTimersFireOncePerIntervalAndStopFromInside) {
    int fires = 0;
    std::unique_ptr<Timer> timer;
    timer = std::make_unique<Timer>(2.0, true, [&](Timer&) {
        if (++fires == 3) timer.reset();
    });
    for (int i = 0; i < 5; ++i) {
        clock->advance(2.0);
        loop.drain();
    }
    EXPECT_EQ(fires, 3);
    EXPECT_EQ(timer, nullptr);
}

TEST(RunLoopTest, PerformOnMainFromAnotherThreadWaitsForTheMainLoop) {
    RunLoop& loop = RunLoop::main();
    bool ran = false, returned = false;
    std::thread worker([&] {
        RunLoop::performOnMain([&] { ran = RunLoop::isMainThread(); }, true);
        returned = true;
    });
    EXPECT_TRUE(loop.runUntil([&] { return ran; }, kPatience));
    worker.join();
    EXPECT_TRUE(returned);
    bool inline_ = false;
    RunLoop::performOnMain([&] { inline_ = true; }, true);
    EXPECT_TRUE(inline_);
}

TEST(RunLoopTest, FdWatchDeliversReadinessUntilDestroyed) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int reads = 0;
    auto watch = std::make_unique<FdWatch>(fds[0], POLLIN, [&](short) {
        char c;
        if (read(fds[0], &c, 1) == 1) ++reads;
    });
    ASSERT_EQ(write(fds[1], "ab", 2), 2);
    RunLoop::main().runUntil([&] { return reads == 2; }, kPatience);
    EXPECT_EQ(reads, 2);
    watch.reset();
    ASSERT_EQ(write(fds[1], "c", 1), 1);
    RunLoop::main().runOnce(0.01);
    EXPECT_EQ(reads, 2);
    close(fds[0]);
    close(fds[1]);
}

// Draining leaves the loop idle: a descriptor ready byte after byte and
// the calls its handler defers are all done, and a timer that is not due
// yet is not waited for.
TEST_F(ManualClockTest, DrainRunsUntilNothingIsReadyWithoutWaiting) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int reads = 0, followUps = 0, timerFires = 0;
    DeferEvent followUp([&] { ++followUps; });
    FdWatch watch(fds[0], POLLIN, [&](short) {
        char c;
        if (read(fds[0], &c, 1) == 1) ++reads;
        followUp.schedule();
    });
    TimerEvent later([&] { ++timerFires; });
    later.schedule(1.0);
    ASSERT_EQ(write(fds[1], "abc", 3), 3);
    loop.drain();
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(followUps, 3);
    EXPECT_EQ(timerFires, 0);
    clock->advance(1.0);
    loop.drain();
    EXPECT_EQ(timerFires, 1);
    close(fds[0]);
    close(fds[1]);
}

// A loop kept busy past a time-out's deadline first reads the answer that
// came meanwhile, so the time-out's handler sees it answered; without an
// answer the time-out fires in the same turn.
TEST_F(ManualClockTest, InputThatCameWhileTheLoopWasBusyGoesBeforeATimerDueMeanwhile) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::vector<std::string> order;
    FdWatch answer(fds[0], POLLIN, [&](short) {
        char c;
        if (read(fds[0], &c, 1) == 1) order.push_back(std::string("answer ") + c);
    });
    TimerEvent timeOut([&] { order.push_back("time-out"); });
    timeOut.schedule(7.0);
    ASSERT_EQ(write(fds[1], "a", 1), 1);
    clock->advance(8.0);
    loop.runOnce(0);
    timeOut.schedule(7.0);
    clock->advance(8.0);
    loop.runOnce(0);
    EXPECT_EQ(order, (std::vector<std::string>{"answer a", "time-out", "time-out"}));
    close(fds[0]);
    close(fds[1]);
}

TEST(NotificationCenterTest, ObserversMatchNameAndObjectAndMayRemoveEachOther) {
    NotificationCenter center;
    int sender = 0, other = 0;
    std::vector<std::string> heard;
    Registration first =
        center.addObserver(&heard, "A", &sender, [&](const Notification& n) { heard.push_back("first:" + n.name); });
    Registration second = center.addObserver(&other, "A", nullptr, [&](const Notification&) {
        heard.push_back("second");
        center.removeObserver(&heard);
    });
    Registration third =
        center.addObserver(&heard, "A", nullptr, [&](const Notification&) { heard.push_back("third"); });
    center.post("A", &other);
    EXPECT_EQ(heard, std::vector<std::string>{"second"});
    center.post("A", &sender);
    EXPECT_EQ(heard, (std::vector<std::string>{"second", "second"}));
}

// A token undoes its own registration only; moved, it still does; one that
// outlives its registry does nothing.
TEST(RegistrationTest, TokensUndoTheirOwnRegistrationWhereverTheyWereMoved) {
    auto center = std::make_unique<NotificationCenter>();
    int heard = 0;
    Registration kept = center->addObserver(&heard, "A", nullptr, [&](const Notification&) { ++heard; });
    std::vector<Registration> tokens;
    tokens.push_back(center->addObserver(&heard, "A", nullptr, [&](const Notification&) { heard += 10; }));
    Registration moved = std::move(tokens.back());
    tokens.clear();
    center->post("A");
    EXPECT_EQ(heard, 11);
    moved.reset();
    center->post("A");
    EXPECT_EQ(heard, 12);

    Registration detached = center->addObserver(&heard, "B", nullptr, [&](const Notification&) { heard += 100; });
    detached.detach();
    detached.reset();
    center->post("B");
    EXPECT_EQ(heard, 112);

    center.reset();
    kept.reset();  // the centre is gone: nothing to undo, nothing touched
    EXPECT_FALSE(kept.isHeld());
}

struct Model : Observable {
    int volume = 0;
    void setVolume(int value) { setIfChanged("volume", volume, value); }
};

TEST(ObservableTest, SettersNotifyOnlyOnChangeWithOldAndNewValues) {
    Model model;
    std::vector<std::pair<int, int>> changes;
    Registration observation =
        model.addObserver("volume", &changes, [&](std::string_view, const Value& old, const Value& now) {
            changes.emplace_back(old.intValue(), now.intValue());
        });
    model.setVolume(30);
    model.setVolume(30);
    model.setVolume(50);
    observation.reset();
    model.setVolume(10);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{0, 30}, {30, 50}}));
}

TEST(NotifierListTest, RegistrationOrsMasksAndAnnouncementSurvivesUnregistering) {
    struct Listener {
        std::vector<int> heard;
    };
    NotifierList<Listener> list;
    Listener a, b;
    Registration a1 = list.registerNotifier(&a, 1);
    Registration a4 = list.registerNotifier(&a, 4);
    Registration b4 = list.registerNotifier(&b, 4);
    EXPECT_EQ(list.maskFor(&a), 5u);
    EXPECT_EQ(list.size(), 2u);
    list.announce(4, [&](Listener* target) {
        target->heard.push_back(4);
        list.unregisterNotifier(&b);  // a listener removing another inside the callback
    });
    EXPECT_EQ(a.heard, std::vector<int>{4});
    EXPECT_TRUE(b.heard.empty());
    list.announce(2, [&](Listener* target) { target->heard.push_back(2); });
    EXPECT_EQ(a.heard, std::vector<int>{4});
}

}  // namespace
}  // namespace hv
