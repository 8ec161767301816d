#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/library/HVMenu.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/app/HovraMenuItems.h"
#include "Classes/appstate/AppState.h"
#include "LibraryTestSupport.h"
#include "tests/support/FakeMenus.h"
#include "tests/support/FakeMusicServer.h"
#include "tests/support/TestData.h"

namespace hv {

// A listener of the main-menu tree: every announcement it heard.
struct MenuListener : ListListener {
    std::vector<Value> heard;
    void announceMenuChanged(const Value& nodes) override { heard.push_back(nodes); }
};

// A current server on the fake music server with the two captured players
// (Kitchen current), the menu protocol, and the shell's own menu entries
// installed.
class MenuTest : public ServerTest {
protected:
    static constexpr const char* kKitchen = "00:04:20:12:34:56";
    static constexpr const char* kStudy = "00:04:20:65:43:21";

    void SetUp() override {
        ServerTest::SetUp();
        ownEntries_ = HovraMenuItems::installAsMenuItemsHook();
        ASSERT_TRUE(fake.start());
        fake.playerModel().addPlayer(FakePlayer::kitchen());
        fake.playerModel().addPlayer(FakePlayer::study());
        server = HVServer::initWithURLString(fake.baseURL());
        ASSERT_TRUE(server);
        HVServer::setCurrentServer(server.get());
        // The connection the test works on has its first status: a later one
        // would announce the stream connected again and re-subscribe the menus.
        ASSERT_TRUE(runUntil([&] {
            return server->notificationStream()->isSubscribed() && server->hasSubscription() &&
                   HVPlayer::findPlayer(kStudy) && HVPlayer::currentPlayer();
        }));
        HVPlayer::setCurrentPlayer(HVPlayer::findPlayer(kKitchen));
    }
    void TearDown() override {
        HVMenu::resetClassStateForTesting();
        ServerTest::TearDown();
        fake.stop();
    }

    // One reply of tests/data/menu-replies.json.
    static Value reply(const std::string& name) {
        Value data = readTestJSON("menu-replies.json")[name];
        EXPECT_TRUE(data.isDictionary()) << name;
        return data;
    }
    bool ownerHeard(size_t calls) { return runUntil([&] { return owner.states.size() >= calls; }); }
    // Nothing more is on its way, the clock standing still.
    bool quiet() { return waitUntilListsRest(fake, *server); }
    // The text under the key in every row ("" where none).
    static std::vector<std::string> column(const HVBaseList& list, const std::string& key) {
        std::vector<std::string> values;
        for (const Value& row : list.theList().items()) values.push_back(row[key] ? row[key].stringValue() : "");
        return values;
    }

    FakeMusicServer fake;
    FakeMenus menus{fake};
    std::shared_ptr<HVServer> server;
    ListOwner owner;
    Registration ownEntries_;
};

}  // namespace hv
