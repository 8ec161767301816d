// The current playlist's commands: a tap plays a track, and while editing
// checked tracks are deleted together, a track is dragged to a new place,
// or the playlist is cleared. Each goes over the wire to the fake server,
// whose playlist the page's rows must then match.

#include "PlaylistTestSupport.h"
#include "Classes/nowplaying/NPBigPlaylistCellContent.h"
#include "Platform/UI/ActionSheet.h"
#include "Platform/UI/BarButtonItem.h"

namespace hv {
namespace {

class NPUIPlaylistEditTest : public PlaylistTest {
protected:
    void startEditing() {
        page->setEditing(true, false);
        advance(0.5, 0.05);
        ASSERT_TRUE(table().isEditing());
    }
    void check(std::initializer_list<int> indexes) {
        for (int index : indexes) page->doSetCheckStatus(true, NPUIPlaylist::pathOf(index));
    }
    // The commands of the request bodies that carried a "playlist delete".
    std::vector<std::vector<std::string>> deleteRequests() {
        std::vector<std::vector<std::string>> requests;
        for (const FakeHttpRequest& request : fake.requests()) {
            std::vector<std::string> deletes;
            for (const Value& message : request.json.items()) {
                Value words = message["data"]["request"].objectAtIndex(1);
                if (words.objectAtIndex(1).stringValue() == "delete")
                    deletes.push_back(words.objectAtIndex(2).stringValue());
            }
            if (!deletes.empty()) requests.push_back(deletes);
        }
        return requests;
    }
    std::vector<Value> sentCommands(const std::string& verb) const {
        std::vector<Value> found;
        for (const Value& words : commandsArrived(kitchenPlayer))
            if (words.objectAtIndex(0).stringValue() + " " + words.objectAtIndex(1).stringValue() == verb)
                found.push_back(words);
        return found;
    }
    // Lets the edit's replies and statuses come and the delayed reloads run.
    void settle() {
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(quiet());
            advance(0.5, 0.05);
        }
    }
};

TEST_F(NPUIPlaylistEditTest, ATapPlaysATrackAndMarksItAtOnce) {
    kitchenPlays(generatedPlaylist(10), 0);
    forgetSent();
    TableViewCell* row = cellAt(4);
    ASSERT_TRUE(driver->tap(*row)) << driver->problem();
    EXPECT_EQ(page->currentTrack(), 4);
    auto* content = dynamic_cast<NPBigPlaylistCellContent*>(row->contentView().viewWithTag(NPUIPlaylistPad::kContentTag));
    ASSERT_TRUE(content);
    EXPECT_TRUE(content->current());
    ASSERT_TRUE(quiet());
    ASSERT_EQ(sentCommands("playlist index").size(), 1u);
    EXPECT_EQ(sentCommands("playlist index")[0].objectAtIndex(2).intValue(), 4);

    // While editing a tap only toggles the row's check.
    startEditing();
    forgetSent();
    ASSERT_TRUE(driver->tap(*cellAt(6))) << driver->problem();
    EXPECT_TRUE(page->getCheckStatusForIndexPath(NPUIPlaylist::pathOf(6)));
    ASSERT_TRUE(driver->tap(*cellAt(6))) << driver->problem();
    EXPECT_FALSE(page->getCheckStatusForIndexPath(NPUIPlaylist::pathOf(6)));
    ASSERT_TRUE(quiet());
    EXPECT_TRUE(sentCommands("playlist index").empty());
    EXPECT_EQ(page->currentTrack(), 4);
}

// A checked row shows selected however it was checked: by a tap, whose
// row the table itself does not keep selected, or by "Select all".
TEST_F(NPUIPlaylistEditTest, ACheckedRowShowsSelectedHoweverItWasChecked) {
    kitchenPlays(generatedPlaylist(10), 0);
    startEditing();
    struct Case {
        const char* how;
        std::function<View*()> control;
        bool othersChecked;
    };
    const Case cases[] = {
        {"a tap on the row", [&] { return cellAt(6); }, false},
        {"Select all", [&] { return driver->findByLabel("Select all"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        View* control = c.control();
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(driver->tap(*control)) << driver->problem();
        advance(0.1, 0.05);
        ASSERT_TRUE(page->getCheckStatusForIndexPath(NPUIPlaylist::pathOf(6)));
        EXPECT_TRUE(cellAt(6)->isSelected());
        EXPECT_EQ(cellAt(7)->isSelected(), c.othersChecked);
        EXPECT_EQ(table().indexPathForSelectedRow(), std::nullopt);
        page->doUnSelectAll();
        advance(0.1, 0.05);
        EXPECT_FALSE(cellAt(6)->isSelected());
    }
}

// Checked tracks go in one request, the highest first, so that each index
// still names the track that was checked; the current track moves up by
// the rows deleted before it.
TEST_F(NPUIPlaylistEditTest, CheckedTracksAreDeletedInOneRequestHighestFirst) {
    kitchenPlays(generatedPlaylist(12), 10);
    startEditing();
    check({3, 7});
    forgetSent();
    page->doTrashItems();
    EXPECT_EQ(page->currentTrack(), 8);
    EXPECT_EQ(page->numTracks(), 10);
    EXPECT_EQ(page->heldCount(), 10);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(deleteRequests(), (std::vector<std::vector<std::string>>{{"7", "3"}}));
    settle();
    EXPECT_EQ(heldTitles(), serverTitles());
    EXPECT_EQ(page->currentTrack(), 8);
}

// Each delete of the request is answered, and each answer asks for one
// status; the server's reports of the edit itself do not reload the rows
// over it, and the inhibit is down again once every answer is in.
TEST_F(NPUIPlaylistEditTest, TheServersReportsOfTheDeleteAreIgnoredUntilItEnds) {
    kitchenPlays(generatedPlaylist(40), 0);
    startEditing();
    check({3, 7, 30});
    forgetSent();
    page->doTrashItems();
    settle();
    EXPECT_EQ(sentCommands("status -").size(), 3u);
    for (const Value& words : sentCommands("status -")) EXPECT_EQ(words.objectAtIndex(3).stringValue(), "tags:uBJjKlaxNo");
    EXPECT_TRUE(pagesAsked().empty());
    EXPECT_FALSE(kitchenPlayer->checkInhibit());
    EXPECT_EQ(heldTitles(), serverTitles());

    // Another client's change afterwards reloads as ever.
    serverChangesPlaylist([](FakePlayer& kitchen) { kitchen.playlist.removeObjectAtIndex(0); });
    ASSERT_TRUE(loadedAll(36));
    EXPECT_EQ(heldTitles(), serverTitles());
}

// While the rows leave, every section keeps its place and loses exactly
// its own deleted rows; the rows re-flow into sections of 25 afterwards.
TEST_F(NPUIPlaylistEditTest, TheDeleteBatchStaysConsistent) {
    kitchenPlays(generatedPlaylist(60), 0);
    startEditing();
    check({3, 30, 31});
    page->doTrashItems();
    EXPECT_EQ(table().numberOfSections(), 3);
    EXPECT_EQ(table().numberOfRowsInSection(0), 24);
    EXPECT_EQ(table().numberOfRowsInSection(1), 23);
    EXPECT_EQ(table().numberOfRowsInSection(2), 10);
    settle();
    EXPECT_EQ(table().numberOfRowsInSection(0), 25);
    EXPECT_EQ(table().numberOfRowsInSection(1), 25);
    EXPECT_EQ(table().numberOfRowsInSection(2), 7);
}

// With the playlist partly loaded, checking every row held is not checking
// every track: the tracks never seen are not cleared with them.
TEST_F(NPUIPlaylistEditTest, OnlyEveryTrackCheckedClearsThePlaylist) {
    kitchenPlays(generatedPlaylist(5), 0);
    startEditing();
    page->doSelectAll();
    forgetSent();
    page->doTrashItems();
    ASSERT_TRUE(quiet());
    EXPECT_EQ(sentCommands("playlist clear").size(), 1u);
    EXPECT_TRUE(deleteRequests().empty());
    EXPECT_EQ(page->heldCount(), 0);

    auto partial = std::make_shared<NPUIPlaylistPad>();
    Value loop = Value::array();
    for (int i = 0; i < 25; ++i) loop.addObject(Value::dictionary({{"playlist index", i}, {"title", "T"}}));
    partial->popTracks(Value::dictionary({{"playlist_tracks", 60}, {"playlist_loop", loop}}));
    partial->doSelectAll();
    EXPECT_FALSE(partial->allChecked());
}

// A failed delete lowers the inhibit and redraws the held rows, which keep
// the local edit.
TEST_F(NPUIPlaylistEditTest, AFailedDeleteRedrawsTheRowsHeld) {
    kitchenPlays(generatedPlaylist(10), 0);
    fake.scriptCommand({"playlist", "delete"}, Value("not a dictionary"));
    fake.scriptCommand({"status", "-"}, Value("not a dictionary"));
    startEditing();
    check({2});
    page->doTrashItems();
    settle();
    EXPECT_FALSE(kitchenPlayer->checkInhibit());
    EXPECT_EQ(page->heldCount(), 9);
    EXPECT_EQ(table().numberOfRowsInSection(0), 9);
}

TEST_F(NPUIPlaylistEditTest, MovingATrack) {
    struct Case {
        const char* what;
        IndexPath from, to;
        int current;
        int currentAfter;
        std::vector<int> moveSent;
    } cases[] = {
        {"down past the current track", {0, 2}, {0, 5}, 5, 4, {2, 5}},
        {"up past the current track", {0, 7}, {0, 1}, 5, 6, {7, 1}},
        {"the current track itself", {0, 5}, {0, 8}, 5, 8, {5, 8}},
        {"into the next section", {0, 3}, {1, 2}, 0, 0, {3, 26}},
        {"a section's last row to the next one's first place", {0, 24}, {1, 0}, 0, 0, {}},
    };
    kitchenPlays(generatedPlaylist(30), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        serverChangesPlaylist([&](FakePlayer& kitchen) {
            kitchen.playlist = generatedPlaylist(30);
            kitchen.index = c.current;
        });
        ASSERT_TRUE(runUntil([&] { return page->currentTrack() == c.current; }));
        ASSERT_TRUE(loadedAll(30));
        forgetSent();
        page->moveRowAtIndexPath(table(), c.from, c.to);
        EXPECT_EQ(page->currentTrack(), c.currentAfter);
        settle();
        std::vector<Value> moves = sentCommands("playlist move");
        if (c.moveSent.empty()) {
            EXPECT_TRUE(moves.empty());
        } else {
            ASSERT_EQ(moves.size(), 1u);
            EXPECT_EQ(moves[0].objectAtIndex(2).intValue(), c.moveSent[0]);
            EXPECT_EQ(moves[0].objectAtIndex(3).intValue(), c.moveSent[1]);
        }
        EXPECT_EQ(heldTitles(), serverTitles());
        EXPECT_EQ(table().numberOfRowsInSection(0), 25);
    }
}

TEST_F(NPUIPlaylistEditTest, TrashOutsideEditingAsksBeforeClearing) {
    kitchenPlays(generatedPlaylist(8), 0);
    page->viewWillAppear(false);
    forgetSent();
    page->trashItem()->trigger();
    ActionSheet* sheet = page->confirmationSheet();
    ASSERT_TRUE(sheet && sheet->isVisible());
    EXPECT_EQ(sheet->title(), "Clear Playlist?");
    EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"CLEAR", "CANCEL"}));
    sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    ASSERT_TRUE(quiet());
    EXPECT_TRUE(sentCommands("playlist clear").empty());
    EXPECT_EQ(page->heldCount(), 8);

    page->trashItem()->trigger();
    page->confirmationSheet()->dismissWithClickedButtonIndex(page->confirmationSheet()->destructiveButtonIndex(), false);
    EXPECT_EQ(page->heldCount(), 0);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(sentCommands("playlist clear").size(), 1u);
    settle();
    EXPECT_TRUE(serverTitles().empty());
    EXPECT_EQ(page->heldCount(), 0);
}

}  // namespace
}  // namespace hv
