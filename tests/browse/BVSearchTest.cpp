// The local search on the fake server's recorded library: "St" finds the
// album "Sine Studies" (2) and the tracks "Study in A", "in C", "in E"
// (4-6); "Sq" the album "Square Moods" (3) and the tracks "Low Square" and
// "Mid Square"; "Noise" the artist "Noise Collective" (2), the album
// "Colours of Noise" (1) and three tracks.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "Classes/browse/BVAlbumsPad.h"
#include "Classes/browse/BVSearchPad.h"
#include "Classes/library/HVSearch.h"
#include "Classes/appstate/BVSPartyMode.h"
#include "Platform/UI/TableView.h"
#include "SearchScreenTestSupport.h"

namespace hv {
namespace {

// Runs a search screen against the fake server: a test changes the bar's text or presses its
// button, then checks both sides, the queries that reached the server and the rows the table
// shows. Sections are fixed: 0 artists, 1 albums, 2 genres, 3 tracks. Row 0 of the tracks is "Play
// All Songs" once two tracks match, so the first track is then row 1.
class BVSearchTest : public SearchScreenTest<BVSearchPad> {
protected:
    // The bar comes from the base fixture and is handed to the screen here, so a test can set its
    // text directly and have the screen react.
    std::shared_ptr<BVSearchPad> makeScreen() override {
        auto search = std::make_shared<BVSearchPad>("", Value());
        search->setSearchBar(bar);
        return search;
    }
    // The album order lives in the global AppState; it is removed here so that the order chosen by
    // the row-opening test does not reach the next test.
    void TearDown() override {
        AppState::remove(Value("albumsortAlbum"));
        SearchScreenTest::TearDown();
    }

