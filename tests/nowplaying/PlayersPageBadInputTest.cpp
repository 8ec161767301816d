// The players page and its pickers given what a server may report or do
// while they show: players without a name or model, servers without
// players, many players, players and servers that go, sync reports naming
// players nobody knows. Nothing crashes, nothing is sent to the wrong
// player, and the table keeps matching its data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/nowplaying/MPAVSelectPlayers.h"
#include "Classes/nowplaying/MPAVSelectPlaylist.h"
#include "Classes/nowplaying/MPAVSelectServer.h"
#include "Platform/UI/Control.h"
#include "tests/nowplaying/PickerTestSupport.h"

namespace hv {
namespace {

class PlayersPageBadInputTest : public PickersTest {
protected:
    void SetUp() override {
        PickersTest::SetUp();
        if (HasFatalFailure()) return;
        navigation->view().setFrame({0, 0, 347, 1100});
        page->viewWillAppear(false);
        page->viewDidAppear(false);
    }
    // The page after its pending reload, laid out.
    TableView& shown() {
        RunLoop::main().drain();
        TableView& table = page->tableView();
        table.layoutIfNeeded();
        return table;
    }
    // The table's rows are those its data source counts.
    void expectRowsMatchTheModel() {
        TableView& table = shown();
        for (int section = 0; section < 3; ++section)
            EXPECT_EQ(table.numberOfRowsInSection(section), page->numberOfRowsInSection(table, section)) << section;
    }
    // The cell showing the row of the player of that name (its label starts with it).
    TableViewCell* rowOf(const std::string& name) {
        for (TableViewCell* cell : shown().visibleCells())
            if (cell->accessibilityLabel().rfind(name + ".", 0) == 0) return cell;
        return nullptr;
    }
    HVPlayer* alone(HVPlayer* player) {
        groupOf({player});
        return player;
    }
};

TEST_F(PlayersPageBadInputTest, PlayersWithoutNameOrModelAndAServerWithoutPlayersShowAsRows) {
    HVPlayer* nameless = alone(HVPlayer::HVPlayerWithID(pickerPlayerID(1), current.get()));
    HVPlayer::HVPlayerWithID(pickerPlayerID(2), away.get());
    waiting->setName("");
    HVServer::initWithURLString("127.0.0.3:1");
    page->reload();
    expectRowsMatchTheModel();
    EXPECT_EQ(shown().numberOfRowsInSection(0), 4);
    EXPECT_EQ(shown().numberOfRowsInSection(1), 1);
    // The other server's block of one player, the empty server's one row, the end.
    EXPECT_EQ(shown().numberOfRowsInSection(2), 5);
    Value checkedIDs = Value::dictionary({{Value(nameless->playerID()), Value::boolean(true)},
                                          {Value(pickerPlayerID(2)), Value::boolean(true)},
                                          {Value(kReceiverID), Value::boolean(true)}});
    push(std::make_shared<MPAVSelectPlaylist>(checkedIDs, *page));
    push(std::make_shared<MPAVSelectServer>(checkedIDs, *page));
    push(std::make_shared<MPAVSelectPlayers>(checkedIDs, *page, *away, nullptr));
    EXPECT_EQ(navigation->viewControllers().size(), 4u);
}

TEST_F(PlayersPageBadInputTest, TwoHundredPlayersShowToTheLastRow) {
    for (int n = 0; n < 200; ++n) alone(playerOn(current.get(), n, "Player " + std::to_string(n)));
    for (int n = 200; n < 400; ++n) playerOn(away.get(), n, "Player " + std::to_string(n));
    page->reload();
    TableView& table = shown();
    EXPECT_EQ(table.numberOfRowsInSection(0), 1 + 200 * 3);
    EXPECT_EQ(table.numberOfRowsInSection(2), 1 + 202);
    table.scrollToRowAtIndexPath({2, 200}, TableViewScrollPosition::Bottom, false);
    EXPECT_NE(rowOf("Player 398"), nullptr);
    auto& picker = push(std::make_shared<MPAVSelectPlayers>(Value::dictionary(), *page, *away, nullptr));
    picker.doSelectAll();
    EXPECT_TRUE(picker.isChecked(pickerPlayerID(399)));
}

// Removed, the player's row may still be on screen for a moment: its
// controls then reach nobody, least of all the player that moved up into
// its place.
TEST_F(PlayersPageBadInputTest, APlayerRemovedWhileItsRowShowsIsNotMistakenForAnother) {
    HVPlayer* kitchen = alone(playerOn(current.get(), 1, "Kitchen"));
    HVPlayer* study = alone(playerOn(current.get(), 2, "Study"));
    HVPlayer* office = alone(playerOn(current.get(), 3, "Office"));
    for (HVPlayer* player : {kitchen, study, office}) player->setPower(SwitchOn);
    page->reload();
    TableViewCell* row = rowOf("Study");
    ASSERT_NE(row, nullptr);
    auto* power = dynamic_cast<Control*>(row->viewWithTag(MPBase::kPowerTag));
    ASSERT_NE(power, nullptr);
    ASSERT_TRUE(quietAndCleared());
    study->removeFromPlayers();
    power->sendActionsForControlEvents(TouchUpInside);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(sentHere(office), Sent{});
    EXPECT_EQ(sentHere(kitchen), Sent{});
    expectRowsMatchTheModel();
    EXPECT_EQ(rowOf("Study"), nullptr);
}

TEST_F(PlayersPageBadInputTest, APlayerRemovedWhileItsDropIsPendingSendsNothing) {
    HVPlayer* kitchen = alone(playerOn(current.get(), 1, "Kitchen"));
    HVPlayer* study = alone(playerOn(current.get(), 2, "Study"));
    HVPlayer* office = alone(playerOn(current.get(), 3, "Office"));
    page->reload();
    page->setEditing(true, false);
    advance(0.5);
    TableView& table = shown();
    ASSERT_TRUE(quietAndCleared());
    // Study's row (5) onto Kitchen's (2): Study would join Kitchen's group.
    page->moveRowAtIndexPath(table, {0, 5}, {0, 2});
    study->removeFromPlayers();
    advance(0.5);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(sentHere(kitchen), Sent{});
    EXPECT_EQ(sentHere(office), Sent{});
    expectRowsMatchTheModel();
}

// A sync report may name players this client never heard of: they are left
// out and the rest still forms its group.
TEST_F(PlayersPageBadInputTest, SyncReportsNamingUnknownPlayersLeaveThemOut) {
    HVPlayer* kitchen = alone(playerOn(current.get(), 1, "Kitchen"));
    HVPlayer* study = alone(playerOn(current.get(), 2, "Study"));
    HVPlayer* office = alone(playerOn(current.get(), 3, "Office"));
    page->reload();
    shown();
    Value kitchens = Value::dictionary(
        {{"sync_master", Value(kitchen->playerID())},
         {"sync_slaves", Value(pickerPlayerID(77) + "," + study->playerID() + "," + pickerPlayerID(78))}});
    kitchen->playerUpdate(kitchens);
    study->playerUpdate(kitchens);
    // Its master and its only member unknown.
    office->playerUpdate(
        Value::dictionary({{"sync_master", Value(pickerPlayerID(79))}, {"sync_slaves", Value(pickerPlayerID(80))}}));
    expectRowsMatchTheModel();
    EXPECT_EQ(shown().numberOfRowsInSection(0), 1 + (2 + 2) + (2 + 1));
    EXPECT_EQ(kitchen->syncedPlaylist()->players(), (std::vector<HVPlayer*>{kitchen, study}));
    EXPECT_EQ(office->syncedPlaylist()->players(), std::vector<HVPlayer*>{office});
}

// The synchronise picker lists the groups of the checked players; a group
// that ends while it shows is left out, and the rest still works.
TEST_F(PlayersPageBadInputTest, AGroupThatEndsWhileTheSynchronisePickerShowsIsLeftOut) {
    HVPlayer* kitchen = alone(playerOn(current.get(), 1, "Kitchen"));
    HVPlayer* study = alone(playerOn(current.get(), 2, "Study"));
    HVPlayer* office = alone(playerOn(current.get(), 3, "Office"));
    auto& picker = push(std::make_shared<MPAVSelectPlaylist>(
        Value::dictionary({{Value(study->playerID()), Value::boolean(true)},
                           {Value(office->playerID()), Value::boolean(true)},
                           {Value(kitchen->playerID()), Value::boolean(true)}}),
        *page));
    ASSERT_EQ(picker.playlists().size(), 3u);
    ASSERT_TRUE(quietAndCleared());
    study->removeFromPlayers();
    RunLoop::main().drain();
    ASSERT_EQ(picker.playlists().size(), 2u);
    EXPECT_EQ(picker.numberOfRowsInSection(picker.tableView(), 0), 1 + 3 + 3);
    tapRow(picker, 1);  // now Office's group
    ASSERT_TRUE(quiet());
    EXPECT_EQ(sentHere(office), Sent{"sync " + kitchen->playerID()});
    EXPECT_TRUE(popped());
}

}  // namespace
}  // namespace hv
