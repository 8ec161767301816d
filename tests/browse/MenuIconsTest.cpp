// The icons of the menus the program makes itself: the home menu's nodes,
// the local search's result menu, a link's menu and a plug-in item's play
// menu show the home menu's icons their rows name or their ids stand for,
// and the titles of one menu line up whether their rows have one or not.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Classes/appstate/MainMenuIcons.h"
#include "Classes/browse/BVRadios.h"
#include "Classes/browse/BVSearchPad.h"
#include "Classes/cells/SBCellBase.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/SearchBar.h"
#include "PluginScreenTestSupport.h"

namespace hv {
namespace {

class MenuIconsTest : public PluginScreensTest {
protected:
    // The home menu's icons are there from its first tab on; the player's
    // main menu has the browser under "Extras" and the program's settings
    // under "Settings".
    void SetUp() override {
        PluginScreensTest::SetUp();
        if (HasFatalFailure()) return;
        MainMenuIcons::create();
        auto node = [](const char* id, const char* text) {
            return item({{"id", id}, {"node", "home"}, {"text", text}, {"isANode", 1}, {"weight", 800}});
        };
        auto entry = [](const char* id, const char* node, const char* text) {
            return item({{"id", id}, {"node", node}, {"text", text}, {"weight", 1}});
        };
        fakeMenus.serveHomeMenu(words({node("extras", "Extras"), entry("hovrabrowser", "extras", "Web Browser"),
                                       node("settings", "Settings"),
                                       entry("HovraSettings", "settings", "Hovra Settings"),
                                       entry("settingsRescan", "settings", "Rescan Music Library"),
                                       node("advancedSettings", "Advanced Settings"),
                                       entry("settingsInformation", "advancedSettings", "Squeezebox Information")}));
        HVMenu::menusMaster();
        ASSERT_TRUE(runUntil([] { return bool(HVMenu::allMenus()["HovraSettings"]); }));
        ASSERT_TRUE(quiet());
    }
    void TearDown() override {
        if (search) search->removeFromSuperview();
        PluginScreensTest::TearDown();
        MainMenuIcons::resetForTesting();
    }

    BVMenu* nodeMenu(const char* node) {
        auto screen = BVMenu::initWithNodeTitle<BVMenuPad>(node, Value(node), Value());
        showInTab(screen);
        return screen.get();
    }
    BVMenu* linkMenu() {
        auto menu = BVRadios::urlContextMenu("http://radio.example/a.mp3");
        if (menu) showInTab(menu);
        return menu.get();
    }
    // The menu of all the tracks found, held on their "Play All Songs".
    BVMenu* searchResultsMenu() {
        search = std::make_shared<SearchBar>();
        window->addSubview(search);
        auto screen = std::make_shared<BVSearchPad>("", Value());
        screen->setSearchBar(search);
        search->setDelegate(screen);
        showInTab(screen);
        search->setText("Study");
        screen->searchBarSearchButtonClicked(*search);
        if (!loaded(*screen)) return nullptr;
        screen->directPlayWithIndexPath(IndexPath{3, 0});
        advance(0.5);
        return dynamic_cast<BVMenu*>(popoverScreen(*screen));
    }
    BVMenu* pluginPlayMenu() {
        givePlugin(FakePlugin{"tunes", {FakePluginItem::audio("Study in C", 4)}});
        auto top = topLevel("tunes");
        select(*top, pathOf(*top, "Study in C"));
        advance(0.4);
        return dynamic_cast<BVMenu*>(column().topViewController());
    }

    // Each row's text and the picture its cell shows (nullptr for none), and
    // where each row's title starts.
    std::vector<std::pair<std::string, const Image*>> shownIcons(BVMenu& menu, std::set<double>& titleStarts) {
        std::vector<std::pair<std::string, const Image*>> shown;
        window->layoutIfNeeded();
        for (const IndexPath& path : menu.tableView().indexPathsForVisibleRows()) {
            auto* cell = dynamic_cast<SBCellBase*>(menu.tableView().cellForRowAtIndexPath(path));
            if (!cell) continue;
            const auto& image = cell->imageView().image();
            shown.emplace_back(cell->textLabel().text(), image ? image->image().get() : nullptr);
            titleStarts.insert(cell->textLabel().frame().minX());
        }
        return shown;
    }

    std::shared_ptr<SearchBar> search;
};

TEST_F(MenuIconsTest, TheProgramsOwnMenusShowTheIconsTheirRowsNameOrTheirIdsStandFor) {
    auto picture = [](const char* name) {
        const Image* image = Image::imageNamed(name).get();
        EXPECT_TRUE(image) << name;
        return image;
    };
    const Image* play = picture("barplayblack.png");
    const Image* next = picture("barplaynextblack.png");
    const Image* add = picture("barplusblack.png");
    struct Case {
        const char* what;
        std::function<BVMenu*()> open;
        std::vector<std::pair<std::string, const Image*>> icons;
    };
    const Case cases[] = {
        {"extras", [&] { return nodeMenu("extras"); },
         {{"Web Browser", picture("worldbw.png")}}},
        {"settings", [&] { return nodeMenu("settings"); },
         {{"Hovra Settings", picture("bwOstrel.png")}, {"Rescan Music Library", nullptr}}},
        {"a node without icons", [&] { return nodeMenu("advancedSettings"); }, {{"Squeezebox Information", nullptr}}},
        {"search results", [&] { return searchResultsMenu(); }, {{"Play", play}, {"Play next", next}, {"Add to end", add}}},
        {"link menu", [&] { return linkMenu(); },
         {{"Play", play}, {"Play next", next}, {"Add to end", add}, {"Save to Favorites", nullptr}}},
        {"plug-in play menu", [&] { return pluginPlayMenu(); },
         {{"Play", play}, {"Play next", next}, {"Add to end", add}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BVMenu* menu = c.open();
        ASSERT_TRUE(menu);
        // A node menu's rows come from the tree, without a load.
        ASSERT_TRUE(runUntil([&] { return menu->list() && menu->list()->count() > 0 && !menu->list()->isSorting(); }));
        std::set<double> titleStarts;
        EXPECT_EQ(shownIcons(*menu, titleStarts), c.icons);
        // After the icon's room where a row shows one, else at the margin.
        bool icons = std::any_of(c.icons.begin(), c.icons.end(), [](const auto& row) { return row.second; });
        EXPECT_EQ(titleStarts, std::set<double>{icons ? 10 + SBCellBase::kMenuIconSlot + 10 : 10});
    }
}

}  // namespace
}  // namespace hv
