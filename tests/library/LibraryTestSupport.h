#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Classes/library/HVBaseList.h"
#include "Classes/server/HVCometdLoader.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "tests/server/QuietClient.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/support/FakeLibrary.h"
#include "tests/support/FakeMusicServer.h"

namespace hv {

// A list's owner: every call of its action, with the list's state then.
struct ListOwner {
    std::vector<int> states;
    std::vector<int> counts;
    HVBaseList::ListAction action() {
        return HVBaseList::ListAction("listChanged", [this](HVBaseList* list) {
            states.push_back(list->state());
            counts.push_back(list->count());
        });
    }
};

// Whether no sort thread has anything left to hand back to the main thread.
inline bool sortsEnded() { return HVBaseList::sortsUnfinished() == 0; }

// Nothing more is on its way (tests/server/QuietClient.h), and no sort
// thread has anything left to hand back.
inline bool waitUntilListsRest(FakeMusicServer& fake, HVServer& server) {
    do {
        if (!RunLoop::main().runUntil(sortsEnded, patience()) || !waitUntilQuiet(fake, server))
            return false;
    } while (!sortsEnded());
    return true;
}

// Turns the clock on by the pages' pace until the condition holds, each
// step once the sockets and the sort threads have done what the one
// before set off.
inline bool loadUntil(FakeMusicServer& fake, HVServer& server, ManualClock& clock,
                      const std::function<bool()>& condition, int steps = 100) {
    auto rests = [] { return exchangesEnded() && sortsEnded(); };
    for (int step = 0; step < steps;) {
        if (!RunLoop::main().runUntil([&] { return condition() || rests(); }, patience()) ||
            !streamCaughtUp(fake, server))
            return false;
        if (condition()) return true;
        if (!rests()) continue;
        clock.advance(HVCometdLoader::kPageDelay);
        ++step;
    }
    return condition();
}

// A current server on the fake music server with its library, its
// streaming connection subscribed.
class LibraryTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        ASSERT_TRUE(fake.start());
        fake.library().activate();
        fake.playerModel().activate();
        connect();
    }
    void TearDown() override {
        // Gone before the fresh-run reset: kept, its status replies in the
        // loop's last turn would make it current again and register its
        // players, dangling once the test ends.
        server.reset();
        ServerTest::TearDown();
        fake.stop();
    }
    void connect() {
        server = HVServer::initWithURLString(fake.baseURL());
        ASSERT_TRUE(server);
        HVServer::setCurrentServer(server.get());
        ASSERT_TRUE(runUntil([&] { return server->notificationStream()->isSubscribed() && server->hasSubscription(); }));
    }
    bool loadUntil(const std::function<bool()>& condition, int steps = 100) {
        return hv::loadUntil(fake, *server, *clock, condition, steps);
    }
    // Nothing more is on its way, the clock standing still.
    bool quiet() { return waitUntilListsRest(fake, *server); }

    FakeMusicServer fake;
    std::shared_ptr<HVServer> server;
};

}  // namespace hv
