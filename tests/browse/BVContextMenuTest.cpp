// Context menus: which menu a row opens, where it shows, how it looks, and
// the entries of our own a playlist track gets.

#include <algorithm>
#include <cmath>

#include "Classes/browse/BVPlaylistItemContextMenu.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Classes/tablescreen/MPRootIpad.h"
#include "Platform/UI/CairoSurface.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ViewRenderer.h"
#include "tests/browse/MenuScreenTestSupport.h"

namespace hv {
namespace {

Value goAction(std::initializer_list<Value> cmd, const Value& params) {
    return item({{"cmd", Value::array(cmd)}, {"params", params}});
}

class BVContextMenuTest : public MenuScreenTest {
protected:
    void TearDown() override {
        StringTable::removeAll(words({"PLUGIN_ALBUMREVIEW", "PLUGIN_BIOGRAPHY"}));
        MenuScreenTest::TearDown();
    }
    // The context menu the screen shows in its popover, its rows loaded.
    BVContextMenu* shownContextMenu(BVMenu& screen) {
        auto* menu = dynamic_cast<BVContextMenu*>(popoverScreen(screen));
        if (menu) {
            EXPECT_TRUE(loaded(*menu));
        }
        return menu;
    }
    static std::vector<std::string> rowTexts(BVMenu& menu) {
        std::vector<std::string> texts;
        for (int row = 0; row < menu.count(); ++row) texts.push_back(menu.itemAt({0, row})["text"].stringValue());
        return texts;
    }
};

TEST_F(BVContextMenuTest, MoreOpensTheServersMenuInAPopoverAtTheRow) {
    Value trackinfo = capturedResult("jsonrpc-trackinfo-items.json");
    fakeMenus.serveMenu({"trackinfo", "items"}, trackinfo);
    auto screen = shownMenu(words({item({{"text", "Study in A"},
                                         {"actions", item({{"more", goAction({"trackinfo", "items"},
                                                                             item({{"track_id", 4}}))}})}})}));
    ASSERT_TRUE(screen);
    std::vector<Value> sent = sentBy([&] { screen->contextMenu(IndexPath{0, 0}); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].containsObject(Value("xmlBrowseInterimCM:1"))) << sent[0].description();
    BVContextMenu* menu = shownContextMenu(*screen);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->count(), int(trackinfo["item_loop"].count()));
    EXPECT_EQ(menu->tableTitle()->text(), "Study in A");
    PopoverController* popover = screen->contextMenuPopover();
    EXPECT_TRUE(popover->arrowDirection() == PopoverArrowLeft || popover->arrowDirection() == PopoverArrowRight);
}

// Without "more" a server with context menus shows nothing, unless the
// menu is enforced: then the item's own Play, Play next and Add to end.
TEST_F(BVContextMenuTest, WithoutMoreOnlyAnEnforcedMenuIsMadeFromTheItemsOwnActions) {
    Value play = goAction({"playlistcontrol"}, item({{"cmd", "load"}, {"track_id", 4}}));
    Value add = goAction({"playlistcontrol"}, item({{"cmd", "add"}, {"track_id", 4}}));
    Value insert = goAction({"playlistcontrol"}, item({{"cmd", "insert"}, {"track_id", 4}}));
    auto screen = shownMenu(words({item({{"text", "Study in A"},
                                         {"actions", item({{"play", play}, {"add", add}, {"add-hold", insert}})}}),
                                   item({{"text", "Nothing to do"}})}));
    ASSERT_TRUE(screen);
    screen->contextMenu(IndexPath{0, 0});
    EXPECT_FALSE(popoverScreen(*screen));
    screen->contextMenu(IndexPath{0, 1}, true);
    EXPECT_FALSE(popoverScreen(*screen));

    screen->contextMenu(IndexPath{0, 0}, true);
    BVContextMenu* menu = shownContextMenu(*screen);
    ASSERT_TRUE(menu);
    EXPECT_EQ(rowTexts(*menu), (std::vector<std::string>{"Play", "Play next", "Add to end"}));
    // A tap on Play plays, with the follow-up the menu gives it, rather
    // than opening a further menu.
    std::vector<Value> sent = sentBy([&] { select(*menu, 0); });
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], words({"playlistcontrol", "cmd:load", "track_id:4", "useContextMenu:1",
                              "userInterfaceIdiom:Hovra"}));
}

