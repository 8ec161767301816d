#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <thread>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotifierList.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Foundation/RunLoop.h"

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

TEST_F(ManualClockTest, DelayedCallsFireWhenTheClockReachesThem) {
    std::vector<std::string> fired;
    loop.performAfterDelay(this, "late", Value(), 29.0, [&] { fired.push_back("late"); });
    loop.performAfterDelay(this, "early", Value(), 0.5, [&] { fired.push_back("early"); });
    loop.drain();
    EXPECT_TRUE(fired.empty());
    clock->advance(0.5);
    loop.drain();
    EXPECT_EQ(fired, std::vector<std::string>{"early"});
    clock->advance(28.5);
    loop.drain();
    EXPECT_EQ(fired, (std::vector<std::string>{"early", "late"}));
}

TEST_F(ManualClockTest, DelayedCallsCancelByTargetNameAndArgument) {
    int a = 0, b = 0;
    std::vector<std::string> fired;
    auto schedule = [&](const void* target, const char* name, Value argument) {
        loop.performAfterDelay(target, name, argument, 1.0,
                               [&fired, name, argument] { fired.push_back(std::string(name) + argument.stringValue()); });
    };
    schedule(&a, "x", 1);
    schedule(&a, "x", 2);
    schedule(&a, "y", 1);
    schedule(&b, "x", 1);
    loop.cancelPerforms(&a, "x", Value(1));
    EXPECT_TRUE(loop.hasPerform(&a, "x"));
    loop.cancelPerforms(&a, "y");
    clock->advance(1);
    loop.drain();
    EXPECT_EQ(fired, (std::vector<std::string>{"x2", "x1"}));
    schedule(&a, "x", 1);
    schedule(&b, "x", 1);
    loop.cancelPerforms(&a);
    clock->advance(1);
    loop.drain();
    EXPECT_EQ(fired.size(), 3u);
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
    EXPECT_TRUE(loop.runUntil([&] { return ran; }, 5.0));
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
    RunLoop::main().runUntil([&] { return reads == 2; }, 5.0);
    EXPECT_EQ(reads, 2);
    watch.reset();
    ASSERT_EQ(write(fds[1], "c", 1), 1);
    RunLoop::main().runOnce(0.01);
    EXPECT_EQ(reads, 2);
    close(fds[0]);
    close(fds[1]);
}

TEST(NotificationCenterTest, ObserversMatchNameAndObjectAndMayRemoveEachOther) {
    NotificationCenter center;
    int sender = 0, other = 0;
    std::vector<std::string> heard;
    center.addObserver(&heard, "A", &sender, [&](const Notification& n) { heard.push_back("first:" + n.name); });
    center.addObserver(&other, "A", nullptr, [&](const Notification&) {
        heard.push_back("second");
        center.removeObserver(&heard);
    });
    center.addObserver(&heard, "A", nullptr, [&](const Notification&) { heard.push_back("third"); });
    center.post("A", &other);
    EXPECT_EQ(heard, std::vector<std::string>{"second"});
    center.post("A", &sender);
    EXPECT_EQ(heard, (std::vector<std::string>{"second", "second"}));
}

struct Model : Observable {
    int volume = 0;
    void setVolume(int value) { setIfChanged("volume", volume, value); }
};

TEST(ObservableTest, SettersNotifyOnlyOnChangeWithOldAndNewValues) {
    Model model;
    std::vector<std::pair<int, int>> changes;
    model.addObserver("volume", &changes, [&](std::string_view, const Value& old, const Value& now) {
        changes.emplace_back(old.intValue(), now.intValue());
    });
    model.setVolume(30);
    model.setVolume(30);
    model.setVolume(50);
    model.removeObserver(&changes);
    model.setVolume(10);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{0, 30}, {30, 50}}));
}

TEST(NotifierListTest, RegistrationOrsMasksAndAnnouncementSurvivesUnregistering) {
    struct Listener {
        std::vector<int> heard;
    };
    NotifierList<Listener> list;
    Listener a, b;
    list.registerNotifier(&a, 1);
    list.registerNotifier(&a, 4);
    list.registerNotifier(&b, 4);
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
