#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>

#include "LifeCycleRecorder.h"
#include "Platform/Foundation/BackgroundExecution.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/DesktopLifeCycle.h"
#include "Platform/UI/JobControlSignals.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

// A launched application of the test's own, its delegate recording.
class DesktopLifeCycleTest : public testing::Test {
protected:
    void SetUp() override {
        application.setDelegate(&recorder);
        application.launch();
        recorder.take();
    }
    LifeCycleRecorder recorder;
    SharedApplication application;
    DesktopLifeCycle lifeCycle{application};
};

using Calls = std::vector<std::string>;

// What the desktop reports, one step at a time, and the calls each step
// makes: the conditions that hold together decide, and only a change of
// what they ask for calls anything.
TEST_F(DesktopLifeCycleTest, TheDesktopsConditionsTogetherDecideTheApplicationsCalls) {
    const std::map<std::string, std::function<void(DesktopLifeCycle&)>> reports = {
        {"hide", [](DesktopLifeCycle& l) { l.setWindowHidden(true); }},
        {"show", [](DesktopLifeCycle& l) { l.setWindowHidden(false); }},
        {"lock", [](DesktopLifeCycle& l) { l.setSessionLocked(true); }},
        {"unlock", [](DesktopLifeCycle& l) { l.setSessionLocked(false); }},
        {"stop", [](DesktopLifeCycle& l) { l.setStopped(true); }},
        {"continue", [](DesktopLifeCycle& l) { l.setStopped(false); }},
        {"sleep", [](DesktopLifeCycle& l) { l.setSystemAsleep(true); }},
        {"wake", [](DesktopLifeCycle& l) { l.setSystemAsleep(false); }},
    };
    struct Case {
        std::vector<std::pair<std::string, Calls>> steps;
    };
    const Case cases[] = {
        {{{"hide", {"resign", "background"}}, {"show", {"foreground", "active"}}}},
        {{{"lock", {"resign"}}, {"unlock", {"active"}}}},
        {{{"stop", {"resign", "background"}}, {"continue", {"foreground", "active"}}}},
        {{{"sleep", {"resign", "background"}}, {"wake", {"foreground", "active"}}}},
        // The window's first report, and reports that change nothing.
        {{{"show", {}}, {"unlock", {}}, {"continue", {}}}},
        {{{"hide", {"resign", "background"}}, {"hide", {}}}},
        // Unlocked while still minimised: it stays away.
        {{{"lock", {"resign"}}, {"hide", {"background"}}, {"unlock", {}}, {"show", {"foreground", "active"}}}},
        // Stopped and continued, or asleep and awake, while minimised.
        {{{"hide", {"resign", "background"}}, {"stop", {}}, {"continue", {}}, {"show", {"foreground", "active"}}}},
        {{{"hide", {"resign", "background"}}, {"sleep", {}}, {"wake", {}}, {"show", {"foreground", "active"}}}},
    };
    for (const Case& c : cases) {
        SharedApplication fresh;
        fresh.setDelegate(&recorder);
        fresh.launch();
        DesktopLifeCycle desktop(fresh);
        recorder.take();
        std::string done;
        for (const auto& [report, calls] : c.steps) {
            done += report + " ";
            reports.at(report)(desktop);
            EXPECT_EQ(recorder.take(), calls) << done;
        }
    }
}

// Ctrl-Z: the application goes to the background on the loop's turn after
// the signal, the work it held on to expires, as a stopped process has no
// background time, and the process stops only after that; SIGCONT brings
// it back.
TEST_F(DesktopLifeCycleTest, SigtstpPutsTheApplicationAwayBeforeTheProcessStopsAndSigcontBringsItBack) {
    RunLoop& loop = RunLoop::main();
    JobControlSignals signals(lifeCycle, [&] { recorder.calls.emplace_back("process stops"); });
    ASSERT_TRUE(signals.isWatching());
    BackgroundExecution::TaskIdentifier loading =
        BackgroundExecution::beginTask([&] { recorder.calls.emplace_back("held work expires"); });
    raise(SIGTSTP);
    EXPECT_TRUE(recorder.calls.empty());
    ASSERT_TRUE(loop.runUntil([&] { return recorder.calls.size() == 4; }, kPatience));
    EXPECT_EQ(recorder.take(), (Calls{"resign", "background", "held work expires", "process stops"}));
    BackgroundExecution::endTask(loading);
    raise(SIGCONT);
    ASSERT_TRUE(loop.runUntil([&] { return recorder.calls.size() == 2; }, kPatience));
    EXPECT_EQ(recorder.take(), (Calls{"foreground", "active"}));
    EXPECT_TRUE(application.isActive());
}

}  // namespace
}  // namespace hv
