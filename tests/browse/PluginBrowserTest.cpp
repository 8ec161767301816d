// The plug-in browser on the fake server's plug-in trees: the podcast
// plug-in (a link "Science Talks" to the playlist "Sine Hour", a search
// entry "Find a Podcast", a text row, a link "Station Logos") and trees of
// the tests' own.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/library/HVXML.h"
#include "Classes/settings/SettingsInterfaceFiles.h"
#include "Classes/views/HVImageControl.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TextView.h"
#include "PluginScreenTestSupport.h"

namespace hv {
namespace {

// Serves the podcast plug-in for every test and finds rows by their names, so the tests do not
// depend on where a row stands. Tests that need other trees add a plug-in of their own in their
// body.
class PluginBrowserTest : public PluginScreensTest {
protected:
    void SetUp() override {
        PluginScreensTest::SetUp();
        // A fatal failure in the base's SetUp only leaves that function, so this one has to stop
        // by itself before it uses what the base did not set up.
        if (HasFatalFailure()) return;
        givePlugin(FakePlugin::podcasts());
    }
    // "Sine Hour", reached through "Science Talks" (its one entry opens at once).
    std::shared_ptr<BVXML> sineHour() {
        auto top = topLevel();
        select(*top, pathOf(*top, "Science Talks"));
        advance(0.4);
        // Two levels are pushed one after the other, the link's and then that of its single
        // playlist, hence two waits and two calls. A missing level is handed on as null, since a
        // function that returns a value cannot use ASSERT; the callers check it.
        auto talks = pushedLevel();
        if (!talks) return nullptr;
        advance(0.4);
        return pushedLevel();
    }
    // "Station Logos": rows with the radio directories' logo images.
    std::shared_ptr<BVXML> stationLogos() {
        auto top = topLevel();
        select(*top, pathOf(*top, "Station Logos"));
        advance(0.4);
        return pushedLevel();
    }
    // The level's audio rows in order.
    static std::vector<IndexPath> audioRows(BVXML& screen) {
        // Gives index paths, not list rows: a playlist level has its special row at {0, 0}, and
        // offsetItem tells the list to allow for it. The flag has to be the same here and in idOf,
        // or the paths would point at a neighbouring row.
        std::vector<IndexPath> paths;
        HVBaseList& rows = *screen.list();
        for (int row = 0; row < rows.count(); ++row)
            if (rows.entryForRow(row)["isaudio"].boolValue()) paths.push_back(*rows.indexPathForRow(row, screen.offsetItem()));
        return paths;
    }
    static Value idOf(BVXML& screen, const IndexPath& path) {
        return screen.list()->entryForIndexPath(path, screen.offsetItem())["id"];
    }
    // The form in which the commands name an item: the id 9 becomes "item_id:9".
    static std::string itemWord(const Value& id) { return "item_id:" + id.stringValue(); }
};

TEST_F(PluginBrowserTest, RowsOfAMenuStyleLevelDescendSearchAndShowTheirTextInPlace) {
    auto top = topLevel();
    ASSERT_TRUE(top->isMenuStyle());
    EXPECT_TRUE(top->titleInTitle());

    // A text row shows its whole text at its measured height and leads nowhere.
    IndexPath text = pathOf(*top, top->list()->entryForRow(2)["name"].stringValue());
    double height = top->heightForRowAtIndexPath(top->tableView(), text);
    EXPECT_GT(height, 10);
    // Differing from the standard row height shows that the height was measured from the text.
    EXPECT_NE(height, top->bvRowHeight());
    EXPECT_TRUE(sentBy([&] { select(*top, text); }).empty());
    EXPECT_EQ(column().topViewController(), top.get());

    // A link descends into its level, titled by its name.
    IndexPath link = pathOf(*top, "Science Talks");
    select(*top, link);
    advance(0.4);
    // (Its one playlist entry may have opened over it already.)
    ASSERT_GE(column().viewControllers().size(), 2u);
    // Taken by its place in the column and not from the top, where the playlist may already stand.
    auto* talks = dynamic_cast<BVXML*>(column().viewControllers()[1].get());
    ASSERT_TRUE(talks);
    EXPECT_EQ(talks->title(), "Science Talks");
    EXPECT_EQ(talks->criterion(), item({{"item_id", idOf(*top, link)}}));
    // Pops to the named screen, as one or two levels may be lying over it.
    column().popToViewController(*top, false);
    advance(0.4);

    // A search entry opens "word - name" with the word and the entry's id.
    IndexPath search = pathOf(*top, "Find a Podcast");
    typeInto(*top, search, "study");
    // The line break submits the typed word; until then the field has only been filled.
    ASSERT_TRUE(driver->typeText("\n"));
    advance(0.4);
    auto found = pushedLevel();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->title(), "study - Find a Podcast");
    Value query = static_cast<HVXML*>(found->list())->cmdLoadDict();
    EXPECT_EQ(query["cmd"], words({"podcast", "items"}));
    // The id is that of the search entry itself, and the word travels beside it as a parameter of
    // its own.
    EXPECT_EQ(query["params"]["item_id"], idOf(*top, search));
    EXPECT_EQ(query["params"]["search"], Value("study"));
    EXPECT_GT(found->count(), 0);
}

// Outside a playlist a row with items of its own opens its level, whatever
// its kind; so does a link without any.
TEST_F(PluginBrowserTest, LinksAndRowsWithItemsDescendOutsideAPlaylist) {
    // Three cases that a check of the type alone would get wrong: an audio row with items, a row
    // of type "folder", and a link with nothing in it.
    FakePluginItem audioWithItems = FakePluginItem::audio("Album Stream", 4);
    audioWithItems.items = {FakePluginItem::audio("Study in A", 4)};
    FakePluginItem otherWithItems = FakePluginItem::link("Folder", {FakePluginItem::audio("Study in C", 5)});
    otherWithItems.type = "folder";
    givePlugin(FakePlugin{"kinds", {audioWithItems, otherWithItems, FakePluginItem::link("Empty Link", {})}});
    auto top = topLevel("kinds");
    // The rule under test holds for levels without a special row; in a playlist a tap plays
    // instead.
    ASSERT_FALSE(top->offsetItem());
    for (const char* name : {"Album Stream", "Folder", "Empty Link"}) {
        SCOPED_TRACE(name);
        IndexPath path = pathOf(*top, name);
        select(*top, path);
        advance(0.4);
        auto* level = dynamic_cast<BVXML*>(column().topViewController());
        // The level tapped is a BVXML too, so it has to be told apart from the one opened.
        ASSERT_TRUE(level && level != top.get());
        EXPECT_EQ(level->title(), name);
        EXPECT_EQ(level->criterion(), item({{"item_id", idOf(*top, path)}}));
        column().popToViewController(*top, false);
        advance(0.4);
    }
}

// A text row that arrives after the first page (which decided the level
// is not menu-style) opens as a read-only text page.
TEST_F(PluginBrowserTest, ATextRowOfALevelThatIsNotMenuStyleOpensTheTextPage) {
    FakePlugin notes{"notes", {}};
    // A hundred links fill the first page, so the text row, number 101, comes with a later one.
    for (int i = 0; i < 100; ++i)
        notes.items.push_back(FakePluginItem::link("Chapter " + std::to_string(i), {FakePluginItem::text("x")}));
    notes.items.push_back(FakePluginItem::text("Read me first"));
    givePlugin(notes);
    SettingsInterfaceFiles::registerAll();
    auto top = topLevel("notes");
    ASSERT_FALSE(top->isMenuStyle());
    select(*top, pathOf(*top, "Read me first"));
    advance(0.4);
    // The page's root view is itself the text view; with another kind of screen on top the cast
    // gives null and the test stops.
    auto* page = dynamic_cast<TextView*>(&column().topViewController()->view());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->text(), "Read me first");
    EXPECT_FALSE(page->isEditable());
    EXPECT_EQ(page->backgroundColor(), top->bvBackgroundColor());
}

