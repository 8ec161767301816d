// The players page's pickers against two fake music servers on loopback
// (127.0.0.1 current, 127.0.0.2 the other) and a fake receiver waiting for
// set-up: what each choice sends, where, and what it leaves alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/nowplaying/MPAVSelectPlayers.h"
#include "Classes/nowplaying/MPAVSelectPlaylist.h"
#include "Classes/nowplaying/MPAVSelectServer.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Label.h"
#include "tests/nowplaying/LabelShadowSupport.h"
#include "tests/nowplaying/PickerTestSupport.h"

namespace hv {
namespace {

// Kitchen and Study in one group, Office alone, all on the current server;
// Garden on the other; the receiver waiting. Study, Office, Garden, the
// receiver and a player gone meanwhile are checked: the picker lists the
// two groups of the checked players, once each.
class SynchronisePickerTest : public PickersTest {
protected:
    void SetUp() override {
        PickersTest::SetUp();
        if (HasFatalFailure()) return;
        kitchen = playerOn(current.get(), 1, "Kitchen");
        study = playerOn(current.get(), 2, "Study");
        office = playerOn(current.get(), 3, "Office");
        garden = playerOn(away.get(), 4, "Garden");
        kitchens = groupOf({kitchen, study});
        groupOf({office});
        ASSERT_TRUE(quietAndCleared());
        picker = std::make_shared<MPAVSelectPlaylist>(
            checked({study->playerID(), office->playerID(), garden->playerID(), kReceiverID, pickerPlayerID(9)}),
            *page);
        push(picker);
    }

    HVPlayer *kitchen = nullptr, *study = nullptr, *office = nullptr, *garden = nullptr;
    HVSyncedPlaylist* kitchens = nullptr;
    std::shared_ptr<MPAVSelectPlaylist> picker;
};

TEST_F(SynchronisePickerTest, ListsTheCheckedPlayersGroupsOnce) {
    ASSERT_EQ(picker->playlists().size(), 2u);
    EXPECT_EQ(picker->playlists()[0], kitchens);
    EXPECT_EQ(picker->playlists()[1], office->syncedPlaylist());
    struct Row {
        const char* identifier;
        double height;
        const char* text;
    };
    // Spacer, title and members of each group, then the closing row.
    const std::vector<Row> rows = {{"EmptyCell", 2, ""},        {"SyncedListCell", 24, nullptr},
                                   {"ServerPlayerCell", 53, "Kitchen"}, {"ServerPlayerCell", 53, "Study"},
                                   {"EmptyCell", 2, ""},        {"SyncedListCell", 24, nullptr},
                                   {"ServerPlayerCell", 53, "Office"},  {"EmptyCell", 2, ""}};
    TableView& table = picker->tableView();
    ASSERT_EQ(picker->numberOfRowsInSection(table, 0), int(rows.size()));
    for (size_t row = 0; row < rows.size(); ++row) {
        SCOPED_TRACE(row);
        IndexPath path{0, int(row)};
        auto cell = picker->cellForRowAtIndexPath(table, path);
        EXPECT_EQ(cell->reuseIdentifier(), rows[row].identifier);
        EXPECT_EQ(picker->heightForRowAtIndexPath(table, path), rows[row].height);
        if (rows[row].text) {
            EXPECT_NE(cell->displayedText().find(rows[row].text), std::string::npos);
        }
    }
    EXPECT_EQ(picker->navigationItem().title(), "Synchronize");
}

TEST_F(SynchronisePickerTest, EachCheckedPlayerJoinsThePickedGroupByItsOwnWay) {
    tapRow(*picker, 1);  // Kitchen's group, by its title row
    ASSERT_TRUE(receiver.waitForDatagrams(3, FakeUdapReceiver::MethodSetData));
    ASSERT_TRUE(quiet());
    // Study is in it already; Office joins through the group's master.
    EXPECT_EQ(sentHere(study), Sent{});
    EXPECT_EQ(sentHere(kitchen), Sent{"sync " + office->playerID()});
    EXPECT_EQ(office->syncedPlaylist(), kitchens);
    // Garden is told by its own server to come over; the receiver is told by UDAP.
    EXPECT_EQ(sentThere(garden), Sent{"connect 127.0.0.1"});
    EXPECT_EQ(receiverConnections(), std::vector<std::string>{"127.0.0.1"});
    // Both join the group once they show up here.
    HVPlayer::HVPlayerWithID(garden->playerID(), current.get());
    HVPlayer::HVPlayerWithID(kReceiverID, current.get());
    EXPECT_TRUE(kitchens->isMember(garden));
    EXPECT_TRUE(kitchens->isMember(waiting));
    EXPECT_TRUE(popped());
}

TEST_F(SynchronisePickerTest, ARowWithoutAPlayerClosesWithoutAChange) {
    for (int row : {0, 7}) {
        SCOPED_TRACE(row);
        if (popped()) push(picker = std::make_shared<MPAVSelectPlaylist>(checked({study->playerID()}), *page));
        tapRow(*picker, row);
        EXPECT_TRUE(popped());
    }
    ASSERT_TRUE(quiet());
    EXPECT_EQ(sentHere(kitchen), Sent{});
    EXPECT_EQ(sentHere(office), Sent{});
}

// The current server holds Kitchen and Study, the other Garden; a third,
// known but without players, never answers.
class MovePickerTest : public PickersTest {
protected:
    void SetUp() override {
        PickersTest::SetUp();
        if (HasFatalFailure()) return;
        kitchen = playerOn(current.get(), 1, "Kitchen");
        study = playerOn(current.get(), 2, "Study");
        garden = playerOn(away.get(), 3, "Garden");
        empty = HVServer::initWithURLString("127.0.0.3:1");
        ASSERT_TRUE(quietAndCleared());
    }
    MPAVSelectServer& open() {
        auto picker = std::make_shared<MPAVSelectServer>(
            checked({kitchen->playerID(), garden->playerID(), kReceiverID}), *page);
        return push(picker);
    }

