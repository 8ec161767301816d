#include <gtest/gtest.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "Classes/Reachability/Reachability.h"
#include "Classes/app/Hovra4iPadAppDelegate.h"
#include "Classes/appstate/AppState.h"
#include "Classes/library/HVBaseList.h"
#include "Classes/library/HVTrackList.h"
#include "Classes/server/HVBrowseArtworkLoader.h"
#include "Classes/server/HVNotificationStream.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/WorkerThreads.h"
#include "Platform/Net/HostResolver.h"
#include "Platform/UI/SharedApplication.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/support/FakeLibrary.h"
#include "tests/support/FakeMusicServer.h"
#include "tests/support/FakeWebServices.h"
#include "tests/support/HeldNameServer.h"
#include "tests/support/ProcessOfItsOwn.h"

namespace hv {
namespace {

// The names of the threads of this process, as the system lists them.
std::vector<std::string> threadsOfTheProcess() {
    std::vector<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A name server that answers only once the program's end has begun, as a
// slow one would while the program ends. It is itself a thread of the
// program, which the end tells to stop; the look-ups it was asked wait for
// that.
class LateNameServer {
public:
    LateNameServer() {
        WorkerThreads::shared().start(
            "name server", [gate = names_.gate()] { gate->waitForTheAnswer(); },
            [gate = names_.gate()] { gate->answer(); });
    }
    bool asked() { return names_.asked(); }

private:
    HeldNameServer names_;
};

// The program's end, as its main has it once the main loop has stopped.
class ProgramEndTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        fake.library().makeAlbums(300);
        ASSERT_TRUE(fake.start());
        fake.library().activate();
        fake.playerModel().activate();
        ASSERT_TRUE(web.start());
        web.silence("/held.png");
    }

    FakeMusicServer fake;
    FakeWebServices web;
};

// The end comes while the program's threads are at work: the preferences
// thread of the launch, an album cover whose server holds the picture, a
// track list whose first page is being sorted (its sort waiting for the main loop
// to take its rows), and a name the name server has not answered. After
// the end the process runs no thread but the test's own (the fakes'), and
// no later start of a thread gets through.
TEST_F(ProgramEndTest, NoThreadOfTheProgramOutlivesItsEnd) {
    std::vector<std::string> testsOwn = threadsOfTheProcess();

    auto delegate = std::make_shared<Hovra4iPadAppDelegate>();
    SharedApplication::shared().setDelegate(delegate.get());
    ASSERT_TRUE(delegate->didFinishLaunching());
    std::shared_ptr<HVServer> server = HVServer::initWithURLString(fake.baseURL());
    ASSERT_TRUE(server);
    HVServer::setCurrentServer(server.get());
    ASSERT_TRUE(runUntil([&] { return server->notificationStream()->isSubscribed() && server->hasSubscription(); }));

    auto cover = HVBrowseArtworkLoader::initWithServer(server.get());
    cover->setElement(std::make_shared<const HVArtworkStack>(HVArtworkStack{Value(), web.url("/held.png"), -1, false}));
    cover->call();
    ASSERT_TRUE(web.waitForRequests(1));

    auto tracks = HVBaseList::initWithCriterion<HVTrackList>(Value(), SortAlbumTrackNumber, nullptr, {}, 100);
    // The loop turns no more: the sort's rows wait for it.
    ASSERT_TRUE(runUntil([] { return HVBaseList::sortsUnfinished() > 0; }));

    LateNameServer names;
    HostResolver lookup("localhost", 9000, [](const std::vector<SocketAddress>&, const ErrorPtr&) {
        ADD_FAILURE() << "a look-up answered after the end";
    });
    ASSERT_TRUE(names.asked());
    std::vector<std::string> atWork = threadsOfTheProcess();
    for (const char* name : {"artwork loader", "list sort", "host look-up"})
        EXPECT_NE(std::find(atWork.begin(), atWork.end(), name), atWork.end()) << name;

    RunLoop::main().close();
    EXPECT_TRUE(delegate->endRun(WorkerThreads::after(kPatience)));
    EXPECT_EQ(threadsOfTheProcess(), testsOwn);
    EXPECT_FALSE(WorkerThreads::shared().start("too late", [] { ADD_FAILURE() << "started after the end"; }));
    SharedApplication::shared().setDelegate(nullptr);
}

// The delegate with its end in view: what it has done when, and whether a
// probe asked for as it stores the state still runs.
class EndWatchingDelegate : public Hovra4iPadAppDelegate {
public:
    std::vector<std::string> steps;  // on the main thread
    std::atomic<bool> probed{false};

protected:
    void storeAppData() override {
        steps.push_back("the state stored");
        probeServer("http://127.0.0.1:9/", nullptr);
        Hovra4iPadAppDelegate::storeAppData();
    }
    std::string reachSCThread(const std::string&) override {
        probed = true;
        return {};
    }
};

// The end tells every thread as it begins, not once the state is stored:
// a worker that stops when told is told before, and the delegate starts no
// probe from then on. The case ends the program's workers: in a process of
// its own (tests/support/ProcessOfItsOwn.h).
TEST_F(ProgramEndTest, EveryThreadIsToldAsTheEndBeginsBeforeTheStateIsStored) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto endWhileAWorkerWaits = [] {
        auto delegate = std::make_shared<EndWatchingDelegate>();
        SharedApplication::shared().setDelegate(delegate.get());
        auto stop = std::make_shared<std::promise<void>>();
        WorkerThreads::shared().start(
            "stops when told", [told = stop->get_future().share()] { told.wait(); },
            [&steps = delegate->steps, stop] {
                steps.push_back("the worker told to stop");
                stop->set_value();
            });
        RunLoop::main().close();
        if (!delegate->endRun(WorkerThreads::after(kPatience))) endTheProcess(false, "the end left a thread");
        const std::vector<std::string>& steps = delegate->steps;
        std::string said;
        for (const std::string& step : steps) said += step + "; ";
        if (delegate->probed) said += "a probe ran as the state was stored";
        endTheProcess(steps.size() > 1 && steps.front() == "the worker told to stop" && !delegate->probed, said);
    };
    EXPECT_EXIT(endWhileAWorkerWaits(), testing::ExitedWithCode(0), "");
}

