// The players page's editing mode: check marks and the toolbar's rules, the
// unsynchronise confirmation, the pickers it hands the marks to, and what a
// dragged row sends, on players of the fake music server, with the page in
// the panel's popover on the driven clock.

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Classes/nowplaying/MPAVSelectPlayers.h"
#include "Classes/nowplaying/MPAVSelectPlaylist.h"
#include "Classes/nowplaying/MPAVSelectServer.h"
#include "Classes/nowplaying/NPUIMultiStateButton.h"
#include "Classes/server/HVUDAP.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/ActionSheet.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TextLayout.h"
#include "Platform/UI/Toolbar.h"
#include "Platform/UI/ViewRenderer.h"
#include "tests/nowplaying/MultiPlayerTestSupport.h"
#include "tests/support/FakeUdapReceiver.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

// ReceiverDropTest looks this id up twice: without a server for the waiting receiver, then with
// the current server for its arrival there.
constexpr const char* kEditingReceiverID = "02:00:00:0a:0b:0c";

// The page open in the panel's popover, in editing mode when asked.
class MultiPlayerEditingTest : public MultiPlayerTest {
protected:
    // Editing is switched on without animation after the page is open, and settle() runs before a
    // test touches a row.
    void show(bool editing = true) {
        openPage();
        if (editing) page().setEditing(true, false);
        settle();
    }
    // Scrolls first, so that the row is on screen when its cell is asked for. The result can be
    // null, which drag() and tapRow() assert against.
    TableViewCell* cell(int section, int row) {
        table().scrollToRowAtIndexPath({section, row}, TableViewScrollPosition::None, false);
        return table().cellForRowAtIndexPath({section, row});
    }
    // The names of the groups in order, members joined by "+".
    static std::vector<std::string> groups() {
        // Built from the model and not from the table; Kitchen and Study in one group followed by
        // Bath alone give {"Kitchen+Study", "Bath"}.
        std::vector<std::string> names;
        for (HVSyncedPlaylist* each : HVSyncedPlaylist::allSyncedPlaylists()) {
            std::string text;
            for (HVPlayer* member : each->players()) text += (text.empty() ? "" : "+") + member->name();
            names.push_back(text);
        }
        return names;
    }
    // The row at one index path dragged by its reorder control onto the row at the other.
    void drag(const IndexPath& from, const IndexPath& onto) {
        // An index path is section, then row. Both cells are looked up before the drag starts, as
        // the driver works on the views themselves.
        TableViewCell* moved = cell(from[0], from[1]);
        TableViewCell* target = cell(onto[0], onto[1]);
        ASSERT_TRUE(moved && target);
        ASSERT_TRUE(driver->moveRow(*moved, *target)) << driver->problem();
    }
    // The table row of the player's row in the groups.
    static int rowOf(const HVPlayer* wanted) {
        // A path of three parts stands for a player; spacer and title rows are passed over. For
        // groupOfThree() alone in the list, row 0 is the spacer and row 1 the title, so Kitchen is
        // at 2, Study at 3 and Bath at 4. A player in no group gives -1.
        for (int row = 0; row < HVSyncedPlaylist::rows(); ++row) {
            IndexPath path = HVSyncedPlaylist::indexPath4Row(row);
            if (path.size() == 3 && HVSyncedPlaylist::player4IndexPath(path) == wanted) return row;
        }
        return -1;
    }
    // Found by accessibility label, so a test doesn't depend on the item's place in the toolbar;
    // null when no item has that label.
    BarButtonItem* item(const std::string& label) {
        for (const auto& each : wrapper()->toolbar().items())
            if (each->accessibilityLabel() == label) return each.get();
        return nullptr;
    }
    // Move, unselect, synchronise, unsynchronise: "1" enabled, "0" not.
    std::string enabledItems() {
        // An item that is absent counts as "0" too. "1101" reads: move, unselect and unsynchronise
        // enabled, synchronise not.
        std::string text;
        for (const char* label : {"Move Players to different server", "Unselect all", "Synchronize", "Unsync"})
            text += item(label) && item(label)->isEnabled() ? "1" : "0";
        return text;
    }
    NPUIMultiStateButton& selectButton() {
        // The button is the custom view of the toolbar's first item. Casting to a reference throws
        // if another kind of view sits there, which fails the test at once.
        return dynamic_cast<NPUIMultiStateButton&>(*wrapper()->toolbar().items().front()->customView());
    }
    void tapRow(int section, int row) {
        // A failed ASSERT leaves just this helper, not the test that called it, so callers wrap it
        // in ASSERT_NO_FATAL_FAILURE to stop as well.
        TableViewCell* shown = cell(section, row);
        ASSERT_TRUE(shown) << "no row " << section << "," << row;
        ASSERT_TRUE(driver->tap(*shown)) << driver->problem();
    }
    // Server B with one player, Patio.
    HVServer* addOtherServer() {
        // The member holds a shared reference to the server for the rest of the test, while
        // callers work with the plain pointer.
        b = otherServer();
        player(40, "Patio", b.get());
        return b.get();
    }
    // Kitchen, Study and Bath in one group, Kitchen its master.
    std::array<HVPlayer*, 3> groupOfThree() {
        std::array<HVPlayer*, 3> members = {player(1, "Kitchen"), player(2, "Study"), player(3, "Bath")};
        groupOf({members.begin(), members.end()});
        return members;
    }
    // The table shows the model's rows.
    void expectRowsOfModel() {
        // Section 0 holds the groups and section 1 the players counted by unconRows(). A drop
        // changes table and model separately, so the counts are compared after it to show that
        // both arrived at the same rows.
        EXPECT_EQ(table().numberOfRowsInSection(0), HVSyncedPlaylist::rows());
        EXPECT_EQ(table().numberOfRowsInSection(1), HVPlayer::unconRows());
    }