    // The library queries ("search", and "titles" of a full search).
    std::vector<Value> queriesSent(size_t expected) { return sentSince({"search", "titles"}, expected); }
    // The texts of the rows in view (the "Play All Songs" rows' too).
    std::vector<std::string> shownRows() {
        // Rows are laid out first, since only paths in view are asked for and their cells are
        // dereferenced without a null check.
        window->layoutIfNeeded();
        std::vector<std::string> texts;
        for (const IndexPath& path : screen->tableView().indexPathsForVisibleRows())
            texts.push_back(screen->tableView().cellForRowAtIndexPath(path)->accessibilityLabel());
        return texts;
    }
    // The rows of each section as the table counts them.
    std::vector<int> rowsPerSection() {
        // The position in the result is the section, so {0, 1, 0, 4} reads as one album and four
        // track rows, the "Play All Songs" row included.
        std::vector<int> rows;
        for (int section = 0; section < screen->numberOfSectionsInTableView(screen->tableView()); ++section)
            rows.push_back(screen->tableView().numberOfRowsInSection(section));
        return rows;
    }
    // Leaves the results of a full search on the screen. The button sends two queries, "search"
    // and "titles", and both are taken here so that a later queriesSent sees only newer ones.
    void searchFor(const std::string& text) {
        bar->setText(text);
        screen->searchBarSearchButtonClicked(*bar);
        queriesSent(2);
    }
    void select(const IndexPath& path) { screen->didSelectRowAtIndexPath(screen->tableView(), path); }
    // The tracks' "Play All Songs" row tapped: the playing commands sent.
    std::vector<Value> tapAllTracks() {
        // Needs at least two matching tracks: with a single one there is no "Play All Songs" row
        // and {3, 0} is the track itself.
        std::vector<Value> sent = sentBy([&] { select(IndexPath{3, 0}); });
        // Other commands the screen or the model sends meanwhile are dropped, leaving those whose
        // first word is "playlist".
        std::erase_if(sent, [](const Value& command) { return command.objectAtIndex(0).stringValue() != "playlist"; });
        return sent;
    }
};

TEST_F(BVSearchTest, TypingSearchesShortFromTheSecondCharacterAndTheButtonOrATouchInTheTableInFull) {
    enum Step { Type, Button, TouchTable };
    struct Case {
        const char* what;
        Step step;
        const char* text;
        std::vector<Value> queries;
        std::vector<int> rows;  // artists, albums, genres, tracks
    };
    // The cases share one screen and must run in this order, each starting from the rows the one
    // before left. Going back to one character by typing keeps the rows of "St", while the button
    // with the same "S" clears them. For "Sq" the two tracks and their "Play All Songs" row make
    // 3; the one album gets no such row and stays 1.
    const Case cases[] = {
        {"one character", Type, "S", {}, {0, 0, 0, 0}},
        {"two characters: the short search", Type, "St", {words({"search", 0, 8, "term:St"})}, {0, 1, 0, 4}},
        {"a blank added", Type, "St ", {}, {0, 1, 0, 4}},
        {"back to one character: the results stay", Type, "S", {}, {0, 1, 0, 4}},
        {"the button with one character clears", Button, "S", {}, {0, 0, 0, 0}},
        {"another short search", Type, "Sq", {words({"search", 0, 8, "term:Sq"})}, {0, 1, 0, 3}},
        {"emptied", Type, "", {}, {0, 0, 0, 0}},
        {"the button: the full search",
         Button,
         "Noise",
         {words({"search", 0, 50, "term:Noise"}), words({"titles", 0, 100, "sort:title", "tags:altes", "search:Noise"})},
         {1, 1, 0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bar->setText(c.text);
        if (c.step == Button) screen->searchBarSearchButtonClicked(*bar);
        // Both the number and the words must match. In the "Noise" case this also shows that
        // pressing the button straight after the text leaves no short query (0, 8) among the two
        // full ones.
        EXPECT_EQ(queriesSent(c.queries.size()), c.queries);
        EXPECT_EQ(rowsPerSection(), c.rows);
    }
    // Typing, then a touch in the table: the full search, the keyboard gone.
    ASSERT_TRUE(driver->tap(*bar));
    ASSERT_TRUE(bar->isEditing());
    bar->setText("Study");
    // Taking the short query here keeps it out of the comparison after the touch, and its results
    // provide the track row that is touched next.
    EXPECT_EQ(queriesSent(1), std::vector<Value>{words({"search", 0, 8, "term:Study"})});
    ASSERT_TRUE(driver->tap(*screen->tableView().cellForRowAtIndexPath(IndexPath{3, 1})));
    EXPECT_FALSE(bar->isEditing());
    EXPECT_EQ(queriesSent(2), (std::vector<Value>{words({"search", 0, 50, "term:Study"}),
                                                 words({"titles", 0, 100, "sort:title", "tags:altes", "search:Study"})}));
}

TEST_F(BVSearchTest, AKindWithTwoOrMoreMatchesLeadsWithPlayAllSongsUnderItsHeader) {
    searchFor("Sq");
    // One album stands alone, two tracks are led by the extra row. Sections without matches keep
    // their number but have no header, hence nullopt for 0 and 2.
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"Square Moods", "Play All Songs", "Low Square", "Mid Square"}));
    EXPECT_EQ(shownHeader(*screen, 0), std::nullopt);
    EXPECT_EQ(shownHeader(*screen, 1), "Albums");
    EXPECT_EQ(shownHeader(*screen, 2), std::nullopt);
    EXPECT_EQ(shownHeader(*screen, 3), "Tracks");
    // An album row: its name beside the cover; a track row: its artist and album below.
    TableViewCell& album = *screen->tableView().cellForRowAtIndexPath(IndexPath{1, 0});
    EXPECT_EQ(label(album, BVSearch::kNameTag)->text(), "Square Moods");
    EXPECT_FALSE(album.viewWithTag(BVSearch::kArtworkTag)->isHidden());
    TableViewCell& track = *screen->tableView().cellForRowAtIndexPath(IndexPath{3, 1});
    EXPECT_EQ(label(track, BVSearch::kNameTag)->text(), "Low Square");
    EXPECT_EQ(label(track, BVSearch::kArtistTag)->text(), "Peer Tone Ensemble");
    EXPECT_EQ(label(track, BVSearch::kDetailTag)->text(), "Square Moods");
}

TEST_F(BVSearchTest, TheIndexLeadsToTheSectionsAndItsLastBlankToTheLast) {
    TableView& table = screen->tableView();
    EXPECT_EQ(screen->sectionIndexTitlesForTableView(table),
              (std::vector<std::string>{" ", "Art", "Alb", "Gen", "Tra", " "}));
    // Six index entries lead to four sections: entry n goes to section n - 1, held within 0 to 3.
    // The first blank therefore gives 0 and the last, entry 5, gives 3 instead of a section that
    // does not exist.
    const std::pair<int, int> sectionOfIndex[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 3}};
    // The title passed is empty, so the section has to follow from the index alone.
    for (const auto& [index, section] : sectionOfIndex)
        EXPECT_EQ(screen->sectionForSectionIndexTitle(table, "", index), section) << index;
}