TEST_F(BVContextMenuTest, AServerMenuAnsweredEmptyShowsNoRows) {
    fakeMenus.serveMenu({"contextmenu"}, Value::dictionary());
    auto menu = BVContextMenu::initMenuWithTitle(Value("Album Info"), Value("album"), item({{"album_id", 2}}));
    showInTab(menu);
    ASSERT_TRUE(loaded(*menu));
    EXPECT_EQ(menu->count(), 0);
    EXPECT_EQ(menu->cmd()["params"], item({{"album_id", 2}, {"menu", "album"}}));
}

TEST_F(BVContextMenuTest, TheHeaderGrowsWithTheTitleOnTheBlueTable) {
    std::string longTitle;
    for (int i = 0; i < 40; ++i) longTitle += "A long title of a live recording ";
    // Without a break but at its middle, and some five times the largest
    // header's height: bigger only costs the line breaking's time.
    std::string endless(4000, 'W');
    struct Case {
        std::string title;
        double least;
        double most;
    } cases[] = {{"Study in A", 20, 40}, {longTitle, 100, 2009}, {endless + " " + endless, 1000, 2009}};
    for (const Case& c : cases) {
        auto menu = BVContextMenu::initGeneratedMenuWithMenu(Value(), c.title, words({item({{"text", "Play"}})}));
        showInTab(menu);
        ASSERT_TRUE(loaded(*menu));
        double height = menu->tableTitle()->frame().height();
        EXPECT_GE(height, c.least);
        EXPECT_LE(height, c.most);
        EXPECT_EQ(menu->tableView().backgroundView()->backgroundColor(), Color::rgb255(36, 93, 160));
    }
}

// The title is white over a dark grey copy of itself one point right and
// down, on the table's blue: a pixel where the grey shows has the text's
// white one point up and left of it.
TEST_F(BVContextMenuTest, TheHeaderTitleCastsADarkGreyShadowRightAndDown) {
    auto menu = BVContextMenu::initGeneratedMenuWithMenu(Value(), "Sine Studies", words({item({{"text", "Play"}})}));
    showInTab(menu);
    ASSERT_TRUE(loaded(*menu));
    auto image = ViewRenderer::renderToImage(*menu->tableTitle());
    // Neither the blue nor the white, nor a blend of the two, is this low
    // in blue: at least half of the pixel is the grey.
    auto grey = [](const Color& c) { return c.blue < 0.5 && c.red > 0.2 && std::abs(c.red - c.green) < 0.1; };
    auto light = [](const Color& c) { return c.red > 0.5; };
    int text = 0;
    int shadow = 0;
    int misplaced = 0;
    for (int y = 1; y < image->height(); ++y) {
        for (int x = 1; x < image->width(); ++x) {
            text += light(image->pixel(x, y)) ? 1 : 0;
            if (!grey(image->pixel(x, y))) continue;
            ++shadow;
            if (!light(image->pixel(x - 1, y - 1))) ++misplaced;
        }
    }
    EXPECT_GT(text, 50);
    EXPECT_GT(shadow, 20);
    EXPECT_EQ(misplaced, 0) << "of " << shadow;
}

// "Song Info" (a track's menu without an item title) in its popover, as the
// panel shows it at the cover: when the server names no title either, the
// header keeps the plain margin of a menu without one, and the popover, its
// bar counted, shows every row.
TEST_F(BVContextMenuTest, SongInfoShowsNoEmptyTitleBandAndItsLastRow) {
    Value trackinfo = capturedResult("jsonrpc-trackinfo-items.json").deepCopy();
    trackinfo.removeObjectForKey(Value("title"));
    fakeMenus.serveMenu({"trackinfo", "items"}, trackinfo);
    Value command = item({{"cmd", words({"trackinfo", "items"})}, {"params", item({{"track_id", 4}})}});
    auto menu = BVContextMenu::initWithTitle(Value("Song Info"), "", command, Value(), Value());
    auto wrapper = std::make_shared<MPRootIpad>(menu);
    auto popover = std::make_shared<PopoverController>(wrapper);
    wrapper->setPopoverController(popover);
    popover->presentPopoverFromRect({34, 330, 170, 170}, *window, PopoverArrowAny, false);
    ASSERT_TRUE(loaded(*menu));
    advance(0.5);
    window->layoutIfNeeded();
    TableView& table = menu->tableView();
    ASSERT_EQ(table.numberOfRowsInSection(0), int(trackinfo["item_loop"].count()));
    EXPECT_EQ(table.tableHeaderView()->frame().height(), 20) << "an empty title band";
    Rect shown = table.convertRectTo(table.bounds(), nullptr);
    EXPECT_GE(shown.height(), table.contentSize().height) << "the last row is cut";
    EXPECT_GE(shown.minY(), 0);
    EXPECT_LE(shown.maxY(), window->bounds().maxY());
    popover->dismissPopoverAnimated(false);
}

