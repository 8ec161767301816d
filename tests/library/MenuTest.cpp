#include <gtest/gtest.h>

#include "Classes/library/HVSlideshowMenu.h"
#include "Classes/library/HVTracksMenu.h"
#include "Classes/server/HVCometdLoader.h"
#include "Classes/JSON/NSObject_ZBJSON.h"
#include "Classes/JSON/NSString_ZBJSON.h"
#include "MenuTestSupport.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

using Spans = std::vector<std::pair<int, int>>;

Spans ranges(const HVBaseList& list) {
    Spans spans;
    for (const auto& section : list.indexes()) spans.emplace_back(section->first(), section->count());
    return spans;
}

Value browseQuery() {
    return Value::dictionary({{"cmd", Value::array({"extras", "items"})}, {"params", Value::dictionary({{"menu", 1}})}});
}

class ServerMenuTest : public MenuTest {
protected:
    std::shared_ptr<HVMenu> load(const std::string& replyName, const std::string& node = "",
                                 const Value& customItems = Value()) {
        menus.serveMenu({"extras", "items"}, reply(replyName));
        auto menu = HVMenu::initWithCommand(browseQuery(), node, SortText, &owner, owner.action(), 100);
        if (customItems) menu->setCustomItems(customItems);
        EXPECT_TRUE(ownerHeard(1));
        return menu;
    }
    // The words of the last "extras" query the server received.
    Value lastQueryWords() const {
        Value last;
        for (const FakeBayeuxMessage& message : fake.cometdMessages()) {
            Value words = message.message["data"]["request"].objectAtIndex(1);
            if (words.objectAtIndex(0).stringValue() == "extras") last = words;
        }
        return last;
    }
};

// The first page decides the layout: the title, the window and base
// fields, images from the first row with an icon, the lines of the rows
// before it, no index for a radio row, and no letters for rows out of order.
TEST_F(ServerMenuTest, FirstPageDecidesLayoutFromEveryKindOfEntry) {
    auto menu = load("browse");

    EXPECT_EQ(menu->state(), HVBaseList::StateComplete);
    EXPECT_EQ(menu->count(), 12);
    EXPECT_EQ(menu->numentries(), 12);
    EXPECT_EQ(menu->title(), "Extras");
    EXPECT_EQ(menu->windowFields()["windowId"].stringValue(), "extras");
    EXPECT_TRUE(menu->baseFields()["actions"]["more"].isDictionary());
    EXPECT_FALSE(menu->isModal());
    EXPECT_FALSE(menu->isFullscreen());
    EXPECT_FALSE(menu->isError());
    EXPECT_TRUE(menu->hasImages());
    EXPECT_TRUE(menu->noIndex());
    EXPECT_EQ(menu->maxLines(), 2);
    EXPECT_EQ(menu->sort(), SortUnsorted);  // "Repeat" follows "Search"
    EXPECT_EQ(menu->entryForRow(4)["text"].stringValue(), "Search\nthe library");
    EXPECT_EQ(menu->entryForRow(10)["textarea"].stringValue(), "First line\nSecond line");
    // Every row is a plain row but the two with artwork alone; the
    // checkbox row with an icon is plain.
    ASSERT_NE(menu->indexSet4Section(0, false), nullptr);
    EXPECT_EQ(*menu->indexSet4Section(0, false), (HVMenu::IndexSet{0, 1, 2, 3, 4, 5, 6, 9, 10, 11}));
    EXPECT_EQ(menu->indexSet4Section(1, true), menu->indexSet4Section(0, false));
    EXPECT_EQ(menu->indexSet4Section(1, false), nullptr);
    EXPECT_EQ(menu->indexSet4Section(0, true), nullptr);

    Value words = lastQueryWords();
    EXPECT_TRUE(words.containsObject("useContextMenu:1"));
    EXPECT_TRUE(words.containsObject("userInterfaceIdiom:Hovra"));
    EXPECT_TRUE(words.containsObject("menu:1"));
}