    // Empty until addOtherServer() fills it. Some tests name their own plain pointer b as well,
    // which hides this one.
    std::shared_ptr<HVServer> b;
};

TEST_F(MultiPlayerEditingTest, EditingClearsTheMarksAndHandsThePanelItsState) {
    HVPlayer* kitchen = player(1, "Kitchen");
    player(2, "Study");
    show(false);
    for (bool editing : {true, false}) {
        SCOPED_TRACE(editing ? "entering" : "leaving");
        // Marked anew before each toggle, so that the clearing is seen both on entering and on
        // leaving.
        page().setCheckedState(true, kitchen->playerID());
        page().doToggleEdit();
        EXPECT_FALSE(page().isChecked(kitchen->playerID()));
        EXPECT_EQ(table().isEditing(), editing);
        EXPECT_EQ(panel->isEditing(), editing) << "the panel's own controls wait while the page edits";
        EXPECT_EQ(page().editButtonItem()->accessibilityLabel(), editing ? "Done Editing" : "Edit");
        EXPECT_EQ(wrapper()->isToolbarHidden(), !editing);
    }
}

TEST_F(MultiPlayerEditingTest, LeavingThePageOrComingBackToItShowsNoToolbarOutsideEditing) {
    player(1, "Kitchen");
    show(true);
    // Called directly, as if the page were being left; editing has to end with it, since the
    // checks after the pop below expect no toolbar outside editing.
    page().viewWillDisappear(false);
    EXPECT_FALSE(table().isEditing());
    EXPECT_TRUE(wrapper()->isToolbarHidden());

    // A screen pushed over the page shows its own toolbar, and leaves it.
    wrapper()->pushViewController(std::make_shared<ViewController>(), false);
    // The pushed screen turns the shared wrapper's toolbar on, and the page must hide it again
    // when it comes back to the top.
    wrapper()->setToolbarHidden(false, false);
    advance(0.5);
    wrapper()->popViewControllerAnimated(false);
    advance(0.5);
    EXPECT_TRUE(wrapper()->isToolbarHidden());
}