// The remembered server's name as the probes' name server answers it: only
// when the test says, or once the patience has run out; it counts the looks
// at the machine's networks that follow an answer.
class HeldReachability {
public:
    static constexpr const char* kHost = "held.hovra.test";
    static constexpr const char* kServer = "http://held.hovra.test:9000";

    HeldReachability() {
        Reachability::setHostLookup([state = state_](const std::string& host) {
            if (host != kHost) return std::vector<uint32_t>{};
            std::unique_lock lock(state->mutex);
            state->asked = true;
            state->changed.notify_all();
            state->changed.wait_for(lock, std::chrono::duration<double>(kPatience), [&] { return state->answered; });
            // An address on no network of the machine's: whether it is reached
            // is the networks' to say.
            return std::vector<uint32_t>{htonl(0xC0000201)};
        });
        Reachability::setInterfaceSource([state = state_] {
            ++state->networkLooks;
            return std::optional<std::vector<NetworkInterface>>(std::vector<NetworkInterface>{});
        });
    }
    ~HeldReachability() {
        answer();
        Reachability::setHostLookup(nullptr);
        Reachability::setInterfaceSource(nullptr);
    }
    bool asked() {
        std::unique_lock lock(state_->mutex);
        return state_->changed.wait_for(lock, std::chrono::duration<double>(kPatience), [&] { return state_->asked; });
    }
    void answer() {
        std::lock_guard lock(state_->mutex);
        state_->answered = true;
        state_->changed.notify_all();
    }
    int networkLooks() const { return state_->networkLooks; }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool asked = false;
        bool answered = false;
        std::atomic<int> networkLooks{0};
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The end comes while the launch's preferences thread waits for the
// remembered server's name, which its name server answers much later: the
// end returns at its deadline all the same, leaving the thread, which runs
// in the delegate, to the exit. What the look-up finds then goes nowhere:
// the thread looks at nothing more, not even the machine's networks. The
// case ends the program's workers: in a process of its own
// (tests/support/ProcessOfItsOwn.h).
TEST_F(ProgramEndTest, AProbeCaughtInItsLookUpIsLeftToTheExitAndLooksAtNothingMore) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto endDuringTheLookUp = [] {
        HeldReachability names;
        AppState::add(Value(HeldReachability::kServer), "server_URL");
        auto delegate = std::make_shared<Hovra4iPadAppDelegate>();
        SharedApplication::shared().setDelegate(delegate.get());
        if (!delegate->didFinishLaunching() || !names.asked()) endTheProcess(false, "the launch looked nothing up");
        RunLoop::main().close();
        LogCapture log(false);
        if (delegate->endRun(WorkerThreads::after(0.5)) || !log.contains("left to the exit: preferences"))
            endTheProcess(false, "the end waited for the look-up");
        int looks = names.networkLooks();
        names.answer();
        delegate->waitForThreads();
        bool lookedOn = names.networkLooks() != looks;
        endTheProcess(!lookedOn, lookedOn ? "the thread left to the exit went on with what it found"
                                          : "the thread left to the exit looked at nothing more");
    };
    EXPECT_EXIT(endDuringTheLookUp(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace hv