TEST_F(BVSearchTest, ARowOpensItsArtistsAlbumsTheAlbumsTracksTheGenresArtistsOrTheTracksMenu) {
    // No recorded genre matches "Noise"; the new name gives section 2 the row that the genre case
    // taps.
    fake.library().changeContent([](FakeLibraryContent& content) { content.genres[1].name = "Noise Electronic"; });
    // The genre's one artist stays a level of its own.
    AppState::add(Value(1), Value("inhibitPushout"));
    struct Case {
        const char* what;
        IndexPath path;
        bool albumsByName;
        const std::type_info* screenClass;
        Value criterion;
        int sort;
    };
    // The two artist cases tap the same row and differ only in the "albumsortAlbum" setting, which
    // changes the sort of the opened list from 0x100000 to 1.
    const Case cases[] = {
        {"artist", {0, 0}, false, &typeid(BVAlbumsPad), item({{"artist_id", 2}}), 0x100000},
        {"artist, albums by name", {0, 0}, true, &typeid(BVAlbumsPad), item({{"artist_id", 2}}), 1},
        {"album", {1, 0}, false, &typeid(BVTracksPad), item({{"album_id", 1}}), 64},
        {"genre", {2, 0}, false, &typeid(BVArtists), item({{"genre_id", 2}}), 32},
    };
    searchFor("Noise");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the tap, because the opened screen's list is made with its order already
        // chosen.
        AppState::add(Value(c.albumsByName ? 1 : 0), Value("albumsortAlbum"));
        select(c.path);
        auto* opened = dynamic_cast<BVBase*>(top());
        ASSERT_NE(opened, screen.get());
        // A top screen that is no BVBase gives null, which passes the comparison above, so this
        // check has to come before the dereferences below.
        ASSERT_TRUE(opened);
        // typeid compares the exact class: a screen derived from the expected one would fail.
        EXPECT_EQ(typeid(*opened), *c.screenClass);
        EXPECT_EQ(opened->title(), screen->rowText(screen->rowAt(c.path), c.path[0]));
        EXPECT_EQ(opened->criterion(), c.criterion);
        // Its list is made in the order given (and sorts as it loads).
        ASSERT_TRUE(opened->list());
        EXPECT_EQ(opened->list()->sort(), c.sort);
        advance(0.5);
        // Back to the search, whose rows are still there for the next case; the waits on both
        // sides let the change of screens finish.
        column().popToRootViewControllerAnimated(false);
        advance(0.5);
    }
    // A track opens its context menu, in a popover at the row.
    select(IndexPath{3, 1});
    advance(0.5);
    EXPECT_EQ(top(), screen.get());
    auto* menu = dynamic_cast<BVContextMenu*>(popoverScreen(*screen));
    ASSERT_TRUE(menu);
    // Compared as text, so that an id held as a number on one side and as a string on the other
    // still counts as equal.
    EXPECT_EQ(menu->cmd()["params"]["track_id"].stringValue(), screen->rowAt(IndexPath{3, 1})["id"].stringValue());
}