// The tree's entries of the menu's node go on top; the server's own row of
// a merged text goes; custom items come first (weight 0) or last unless
// their text is there; the count is corrected by all of it.
TEST_F(ServerMenuTest, MergesTreeEntriesAndCustomItemsAndCorrectsTheCount) {
    HVMenu::addMenuItem(Value::dictionary({{"id", "ownRepeat"},
                                           {"node", "extras"},
                                           {"text", "Repeat"},
                                           {"weight", 1},
                                           {"HovraItemType", int(MenuItemOwn)}}),
                        true);
    Value custom = Value::array({Value::dictionary({{"text", "Mine first"}, {"weight", "0"}}),
                                 Value::dictionary({{"text", "Mine last"}, {"weight", 5}}),
                                 Value::dictionary({{"text", "About"}})});
    auto menu = load("browse", "extras", custom);

    std::vector<std::string> texts = column(*menu, "text");
    ASSERT_EQ(texts.size(), 14u);
    EXPECT_EQ(texts[0], "Mine first");
    EXPECT_EQ(texts[1], "Repeat");
    EXPECT_EQ(menu->entryForRow(1)["id"].stringValue(), "ownRepeat");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Repeat"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "About"), 1);
    EXPECT_EQ(texts.back(), "Mine last");
    // 12 - (1 dropped - 1 inserted - 2 added)
    EXPECT_EQ(menu->numentries(), 14);
    EXPECT_EQ(menu->customNodes(), (std::vector<std::string>{"extras"}));
}

// A reply without entries that says why is one row of text, shown full
// screen; one that says nothing shows nothing.
TEST_F(ServerMenuTest, ReplyWithoutEntriesBecomesTheErrorPage) {
    struct Case {
        const char* reply;
        const char* text;
    };
    for (const Case& c : {Case{"error", "No such menu:\ntry again"}, Case{"networkerror", "Timeout"}}) {
        SCOPED_TRACE(c.reply);
        owner = ListOwner();
        auto menu = load(c.reply);
        EXPECT_TRUE(menu->isError());
        EXPECT_TRUE(menu->isFullscreen());
        EXPECT_EQ(menu->count(), 1);
        EXPECT_EQ(menu->numentries(), 1);
        EXPECT_EQ(menu->entryForRow(0)["text"].stringValue(), c.text);
    }
    owner = ListOwner();
    auto empty = load("empty");
    EXPECT_EQ(empty->state(), HVBaseList::StateComplete);
    EXPECT_EQ(empty->count(), 0);
    EXPECT_EQ(empty->numentries(), 0);
}

// A row with neither a text nor anything to do, as the server puts under a
// text area that says all ([{}]), is no row; a row with an action, an
// input, a switch or the parameters of the level's actions but no text
// stays, and so does one whose text says "Empty".
TEST_F(ServerMenuTest, RowsWithNothingToShowOrDoAreDropped) {
    Value search = Value::dictionary({{"cmd", Value::array({"selectRemoteLibrary", "items"})},
                                      {"params", Value::dictionary({{"menu", "selectRemoteLibrary"}})}});
    auto none = HVMenu::initWithCommand(search, "", SortText, &owner, owner.action(), 100);
    ASSERT_TRUE(ownerHeard(1));
    ASSERT_EQ(none->count(), 1);
    EXPECT_TRUE(none->entryForRow(0)["textarea"].stringValue().starts_with("No other media server was found"));

    owner = ListOwner();
    Value go = Value::dictionary({{"go", Value::dictionary({{"cmd", Value::array({"extras", "items"})}})}});
    Value rows = Value::array(
        {Value::dictionary(), Value::dictionary({{"text", ""}}),
         Value::dictionary({{"type", "text"}, {"style", "itemNoAction"}}), Value::dictionary({{"actions", go}}),
         Value::dictionary({{"input", Value::dictionary()}}), Value::dictionary({{"checkbox", 0}}),
         Value::dictionary({{"params", Value::dictionary({{"item_id", "3"}})}}),
         Value::dictionary({{"text", "Empty"}, {"style", "itemNoAction"}, {"action", "none"}})});
    menus.serveMenu({"extras", "items"}, Value::dictionary({{"count", int(rows.count())}, {"item_loop", rows}}));
    auto menu = HVMenu::initWithCommand(browseQuery(), "", SortText, &owner, owner.action(), 100);
    ASSERT_TRUE(ownerHeard(1));
    EXPECT_EQ(menu->count(), 5);
    EXPECT_EQ(menu->numentries(), 5);
    EXPECT_EQ(column(*menu, "text").back(), "Empty");
}