TEST_F(MultiPlayerEditingTest, TheCheckedPlayersEnableTheToolbarItems) {
    HVPlayer* kitchen = player(1, "Kitchen");
    HVPlayer* study = player(2, "Study");
    HVPlayer* garden = player(3, "Garden");
    HVPlayer* bath = player(4, "Bath");
    // Kitchen and Study share a group while Garden and Bath are each alone, which gives the cases
    // both grouped and single players to mix.
    groupOf({kitchen, study});
    struct Case {
        std::vector<HVPlayer*> checked;
        const char* enabled;  // move, unselect, synchronise, unsynchronise
    };
    // Moving and unselecting need one checked player. Synchronising needs checked players from
    // more than one group: Garden with Bath will do, Kitchen with Study won't, as they are
    // together already. Unsynchronising needs a checked player who shares a group, so Garden alone
    // gives "1100" and Kitchen alone "1101".
    const std::vector<Case> cases = {
        {{}, "0000"},
        {{garden}, "1100"},
        {{kitchen}, "1101"},
        {{kitchen, study}, "1101"},
        {{garden, bath}, "1110"},
        {{study, garden}, "1111"},
    };
    show(true);
    for (const Case& each : cases) {
        // A tap flips a mark, so marks left from the case before would be taken off instead of
        // set.
        page().doUnselectAll();
        for (HVPlayer* checked : each.checked) ASSERT_NO_FATAL_FAILURE(tapRow(0, rowOf(checked)));
        for (HVPlayer* checked : each.checked) EXPECT_TRUE(page().isChecked(checked->playerID()));
        EXPECT_EQ(enabledItems(), each.enabled) << each.checked.size() << " checked";
    }
    EXPECT_FALSE(table().indexPathForSelectedRow()) << "a tap while editing checks, it does not select";
}

// The mode names what the next tap will select: "top" the current server's player, "bottom" the
// other server's, "all" both, and then "top" again. Each tap replaces the marks instead of adding
// to them, which is why Kitchen is unchecked after the second.
TEST_F(MultiPlayerEditingTest, TheSelectButtonStepsThroughWhatThereIsToSelect) {
    HVPlayer* kitchen = player(1, "Kitchen");
    addOtherServer();
    HVPlayer* patio = HVPlayer::findPlayer(idOf(40));
    show(true);
    NPUIMultiStateButton& select = selectButton();
    EXPECT_EQ(select.mode().str(), "top");

    ASSERT_TRUE(driver->tap(select)) << driver->problem();
    EXPECT_TRUE(page().isChecked(kitchen->playerID()));
    EXPECT_FALSE(page().isChecked(patio->playerID()));
    EXPECT_EQ(select.mode().str(), "bottom");

    ASSERT_TRUE(driver->tap(select)) << driver->problem();
    EXPECT_FALSE(page().isChecked(kitchen->playerID()));
    EXPECT_TRUE(page().isChecked(patio->playerID()));
    EXPECT_EQ(select.mode().str(), "all");

    ASSERT_TRUE(driver->tap(select)) << driver->problem();
    EXPECT_TRUE(page().isChecked(kitchen->playerID()));
    EXPECT_TRUE(page().isChecked(patio->playerID()));
    EXPECT_EQ(select.mode().str(), "top");
}

TEST_F(MultiPlayerEditingTest, WithNothingToSelectTheSelectButtonRestsOnTop) {
    // The current server has no players here, so Patio on the other server is all there is to
    // select until that section is hidden.
    addOtherServer();
    show(true);
    // The other servers hidden by their header's Details button.
    auto header = page().viewForHeaderInSection(table(), 2);
    ASSERT_TRUE(header);
    // Goes through the header's own Details control, found by its tag, because the page's handler
    // takes the control that was touched.
    page().toggleServerDisplay(dynamic_cast<Control&>(*header->viewWithTag(MPBase::kDetailsTag)));
    EXPECT_FALSE(wrapper()->toolbar().items().front()->isEnabled());
    EXPECT_EQ(selectButton().mode().str(), "top");
    EXPECT_EQ(enabledItems(), "0000");
}

