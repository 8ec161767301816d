#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Classes/app/Hovra4iPadAppDelegate.h"
#include "Classes/library/HVBaseList.h"
#include "Classes/library/HVTrackList.h"
#include "Classes/server/HVBrowseArtworkLoader.h"
#include "Classes/server/HVNotificationStream.h"
#include "Platform/Foundation/WorkerThreads.h"
#include "Platform/Net/HostResolver.h"
#include "Platform/UI/SharedApplication.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/support/FakeLibrary.h"
#include "tests/support/FakeMusicServer.h"
#include "tests/support/FakeWebServices.h"
#include "tests/support/HeldNameServer.h"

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
// slow one would while the program ends. It is itself a long-lived thread of
// the program, which the end tells to stop; the look-ups it was asked wait
// for that.
class LateNameServer {
public:
    LateNameServer() {
        WorkerThreads::shared().startLongLived(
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
    delegate->endRun();
    EXPECT_EQ(threadsOfTheProcess(), testsOwn);
    EXPECT_FALSE(WorkerThreads::shared().start("too late", [] { ADD_FAILURE() << "started after the end"; }));
    SharedApplication::shared().setDelegate(nullptr);
}

}  // namespace
}  // namespace hv