    HVPlayer *kitchen = nullptr, *study = nullptr, *garden = nullptr;
    std::shared_ptr<HVServer> empty;
};

TEST_F(MovePickerTest, ListsEveryServerWithItsPlayers) {
    MPAVSelectServer& picker = open();
    struct Row {
        const char* identifier;
        double height;
    };
    const std::vector<Row> rows = {{"ServerCellDouble", 48}, {"ServerPlayerCell", 53}, {"ServerPlayerCell", 53},
                                   {"EmptyCell", 13},        {"ServerCellDouble", 48}, {"ServerPlayerCell", 53},
                                   {"EmptyCell", 13},        {"ServerCellDouble", 52}, {"EmptyCell", 2}};
    TableView& table = picker.tableView();
    ASSERT_EQ(picker.numberOfRowsInSection(table, 0), int(rows.size()));
    for (size_t row = 0; row < rows.size(); ++row) {
        SCOPED_TRACE(row);
        IndexPath path{0, int(row)};
        EXPECT_EQ(picker.cellForRowAtIndexPath(table, path)->reuseIdentifier(), rows[row].identifier);
        EXPECT_EQ(picker.heightForRowAtIndexPath(table, path), rows[row].height);
    }
    auto head = picker.cellForRowAtIndexPath(table, IndexPath{0, 4});
    EXPECT_EQ(head->textLabel().text(), away->name());
    EXPECT_EQ(head->detailTextLabel()->text(), away->urlIdentity());
    EXPECT_EQ(picker.navigationItem().title(), "Music Source");
}

// The header's text and the server rows' names stand on a dark grey
// shadow one point above, as the players page's do.
TEST_F(MovePickerTest, TheHeaderAndTheServerNamesStandOnADarkGreyShadow) {
    MPAVSelectServer& picker = open();
    TableView& table = picker.tableView();
    View* header = table.tableHeaderView().get();
    ASSERT_TRUE(header && !header->subviews().empty());
    TableViewCell* server = table.cellForRowAtIndexPath({0, 4});
    ASSERT_TRUE(server);
    for (Label* label : {dynamic_cast<Label*>(header->subviews()[0].get()), &server->textLabel()}) {
        ASSERT_TRUE(label);
        SCOPED_TRACE(label->text());
        expectShadowAbove(*label, Color::darkGray());
    }
}

// Any row of a server's block picks that server; the end row none.
TEST_F(MovePickerTest, TheCheckedPlayersGoToThePickedServerUnlessThere) {
    struct Case {
        int row;
        Sent kitchen;
        Sent garden;
        std::vector<std::string> receiver;
    };
    const std::vector<Case> cases = {
        {4, {"connect 127.0.0.2"}, {}, {"127.0.0.2"}},  // the other server's row
        {6, {"connect 127.0.0.2"}, {}, {"127.0.0.2"}},  // its closing row
        {2, {}, {"connect 127.0.0.1"}, {"127.0.0.1"}},  // a player of the current server
        {8, {}, {}, {}},                                // the end row
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.row);
        receiver.clearRecords();
        {
            std::lock_guard lock(connectedMutex);
            receiverConnectedTo.clear();
        }
        receiver.updateDevice(0, [](FakeUdapDevice& device) { device.deviceStatus = "wait_slimserver"; });
        tapRow(open(), test.row);
        ASSERT_TRUE(quiet());
        EXPECT_EQ(sentHere(kitchen), test.kitchen);
        EXPECT_EQ(sentThere(garden), test.garden);
        if (test.receiver.empty())
            EXPECT_TRUE(receiver.received(FakeUdapReceiver::MethodSetData).empty());
        else
            EXPECT_EQ(receiverConnections(), test.receiver);
        EXPECT_EQ(sentHere(study), Sent{});
        EXPECT_EQ(HVServer::currentServer(), current.get());
        EXPECT_TRUE(popped());
        ASSERT_TRUE(quietAndCleared());
    }
}

// Kitchen (master), Study and Office are one group of the current server,
// Bath (master) and Hall another; Garden is on the other server.
class PlayersPickerTest : public PickersTest {
protected:
    void SetUp() override {
        PickersTest::SetUp();
        if (HasFatalFailure()) return;
        kitchen = playerOn(current.get(), 1, "Kitchen");
        study = playerOn(current.get(), 2, "Study");
        office = playerOn(current.get(), 3, "Office");
        bath = playerOn(current.get(), 4, "Bath");
        hall = playerOn(current.get(), 5, "Hall");
        garden = playerOn(away.get(), 6, "Garden");
        groupOf({kitchen, study, office});
        groupOf({bath, hall});
        HVPlayer::setCurrentPlayer(kitchen);
        ASSERT_TRUE(quietAndCleared());
    }
    MPAVSelectPlayers& open(const std::vector<std::string>& checkedIDs, HVServer& target, HVPlayer* tapped) {
        return push(std::make_shared<MPAVSelectPlayers>(checked(checkedIDs), *page, target, tapped));
    }
    // The player comes to the other server, as its status there would say.
    HVPlayer* showsUpThere(HVPlayer* player) { return HVPlayer::HVPlayerWithID(player->playerID(), away.get()); }