// The label inside the view that shows the text; nullptr for none.
Label* labelShowing(View& view, const std::string& text) {
    // The view itself is tried first, then its subviews depth first; the text must match in full,
    // and the first match wins.
    if (auto* label = dynamic_cast<Label*>(&view); label && label->text() == text) return label;
    for (const auto& sub : view.subviews())
        if (Label* found = labelShowing(*sub, text)) return found;
    return nullptr;
}

TEST_F(MultiPlayerEditingTest, UnsynchronisingAsksWithTheNamesThenSendsForEachCheckedPlayer) {
    auto [kitchen, study, bath] = groupOfThree();
    show(true);
    forgetSent();
    // Kitchen and Study are checked again in the second pass because the marks are cleared as soon
    // as the question opens, even if it is then cancelled.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_NO_FATAL_FAILURE(tapRow(0, rowOf(kitchen)));
        ASSERT_NO_FATAL_FAILURE(tapRow(0, rowOf(study)));
        item("Unsync")->trigger();
        ActionSheet* sheet = page().pendingConfirmation();
        // The sheet is taken from the page before it is answered; without a pending question there
        // would be nothing to dismiss below.
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->title(), "Do you want to unsync the following players?\nKitchen\nStudy");
        // The question is drawn whole, the names on their lines, inside its label.
        Label* question = labelShowing(*sheet, sheet->title());
        ASSERT_TRUE(question);
        // Drawing the label fills its record of drawn strings, which the checks below read; the
        // image itself isn't needed.
        ViewRenderer::renderToImage(*question);
        ASSERT_EQ(question->drawnStrings().size(), 1u);
        const DrawnString& drawn = question->drawnStrings()[0];
        ASSERT_TRUE(drawn.layout);
        EXPECT_EQ(drawn.layout->shownLines(),
                  (std::vector<std::string>{"Do you want to unsync the following players?", "Kitchen", "Study"}));
        // The text's lower edge must lie within the label, or the last name would be cut off.
        EXPECT_GE(question->bounds().height(), drawn.rect.maxY()) << drawn.rect;
        EXPECT_FALSE(page().isChecked(kitchen->playerID()));
        EXPECT_EQ(enabledItems(), "0000");
        // Cancel first, then OK.
        sheet->dismissWithClickedButtonIndex(pass == 0 ? sheet->cancelButtonIndex() : 0, false);
        advance(0.1);
        ASSERT_TRUE(waitUntilQuiet(fake, *server));
    }
    // One command each after two passes: the cancelled one sent nothing and the confirmed one sent
    // a single "sync -". Bath wasn't checked, so it sends nothing and is left alone in its group.
    EXPECT_EQ(sent(kitchen), std::vector<std::string>{"sync -"});
    EXPECT_EQ(sent(study), std::vector<std::string>{"sync -"});
    EXPECT_TRUE(sent(bath).empty());
    EXPECT_EQ(groups(), (std::vector<std::string>{"Bath", "Kitchen", "Study"}));
    expectRowsOfModel();
}

// A drop within the groups: the player dragged, from and onto which rows,
// the groups afterwards, and who sends which command ("@Name": that
// player's id; none for an empty sender).
struct GroupDrop {
    const char* what;
    // Rows as numbered before the drag, in the layout listed above the test below.
    int from, onto;
    std::vector<std::string> groupsAfter;
    const char* sender;
    const char* command;
};

// GoogleTest finds this by argument lookup and prints the case's description in a failure instead
// of the bytes of the struct.
void PrintTo(const GroupDrop& row, std::ostream* out) { *out << row.what; }

class GroupDropTest : public MultiPlayerEditingTest, public testing::WithParamInterface<GroupDrop> {};