// A later page that brings no entries ends the load with the rows there:
// the menu does not turn into the error row.
TEST_F(ServerMenuTest, LaterPageWithoutEntriesKeepsTheLoadedRows) {
    Value rows = Value::array();
    for (int i = 0; i < 100; ++i) rows.addObject(Value::dictionary({{"text", "Row " + std::to_string(i)}}));
    std::string rowsText = *JSONRepresentation(rows);
    fake.scriptCommand({"extras", "items"}, [rowsText](const FakeCommand& command) {
        if (command.word(2) != "0") return FakeReply::result(Value::dictionary({{"count", 150}, {"networkerror", "Timeout"}}));
        return FakeReply::result(Value::dictionary({{"count", 150}, {"item_loop", JSONValue(rowsText)}}));
    });
    auto menu = HVMenu::initWithCommand(browseQuery(), "", SortText, &owner, owner.action(), 100);
    ASSERT_TRUE(ownerHeard(1));
    clock->advance(HVCometdLoader::kPageDelay);
    ASSERT_TRUE(runUntil([&] { return owner.states.back() == HVBaseList::StateComplete; }));

    EXPECT_FALSE(menu->isError());
    EXPECT_FALSE(menu->isFullscreen());
    EXPECT_EQ(menu->count(), 100);
    EXPECT_EQ(menu->numentries(), 100);
    EXPECT_EQ(menu->entryForRow(0)["text"].stringValue(), "Row 0");
}

// A failed load is not tried again: one request, the failure kept.
TEST_F(ServerMenuTest, FailedLoadIsReportedWithoutRetry) {
    auto menu = HVMenu::initWithCommand(browseQuery(), "", SortText, &owner, owner.action(), 100);
    ASSERT_TRUE(ownerHeard(1));
    ASSERT_TRUE(quiet());

    EXPECT_EQ(menu->state(), HVBaseList::StateFailed);
    EXPECT_EQ(menu->numentries(), 0);
    EXPECT_TRUE(menu->lastError().isString());
    int queries = 0;
    for (const FakeBayeuxMessage& message : fake.cometdMessages())
        if (message.message["data"]["request"].objectAtIndex(1).objectAtIndex(0).stringValue() == "extras") ++queries;
    EXPECT_EQ(queries, 1);
    EXPECT_EQ(owner.states.size(), 1u);
}

// A player's settings are a server menu the server refuses without a
// player: the menu goes out for the current player, and loads again for a
// new one, whose rows replace the old player's.
TEST_F(ServerMenuTest, APlayersMenuLoadsForTheCurrentPlayerAndAgainForTheNextOne) {
    Value alarms = Value::dictionary({{"cmd", Value::array({"alarmsettings"})}, {"params", Value::dictionary()}});
    auto menu = HVMenu::initWithCommand(alarms, "", SortText, &owner, owner.action(), 100);
    ASSERT_TRUE(ownerHeard(1));
    EXPECT_EQ(menu->state(), HVBaseList::StateComplete) << menu->lastError().description();
    EXPECT_EQ(menu->count(), 4);

    HVPlayer::setCurrentPlayer(HVPlayer::findPlayer(kStudy));
    ASSERT_TRUE(ownerHeard(2));
    ASSERT_TRUE(quiet());
    EXPECT_EQ(menu->state(), HVBaseList::StateComplete) << menu->lastError().description();
    EXPECT_EQ(menu->count(), 4);
    std::vector<std::string> askedFor;
    for (const FakeBayeuxMessage& message : fake.cometdMessages()) {
        Value request = message.message["data"]["request"];
        if (request.objectAtIndex(1).objectAtIndex(0).stringValue() == "alarmsettings")
            askedFor.push_back(request.objectAtIndex(0).stringValue());
    }
    EXPECT_EQ(askedFor, (std::vector<std::string>{kKitchen, kStudy}));
}

// A window text is the whole page; a set-up page speaks of the device.
TEST_F(ServerMenuTest, TextPagesAndSetUpPages) {
    auto text = load("textpage");
    EXPECT_TRUE(text->isFullscreen());
    EXPECT_FALSE(text->isError());
    EXPECT_EQ(text->count(), 1);
    EXPECT_EQ(text->entryForRow(0)["textarea"].stringValue(), "Line one\nLine two");

    owner = ListOwner();
    auto setup = load("setup");
    EXPECT_TRUE(setup->isModal());
    EXPECT_FALSE(setup->isFullscreen());
    EXPECT_EQ(setup->title(), "Set Up");
    EXPECT_EQ(setup->entryForRow(0)["textarea"].stringValue(), "This iPad is ready.\nPress continue.");
    EXPECT_EQ(setup->entryForRow(1)["text"].stringValue(), "Continue");
}

// ---- sections and the image index, on menus made from reply data

