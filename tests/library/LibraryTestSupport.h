#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Classes/library/HVBaseList.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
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
        HVPlayer::resetClassStateForTesting();
        ServerTest::TearDown();
        fake.stop();
    }
    void connect() {
        server = HVServer::initWithURLString(fake.baseURL());
        ASSERT_TRUE(server);
        HVServer::setCurrentServer(server.get());
        ASSERT_TRUE(runUntil([&] { return server->notificationStream()->isSubscribed() && server->hasSubscription(); }));
    }
    // Turns the clock half a second at a time (the pages' pace) until the
    // condition holds; real time lets the sockets and the sort thread work.
    bool loadUntil(const std::function<bool()>& condition, int steps = 100) {
        for (int step = 0; step < steps; ++step) {
            if (runUntil(condition, 0.05)) return true;
            clock->advance(0.5);
        }
        return condition();
    }

    FakeMusicServer fake;
    std::shared_ptr<HVServer> server;
};

}  // namespace hv