// Groups, in order: Garden alone; Kitchen with Study; Bath alone.
//   row 0 spacer, 1 title, 2 Garden (last)
//   row 3 spacer, 4 title, 5 Kitchen, 6 Study (last)
//   row 7 spacer, 8 title, 9 Bath (last); row 10 closing
TEST_P(GroupDropTest, JoinsOrLeavesAGroupByWhereItLands) {
    const GroupDrop& drop = GetParam();
    player(1, "Garden");
    HVPlayer* kitchen = player(2, "Kitchen");
    HVPlayer* study = player(3, "Study");
    player(4, "Bath");
    groupOf({kitchen, study});
    ASSERT_EQ(groups(), (std::vector<std::string>{"Garden", "Kitchen+Study", "Bath"}));
    show(true);
    // What was sent while the groups were set up and the page opened is dropped, so the check
    // below sees the drag's commands alone.
    forgetSent();
    // Captures the log from before the drag on; a line with "TableView:" would mean that the table
    // objected to the rows it was given.
    LogCapture log;
    drag({0, drop.from}, {0, drop.onto});
    advance(0.6);
    EXPECT_EQ(groups(), drop.groupsAfter);
    for (HVPlayer* sender : HVPlayer::allPlayers()) {
        // Stays empty for everyone but the named sender, so a command sent by the wrong player
        // fails as well. An empty sender matches no player, and then nobody may send.
        std::vector<std::string> expected;
        std::string command = drop.command;
        // The name after "@" is replaced by that player's id: "sync @Study" becomes "sync "
        // followed by Study's id. A command without "@", such as "sync -", is compared as it
        // stands.
        if (size_t at = command.find('@'); at != std::string::npos)
            command = command.substr(0, at) + HVPlayer::findPlayerWithName(command.substr(at + 1))->playerID();
        if (sender->name() == drop.sender) expected.push_back(command);
        EXPECT_EQ(sent(sender), expected) << sender->name();
    }
    EXPECT_FALSE(log.contains("TableView:")) << "the drop's update matches the rows";
    expectRowsOfModel();
}

// A player who leaves a group sends "sync -" itself, while one who joins is named in a command
// sent by the master of the group it joins. Direction matters: title row 4 takes Garden into the
// group when it comes from above, but Bath, coming from below, ends up ahead of the group and
// stays alone. A lone player who stays alone changes its place in the list without any command.
INSTANTIATE_TEST_SUITE_P(
    Drops, GroupDropTest,
    testing::Values(
        GroupDrop{"up onto another group's spacer", 6, 0, {"Study", "Garden", "Kitchen", "Bath"}, "Study", "sync -"},
        GroupDrop{"up onto a player row", 6, 2, {"Garden+Study", "Kitchen", "Bath"}, "Garden", "sync @Study"},
        GroupDrop{"down onto a title row", 2, 4, {"Kitchen+Study+Garden", "Bath"}, "Kitchen", "sync @Garden"},
        GroupDrop{"down onto a spacer", 5, 7, {"Garden", "Kitchen", "Study", "Bath"}, "Kitchen", "sync -"},
        GroupDrop{"the only player up onto a title row", 9, 4, {"Garden", "Bath", "Kitchen+Study"}, "", ""},
        GroupDrop{"the only player down onto group k's last player", 2, 6, {"Kitchen+Study", "Bath", "Garden"}, "",
                  ""}),
    [](const testing::TestParamInfo<GroupDrop>& info) { return "Case" + std::to_string(info.index); });

