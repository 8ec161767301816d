// The menu screen: how it is made, its rows' classes and heights, its
// headers and ids, and what a server reply changes on it.

#include "Classes/cells/SBCellBase.h"
#include "Classes/cells/SBCellImage.h"
#include "Classes/cells/SBCellSwitch.h"
#include "Classes/views/HVImageControl.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/BarButtonItem.h"
#include "tests/browse/MenuScreenTestSupport.h"

namespace hv {
namespace {


// The four inputs fail at different depths: a dictionary without the key, one whose item_loop is a
// string, one whose item_loop is a dictionary, and a bare string that is no dictionary. Both
// makers have to check the type of the data and then the type of item_loop before they build a
// screen.
TEST(BVMenuMakingTest, TheDataInitialisersMakeNothingWithoutAnItemLoopArray) {
    for (const Value& data : {Value::dictionary(), Value::dictionary({{"item_loop", "rows"}}),
                              Value::dictionary({{"item_loop", Value::dictionary()}}), Value("item_loop")}) {
        EXPECT_FALSE(BVMenu::initWithData<BVMenuPad>("Level", data, BVMenu::kCommandSort)) << data.description();
        EXPECT_FALSE(BVContextMenu::initWithData("Level", data, BVMenu::kCommandSort)) << data.description();
    }
}

TEST(BVMenuMakingTest, RootAndNodeMenusKnowTheirNodes) {
    // With no command given, the root maker itself supplies the nodes, "myMusic" first and "home"
    // second.
    auto home = BVMenu::initWithRootTitle<BVMenuPad>("Home", Value());
    EXPECT_TRUE(home->nodes().isEqual(words({"myMusic", "home"})));
    EXPECT_TRUE(home->isRoot());
    EXPECT_EQ(home->sortOrder(), BVMenu::kRootSort);
    EXPECT_EQ(home->navigationItem().title(), "Home");

    auto single = BVMenu::initWithNodeTitle<BVMenuPad>("My Music", Value("myMusic"), Value());
    // The node goes in as one string and comes back as an array of one, so code that reads nodes()
    // meets the same shape for root and node menus.
    EXPECT_TRUE(single->nodes().isEqual(words({"myMusic"})));
    EXPECT_TRUE(single->isMenu());
    EXPECT_EQ(single->sortOrder(), BVMenu::kNodeSort);

    // The same root maker given a "cmd" leaves nodes() without a value, since such a menu takes
    // its rows from a server reply.
    auto command = BVMenu::initWithRootTitle<BVMenuPad>("Radio", Value::dictionary({{"cmd", words({"radios"})}}));
    EXPECT_FALSE(command->nodes());
}

TEST(BVMenuMakingTest, TheMenuIdIsTheWindowIdInAnyLetterCaseElseTheBasesOne) {
    // window goes in as the window of the opening item, and id is what getMenuId() has to answer.
    // The table follows the lookup: windowId on the window itself, the same key in capitals, the
    // one inside "base" when the window has none, then a null id for a dictionary with neither and
    // for a value that is no dictionary.
    struct Case {
        Value window;
        Value id;
    } cases[] = {
        {Value::dictionary({{"windowId", "settings"}}), Value("settings")},
        {Value::dictionary({{"WINDOWID", "settings"}}), Value("settings")},
        {Value::dictionary({{"base", Value::dictionary({{"windowId", "base"}})}}), Value("base")},
        {Value::dictionary({{"text", "no id"}}), Value()},
        {Value("not a dictionary"), Value()},
    };
    for (const Case& c : cases) {
        auto screen = BVMenu::initWithNodeTitle<BVMenuPad>("Level", Value("home"), c.window);
        // The screen is asked straight after it is made, without being shown or loaded, so the id
        // comes from the opening window alone.
        EXPECT_TRUE(screen->getMenuId().isEqual(c.id)) << c.window.description();
    }
}

TEST_F(MenuScreenTest, RowHeightsAreTallWithImagesOrTwoLines) {
    // One height serves the whole list. In the second case a single icon among two rows lifts it
    // from 50 to 75, the row without a picture included; in the third a line break inside the text
    // does the same with no image at all.
    struct Case {
        const char* name;
        Value items;
        double height;
    } cases[] = {
        {"plain", words({item({{"text", "One"}}), item({{"text", "Two"}})}), 50},
        {"an icon", words({item({{"text", "One"}}), item({{"text", "Two"}, {"icon", "/music/2/cover.png"}})}), 75},
        {"two lines", words({item({{"text", "One\nArtist"}})}), 75},
    };
    for (const Case& c : cases) {
        auto screen = shownMenu(c.items);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->bvRowHeight(), c.height) << c.name;
    }
}

// The cell class of each row, by its keys; list images make every other
// row an image row, except in a context menu.
TEST_F(MenuScreenTest, EachRowGetsTheCellClassItsKeysCallFor) {
    // The rows show which key wins. The first has slider, input and checkbox and must become a
    // slider cell; the next, without a slider, is an input cell although it has selectedIndex;
    // then selectedIndex beats checkbox, and checkbox alone gives a switch. The fifth row has its
    // slider inside a nested item_loop and counts as a slider row all the same.
    struct Case {
        Value item;
        // The class in a list without pictures; withImages is the class in a list that has one.
        // The two differ just for the last two rows, which have neither a control nor a text area.
        const char* plain;
        const char* withImages;
    } cases[] = {
        {item({{"text", "a"}, {"slider", 1}, {"input", Value::dictionary()}, {"checkbox", 0}}), "SBCellSlider",
         "SBCellSlider"},
        {item({{"text", "b"}, {"input", Value::dictionary()}, {"selectedIndex", 1}}), "SBCellInput", "SBCellInput"},
        {item({{"text", "c"}, {"selectedIndex", 1}, {"checkbox", 1}}), "SBCellSelection", "SBCellSelection"},
        {item({{"text", "d"}, {"checkbox", 1}}), "SBCellSwitch", "SBCellSwitch"},
        {item({{"text", "e"}, {"item_loop", words({item({{"slider", 1}})})}}), "SBCellSlider", "SBCellSlider"},
        {item({{"text", "f"}, {"TextArea", "notes"}}), "SBCellVar", "SBCellVar"},
        {item({{"text", "g"}, {"showBigArtwork", 1}}), "SBCellBase", "SBCellImage"},
        {item({{"text", "h"}}), "SBCellBase", "SBCellImage"},
    };
    Value items = Value::array();
    for (const Case& c : cases) items.addObject(c.item);
    auto plain = shownMenu(items);
    // The list looks for images up to its first slider.
    Value withIcon = words({item({{"text", "i"}, {"icon", "/music/2/cover.png"}, {"showBigArtwork", 1}})});
    for (const Case& c : cases) withIcon.addObject(c.item);
    auto images = shownMenu(withIcon);
    // The context menu gets the very rows of the image list, so a different class can come only
    // from the kind of screen.
    auto context = BVContextMenu::initWithData("Level", menuData(withIcon), BVMenu::kCommandSort);
    showInTab(context);
    ASSERT_TRUE(plain && images && context && loaded(*context));
    for (int row = 0; row < int(std::size(cases)); ++row) {
        SCOPED_TRACE(cases[row].item.description());
        EXPECT_EQ(plain->findCellIdentifierForIndexPath({0, row}), cases[row].plain);
        // The icon row stands first in this list and pushes the cases down by one: the slider case
        // is at row 0 in the plain list and at row 1 here.
        EXPECT_EQ(images->findCellIdentifierForIndexPath({0, row + 1}), cases[row].withImages);
        std::string inContext = cases[row].withImages;
        // The image class is the one that changes in a context menu: where the image list gives
        // SBCellImage, as for "h", the base cell is expected, while a slider row stays
        // SBCellSlider.
        EXPECT_EQ(context->findCellIdentifierForIndexPath({0, row + 1}),
                  inContext == "SBCellImage" ? "SBCellBase" : inContext);
    }
    // The tablet's menu draws big artwork as an image row.
    EXPECT_EQ(images->findCellIdentifierForIndexPath({0, 0}), "SBCellImage");
}

// A "multiline" window draws its rows as image rows, wherever the server
// put the style: on the item that opened the screen, on the reply, or on
// the row itself when neither has a window.
TEST_F(MenuScreenTest, AMultilineWindowGivesImageRowsWhereverItsStyleStands) {
    Value multiline = Value::dictionary({{"menuStyle", "multiline"}});
    // A null Value means that place has no window. The fourth case sets the precedence: the
    // opening window holds nothing but a text, yet its being there is enough for the row's own
    // multiline style to be passed over, and the row gets SBCellBase.
    struct Case {
        const char* name;
        Value opening;  // the window of the item that opened the screen
        Value reply;    // the reply's own window
        Value row;      // the row's own window
        const char* cell;
    } cases[] = {
        {"opening item", multiline, Value(), Value(), "SBCellImage"},
        {"reply", Value(), multiline, Value(), "SBCellImage"},
        {"row", Value(), Value(), multiline, "SBCellImage"},
        {"row under a plain window", Value::dictionary({{"text", "Lines"}}), Value(), multiline, "SBCellBase"},
        {"none", Value(), Value(), Value(), "SBCellBase"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Value row = item({{"text", "Two lines"}});
        // A null window adds no key at all, so the row looks as it does when a server leaves the
        // window out. The reply's window below is treated the same way.
        if (c.row) row.setObject(c.row, "window");
        Value extra = Value::dictionary();
        if (c.reply) extra.setObject(c.reply, "window");
        fakeMenus.serveMenu({"lines"}, menuData(words({row}), extra));
        auto screen = BVMenu::initWithTitle<BVMenuPad>("Lines", Value::dictionary({{"cmd", words({"lines"})}}),
                                                       c.opening, Value(), BVMenu::kCommandSort);
        showInTab(screen);
        ASSERT_TRUE(loaded(*screen));
        // Layout runs before the table is asked for a cell, because the table hands out cells that
        // layout has made for its visible rows.
        window->layoutIfNeeded();
        EXPECT_EQ(screen->findCellIdentifierForIndexPath({0, 0}), c.cell);
        TableViewCell* cell = screen->tableView().cellForRowAtIndexPath({0, 0});
        ASSERT_TRUE(cell);
        // The class is checked twice, once as the screen's choice and once on the cell the table
        // really made, so a right choice that does not reach the cell fails too.
        EXPECT_EQ(cell->reuseIdentifier(), c.cell);
    }
}

// A class not registered yet draws its rows as the base cell.
TEST_F(MenuScreenTest, CellsAreMadeByTheirClassNameAndDrawTheirRowsItem) {
    auto screen = shownMenu(words({item({{"text", "First\nline two"}}), item({{"text", "Switch"}, {"checkbox", 1}})}));
    ASSERT_TRUE(screen);
    window->layoutIfNeeded();
    // Both casts go to SBCellBase, through which dataset() is read, so they hold whether or not a
    // class of its own stands behind the identifier. The identifier tells what the row asked for:
    // a line break gives SBCellDual, a checkbox SBCellSwitch.
    auto* first = dynamic_cast<SBCellBase*>(screen->tableView().cellForRowAtIndexPath({0, 0}));
    auto* second = dynamic_cast<SBCellBase*>(screen->tableView().cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->reuseIdentifier(), "SBCellDual");
    EXPECT_EQ(first->dataset()["text"], Value("First\nline two"));
    EXPECT_EQ(second->reuseIdentifier(), "SBCellSwitch");
    EXPECT_EQ(second->dataset()["text"], Value("Switch"));
    EXPECT_EQ(second->tag(), 1);
    // The tablet's rows are a point higher than their cells.
    EXPECT_EQ(screen->heightForRowAtIndexPath(screen->tableView(), {0, 1}), SBCellSwitch::kCellHeight + 1);
}

TEST_F(MenuScreenTest, OnlyARootMenuLeavesItsFirstSectionWithoutHeader) {
    auto level = shownMenu(words({item({{"text", "One"}})}));
    ASSERT_TRUE(level);
    EXPECT_EQ(level->titleForHeaderInSection(level->tableView(), 0), "Level");
    EXPECT_EQ(level->numberOfSectionsInTableView(level->tableView()), 1);

    fakeMenus.serveMenu({"radios"}, menuData(words({item({{"text", "Radio One"}})}), Value::dictionary({{"title", "Radio"}})));
    auto root = BVMenu::initWithRootTitle<BVMenuPad>("Radio", Value::dictionary({{"cmd", words({"radios"})}}));
    showInTab(root);
    ASSERT_TRUE(loaded(*root));
    // The maker and the reply both give the title "Radio", and still the root's first header is
    // the empty string.
    EXPECT_EQ(root->titleForHeaderInSection(root->tableView(), 0), "");
    EXPECT_EQ(visibleTexts(*root), std::vector<std::string>{"Radio One"});
}

// The reply names the screen and, for a set-up window in a screen that is
// not modal, gives a Cancel button instead of the mode control.
TEST_F(MenuScreenTest, TheReplyTitlesTheScreenAndASetupWindowGetsCancel) {
    // The set-up mark is nested under "base", while the reply's own window holds the id. Both are
    // read from the one reply: the id from "window", the reason for Cancel from the window inside
    // "base".
    Value setupWindow = Value::dictionary({{"setupWindow", 1}});
    fakeMenus.serveMenu({"register"}, menuData(words({item({{"text", "Sign in"}})}),
                                               Value::dictionary({{"title", "Account"},
                                                                  {"window", Value::dictionary({{"windowId", "acct"}})},
                                                                  {"base", Value::dictionary({{"window", setupWindow}})}})));
    auto screen = BVMenu::initWithTitle<BVMenuPad>("Menu", Value::dictionary({{"cmd", words({"register"})}}),
                                                   Value::dictionary({{"text", "Menu"}}), Value("reg"),
                                                   BVMenu::kCommandSort);
    showInTab(screen);
    ASSERT_TRUE(loaded(*screen));
    EXPECT_EQ(screen->title(), "Account");
    EXPECT_EQ(screen->navigationItem().backBarButtonItem()->title(), "Account");
    // The maker was given "reg"; once the reply is in, its windowId "acct" stands in that place.
    EXPECT_TRUE(screen->getMenuId().isEqual(Value("acct")));
    // The reply's window adds to the opening one instead of replacing it: it has no text of its
    // own, so the opening item's "Menu" is still there beside the new id.
    EXPECT_EQ(screen->windowFields()["text"], Value("Menu"));
    auto cancel = screen->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->title(), "Cancel");
    EXPECT_EQ(screen->playModeButton(), nullptr);
}

// Ids are compared whole: "1123" is not "23". An album's cover goes to the
// first cell that waits for it, a picture loaded by its link to every one.
TEST_F(MenuScreenTest, ArrivingArtworkReachesTheCellsThatWaitForIt) {
    // The album rows share one icon path, so album_id is what tells the waiting cells apart.
    auto albumRow = [](const char* album) {
        return item({{"text", "Album"}, {"icon", "/music/0/cover.png"}, {"params", item({{"album_id", album}})}});
    };
    auto linkedRow = [](const char* icon) { return item({{"text", "Picture"}, {"icon", icon}}); };
    // Two by two pixels at four bytes each take the 16 bytes given here. The colour does not
    // matter, since the test looks at which cells change.
    auto image = std::make_shared<Image>(2, 2, std::vector<uint8_t>(16, 200));
    struct Case {
        const char* name;
        Value rows;
        // The album case passes row 0 with the id "23". Row 0 is album 1123, so the picture goes
        // to row 1, and row 2, though of the same album, is left alone. The link case passes -1
        // and the full address, the base followed by the row's path, and rows 1 and 2 both change.
        int row;
        Value id;
        std::vector<bool> updated;
    } cases[] = {
        {"an album", words({albumRow("1123"), albumRow("23"), albumRow("23")}), 0, Value("23"), {false, true, false}},
        {"a link", words({linkedRow("/imgs/1123.png"), linkedRow("/imgs/23.png"), linkedRow("/imgs/23.png")}), -1,
         Value(fake.baseURL() + "imgs/23.png"), {false, true, true}},
    };
    for (const Case& c : cases) {
        auto screen = shownMenu(c.rows);
        ASSERT_TRUE(screen);
        window->layoutIfNeeded();
        // Collects the picture object of the three rows, null for a cell that is not an image
        // cell. It is called before and after the announcement, and a different pointer at an
        // index means that cell got a new picture.
        auto shown = [&] {
            std::vector<const DrawableImage*> images;
            for (int index = 0; index < 3; ++index) {
                auto* cell = dynamic_cast<SBCellImage*>(screen->tableView().cellForRowAtIndexPath({0, index}));
                images.push_back(cell ? cell->artwork().image().get() : nullptr);
            }
            return images;
        };
        std::vector<const DrawableImage*> before = shown();
        screen->announceImageLoaded(image, c.row, c.id);
        std::vector<const DrawableImage*> after = shown();
        std::vector<bool> updated;
        for (size_t index = 0; index < after.size(); ++index) updated.push_back(after[index] != before[index]);
        EXPECT_EQ(updated, c.updated) << c.name;
    }
}

// Rescanning from the rescan menu: its row says the server rescans, and
// the level, still shown, is loaded again when the server says the scan is
// done, offering the rescan again.
TEST_F(MenuScreenTest, TheRescanLevelIsLoadedAgainWhenTheScanIsDone) {
    Value rescan = item({{"cmd", words({"rescanplugin", "menu"})}, {"player", 0}});
    auto screen =
        BVMenu::initWithTitle<BVMenuPad>("Rescan Music Library", rescan, Value(), Value(), BVMenu::kCommandSort);
    showInTab(screen);
    ASSERT_TRUE(loaded(*screen));
    auto shows = [&](const char* text) {
        std::vector<std::string> rows = visibleTexts(*screen);
        return std::find(rows.begin(), rows.end(), text) != rows.end();
    };
    // The row is found by its text, so the test does not depend on where the level puts it;
    // count() bounds the walk.
    int row = 0;
    while (row < screen->count() && screen->itemAt(IndexPath{0, row})["text"] != Value("Rescan Music Library")) ++row;
    select(*screen, row);
    ASSERT_TRUE(hv::loadUntil(fake, *server, *clock, [&] { return shows("Server now rescanning..."); }));
    EXPECT_FALSE(shows("Rescan Music Library"));

    // The test ends the scan itself, so the rescanning row can be checked before this point
    // without a race. Nothing is called on the screen afterwards: the reload has to come from the
    // screen following the server's state.
    fake.rescan().finish();
    EXPECT_TRUE(hv::loadUntil(fake, *server, *clock, [&] { return shows("Rescan Music Library"); }));
    EXPECT_FALSE(shows("Server now rescanning..."));
}

}  // namespace
}  // namespace hv