class MenuIndexTest : public ServerTest {
protected:
    std::shared_ptr<HVMenu> fromRows(const Value& rows, int sort = SortText) {
        Value data = Value::dictionary({{"count", int(rows.count())}, {"item_loop", rows}});
        auto menu = HVMenu::initWithData(data, sort, &owner, owner.action(), 100);
        EXPECT_TRUE(owner.states.empty());  // always on a later turn
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return !owner.states.empty(); }, kPatience));
        return menu;
    }
    static Value rowsOf(const std::vector<std::string>& texts) {
        Value rows = Value::array();
        for (const std::string& text : texts) rows.addObject(Value::dictionary({{"text", text}}));
        return rows;
    }
    static std::vector<std::string> manyTexts(int count, const std::string& prefix) {
        std::vector<std::string> texts;
        for (int i = 0; i < count; ++i) texts.push_back(prefix + std::to_string(1000 + i));
        return texts;
    }
    ListOwner owner;
};

TEST_F(MenuIndexTest, ShortMenusHaveOneSectionWhateverTheirMode) {
    auto ordered = fromRows(rowsOf(manyTexts(25, "A")));
    EXPECT_EQ(ranges(*ordered), (Spans{{0, 25}}));
    EXPECT_EQ(ordered->indexes()[0]->key(), std::optional<std::string>(""));
    EXPECT_EQ(ordered->indexArray(), HVBaseList::letterIndex());

    owner = ListOwner();
    std::vector<std::string> texts = manyTexts(25, "A");
    texts.insert(texts.begin(), "B");
    texts.pop_back();
    auto unordered = fromRows(rowsOf(texts));
    EXPECT_EQ(unordered->sort(), SortUnsorted);
    EXPECT_EQ(ranges(*unordered), (Spans{{0, 25}}));
    EXPECT_EQ(unordered->indexArray(), (std::vector<std::string>{"0"}));
}

// Rows out of index order lose their letters: numbered chunks of 25, of 50
// above 1000 rows.
TEST_F(MenuIndexTest, RowsOutOfOrderAreShownInNumberedChunks) {
    struct Case {
        int rows;
        int chunk;
    };
    for (const Case& c : {Case{26, 25}, Case{1001, 50}}) {
        SCOPED_TRACE(c.rows);
        owner = ListOwner();
        std::vector<std::string> texts = manyTexts(c.rows - 1, "A");
        texts.insert(texts.begin(), "B");
        Value rows = rowsOf(texts);
        rows.objectAtIndex(c.chunk).setObject("pic.png", "icon");
        auto menu = fromRows(rows);
        EXPECT_EQ(menu->sort(), SortUnsorted);
        size_t chunks = size_t((c.rows + c.chunk - 1) / c.chunk);
        ASSERT_EQ(menu->indexes().size(), chunks);
        EXPECT_EQ(menu->indexes()[1]->first(), c.chunk);
        EXPECT_EQ(menu->indexes()[1]->key(), std::optional<std::string>(std::to_string(c.chunk)));
        EXPECT_EQ(menu->indexes().back()->first() + menu->indexes().back()->count(), c.rows);
        EXPECT_EQ(menu->indexArray(), std::vector<std::string>(chunks, "."));
        ASSERT_EQ(menu->imageIndex().size(), chunks);
        EXPECT_EQ(menu->imageIndex()[0].size(), size_t(c.chunk));
        EXPECT_FALSE(menu->imageIndex()[1].count(0));  // the cover tile
    }
}

// The first row joins the section of the second; letters without rows
// share the empty section.
TEST_F(MenuIndexTest, LetteredSectionsFromTheFirstWordOfEachText) {
    std::vector<std::string> texts = {"All songs", "Abba", "Beatles", "Beatles 2", "Bee Gees"};
    for (const std::string& text : manyTexts(25, "Cure ")) texts.push_back(text);
    auto menu = fromRows(rowsOf(texts));

    EXPECT_EQ(menu->sort(), SortText);
    ASSERT_GE(menu->indexes().size(), 4u);
    EXPECT_TRUE(menu->indexes()[0]->isEmptySection());
    EXPECT_EQ(ranges(*menu)[1], (std::pair<int, int>{0, 2}));
    EXPECT_EQ(ranges(*menu)[2], (std::pair<int, int>{2, 3}));
    EXPECT_EQ(ranges(*menu)[3], (std::pair<int, int>{5, 25}));
    EXPECT_EQ(menu->indexes().size(), menu->imageIndex().size());
}