TEST_F(MultiPlayerEditingTest, ADropOnItsOwnGroupSendsNothingAndPutsTheRowBack) {
    // The rows are 2, 3 and 4, so the first drag goes from 2 down onto 3 and the second from 4 up
    // onto 3.
    auto [kitchen, study, bath] = groupOfThree();
    show(true);
    forgetSent();
    LogCapture log;
    // The master down onto a member, a member up onto another.
    drag({0, rowOf(kitchen)}, {0, rowOf(study)});
    advance(0.6);
    drag({0, rowOf(bath)}, {0, rowOf(study)});
    advance(0.6);
    ASSERT_TRUE(waitUntilQuiet(fake, *server));
    for (HVPlayer* each : {kitchen, study, bath}) EXPECT_TRUE(sent(each).empty()) << each->name();
    // The order is unchanged too: a drop inside the group doesn't rearrange its members.
    EXPECT_EQ(groups(), std::vector<std::string>{"Kitchen+Study+Bath"});
    EXPECT_FALSE(log.contains("TableView:"));
    expectRowsOfModel();
    // The row is taken from the model and the cell from the table, so this shows that the dragged
    // row is back in its place; rfind with position 0 tests that the label starts with the name.
    EXPECT_EQ(cell(0, rowOf(kitchen))->accessibilityLabel().rfind("Kitchen", 0), 0u);
}

TEST_F(MultiPlayerEditingTest, ADropOnAnotherServerMovesAtOnceOnlyOverAConnectedStream) {
    HVPlayer* kitchen = player(1, "Kitchen");
    player(2, "Study");
    HVServer* b = addOtherServer();
    // Waits until the stream is up, so that the disconnect ends a live connection and the first
    // drops meet a server without one.
    ASSERT_TRUE(runUntil([&] { return b->notificationStream()->isConnected(); }));
    b->notificationStream()->disconnect(true);
    show(true);
    // From here on what Kitchen sends adds up over all three drags, so the single command expected
    // at the end also proves that the first two sent none.
    forgetSent();
    LogCapture log;

    // The first row of the other servers has no server above it.
    drag({0, rowOf(kitchen)}, {2, 0});
    advance(0.6);
    EXPECT_FALSE(page().pendingConfirmation());

    // Dropped onto row 1, the player lands below the other server's own row, and that server
    // becomes the target. Without a connected stream the page asks first.
    drag({0, rowOf(kitchen)}, {2, 1});
    advance(0.6);
    ActionSheet* sheet = page().pendingConfirmation();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "Do you want to connect the player \"Kitchen\" to " + b->name() +
                                  "?\nIf you don't have access to " + b->name() +
                                  " you may not be able to pull it back.\nNote: It may take up to a few minutes "
                                  "until your player disappears.");
    // Cancelling must leave the player where it is, so that the same drag can be repeated below.
    sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    ASSERT_TRUE(waitUntilQuiet(fake, *server));
    EXPECT_TRUE(sent(kitchen).empty());

    // With the stream connected again, the same drop goes through without a question and Kitchen
    // is told to connect to that server's host.
    b->notificationStream()->createStream();
    ASSERT_TRUE(runUntil([&] { return b->notificationStream()->isConnected(); }));
    drag({0, rowOf(kitchen)}, {2, 1});
    advance(0.6);
    EXPECT_FALSE(page().pendingConfirmation());
    ASSERT_TRUE(waitUntilQuiet(fake, *server));
    EXPECT_EQ(sent(kitchen), std::vector<std::string>{"connect " + b->host()});
    EXPECT_FALSE(log.contains("TableView:"));
    expectRowsOfModel();
}

TEST_F(MultiPlayerEditingTest, AnEventBetweenTheMoveAndItsDropWaitsForTheDrop) {
    HVPlayer* kitchen = player(1, "Kitchen");
    player(2, "Study");
    HVServer* b = addOtherServer();
    ASSERT_TRUE(runUntil([&] { return b->notificationStream()->isConnected(); }));
    b->notificationStream()->disconnect(true);
    show(true);
    LogCapture log;
    // The clock isn't advanced between this drag and the announcement, so the event arrives while
    // the drop is still waiting to be handled.
    drag({0, rowOf(kitchen)}, {2, 1});
    page().announcePlayersReordered();
    advance(0.1);
    // The table has already taken Kitchen's row out of section 0 while the model still counts it,
    // hence one row fewer. Reloading now would bring the table in line too early and upset the
    // drop that follows.
    EXPECT_EQ(table().numberOfRowsInSection(0), HVSyncedPlaylist::rows() - 1) << "the moved row stays until the drop";
    // Together with the 0.1 above this makes the 0.6 seconds that the other tests give a drop.
    // After it the question is open and the table agrees with the model again.
    advance(0.5);
    EXPECT_TRUE(page().pendingConfirmation());
    EXPECT_FALSE(log.contains("TableView:"));
    expectRowsOfModel();
}

