/*
 * Builds the surroundings that the players page and its pickers run in, with helpers to act on
 * them and read the outcome. A test usually makes players with playerOn, joins them with groupOf,
 * pushes a picker and clears the records with quietAndCleared. It then taps a row, waits for quiet
 * and compares sentHere or sentThere with the commands it expects. Without that wait a command may
 * still be on its way, and an empty record would prove nothing.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Classes/nowplaying/MPBase.h"
#include "Classes/nowplaying/NPUIMultiPlayer.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Classes/server/HVUDAP.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Classes/tablescreen/MPRootIpad.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "tests/server/QuietClient.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/support/FakeMusicServer.h"
#include "tests/support/FakeUdapReceiver.h"
#include "tests/support/Patience.h"

namespace hv {

inline const char* kReceiverID = "02:00:00:0a:0b:0c";

// Spreads the low 24 bits of n over the last three bytes, high byte first: 300 (0x012c) gives
// aa:00:00:00:01:2c. Ids repeat only beyond 0xffffff.
inline std::string pickerPlayerID(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "aa:00:00:%02x:%02x:%02x", (n >> 16) & 0xff, (n >> 8) & 0xff, n & 0xff);
    return text;
}

using Sent = std::vector<std::string>;

// Two fake music servers on loopback (127.0.0.1 current, 127.0.0.2 the
// other) with subscribed streams, a fake receiver waiting for set-up, and
// the players page as the root of its popover wrapper. Players are made by
// id and given their state by the test, as a status would.
class PickersTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        other.setHost("127.0.0.2");
        ASSERT_TRUE(fake.start());
        ASSERT_TRUE(other.start());
        current = HVServer::initWithURLString(fake.baseURL());
        away = HVServer::initWithURLString(other.baseURL());
        ASSERT_EQ(HVServer::currentServer(), current.get());
        ASSERT_TRUE(runUntil([&] { return subscribed(*current) && subscribed(*away); }));
        // Installed before the receiver starts, so that even the first connection is recorded.
        receiver.setConnectHandler([this](const FakeUdapDevice&, const std::string& address) {
            std::lock_guard lock(connectedMutex);
            receiverConnectedTo.push_back(address);
        });
        ASSERT_TRUE(receiver.start());
        HVUDAP::setPort(receiver.port());
        waiting = HVPlayer::HVPlayerWithID(kReceiverID, nullptr);
        ASSERT_NE(waiting, nullptr);
        waiting->setName("Receiver");
        navigation = std::make_shared<MPRootIpad>(page);
    }
    void TearDown() override {
        navigation.reset();
        page.reset();
        HVUDAP::resetClassStateForTesting();
        // Stopped here, not left to its destructor: the mutex and list its handler uses are
        // declared after it and so destroyed before it.
        receiver.stop();
        ServerTest::TearDown();
        other.stop();
        fake.stop();
    }

    static bool subscribed(HVServer& server) {
        return server.notificationStream() &&
               server.notificationStream()->sState() == HVNotificationStream::StateSubscribed;
    }

    HVPlayer* playerOn(HVServer* server, int n, const std::string& name) {
        HVPlayer* made = HVPlayer::HVPlayerWithID(pickerPlayerID(n), server);
        made->setName(name);
        made->setIsplayer(true);
        return made;
    }
    // A group of the current server, master first.
    static HVSyncedPlaylist* groupOf(const std::vector<HVPlayer*>& members) {
        // The members must not be empty, since front() and begin() + 1 need a first element. A
        // single member makes a group of its own.
        return HVSyncedPlaylist::syncedPlaylistWithMaster(members.front(),
                                                          std::vector<HVPlayer*>(members.begin() + 1, members.end()));
    }
    static Value checked(const std::vector<std::string>& playerIDs) {
        Value selections = Value::dictionary();
        for (const std::string& playerID : playerIDs) selections.setObject(Value::boolean(true), Value(playerID));
        return selections;
    }

    template <class Picker>
    Picker& push(std::shared_ptr<Picker> picker) {
        // The caller gets a plain reference, so the picker lasts only as long as the navigation
        // stack keeps it; don't use it after a tap that pops it.
        navigation->pushViewController(picker, false);
        picker->view().setFrame({0, 0, 347, 700});
        picker->tableView().layoutIfNeeded();
        return *picker;
    }
    void tapRow(MPBase& picker, int row) {
        TableView& table = picker.tableView();
        IndexPath path{0, row};
        // A row that refuses selection is not selected. The drain then runs what the tap queued on
        // the main loop.
        if (picker.willSelectRowAtIndexPath(table, path)) picker.didSelectRowAtIndexPath(table, path);
        RunLoop::main().drain();
    }
    bool popped() const { return navigation->topViewController() == page.get(); }

    // Everything the client was going to send is on both servers' record.
    bool quiet() { return waitUntilQuiet(fake, *current) && waitUntilQuiet(other, *away); }
    // Quiet, then both servers' records cleared.
    bool quietAndCleared() {
        // The result is kept so that both records are cleared even if the wait fails; callers
        // assert it.
        bool done = quiet();
        fake.clearRecords();
        other.clearRecords();
        return done;
    }
    Sent sentHere(const HVPlayer* player) const { return fake.commandTextsFor(player->playerID()); }
    Sent sentThere(const HVPlayer* player) const { return other.commandTextsFor(player->playerID()); }
    std::vector<std::string> receiverConnections() {
        // Waits for the first connection only, at most kPatience, and gives an empty list if none
        // came. The predicate's lock is released before the one below is taken, as std::mutex
        // can't be locked twice by one thread.
        receiver.waitFor([&] {
            std::lock_guard lock(connectedMutex);
            return !receiverConnectedTo.empty();
        }, kPatience);
        std::lock_guard lock(connectedMutex);
        return receiverConnectedTo;
    }

    FakeMusicServer fake;
    FakeMusicServer other;
    FakeUdapReceiver receiver;
    std::mutex connectedMutex;
    std::vector<std::string> receiverConnectedTo;
    std::shared_ptr<HVServer> current;
    std::shared_ptr<HVServer> away;
    HVPlayer* waiting = nullptr;
    std::shared_ptr<NPUIMultiPlayer> page = std::make_shared<NPUIMultiPlayer>();
    // Null until the last step of SetUp, so a derived SetUp must check HasFatalFailure before
    // using it.
    std::shared_ptr<MPRootIpad> navigation;
};

}  // namespace hv