// The expected lists are compared in the order of sending, which sentBy restores from the message
// numbers, so the order of the commands is checked along with their words.
TEST_F(PluginBrowserTest, APlaylistLevelPlaysByItsModeAndTheWholePlaylistFromItsSpecialRow) {
    auto level = sineHour();
    ASSERT_TRUE(level);
    ASSERT_TRUE(level->offsetItem());
    std::vector<IndexPath> audio = audioRows(*level);
    ASSERT_EQ(audio.size(), 3u);
    // The playlist's id is the one the level was opened with; the id of a single item comes from
    // its row.
    std::string whole = itemWord(level->criterion()["item_id"]);
    std::string third = itemWord(idOf(*level, audio[2]));
    struct Case {
        const char* what;
        const char* mode;
        int shuffle;  // the player's before the tap
        bool special;
        std::vector<Value> sent;
    };
    // Play on an item turns shuffle off before the load, if it was on, and then jumps to the item
    // by index. Index 2 is the third audio item: the text row above the items is not counted. The
    // special row turns shuffle on instead and sends no index.
    const Case cases[] = {
        {"third item, Play: the whole playlist from it", "Play. Mode", 1, false,
         {words({"playlist", "shuffle", 0}), words({"podcast", "playlist", "load", whole.c_str()}),
          words({"playlist", "index", 2})}},
        {"third item, Play, shuffle already off", "Play. Mode", 0, false,
         {words({"podcast", "playlist", "load", whole.c_str()}), words({"playlist", "index", 2})}},
        {"third item, Add to End", "Add to End. Mode", 0, false, {words({"podcast", "playlist", "add", third.c_str()})}},
        {"third item, Play next", "Play next. Mode", 0, false,
         {words({"podcast", "playlist", "insert", third.c_str()})}},
        {"special row, Play: shuffled", "Play. Mode", 0, true,
         {words({"playlist", "shuffle", 1}), words({"podcast", "playlist", "load", whole.c_str()})}},
        {"special row, Add to End", "Add to End. Mode", 0, true, {words({"podcast", "playlist", "add", whole.c_str()})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mode and the player's settings are put in place outside sentBy, which waits for
        // quiet and clears the records before it runs the tap, so nothing sent here shows up among
        // the tap's commands.
        chooseMode(*level, c.mode);
        HVPlayer::currentPlayer()->setShuffle(c.shuffle);
        HVPlayer::currentPlayer()->setPlayothertracks(true);
        // The paths in audio already allow for the special row, which is why {0, 0} can stand for
        // that row itself.
        IndexPath path = c.special ? IndexPath{0, 0} : audio[2];
        EXPECT_EQ(sentBy([&] { select(*level, path); }), c.sent);
        // In a playlist the tap plays and the column stays as it was.
        EXPECT_EQ(column().topViewController(), level.get());
    }
    // The playlist's Play above made the player play the level's items.
    EXPECT_TRUE(fake.waitFor([&] {
        std::optional<FakePlayer> kitchen = fake.playerModel().player(FakePlayer::kitchen().id);
        // At least three and not exactly three, because the last case adds the playlist again
        // after the last load.
        return kitchen && kitchen->playlist.count() >= 3;
    }));
}

// The text over "Sine Hour"'s items is a row of the playlist like the others:
// a tap on it plays by the mode, in Play the whole playlist from its start.
TEST_F(PluginBrowserTest, ATextRowOfAPlaylistLevelPlaysByItsMode) {
    auto level = sineHour();
    // The level is both a playlist and menu-style. Outside a playlist a text row of a menu-style
    // level does nothing, so here it is the playlist that decides.
    ASSERT_TRUE(level && level->offsetItem() && level->isMenuStyle());
    IndexPath text = pathOf(*level, "Three short studies in sine tones.");
    std::string whole = itemWord(level->criterion()["item_id"]);
    std::string own = itemWord(idOf(*level, text));
    struct Case {
        const char* mode;
        std::vector<Value> sent;
    };
    // In Play the whole playlist is loaded and index 0 follows, as no audio item stands before the
    // text. The other two modes send the text row's own id.
    const Case cases[] = {
        {"Play. Mode", {words({"podcast", "playlist", "load", whole.c_str()}), words({"playlist", "index", 0})}},
        {"Add to End. Mode", {words({"podcast", "playlist", "add", own.c_str()})}},
        {"Play next. Mode", {words({"podcast", "playlist", "insert", own.c_str()})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        chooseMode(*level, c.mode);
        // With shuffle already off, Play has no shuffle command to send, and the expected list
        // needs none.
        HVPlayer::currentPlayer()->setShuffle(0);
        EXPECT_EQ(sentBy([&] { select(*level, text); }), c.sent);
        EXPECT_EQ(column().topViewController(), level.get());
    }
    // Play put the playlist's three items into the player.
    EXPECT_TRUE(fake.waitFor([&] {
        std::optional<FakePlayer> kitchen = fake.playerModel().player(FakePlayer::kitchen().id);
        // Exactly three this time: the load brings the three items, and adding or inserting the
        // text row brings no track.
        return kitchen && kitchen->playlist.count() == 3;
    }));
}

// Inner stands before Three and is a playlist itself, so the place of Three among the rows does
// not tell its index once everything is loaded. The item is therefore loaded by its own id,
// without an index command.
TEST_F(PluginBrowserTest, APlaylistRowBeforeTheTappedItemLoadsTheItemAlone) {
    FakePlugin mixed{"mixed", {FakePluginItem::playlist("Set", {FakePluginItem::playlist("Inner", {FakePluginItem::audio("One", 4)}),
                                                                 FakePluginItem::audio("Two", 5),
                                                                 FakePluginItem::audio("Three", 6)})}};
    givePlugin(mixed);
    auto top = topLevel("mixed");
    // Set is the plug-in's one entry and a playlist, so its level opens without a tap.
    auto level = pushedLevel();
    ASSERT_TRUE(level && level->offsetItem());
    chooseMode(*level, "Play. Mode");
    IndexPath three = pathOf(*level, "Three");
    std::string alone = itemWord(idOf(*level, three));
    EXPECT_EQ(sentBy([&] { select(*level, three); }), std::vector<Value>{words({"mixed", "playlist", "load", alone.c_str()})});
}

TEST_F(PluginBrowserTest, AnAudioItemOutsideAPlaylistOpensItsPlayMenu) {
    givePlugin(FakePlugin{"tunes", {FakePluginItem::audio("Study in C", 4), FakePluginItem::audio("Low Square", 7)}});
    struct Case {
        const char* what;
        bool partyMode;
        std::vector<std::string> rows;
    };
    const Case cases[] = {{"", false, {"Play", "Play next", "Add to end"}},
                          {"party mode blocks playing", true, {"Play next", "Add to end"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stored before the tap, so it is in force when the play menu is built.
        AppState::add(Value(c.partyMode ? 1 : 0), Value("partyModeEnabled"));
        auto top = topLevel("tunes");
        ASSERT_FALSE(top->offsetItem());
        select(*top, pathOf(*top, "Study in C"));
        advance(0.4);
        // The menu is pushed onto the column like a level; it does not come in a popover.
        auto* menu = dynamic_cast<BVContextMenu*>(column().topViewController());
        ASSERT_TRUE(menu);
        // The rows are loaded, so their texts can be read only after this.
        ASSERT_TRUE(loaded(*menu));
        // Compares the whole list, so party mode has to take away Play and leave the other two in
        // their order.
        EXPECT_EQ(visibleTexts(*menu), c.rows);
    }
    // Switched off again, as the second case left it on.
    AppState::add(Value(0), Value("partyModeEnabled"));
}

TEST_F(PluginBrowserTest, OnlyALevelOfOnePlaylistOpensItsEntryAtOnce) {
    givePlugin(FakePlugin{"one", {FakePluginItem::link("Only Link", {FakePluginItem::text("x")})}});
    auto top = topLevel("one");
    // Time for a level to open by itself; without it the check below would hold before anything
    // could have happened.
    advance(0.4);
    EXPECT_EQ(column().topViewController(), top.get());
    // The counterpart: Science Talks also has one entry, but a playlist, and it opens without a
    // second tap.
    auto level = sineHour();
    ASSERT_TRUE(level);
    EXPECT_EQ(level->title(), "Sine Hour");
}

// A name wraps in a smaller font past an eleventh of the table's width in
// characters, whatever their script: a name's bytes are no measure of it.
TEST_F(PluginBrowserTest, ANameWrapsByItsLengthInCharacters) {
    struct Case {
        std::string name;
        bool wraps;
    };
    // Fifty Cyrillic letters take 100 bytes in UTF-8 and fifty of the Han characters 150. Both
    // exceed the limit, which lies below 90, so a count of bytes would wrap them; a count of
    // characters does not.
    const Case cases[] = {{repeated("a", 50), false}, {repeated("\u0416", 50), false}, {repeated("\u697d", 50), false},
                          {repeated("b", 90), true}, {repeated("\u0417", 90), true}};
    std::vector<FakePluginItem> links;
    for (const Case& c : cases) links.push_back(FakePluginItem::link(c.name, {FakePluginItem::text("x")}));
    givePlugin(FakePlugin{"names", links});
    auto top = topLevel("names");
    // Room for 50 characters but not 90 (nor for 50 two-byte ones).
    ASSERT_GT(top->tableView().bounds().width() / 11, 50);
    ASSERT_LT(top->tableView().bounds().width() / 11, 90);
    for (const Case& c : cases) {
        TableViewCell* cell = cellOf(*top, pathOf(*top, c.name));
        auto* label = cell ? dynamic_cast<Label*>(cell->viewWithTag(BVBase::kLabelTag)) : nullptr;
        ASSERT_TRUE(label) << c.name;
        // Zero lines means no limit, so the name may wrap as far as it needs; a name that fits
        // keeps to one line and the larger font.
        EXPECT_EQ(label->numberOfLines(), c.wraps ? 0 : 1) << c.name;
        EXPECT_EQ(label->font()->pointSize(), c.wraps ? 15 : 19) << c.name;
    }
}

TEST_F(PluginBrowserTest, KnownLogosShowUnloadedAndTheHeadlineMakesTheSpecialRowTall) {
    auto logos = stationLogos();
    ASSERT_TRUE(logos);
    EXPECT_EQ(logos->bvRowHeight(), 66);
    HVBaseList& rows = *logos->list();
    for (int row = 0; row < rows.count(); ++row) {
        std::string image = rows.entryForRow(row)["image"].stringValue();
        // Known logos are looked up by file name, the part after the last slash. Without a slash
        // the search gives npos, and adding 1 makes it 0, so the whole string is used.
        std::string logo = BVXML::resourceLogoFor(image.substr(image.find_last_of('/') + 1));
        SCOPED_TRACE(image);
        ASSERT_FALSE(logo.empty());
        TableViewCell* cell = cellOf(*logos, *rows.indexPathForRow(row, logos->offsetItem()));
        auto* control = cell ? dynamic_cast<HVImageControl*>(cell->viewWithTag(BVXML::kItemImageTag)) : nullptr;
        // Checked as soon as the cell is there, with no wait in between: the picture comes from
        // the program's own images and not from the network.
        ASSERT_TRUE(control && control->image() && DrawableImage::imageNamed(logo));
        // Compares the pictures inside, since the two wrappers need not be the same object.
        EXPECT_EQ(control->image()->image(), DrawableImage::imageNamed(logo)->image());
    }

    auto sine = sineHour();
    ASSERT_TRUE(sine);
    EXPECT_EQ(sine->headlineImage(), std::optional<std::string>("/imageproxy/sinehour.png"));
    EXPECT_EQ(sine->heightForRowAtIndexPath(sine->tableView(), {0, 0}), 75);
    // Made without a headline image and not shown at all: its special row is 45 high, against 75
    // for Sine Hour with its picture.
    auto plain = BVXML::initSubmenu("Plain", "podcast", item({{"item_id", "9"}}), true, std::nullopt);
    EXPECT_EQ(plain->bvSpecialRowHeight(), 45);
}

TEST_F(PluginBrowserTest, ImageLinksAreTheServersUnlessTheyAreAbsolute) {
    std::string base = server->baseURL().absoluteString();
    // The links begin with a slash of their own, so one at the end of the base would be doubled.
    if (!base.empty() && base.back() == '/') base.pop_back();
    // The ftp link shows that an address counts as absolute by more than the two web schemes.
    const std::pair<const char*, std::string> cases[] = {
        {"/imageproxy/a.png", base + "/imageproxy/a.png"},
        {"http://example.org/a.png", "http://example.org/a.png"},
        {"https://example.org/a.png", "https://example.org/a.png"},
        {"ftp://example.org/a.png", "ftp://example.org/a.png"},
    };
    for (const auto& [link, address] : cases) EXPECT_EQ(BVXML::imageAddress(link), address) << link;
}

TEST_F(PluginBrowserTest, ATappedImagePlaysItsItemAndItsRowIsDeselectedAMomentLater) {
    auto logos = stationLogos();
    ASSERT_TRUE(logos);
    // Passes false because this level is no playlist: row 0 of the list is the table's first row.
    IndexPath first = *logos->list()->indexPathForRow(0, false);
    TableViewCell* cell = cellOf(*logos, first);
    auto* control = cell ? dynamic_cast<HVImageControl*>(cell->viewWithTag(BVXML::kItemImageTag)) : nullptr;
    ASSERT_TRUE(control);
    std::string element = itemWord(idOf(*logos, first));
    // Called with the image control alone, so the screen has to find the row, and from it the
    // item, by way of the control.
    std::vector<Value> sent = sentBy([&] { logos->artworkPlay(*control); });
    EXPECT_EQ(sent, std::vector<Value>{words({"podcast", "playlist", "load", element.c_str()})});
    // sentBy waited 0.2 s of real time, none on the driven clock.
    EXPECT_EQ(logos->tableView().indexPathForSelectedRow(), std::optional<IndexPath>(first));
    // The row is still selected after 0.25 s and no longer after 0.35 s, so the delay lies between
    // the two.
    advance(0.25);
    EXPECT_EQ(logos->tableView().indexPathForSelectedRow(), std::optional<IndexPath>(first));
    advance(0.1);
    EXPECT_FALSE(logos->tableView().indexPathForSelectedRow());
}

// Rows arriving page by page reload the table without taking the typed
// text, the keyboard or the scroll position away.
TEST_F(PluginBrowserTest, PagesOfAMenuStyleLevelKeepWhatIsTypedIntoItsSearchRow) {
    FakePlugin lines{"lines", {FakePluginItem::text("Intro"), FakePluginItem::search("Find", {})}};
    // 600 lines after the text and the search row make 602 rows, which take several pages to
    // arrive.
    for (FakePluginItem& row : FakePluginItem::textRows(600)) lines.items.push_back(row);
    givePlugin(lines);
    // Made by hand and awaited only up to the first hundred rows, because pages must still be on
    // their way when the typing begins.
    auto screen = std::make_shared<BVXML>("Lines", "lines");
    showInTab(screen);
    ASSERT_TRUE(runUntil([&] { return screen->count() >= 100; }));
    ASSERT_LT(screen->count(), 602);
    window->layoutIfNeeded();
    IndexPath search = pathOf(*screen, "Find");
    typeInto(*screen, search, "ab");
    // Kept to the end of the test, where the row has to show this very field and not a new one
    // with the same text.
    TextField* field = searchField(*screen, search);
    ASSERT_TRUE(field);
    // The field stands in the middle of its row, though the row was made
    // before the table gave it its height.
    Rect row = screen->tableView().rectForRowAtIndexPath(search);
    Rect shown = field->convertRectTo(field->bounds(), &screen->tableView());
    // The field sits one point below the exact middle of its row.
    EXPECT_NEAR(shown.midY(), row.midY() + 1, 0.5);
    // The keyboard has come and the field is in view.
    advance(0.4);
    // Scrolled after the keyboard's arrival, which can move the table itself. The offset is then
    // read back, so the comparison at the end uses what the table accepted.
    screen->tableView().setContentOffset({0, 12});
    Point offset = screen->tableView().contentOffset();
    int before = screen->count();
    // At least one more page has to arrive between "ab" and "c", or the typing would not span a
    // reload. The driven clock is moved along while waiting.
    ASSERT_TRUE(runUntil([&] {
        advance(0.1);
        return screen->count() > before;
    }));
    // Typed without another tap on the field: had a reload taken the keyboard away, the letter
    // would not reach it.
    ASSERT_TRUE(driver->typeText("c"));
    ASSERT_TRUE(loaded(*screen));
    window->layoutIfNeeded();
    EXPECT_EQ(screen->count(), 602);
    EXPECT_EQ(window->firstResponder(), field);
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(screen->tableView().contentOffset().y, offset.y);
    EXPECT_EQ(searchField(*screen, search), field);
}

TEST_F(PluginBrowserTest, RowsWithoutIdsOrTextNamesAndRowsWithoutAModeSendNothing) {
    FakePluginItem noId = FakePluginItem::link("No Id", {FakePluginItem::text("x")});
    // Four rows that lead nowhere: a link without an id, a search row whose name is a number, a
    // row of a type the screen has no action for, and a plain text.
    noId.withoutId = true;
    FakePluginItem oddName = FakePluginItem::search("", {});
    oddName.fields = item({{"name", 42}});
    FakePluginItem other = FakePluginItem::text("Other");
    other.type = "other";
    givePlugin(FakePlugin{"odd", {noId, oddName, other, FakePluginItem::text("Words")}});
    auto top = topLevel("odd");
    // The odd rows are kept in the list and not dropped, so the row numbers below match the order
    // above.
    ASSERT_EQ(top->count(), 4);
    for (int row = 0; row < 4; ++row) {
        IndexPath path = *top->list()->indexPathForRow(row, false);
        SCOPED_TRACE(row);
        EXPECT_TRUE(sentBy([&] { select(*top, path); }).empty());
        advance(0.4);
        // Neither a command nor a new level: the tap leaves everything as it was.
        EXPECT_EQ(column().topViewController(), top.get());
    }
    TextField* field = searchField(*top, *top->list()->indexPathForRow(1, false));
    ASSERT_TRUE(field);
    // A name that is not text counts as none, so the field does not show "42".
    EXPECT_EQ(field->placeholder(), "");
}

}  // namespace
}  // namespace hv