TEST_F(BVContextMenuTest, APlaylistTrackGetsItsShareEntrySearchesAndThePagesTheServerKnows) {
    ASSERT_TRUE(runUntil([&] { return server->canGlobalsearch(); }));
    StringTable::add(item({{"PLUGIN_BIOGRAPHY", "Biography"}}));
    struct Case {
        const char* name;
        Value track;
        std::vector<std::string> texts;
    } cases[] = {
        {"title and artist", item({{"title", "Study in A"}, {"artist", "Peer Tone"}}),
         {"Share this...", "Search for Study in A", "Search for Peer Tone", "Biography"}},
        {"an album without review text", item({{"album", "Sine Studies"}}), {"Share this...", "Search for Sine Studies"}},
        {"nothing", item({}), {"Share this..."}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> texts;
        Value entries = BVPlaylistItemContextMenu::trackEntries(c.track);
        for (const Value& entry : entries.items())
            texts.push_back(entry["text"].stringValue());
        EXPECT_EQ(texts, c.texts) << c.name;
    }
    StringTable::add(item({{"PLUGIN_ALBUMREVIEW", "Album Review"}}));
    Value entries = BVPlaylistItemContextMenu::trackEntries(item({{"album", "Sine Studies"}, {"artist", "Peer Tone"}}));
    Value review = rowWithText(entries, "Album Review");
    EXPECT_EQ(review["actions"]["go"]["params"], item({{"album", "Sine Studies"}, {"menu", "1"}, {"artist", "Peer Tone"}}));
}

// Servers by version: context menus from 7.4 on, the play-all entry from
// 7.6 on, versions compared as numbers ("10.0" is after "7.6").
struct ServerVersionCase {
    const char* version;
    bool contextMenus;
    bool playAll;
};

void PrintTo(const ServerVersionCase& row, std::ostream* out) { *out << "server " << row.version; }

class BVMenuServerVersionTest : public MenuScreenTest, public testing::WithParamInterface<ServerVersionCase> {
protected:
    void SetUp() override {
        FakeServerInfo info = fake.playerModel().serverInfo();
        info.version = GetParam().version;
        fake.playerModel().setServerInfo(info);
        MenuScreenTest::SetUp();
    }
};

TEST_P(BVMenuServerVersionTest, ContextMenusAndPlayAllFollowTheVersion) {
    ASSERT_TRUE(runUntil([&] { return server->version() == GetParam().version; }));
    EXPECT_EQ(bool(server->canContextMenu()), GetParam().contextMenus);
    Value row = item({{"text", "Sine Studies"}, {"style", "itemplay"},
                      {"actions", item({{"play", goAction({"playlistcontrol"}, item({{"cmd", "load"}, {"item_id", 7}}))}})}});
    auto screen = shownMenu(words({row}));
    ASSERT_TRUE(screen);
    Value playAll = screen->playAllAction(row);
    EXPECT_EQ(bool(playAll), GetParam().playAll);
    if (playAll) {
        EXPECT_EQ(playAll["actions"]["do"]["params"]["touchToPlay"], Value(7)) << playAll.description();
    }

    // On a server without context menus an input row's deeper ways back
    // become the ones it knows.
    screen->makeNextWindowCmd(5, item({{"input", item({})}, {"nextWindow", "grandparent"}}), Value::dictionary());
    EXPECT_EQ(screen->activeCmds().at(5), GetParam().contextMenus ? "grandparent" : "parent");
}

INSTANTIATE_TEST_SUITE_P(Versions, BVMenuServerVersionTest,
                         testing::Values(ServerVersionCase{"7.3", false, false}, ServerVersionCase{"7.5", true, false},
                                         ServerVersionCase{"7.9.1", true, true}, ServerVersionCase{"10.0", true, true}),
                         [](const auto& info) {
                             std::string name = info.param.version;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return "Version" + name;
                         });

}  // namespace
}  // namespace hv