TEST_F(BVSearchTest, PlayAllSongsPlaysTheTracksOfTheSearchShownNotOfTheTextTypedSince) {
    searchFor("Study");
    // One character starts no search and keeps the rows, so the bar now says "S" while the table
    // still shows "Study".
    bar->setText("S");
    queriesSent(0);
    ASSERT_EQ(rowsPerSection(), (std::vector<int>{0, 1, 0, 4}));
    EXPECT_EQ(tapAllTracks(), std::vector<Value>{words({"playlist", "playtracks", "track.titlesearch=Study"})});
    // The command must also take effect: the player on the fake server ends up playing.
    EXPECT_TRUE(fake.waitFor([&] { return fake.playerModel().player(FakePlayer::kitchen().id)->mode == "play"; }));
}

// Quotes, backslashes and colons stay inside the one word of the search and
// of the play.
TEST_F(BVSearchTest, ATextWithQuotesBackslashesAndColonsReachesTheServerAsOneWord) {
    const std::string odd = "St \"a\\b\":c";
    fake.library().changeContent([&](FakeLibraryContent& content) {
        // substr(3) drops the leading "St ", so both titles hold the quoted part unchanged after a
        // word beginning with "St".
        content.tracks[3].title = "Study " + odd.substr(3);
        content.tracks[4].title = "Study two " + odd.substr(3);
    });
    bar->setText(odd);
    screen->searchBarSearchButtonClicked(*bar);
    std::vector<Value> queries = queriesSent(2);
    ASSERT_FALSE(queries.empty());
    EXPECT_EQ(queries[0], words({"search", 0, 50, "term:" + odd}));
    // Two renamed tracks and the leading row make 3; with fewer rows the tap on {3, 0} below would
    // not be on "Play All Songs".
    ASSERT_GE(screen->tableView().numberOfRowsInSection(3), 3);
    EXPECT_EQ(tapAllTracks(), std::vector<Value>{words({"playlist", "playtracks", "track.titlesearch=" + odd})});
}

TEST_F(BVSearchTest, HeldPlayAllSongsOffersPlayPlayNextAndAddToEndOfTheMatchesAndNoPlayUnderAPlayBlock) {
    struct Case {
        bool blocked;
        std::vector<std::string> items;
        Value command;  // of the first item
    };
    // The play block removes "Play" from the menu, so the first item, the one tapped below,
    // changes from "Play" with loadtracks to "Play next" with inserttracks.
    const Case cases[] = {
        {true, {"Play next", "Add to end"}, words({"playlist", "inserttracks", "track.titlesearch=Study"})},
        {false, {"Play", "Play next", "Add to end"}, words({"playlist", "loadtracks", "track.titlesearch=Study"})},
    };
    searchFor("Study");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocked ? "blocked" : "free");
        AppState::add(Value(c.blocked ? 1 : 0), Value("partyModeEnabled"));
        ASSERT_EQ(BVSPartyMode::blockPlay(), c.blocked);
        // Blocked, a tap opens the menu as well.
        if (c.blocked) {
            select(IndexPath{3, 0});
        } else {
            // Without the block a plain tap plays at once, so the menu is opened through this call
            // instead.
            screen->directPlayWithIndexPath(IndexPath{3, 0});
        }
        advance(0.5);
        auto* menu = dynamic_cast<BVContextMenu*>(popoverScreen(*screen));
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->title(), "Search Results");
        // The menu's rows come from a list that has to load before they can be read.
        ASSERT_TRUE(loaded(*menu));
        std::vector<std::string> shown;
        for (int row = 0; row < menu->list()->count(); ++row) shown.push_back(menu->list()->entryForRow(row)["text"].stringValue());
        EXPECT_EQ(shown, c.items);
        EXPECT_EQ(menu->tableTitle()->text(), "Study:\nAll Songs");
        // The first item sends its command for all the matches.
        std::vector<Value> sent = sentBy([&] { menu->didSelectRowAtIndexPath(menu->tableView(), IndexPath{0, 0}); });
        std::erase_if(sent, [](const Value& command) { return command.objectAtIndex(0).stringValue() != "playlist"; });
        EXPECT_EQ(sent, std::vector<Value>{c.command});
        // The choice may already have closed the popover. If it is still visible it is closed here
        // and its dismissal reported by hand, so that the next case finds its own menu and not
        // this one.
        if (PopoverController* popover = screen->contextMenuPopover(); popover && popover->isPopoverVisible()) {
            popover->dismissPopoverAnimated(false);
            popover->tellDidDismiss();
        }
        advance(0.1);
    }
    EXPECT_TRUE(fake.waitFor([&] { return fake.playerModel().player(FakePlayer::kitchen().id)->mode == "play"; }));
}