// The server's own letters ("textkey") decide the sections; from "Z" on the
// rest is one section.
TEST_F(MenuIndexTest, ServerIndexedSectionsFollowTheTextkeys) {
    Value rows = Value::array();
    for (int i = 0; i < 30; ++i) {
        std::string key = i < 10 ? "A" : i < 20 ? "C" : "Z";
        Value row = Value::dictionary({{"text", "Row"}, {"icon-id", i}});
        if (i % 2) {
            row.setObject(key, "textkey");
        } else {
            row.setObject(Value::dictionary({{"textkey", key}}), "params");
        }
        rows.addObject(row);
    }
    rows.objectAtIndex(11).setObject(1, "checkbox");
    auto menu = fromRows(rows);

    EXPECT_EQ(menu->sort(), SortServerIndexed);
    EXPECT_TRUE(menu->hasImages());
    Spans spans = ranges(*menu);
    ASSERT_EQ(spans.size(), 27u);  // "#" .. "Y" and the rest from "Z"
    EXPECT_TRUE(menu->indexes()[0]->isEmptySection());
    EXPECT_EQ(spans[1], (std::pair<int, int>{0, 10}));
    EXPECT_TRUE(menu->indexes()[2]->isEmptySection());
    EXPECT_EQ(spans[3], (std::pair<int, int>{10, 10}));
    EXPECT_EQ(spans.back(), (std::pair<int, int>{20, 10}));
    EXPECT_EQ(menu->imageIndex()[3], (HVMenu::IndexSet{1}));
}

// The order check compares each row's first letter with the one before; a
// row without index text (a text area, an empty text) starts it afresh.
// Rows out of order make the menu unsorted: numbered chunks, no letters.
TEST_F(MenuIndexTest, ARowWithoutIndexTextStartsTheOrderAfresh) {
    const std::string kNoText = "<textarea>", kEmpty = "<empty>";
    struct Case {
        std::vector<std::string> texts;
        bool lettered;
    };
    const Case cases[] = {
        {{"Beatles", kNoText, "Abba"}, true},
        {{"Beatles", kEmpty, "Abba"}, true},
        {{"Abba", kNoText, "Beatles"}, true},
        {{"Beatles", "Abba"}, false},
        {{"Cure", kNoText, "Beatles", "Abba"}, false},
        {{kNoText, "Beatles", "Abba", kNoText}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.texts));
        owner = ListOwner();
        std::vector<std::string> texts = c.texts;
        for (const std::string& text : manyTexts(30 - int(texts.size()), "Zappa ")) texts.push_back(text);
        Value rows = Value::array();
        for (const std::string& text : texts) {
            rows.addObject(text == kNoText  ? Value::dictionary({{"textarea", "Some words"}})
                           : text == kEmpty ? Value::dictionary({{"text", ""}, {"checkbox", 0}})
                                            : Value::dictionary({{"text", text}}));
        }
        auto menu = fromRows(rows);
        EXPECT_EQ(menu->sort(), c.lettered ? SortText : SortUnsorted);
        std::vector<std::string> chunks = {".", "."};
        EXPECT_EQ(menu->indexArray(), c.lettered ? HVBaseList::letterIndex() : chunks);
        EXPECT_EQ(menu->indexes().size(), c.lettered ? 27u : 2u);
    }
}

// A slider ends the analysis: nothing after it counts.
TEST_F(MenuIndexTest, SliderStopsTheAnalysis) {
    Value rows = Value::array({Value::dictionary({{"text", "Volume"}, {"slider", 1}}),
                               Value::dictionary({{"text", "Two\\nlines"}, {"icon", "x.png"}, {"radio", 1}})});
    auto menu = fromRows(rows);
    EXPECT_FALSE(menu->hasImages());
    EXPECT_FALSE(menu->noIndex());
    EXPECT_EQ(menu->maxLines(), 0);
    EXPECT_EQ(menu->entryForRow(1)["text"].stringValue(), "Two\nlines");
}

// ---- track menus and slideshows

