// The radio list on the fake server: refused radio and service queries, as
// the captured server refuses them, or rows a test gives.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/browse/BVContextMenu.h"
#include "Classes/browse/BVRadios.h"
#include "Classes/library/HVXML.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/ImageView.h"
#include "PluginScreenTestSupport.h"

namespace hv {
namespace {

// Drives a BVRadios screen from the wire to the cells. A test first decides what the fake library
// holds and which version the fake server reports; shownRadios then puts the screen in a tab and
// runs the clock until the music_services query is out and the row count fits. The helpers read
// the cells back as names, icons and entry fields. The parameterised suite selects rows and checks
// what lands on the navigation column for its server version. Row 0 is the screen's own entry
// field, so an expected count is one more than the rows given.
class RadioListTest : public PluginScreensTest {
protected:
    // Replaces both lists in one change, so a call with radios alone empties the services. Call it
    // before the screen is made, since shownRadios waits for the count these rows add up to.
    void giveRadios(std::vector<FakeMenuItem> radios, std::vector<FakeMenuItem> services = {}) {
        fake.library().changeContent([&](FakeLibraryContent& content) {
            content.radios = radios;
            content.musicServices = services;
        });
    }
    // Searches the list's entries rather than its cells, so a row scrolled out of view is found
    // too. The failure doesn't stop the test: it goes on with row 0, the screen's own entry row.
    static int rowNamed(BVRadios& screen, const std::string& name) {
        for (int row = 0; row < screen.count(); ++row)
            if (screen.list()->entryForRow(row)["name"] == Value(name)) return row;
        ADD_FAILURE() << "no row " << name;
        return 0;
    }
    static FakeMenuItem radio(std::string cmd, std::string name, std::string type = "xmlbrowser",
                              std::string icon = "") {
        return FakeMenuItem{std::move(cmd), std::move(name), std::move(type), std::move(icon)};
    }
    // Reads the fake's record of what arrived, not the screen, so a query that was refused counts
    // as asked.
    bool askedForMusicServices() const {
        for (const FakeCommand& command : fake.commands())
            if (command.word(0) == "music_services") return true;
        return false;
    }
    // The list shown, its queries answered or refused.
    std::shared_ptr<BVRadios> shownRadios(int rows) {
        auto screen = std::make_shared<BVRadios>("", Value());
        showInTab(screen);
        // The count alone would prove too little: the own row is there while the radios query is
        // still open, so a wait for 1 row could end before the music services were asked for.
        // Every pass moves the clock on by 0.1, which lets delayed work run.
        EXPECT_TRUE(runUntil([&] {
            advance(0.1);
            return askedForMusicServices() && screen->count() == rows;
        })) << screen->count();
        window->layoutIfNeeded();
        return screen;
    }
    // Gives one name for each row: the label's text while the label shows, otherwise the
    // placeholder of the entry field. A row without a cell or label becomes "?", so the other
    // names keep their places and a failed comparison points at the right row.
    std::vector<std::string> names(BVRadios& screen) {
        std::vector<std::string> shown;
        int rows = screen.numberOfRowsInSection(screen.tableView(), 0);
        for (int row = 0; row < rows; ++row) {
            TableViewCell* cell = cellAt(screen, row);
            auto* label = cell ? dynamic_cast<Label*>(cell->viewWithTag(BVBase::kLabelTag)) : nullptr;
            auto* field = cell ? dynamic_cast<TextField*>(cell->viewWithTag(BVRadios::kEntryFieldTag)) : nullptr;
            shown.push_back(!label ? "?" : !label->isHidden() ? label->text() : field ? field->placeholder() : "?");
        }
        return shown;
    }
    // Scrolls without animation and lays the window out before asking, because a table has cells
    // just for the rows around its visible part. The result can still be null, which the callers
    // check.
    TableViewCell* cellAt(BVRadios& screen, int row) {
        screen.tableView().scrollToRowAtIndexPath({0, row}, TableViewScrollPosition::Middle, false);
        window->layoutIfNeeded();
        return screen.tableView().cellForRowAtIndexPath({0, row});
    }
    // Returns the picture inside the DrawableImage, so two icons compare equal when they share one
    // Image even if their wrappers differ. Null stands for a missing cell, icon view or picture.
    std::shared_ptr<const Image> iconAt(BVRadios& screen, int row) {
        TableViewCell* cell = cellAt(screen, row);
        auto* icon = cell ? dynamic_cast<ImageView*>(cell->viewWithTag(BVRadios::kIconTag)) : nullptr;
        return icon && icon->image() ? icon->image()->image() : nullptr;
    }
    // The expectation matters when a name has no image: without it, a null here would equal a null
    // from iconAt and the comparison would pass.
    static std::shared_ptr<const Image> named(const std::string& name) {
        auto image = DrawableImage::imageNamed(name);
        EXPECT_TRUE(image) << name;
        return image ? image->image() : nullptr;
    }
    // Changes a copy of the current info, so the fake's other server details stay as they were.
    void setServerVersion(const std::string& version) {
        FakeServerInfo info = fake.playerModel().serverInfo();
        info.version = version;
        fake.playerModel().setServerInfo(info);
    }
};

TEST_F(RadioListTest, RefusedQueriesLeaveTheOwnRowAloneWithoutABanner) {
    auto screen = shownRadios(1);
    EXPECT_EQ(names(*screen), std::vector<std::string>{"Tune In URL"});
    EXPECT_EQ(iconAt(*screen, 0), named("enterURL.png"));
    EXPECT_TRUE(errorBanners(*screen).empty());
    EXPECT_EQ(screen->title(), "Internet Radio");
}

TEST_F(RadioListTest, TheRadiosAndThenTheMusicServicesFollowTheOwnRow) {
    // 3 radios and 2 services, with the own row in front, make the 6 rows waited for.
    giveRadios(FakeLibraryContent::sampleRadios(), FakeLibraryContent::sampleMusicServices());
    auto screen = shownRadios(6);
    EXPECT_EQ(names(*screen), (std::vector<std::string>{"Tune In URL", "Local Radio", "Music Radio", "Search Radio",
                                                         "Cloud Tunes", "Sound Archive"}));
}

// A link typed into "Tune In URL" while the radios and then the music
// services arrive stays in that row's field, which goes on taking the keys;
// the radios' own search row gets a field of its own, empty.
TEST_F(RadioListTest, ALinkTypedWhileTheRowsArriveStaysInItsRowWhichKeepsTheKeys) {
    giveRadios(FakeLibraryContent::sampleRadios(), FakeLibraryContent::sampleMusicServices());
    // The hold has to be in place before the screen shows, or the radios query could be answered
    // before anything is typed.
    fake.holdCommands({"radios"});
    auto screen = std::make_shared<BVRadios>("", Value());
    showInTab(screen);
    // One held command means the query has reached the fake and waits there, with just the own row
    // on screen.
    ASSERT_TRUE(runUntil([&] { return fake.heldCount() == 1; }));
    auto fieldAt = [&](int row) {
        TableViewCell* cell = cellAt(*screen, row);
        return cell ? dynamic_cast<TextField*>(cell->viewWithTag(BVRadios::kEntryFieldTag)) : nullptr;
    };
    // Kept for the whole test: the later checks compare against this very field, not one that
    // merely looks the same.
    TextField* typedInto = fieldAt(0);
    ASSERT_TRUE(typedInto && driver->tap(*typedInto));
    ASSERT_TRUE(driver->typeText("radio."));

    ASSERT_TRUE(fake.releaseHeld(FakeMusicServer::Held::Oldest));
    ASSERT_TRUE(runUntil([&] {
        advance(0.1);
        return askedForMusicServices() && screen->count() == 6;
    })) << screen->count();
    // There is no second tap, so these keys go to whatever has the focus. Had the arriving rows
    // replaced the field or taken its focus, the text would not join up to "radio.example.org".
    EXPECT_TRUE(driver->typeText("example.org"));
    EXPECT_EQ(window->firstResponder(), typedInto);
    EXPECT_EQ(fieldAt(0), typedInto);
    EXPECT_EQ(typedInto->text(), "radio.example.org");
    TextField* search = fieldAt(rowNamed(*screen, "Search Radio"));
    ASSERT_TRUE(search);
    // A reused cell could bring the typed field along to the search row, so both the identity and
    // the empty text are checked.
    EXPECT_NE(search, typedInto);
    EXPECT_EQ(search->text(), "");
    EXPECT_EQ(names(*screen), (std::vector<std::string>{"Tune In URL", "Local Radio", "Music Radio", "Search Radio",
                                                         "Cloud Tunes", "Sound Archive"}));
}

TEST_F(RadioListTest, IconsComeFromTheCommandTableTheirPathOrThePlaceholder) {
    // One row for each way to an icon: "webcaster_bbc" has no path and is known by its command,
    // "tunes" by its TuneIn path, "loaded" has a path without a built-in picture, and "bare" has
    // neither.
    giveRadios({radio("webcaster_bbc", "Broadcaster"),
                radio("tunes", "Tuned", "xmlbrowser", "plugins/TuneIn/html/images/icon.png"),
                radio("loaded", "Loaded", "xmlbrowser", "/plugins/Loaded/html/images/icon.png"), radio("bare", "Bare")});
    auto screen = shownRadios(5);
    struct Case {
        const char* name;
        const char* image;  // nullptr: loaded by its address
    };
    const Case cases[] = {{"Broadcaster", "bbc.png"}, {"Tuned", "tunein50.png"}, {"Loaded", nullptr}, {"Bare", "radioicon.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int row = rowNamed(*screen, c.name);
        std::shared_ptr<const Image> icon = iconAt(*screen, row);
        // Stops on a missing icon, as a null would satisfy the inequality below.
        ASSERT_TRUE(icon);
        if (c.image) {
            EXPECT_EQ(icon, named(c.image));
            // The cell's tag tells whether a picture is still to come: -1 for an icon settled at
            // once, the row's number while one is being loaded.
            EXPECT_EQ(cellAt(*screen, row)->tag(), -1);
        } else {
            EXPECT_NE(icon, named("radioicon.png"));
            EXPECT_EQ(cellAt(*screen, row)->tag(), row) << "awaits its image";
        }
    }
    EXPECT_TRUE(BVRadios::playButtonImage("tunein"));
    // Two names lead to one picture, compared inside the wrappers; an unknown name gives no image.
    EXPECT_EQ(BVRadios::playButtonImage("radiotime")->image(), BVRadios::playButtonImage("tunein")->image());
    EXPECT_FALSE(BVRadios::playButtonImage("nothing"));
}

// What an entry opens, by the server's version (context menus from 7.4 on;
// "spotify" natively below 7.5, compared as numbers).
struct RadioSelectionCase {
    const char* version;
    bool contextMenus;
    bool nativeSpotify;
};

// GoogleTest finds this by its argument's namespace and prints the version for a failing parameter
// instead of the struct's bytes.
void PrintTo(const RadioSelectionCase& row, std::ostream* out) { *out << "server " << row.version; }

class RadioSelectionTest : public RadioListTest, public testing::WithParamInterface<RadioSelectionCase> {
protected:
    void SetUp() override {
        // Set ahead of the base SetUp, so that the fixture starts with this version. The tests
        // still wait until the client's server object reports it.
        setServerVersion(GetParam().version);
        RadioListTest::SetUp();
    }
    // Selects the row (typing into its field first) and returns what was pushed.
    std::shared_ptr<ViewController> open(BVRadios& screen, int row, const std::string& typed = "") {
        if (!typed.empty()) {
            TableViewCell* cell = cellAt(screen, row);
            auto* field = cell ? dynamic_cast<TextField*>(cell->viewWithTag(BVRadios::kEntryFieldTag)) : nullptr;
            // The tap gives the field the focus, which is where the typed keys go.
            EXPECT_TRUE(field && driver->tap(*field));
            EXPECT_TRUE(driver->typeText(typed));
        }
        screen.didSelectRowAtIndexPath(screen.tableView(), {0, row});
        // Taken at once: a menu the fake cannot answer may go back by itself.
        std::shared_ptr<ViewController> pushed = column().viewControllers().back();
        advance(0.4);
        // Back to the list for the next selection; the shared pointer keeps the popped screen
        // alive for the caller's checks.
        column().popToRootViewControllerAnimated(false);
        advance(0.4);
        // The list itself still on top means the selection pushed nothing, which is reported as
        // null.
        return pushed.get() == &screen ? nullptr : pushed;
    }
};

TEST_P(RadioSelectionTest, EntriesOpenAsServerMenusOrInThePluginBrowser) {
    ASSERT_TRUE(runUntil([&] { return server->version() == GetParam().version; }));
    ASSERT_EQ(bool(server->canContextMenu()), GetParam().contextMenus);
    giveRadios({radio("siriusTopMenu", "Satellite"), radio("spotify", "Streams"),
                radio("jazz", "Jazz Search", "xmlbrowser_search")});
    auto screen = shownRadios(4);

    auto sirius = std::dynamic_pointer_cast<BVMenu>(open(*screen, rowNamed(*screen, "Satellite")));
    ASSERT_TRUE(sirius);
    EXPECT_EQ(sirius->menuList()->cmdLoadDict()["cmd"], words({"siriusTopMenu"}));

    std::shared_ptr<ViewController> spotify = open(*screen, rowNamed(*screen, "Streams"));
    // The two casts are checked against opposite values, so exactly one kind of screen may open:
    // BVXML for 7.3 and 7.4.2, BVMenu for 7.9.1 and 7.10.
    EXPECT_EQ(std::dynamic_pointer_cast<BVXML>(spotify) != nullptr, GetParam().nativeSpotify);
    EXPECT_EQ(std::dynamic_pointer_cast<BVMenu>(spotify) != nullptr, !GetParam().nativeSpotify);

    std::shared_ptr<ViewController> jazz = open(*screen, rowNamed(*screen, "Jazz Search"), "bebop");
    // The typed word ends up as the "search" parameter on either path. With context menus it goes
    // out in a "jazz items" query of a BVMenu; without them a BVXML level carries it and shows it
    // in its title.
    if (GetParam().contextMenus) {
        auto menu = std::dynamic_pointer_cast<BVMenu>(jazz);
        ASSERT_TRUE(menu);
        Value query = menu->menuList()->cmdLoadDict();
        EXPECT_EQ(query["cmd"], words({"jazz", "items"}));
        EXPECT_EQ(query["params"]["menu"], Value("jazz"));
        EXPECT_EQ(query["params"]["search"], Value("bebop"));
    } else {
        auto level = std::dynamic_pointer_cast<BVXML>(jazz);
        ASSERT_TRUE(level);
        EXPECT_EQ(level->title(), "bebop - Jazz Search");
        EXPECT_EQ(static_cast<HVXML*>(level->list())->cmdLoadDict()["params"]["search"], Value("bebop"));
    }
    // An empty entry offers nothing at all; a typed link its link menu in a popover.
    EXPECT_FALSE(open(*screen, 0));
    EXPECT_FALSE(screen->contextMenuPopover());
    EXPECT_FALSE(open(*screen, 0, "radio.example.org/stream"));
    auto* linkMenu = dynamic_cast<BVContextMenu*>(popoverScreen(*screen));
    ASSERT_TRUE(linkMenu);
    EXPECT_EQ(linkMenu->tableTitle()->text(), "http://radio.example.org/stream");
    screen->contextMenuPopover()->dismissPopoverAnimated(false);
    // The dismissal is reported by hand and the clock moved on, so that the popover is done with
    // before the next menu shows.
    screen->contextMenuPopover()->tellDidDismiss();
    advance(0.1);

    // A server menu's row for a known radio opens the native browser on a
    // server without context menus, the menu's parameters but "menu" its criterion.
    Value row = item({{"text", "Jazz"},
                      {"actions", item({{"go", item({{"cmd", words({"jazz", "items"})},
                                                       {"params", item({{"menu", "jazz"}, {"item_id", "4"}})}})}})}});
    auto menu = shownMenu(words({row}));
    ASSERT_TRUE(menu);
    MenuScreenTest::select(*menu, 0);
    advance(0.4);
    auto* native = dynamic_cast<BVXML*>(column().topViewController());
    EXPECT_EQ(native != nullptr, !GetParam().contextMenus);
    if (native) {
        // Of the words "jazz", "items" the first becomes the browser's command.
        EXPECT_EQ(native->cmd(), "jazz");
        EXPECT_EQ(native->criterion(), item({{"item_id", "4"}}));
    }
}

// The radio list a server menu opens with "radios" is the plug-in browser
// on that command, with or without context menus: its query goes out, not
// the server menu's.
TEST_P(RadioSelectionTest, ARadiosRowOpensThePluginBrowserOnTheRadiosCommand) {
    ASSERT_TRUE(runUntil([&] { return server->version() == GetParam().version; }));
    Value row = item({{"text", "Internet Radio"},
                      {"actions", item({{"go", item({{"cmd", words({"radios"})},
                                                       {"params", item({{"menu", "radio"}})}})}})}});
    auto menu = shownMenu(words({row}));
    ASSERT_TRUE(menu);
    // Cleared once the menu is up, so the queries counted below come from the selection.
    fake.clearRecords();
    MenuScreenTest::select(*menu, 0);
    advance(0.4);
    auto* native = dynamic_cast<BVXML*>(column().topViewController());
    ASSERT_TRUE(native);
    EXPECT_EQ(native->cmd(), "radios");
    // "menu" was the row's single parameter, so nothing is left for the criterion.
    EXPECT_EQ(native->criterion(), Value::dictionary());
    // Tells the two forms of the query apart by the second word: true counts "radios items ...",
    // false a "radios" followed by anything else.
    auto radiosQueries = [&](bool pluginBrowse) {
        int found = 0;
        for (const FakeCommand& command : fake.commands())
            if (command.word(0) == "radios" && (command.word(1) == "items") == pluginBrowse) ++found;
        return found;
    };
    EXPECT_TRUE(fake.waitFor([&] { return radiosQueries(true) > 0; }));
    EXPECT_EQ(radiosQueries(false), 0);
}

// The versions lie on both sides of the two limits. "7.10" shows the comparison by numbers: as
// text it would sort before "7.5" and open "spotify" natively, while 10 is more than 5.
INSTANTIATE_TEST_SUITE_P(Versions, RadioSelectionTest,
                         testing::Values(RadioSelectionCase{"7.3", false, true}, RadioSelectionCase{"7.4.2", true, true},
                                         RadioSelectionCase{"7.9.1", true, false},
                                         RadioSelectionCase{"7.10", true, false}),
                         [](const auto& info) {
                             std::string name = info.param.version;
                             // GoogleTest allows no dots in a parameter's name, so "7.4.2" becomes
                             // "v7_4_2".
                             std::replace(name.begin(), name.end(), '.', '_');
                             return "v" + name;
                         });

}  // namespace
}  // namespace hv