TEST_F(BVSearchTest, ARowWithoutItsIdDoesNothingAndAFailedSearchKeepsTheRows) {
    searchFor("Sq");
    // The album's row loses its id.
    HVSearch& search = *screen->search();
    // Neither row has an "id". With one match of each kind there is no "Play All Songs" row, so
    // {3, 0} below is the track.
    Value reply = Value::dictionary({{"count", 2},
                                     {"albums_loop", words({item({{"album", "Square Moods"}})})},
                                     {"tracks_loop", words({item({{"track", "Low Square"}})})}});
    // The list is put into a search for "Sq" and its loading cancelled, so that the handmade reply
    // given to popList supplies the rows and not the server's answer.
    search.startLoading("Sq", false);
    search.cancelLoading();
    search.popList(reply);
    window->layoutIfNeeded();
    ASSERT_EQ(rowsPerSection(), (std::vector<int>{0, 1, 0, 1}));
    for (IndexPath path : {IndexPath{1, 0}, IndexPath{3, 0}}) {
        // An element without an id is the empty string, and the tap must then open neither a
        // screen nor a popover.
        EXPECT_EQ(screen->getElementForIndexPath(path), "");
        select(path);
        advance(0.5);
        EXPECT_EQ(top(), screen.get());
        EXPECT_FALSE(popoverScreen(*screen));
    }
    // The server refuses the next search: the rows stay.
    fake.scriptCommand({"search"}, [](const FakeCommand&) { return FakeReply::notDispatchable(); });
    bar->setText("Study");
    // Time for the short search to be sent and refused before the rows are compared with those
    // from before.
    advance(1);
    EXPECT_EQ(rowsPerSection(), (std::vector<int>{0, 1, 0, 1}));
}

TEST_F(BVSearchTest, TypingWhileAnotherTabShowsBringsTheSearchTab) {
    auto other = std::make_shared<ViewController>();
    showInTab(other);
    ASSERT_NE(tabs().selectedViewController(), screen->navigationController());
    // The tap on the bar is enough to change tabs; no text is entered.
    ASSERT_TRUE(driver->tap(*bar));
    EXPECT_EQ(tabs().selectedViewController(), screen->navigationController());
}

TEST_F(BVSearchTest, AServerChangeMakesANewEmptyList) {
    searchFor("Study");
    // The rows of "Study" belong to the first server, so after the change the screen must hold a
    // list again, with all four sections empty.
    switchToOtherServer(3);
    ASSERT_TRUE(screen->search());
    EXPECT_EQ(rowsPerSection(), (std::vector<int>{0, 0, 0, 0}));
    // Two characters are the fewest that start a search by typing; the new list must send it to
    // the other server.
    bar->setText("Al");
    advance(0.5);
    EXPECT_TRUE(other->waitForCometdMessage([](const FakeBayeuxMessage& message) {
        // Element 1 of the request holds the command's words, and the first of these is its name.
        return message.message["data"]["request"].objectAtIndex(1).objectAtIndex(0).stringValue() == "search";
    }));
}

}  // namespace
}  // namespace hv