TEST_F(ServerMenuTest, TracksMenuNumbersThePlayableTracks) {
    Value base = Value::dictionary(
        {{"actions", Value::dictionary({{"play", Value::dictionary({{"itemsParams", "trackParams"}})}})}});
    Value track = Value::dictionary({{"text", "Track"}, {"trackParams", Value::dictionary({{"track_id", 4}})}});
    Value rows = Value::array({Value::dictionary({{"text", "Play all"}, {"type", "playall"}}), track.deepCopy(),
                               Value::dictionary({{"text", "No params"}, {"style", "itemplay"}}),
                               Value::dictionary({{"text", "Info"}}), track.deepCopy(), track.deepCopy()});
    menus.serveMenu({"extras", "items"}, Value::dictionary({{"count", 6}, {"base", base}, {"item_loop", rows}}));
    auto menu = HVMenu::initWithCommand<HVTracksMenu>(browseQuery(), "", SortUnsorted, &owner, owner.action(), 100);
    ASSERT_TRUE(ownerHeard(1));

    EXPECT_EQ(menu->paramsString(), "trackParams");
    EXPECT_EQ(menu->playableTracks(), 3);
    EXPECT_EQ(column(*menu, "text"), (std::vector<std::string>{"Track", "Info", "Track", "Track"}));
    EXPECT_EQ(column(*menu, "playlistIndex"), (std::vector<std::string>{"1", "", "2", "3"}));
    EXPECT_EQ(menu->numentries(), 4);
}

// A row that opens a level of its own (it has items and is no audio) is no
// track, whatever parameters it carries: the tracks around it are numbered
// among themselves, and a playable row with items stays a track.
TEST_F(ServerMenuTest, TracksMenuNumbersNoRowThatOpensALevel) {
    auto row = [](const char* text, std::initializer_list<Value::Entry> flags) {
        Value entry = Value::dictionary(flags);
        entry.setObject(text, "text");
        entry.setObject(Value::dictionary({{"item_id", text}}), "params");
        return entry;
    };
    Value rows = Value::array({row("audio", {{"hasitems", 0}, {"isaudio", 1}}),
                               row("folder", {{"hasitems", 1}, {"isaudio", 0}}), row("plain", {}),
                               row("playlist", {{"hasitems", 1}, {"isaudio", 1}}),
                               row("folder as text", {{"hasitems", "1"}}), row("after", {{"isaudio", "1"}})});
    menus.serveMenu({"extras", "items"}, Value::dictionary({{"count", 6}, {"item_loop", rows}}));
    auto menu = HVMenu::initWithCommand<HVTracksMenu>(browseQuery(), "", SortUnsorted, &owner, owner.action(), 100);
    ASSERT_TRUE(ownerHeard(1));

    EXPECT_EQ(column(*menu, "playlistIndex"), (std::vector<std::string>{"1", "", "2", "3", "", "4"}));
    EXPECT_EQ(menu->playableTracks(), 4);
}

// A track menu analyses a window text page too, which makes it no full
// screen; a server menu does not.
TEST_F(ServerMenuTest, TracksMenuAnalysesAWindowTextPage) {
    menus.serveMenu({"extras", "items"}, reply("textpage"));
    auto menu = HVMenu::initWithCommand<HVTracksMenu>(browseQuery(), "", SortUnsorted, &owner, owner.action(), 100);
    ASSERT_TRUE(ownerHeard(1));
    EXPECT_FALSE(menu->isFullscreen());
    EXPECT_EQ(menu->entryForRow(0)["textarea"].stringValue(), "Line one\nLine two");
}

TEST_F(ServerMenuTest, SlideshowRowsShowTheirPictures) {
    Value rows = Value::array({Value::dictionary({{"name", "Beach"}, {"image", "/p/1.jpg"}}),
                               Value::dictionary({{"caption", "Dunes"}, {"image", "/p/2.jpg"}})});
    menus.serveMenu({"extras", "items"}, Value::dictionary({{"count", 2}, {"loop_loop", rows}}));
    auto menu = HVMenu::initWithCommand<HVSlideshowMenu>(browseQuery(), "", SortUnsorted, &owner, owner.action(), 100);
    ASSERT_TRUE(ownerHeard(1));

    EXPECT_EQ(HVSlideshowMenu::loopKey(), "loop_loop");
    ASSERT_EQ(menu->count(), 2);
    Value beach = menu->entryForRow(0);
    EXPECT_EQ(beach["text"].stringValue(), "Beach");
    EXPECT_EQ(beach["icon"].stringValue(), "/p/1.jpg");
    EXPECT_EQ(beach["style"].stringValue(), "itemNoAction");
    EXPECT_EQ(beach["showBigArtwork"].stringValue(), "1");
    EXPECT_EQ(menu->entryForRow(1)["text"].stringValue(), "Dunes");
    HVSlideshowMenu::loopKey() = "data";
}

}  // namespace
}  // namespace hv