TEST_F(MultiPlayerEditingTest, APickerKeepsTheMarksItWasGivenWhileThePageClearsItsOwn) {
    HVPlayer* kitchen = player(1, "Kitchen");
    HVPlayer* study = player(2, "Study");
    HVPlayer* waiting = receiver(9, "Receiver");
    show(true);
    ASSERT_NO_FATAL_FAILURE(tapRow(0, rowOf(kitchen)));
    ASSERT_NO_FATAL_FAILURE(tapRow(0, rowOf(study)));
    // Both marks are handed over as the picker opens. The page then clears its own, so the picker
    // must not depend on the page's marks afterwards.
    item("Synchronize")->trigger();
    advance(0.5);
    auto* syncPicker = dynamic_cast<MPAVSelectPlaylist*>(wrapper()->topViewController());
    ASSERT_TRUE(syncPicker);
    // The popover grows to show the picker's rows under its navigation bar.
    settle();
    // The wrapper must hold the whole list and the navigation bar above it, so that the picker's
    // rows fit without scrolling.
    EXPECT_GE(wrapper()->view().frame().height(),
              syncPicker->tableView().contentSize().height + wrapper()->navigationBar().frame().height());
    EXPECT_TRUE(syncPicker->isModalInPopover());
    EXPECT_TRUE(syncPicker->getAllSelections().objectForKey(kitchen->playerID()).boolValue());
    EXPECT_TRUE(syncPicker->getAllSelections().objectForKey(study->playerID()).boolValue());
    EXPECT_FALSE(page().isChecked(kitchen->playerID()));
    // The left button closes the picker, which puts the page back on top for the second half of
    // the test.
    syncPicker->navigationItem().leftBarButtonItem()->trigger();
    advance(0.5);
    ASSERT_EQ(wrapper()->topViewController(), &page());

    // Outside editing a receiver's row hands the move picker that receiver
    // alone; the page's marks stay.
    page().setEditing(false, false);
    advance(0.5);
    // Set after editing has ended, because leaving it clears the marks. Kitchen's mark is there to
    // show that it is neither handed to the move picker nor lost.
    page().setCheckedState(true, kitchen->playerID());
    ASSERT_NO_FATAL_FAILURE(tapRow(1, 0));
    advance(0.5);
    auto* movePicker = dynamic_cast<MPAVSelectServer*>(wrapper()->topViewController());
    ASSERT_TRUE(movePicker);
    EXPECT_EQ(movePicker->getAllSelections().entries().size(), 1u);
    EXPECT_TRUE(movePicker->getAllSelections().objectForKey(waiting->playerID()).boolValue());
    EXPECT_TRUE(page().isChecked(kitchen->playerID()));
}