    HVPlayer *kitchen = nullptr, *study = nullptr, *office = nullptr, *bath = nullptr, *hall = nullptr,
             *garden = nullptr;
};

TEST_F(PlayersPickerTest, DoneMovesTheCheckedPlayersAndRegroupsThemThere) {
    MPAVSelectPlayers& picker =
        open({kitchen->playerID(), study->playerID(), office->playerID(), hall->playerID()}, *away, garden);
    picker.dismissDone();
    ASSERT_TRUE(quiet());
    for (HVPlayer* moved : {kitchen, study, office, hall}) EXPECT_EQ(sentHere(moved), Sent{"connect 127.0.0.2"});
    EXPECT_EQ(sentHere(bath), Sent{});
    EXPECT_EQ(HVServer::currentServer(), away.get());
    EXPECT_EQ(HVPlayer::currentPlayer(), garden);
    EXPECT_TRUE(popped());

    // There, once its stream is back as the current server's, the master's
    // group takes its members back as they show up; Hall's master stayed
    // behind, so Hall stays alone.
    ASSERT_TRUE(runUntil([&] { return subscribed(*away); }));
    showsUpThere(kitchen);
    HVSyncedPlaylist* group = groupOf({kitchen});
    for (HVPlayer* member : {study, office, hall}) showsUpThere(member);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(group->players(), (std::vector<HVPlayer*>{kitchen, study, office}));
    EXPECT_EQ(sentThere(kitchen), (Sent{"sync " + study->playerID(), "sync " + office->playerID()}));
    EXPECT_NE(hall->syncedPlaylist(), group);
}

TEST_F(PlayersPickerTest, SelectAllChecksEveryKnownPlayerAndDoneMovesAllThatAreElsewhere) {
    MPAVSelectPlayers& picker = open({}, *away, garden);
    picker.doSelectAll();
    for (HVPlayer* player : HVPlayer::allPlayers()) EXPECT_TRUE(picker.isChecked(player->playerID()));
    picker.dismissDone();
    ASSERT_TRUE(quiet());
    for (HVPlayer* moved : {kitchen, study, office, bath, hall}) EXPECT_EQ(sentHere(moved), Sent{"connect 127.0.0.2"});
    EXPECT_EQ(sentThere(garden), Sent{});
}

TEST_F(PlayersPickerTest, ATapOnAPlayerRowFlipsItsCheckAndTheUnselectButtonFollows) {
    MPAVSelectPlayers& picker = open({}, *away, nullptr);
    picker.viewWillAppear(false);
    ASSERT_EQ(picker.toolbarItems().size(), 4u);
    const auto& unselect = picker.toolbarItems()[2];
    EXPECT_FALSE(unselect->isEnabled());
    // The servers listed: the current one (rows 0 to 6), then the other (7 to 9).
    tapRow(picker, 8);
    EXPECT_TRUE(picker.isChecked(garden->playerID()));
    EXPECT_TRUE(unselect->isEnabled());
    tapRow(picker, 7);  // the server's own row: nothing
    tapRow(picker, 8);
    EXPECT_FALSE(picker.isChecked(garden->playerID()));
    EXPECT_FALSE(unselect->isEnabled());
    EXPECT_FALSE(navigation->isToolbarHidden());
}

// A receiver has no server to hand it over: it is pointed at the target by UDAP.
TEST_F(PlayersPickerTest, DoneSendsACheckedReceiverToTheTargetByUdap) {
    open({kReceiverID}, *away, garden).dismissDone();
    EXPECT_EQ(receiverConnections(), std::vector<std::string>{"127.0.0.2"});
    ASSERT_TRUE(quiet());
    EXPECT_EQ(HVServer::currentServer(), away.get());
}

// The target server is held weakly: once it is gone, Done changes nothing.
TEST_F(PlayersPickerTest, DoneOnlyLeavesOnceTheTargetServerIsGone) {
    auto gone = HVServer::dummyServer("http://127.0.0.9:9000");
    MPAVSelectPlayers& picker = open({study->playerID()}, *gone, garden);
    gone.reset();
    picker.dismissDone();
    ASSERT_TRUE(quiet());
    EXPECT_EQ(sentHere(study), Sent{});
    EXPECT_EQ(HVServer::currentServer(), current.get());
    EXPECT_EQ(HVPlayer::currentPlayer(), kitchen);
    EXPECT_TRUE(popped());
}

// Opened from the server's own row there is no player to make current.
TEST_F(PlayersPickerTest, DoneFromTheServerRowKeepsACurrentPlayer) {
    open({study->playerID()}, *away, nullptr).dismissDone();
    EXPECT_EQ(HVServer::currentServer(), away.get());
    EXPECT_EQ(HVPlayer::currentPlayer(), kitchen);
}

TEST_F(PlayersPickerTest, APlayerRemovedWhileThePickerHoldsItsIdIsSkipped) {
    MPAVSelectPlayers& picker = open({study->playerID(), office->playerID()}, *away, study);
    study->removeFromPlayers();
    RunLoop::main().drain();
    picker.dismissDone();
    ASSERT_TRUE(quiet());
    EXPECT_EQ(sentHere(office), Sent{"connect 127.0.0.2"});
    EXPECT_EQ(HVPlayer::currentPlayer(), kitchen);
}

TEST(MPAVSelectHeaderTest, TheHeaderGrowsWithItsTextUpTo140Points) {
    auto height = [](const std::string& text) { return MPAVSelectBase::headerViewWithText(text)->frame().size.height; };
    EXPECT_EQ(height(""), 20);
    double oneLine = height("Music Source");
    EXPECT_GT(oneLine, 30);
    EXPECT_LT(oneLine, 45);
    std::string longText;
    for (int words = 0; words < 80; ++words) longText += "synchronise ";
    EXPECT_EQ(height(longText), 140);
    EXPECT_EQ(MPAVSelectBase::headerViewWithText(longText)->subviews()[0]->frame().size.height, 120);
}

}  // namespace
}  // namespace hv