TEST_F(MultiPlayerEditingTest, AnotherServersRowOpensThePlayersPickerWithTheCurrentGroup) {
    HVPlayer* kitchen = player(1, "Kitchen");
    HVPlayer* study = player(2, "Study");
    player(3, "Bath");
    groupOf({kitchen, study});
    // Study is made current though Kitchen is the master, so the picker must be given the whole
    // group of the current player and not just that player. Bath is in no group with them and must
    // be missing.
    HVPlayer::setCurrentPlayer(study);
    HVServer* b = addOtherServer();
    show(false);
    // Row 0 of section 2 is the other server's own row, so the picker gets a target server but no
    // target player.
    ASSERT_NO_FATAL_FAILURE(tapRow(2, 0));
    advance(0.5);
    auto* picker = dynamic_cast<MPAVSelectPlayers*>(wrapper()->topViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->targetServer(), b);
    EXPECT_EQ(picker->targetPlayer(), nullptr);
    EXPECT_TRUE(picker->navigationItem().rightBarButtonItem());
    const Value& given = picker->getAllSelections();
    EXPECT_EQ(given.entries().size(), 2u);
    EXPECT_TRUE(given.objectForKey(kitchen->playerID()).boolValue());
    EXPECT_TRUE(given.objectForKey(study->playerID()).boolValue());
}

// A receiver's row dragged into the groups points it at the current server
// by UDAP; dropped on a player row it also joins that player's group once it
// shows up there. Rows: 0 spacer, 1 title, 2 Kitchen (last), 3 closing.
class ReceiverDropTest : public MultiPlayerEditingTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        MultiPlayerEditingTest::SetUp();
        // The handler is set before the receiver starts, and the list it fills is locked because
        // the test reads it from its own thread.
        udap.setConnectHandler([this](const FakeUdapDevice&, const std::string& address) {
            std::lock_guard lock(connectedMutex);
            connectedTo.push_back(address);
        });
        ASSERT_TRUE(udap.start());
        // The port is known once the receiver has started, so HVUDAP is pointed at it only now.
        HVUDAP::setPort(udap.port());
    }
    void TearDown() override {
        // The page and its server go first, then HVUDAP's class-wide port is reset for later
        // tests, and the receiver stops last.
        MultiPlayerEditingTest::TearDown();
        HVUDAP::resetClassStateForTesting();
        udap.stop();
    }
    std::vector<std::string> connections() {
        // Waits for the first address, then copies the list under the lock. The condition takes
        // the lock itself, so it must not be held here; std::mutex can't be locked twice by one
        // thread. If nothing arrives, the list is empty and the caller's comparison fails.
        udap.waitFor([&] {
            std::lock_guard lock(connectedMutex);
            return !connectedTo.empty();
        }, kPatience);
        std::lock_guard lock(connectedMutex);
        return connectedTo;
    }

    FakeUdapReceiver udap;
    std::mutex connectedMutex;
    std::vector<std::string> connectedTo;
};

TEST_P(ReceiverDropTest, ConnectsToTheCurrentServerAndJoinsOnlyAPlayersGroup) {
    int onto = GetParam();
    // Row 1 is the title of Kitchen's group and row 2 is Kitchen; only the drop on the player asks
    // to join.
    bool joins = onto == 2;
    HVPlayer* kitchen = player(1, "Kitchen");
    // Created without a server, the receiver is listed in section 1, from where it is dragged.
    HVPlayer* waiting = HVPlayer::HVPlayerWithID(kEditingReceiverID, nullptr);
    waiting->setName("Receiver");
    show(true);
    forgetSent();
    drag({1, 0}, {0, onto});
    advance(0.6);
    EXPECT_EQ(connections(), std::vector<std::string>{"127.0.0.1"});
    expectRowsOfModel();
    // The same id now turns up on the current server, as it would once the receiver has connected.
    // The join can't happen before this, so membership is checked only afterwards.
    HVPlayer::HVPlayerWithID(kEditingReceiverID, server.get());
    EXPECT_EQ(kitchen->syncedPlaylist()->isMember(waiting), joins);
    // Kitchen is the group's master and sends the one command that takes the receiver in; after a
    // drop on the title it sends nothing.
    EXPECT_EQ(sent(kitchen).size(), joins ? 1u : 0u);
}

// The two rows differ only in the joining: both drops must connect the receiver to the current
// server.
INSTANTIATE_TEST_SUITE_P(TitleOrPlayerRow, ReceiverDropTest, testing::Values(1, 2));

}  // namespace
}  // namespace hv
