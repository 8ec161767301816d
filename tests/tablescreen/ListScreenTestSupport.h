#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Classes/browse/BVArtists.h"
#include "Classes/library/HVAlbums.h"
#include "Classes/library/HVArtists.h"
#include "Classes/library/HVGenres.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/DocumentFiles.h"
#include "Classes/views/HVBanner.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "Classes/tablescreen/BVBase.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Classes/tablescreen/ContextMenuScreens.h"
#include "Classes/tablescreen/NPUISegmentedControl.h"
#include "Classes/tablescreen/NowPlayingScreen.h"
#include "Classes/tablescreen/SharedScreens.h"
#include "Classes/tablescreen/TVHeaderCell.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/ViewDriver.h"
#include "Platform/UI/Window.h"
#include "tests/library/LibraryTestSupport.h"

namespace hv {

// Values in test messages as their text.
inline void PrintTo(const Value& value, std::ostream* out) { *out << value.description(); }

// The now-playing controller, as far as the list screens ask it: it counts
// the screen savers it is asked for.
class StandInNowPlaying : public ViewController, public NowPlayingScreen {
public:
    void presentScreenSaver() override { ++screenSavers; }
    bool isVisible4NavigationController(NavigationController&) override { return false; }
    HVPlayer* mainPlayer() override { return HVPlayer::currentPlayer(); }

    int screenSavers = 0;
};

// What the running application shares with its screens: a "Loading..."
// view, the tab container on the window, the now-playing controller.
class StandInSharedScreens : public SharedScreens {
public:
    StandInSharedScreens() {
        spinnerView->setTag(BVTableView::kSpinnerTag);
        auto text = std::make_shared<Label>(Rect{0, 0, 200, 40});
        text->setText("Loading...");
        spinnerView->addSubview(text);
    }
    View* spinner() override { return spinnerView.get(); }
    HVUINoTabBarController* tabBarController() override { return tabs.get(); }
    std::shared_ptr<ViewController> getNowPlaying() override { return nowPlaying; }
    ViewController* NPviewController() override { return nowPlaying.get(); }

    std::shared_ptr<View> spinnerView = std::make_shared<View>(Rect{292, 300, 200, 40});
    std::shared_ptr<HVUINoTabBarController> tabs = std::make_shared<HVUINoTabBarController>();
    std::shared_ptr<StandInNowPlaying> nowPlaying = std::make_shared<StandInNowPlaying>();
};

// A context-menu screen the stand-in makes: the request it answers.
struct MenuRequest {
    std::string maker;  // "menu", "legacy", "generated" or "command"
    Value title;
    Value nameOrType;  // the item type for "menu", else the item's name
    Value item;        // the command for "command"
};

// The context-menu screens: which maker was asked, with what, and the
// custom rows added to the menus it made.
class StandInContextMenus : public ContextMenuScreens {
public:
    std::shared_ptr<ViewController> initMenuWithTitle(const Value& title, const Value& itemType,
                                                      const Value& item) override {
        return made({"menu", title, itemType, item});
    }
    std::shared_ptr<ViewController> initLegacyMenuWithTitle(const Value& title, const Value& itemTitle,
                                                            const Value& item) override {
        return made({"legacy", title, itemTitle, item});
    }
    std::shared_ptr<ViewController> initGeneratedMenuWithTitle(const Value& title, const Value& itemTitle,
                                                               const Value& item) override {
        return made({"generated", title, itemTitle, item});
    }
    std::shared_ptr<ViewController> initWithTitleAndCommand(const Value& title, const Value& itemTitle,
                                                            const Value& command, const Value&) override {
        return made({"command", title, itemTitle, command});
    }
    void addCustomItems(ViewController&, const Value& items) override { customItems.push_back(items); }

    std::vector<MenuRequest> requests;
    std::vector<Value> customItems;
    std::weak_ptr<ViewController> lastMenu;

private:
    std::shared_ptr<ViewController> made(MenuRequest request) {
        requests.push_back(std::move(request));
        auto menu = std::make_shared<ViewController>();
        menu->setContentSizeForViewInPopover({320, 300});
        lastMenu = menu;
        return menu;
    }
};

// A list screen over a list the test chooses: rows show the text under the
// name key ("" when it is no text), element texts are "<key>:<id>" unless
// the test gives its own, an optional special section, and the three play
// modes in its bar.
class TestListScreen : public BVBase {
public:
    template <class List>
    static std::shared_ptr<TestListScreen> over(const std::string& title, const Value& criterion, int sort,
                                                int specialRows = 0) {
        auto screen = std::make_shared<TestListScreen>();
        screen->setTitle(title);
        screen->setCriterion(criterion);
        screen->setSortOrder(sort);
        screen->specialRows = specialRows;
        screen->setOffsetItem(specialRows > 0);
        screen->setList(HVBaseList::initWithCriterion<List>(criterion, sort, screen.get(), screen->listAction(), 100));
        return screen;
    }

    std::shared_ptr<TableViewCell> tableviewCellWithReuseIdentifier(const std::string& identifier) override {
        return std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
    }
    void configureCell(TableViewCell& cell, const IndexPath& path) override {
        if (offsetItem() && path[0] == 0) return configureSpecialCell(cell, path);
        Value name = list() ? list()->entryForIndexPath(path, offsetItem())[nameKey] : Value();
        cell.textLabel().setText(name.isString() ? name.string() : "");
    }
    int numberOfRowsInSpecialSection() override { return specialRows; }
    std::string getElementForIndexPath(const IndexPath& path) override {
        if (element) return element(path);
        Value id = list() ? list()->entryForIndexPath(path, offsetItem())["id"] : Value();
        return id ? elementKey + ":" + id.stringValue() : "";
    }
    Value itemName4IndexPath(const IndexPath& path) override {
        return list() ? list()->entryForIndexPath(path, offsetItem())[nameKey] : Value();
    }
    bool usePlayShuffled() const override { return playShuffled; }
    void createRightBarButton() override { makePlayModeButton(135); }
    void addPlayModes() override { addPlayModeSegments({"load", "add", "insert"}); }
    // The special row plays or adds the screen's tracks; the others lead nowhere.
    void didSelectRowAtIndexPath(TableView&, const IndexPath& path) override {
        if (offsetItem() && path[0] == 0) specialItemActionForIndexPath(path);
    }

    std::string nameKey = "artist";
    std::string elementKey = "artist_id";
    std::function<std::string(const IndexPath&)> element;
    int specialRows = 0;
    bool playShuffled = true;
};

// The artists below a criterion, skipping a level of one entry as the
// screens above do: unless "inhibitPushout" is set, a plain screen is
// pushed for the entry and the level backs out when it shows again.
class SkippingArtists : public BVArtists {
public:
    using BVArtists::BVArtists;
    bool pushout() override {
        if (AppState::get(Value("inhibitPushout")).boolValue() || !navigationController()) return false;
        next = std::make_shared<ViewController>();
        navigationController()->pushViewController(next, true);
        setPopout(true);
        return true;
    }

    std::shared_ptr<ViewController> next;
};

// List screens on the fake music server's library, in the tab container
// on a window, with stand-ins for what the layers above install: the shared
// screens (spinner, tabs, now playing) and the context-menu screens.
class ListScreenTest : public LibraryTest {
protected:
    void SetUp() override {
        forgetStoredState();
        TVHeaderCell::resetClassStateForTesting();
        BVBase::resetClassStateForTesting();
        LibraryTest::SetUp();
        if (HasFatalFailure()) return;
        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
        tabs().viewWillAppear(false);
        window->addSubview(tabs().viewPointer());
        tabs().viewDidAppear(false);
        driver = std::make_unique<ViewDriver>(*window, [this](TimeInterval t) { advance(t); });
    }
    void TearDown() override {
        driver.reset();
        if (shared.tabs) shared.tabs->setViewControllers({});
        navigations.clear();
        // Banners slide away and go; transitions end while the screens exist.
        advance(16);
        sharedHook.reset();
        menusHook.reset();
        shared.tabs.reset();
        window.reset();
        RunLoop::main().drain();
        HVArtists::releaseMaster();
        HVGenres::releaseMaster();
        HVAlbums::releaseMaster();
        LibraryTest::TearDown();
        if (other) other->stop();
        forgetStoredState();
        EXPECT_EQ(HVBanner::liveBannerCount(), 0u);
    }
    static void forgetStoredState() {
        for (const char* file : {"HVCacheArtists", "HVCacheGenres", "HVCacheAlbums", "HVCacheSortedAlbums"}) {
            DocumentFiles::remove(file);
            AppState::remove(Value(file));
        }
        for (const char* key : {"ArtistCacheHash", "playmode", "playNext", "autoNowPlaying", "inhibitPushout",
                                "partyModeEnabled", kHelpKey})
            AppState::remove(Value(key));
    }

    HVUINoTabBarController& tabs() { return *shared.tabs; }
    // The screen as root of a navigation controller, the selected tab.
    std::shared_ptr<NavigationController> showInTab(const std::shared_ptr<ViewController>& screen) {
        auto navigation = std::make_shared<NavigationController>(screen);
        navigations.push_back(navigation);
        auto tabList = tabs().viewControllers();
        tabList.push_back(navigation);
        tabs().setViewControllers(tabList);
        tabs().setSelectedViewController(navigation);
        advance(0.1);
        return navigation;
    }
    // Advances the clock in steps, turning the main loop after each.
    void advance(TimeInterval seconds, TimeInterval step = 0.05) { ServerTest::advance(seconds, step); }
    // Everything the client set off has ended, and nothing more follows.
    bool quiet() { return waitUntilQuiet(fake, *server); }
    // The list is complete and sorted: the screen heard of it.
    bool loaded(BVBase& screen) { return loaded(screen, fake, *server); }
    // The same from the server the screen loads from after a change of
    // servers: the old one's stream is going and tells nothing.
    bool loaded(BVBase& screen, FakeMusicServer& from, HVServer& current) {
        return hv::loadUntil(from, current, *clock, [&] {
            HVBaseList* list = screen.list();
            return list && list->state() == HVBaseList::StateComplete && !list->isSorting();
        });
    }
    // The rows in view: their texts and their paths.
    std::vector<std::string> visibleTexts(BVBase& screen) {
        window->layoutIfNeeded();
        std::vector<std::string> texts;
        for (const IndexPath& path : screen.tableView().indexPathsForVisibleRows()) {
            TableViewCell* cell = screen.tableView().cellForRowAtIndexPath(path);
            // The special rows show their text in a label of their own.
            auto* special = dynamic_cast<Label*>(cell->viewWithTag(BVBase::kLabelTag));
            texts.push_back(special ? special->text() : cell->textLabel().text());
        }
        return texts;
    }
    // The text of the header view the table shows for the section; nullopt for none.
    static std::optional<std::string> shownHeader(BVBase& screen, int section) {
        View* header = screen.tableView().headerViewForSection(section);
        auto* label = header ? dynamic_cast<Label*>(header->viewWithTag(BVBase::kLabelTag)) : nullptr;
        if (!label) return std::nullopt;
        return label->text();
    }
    // The rows of the list sections, over all of them.
    static int listRows(BVBase& screen) {
        int rows = 0;
        TableView& table = screen.tableView();
        for (int section = screen.offsetItem() ? 1 : 0; section < screen.numberOfSectionsInTableView(table); ++section)
            rows += screen.numberOfRowsInSection(table, section);
        return rows;
    }

    std::shared_ptr<BVArtists> artistsRoot() { return std::make_shared<BVArtists>("", Value()); }
    // The artists root in a tab, its list loaded.
    std::shared_ptr<BVArtists> shownArtists() {
        auto screen = artistsRoot();
        showInTab(screen);
        EXPECT_TRUE(loaded(*screen));
        return screen;
    }
    // The views tagged as error banners in the screen's view.
    static std::vector<View*> errorBanners(BVBase& screen) {
        std::vector<View*> found;
        for (const auto& view : screen.view().subviews())
            if (view->tag() == BVBase::kErrorBannerTag) found.push_back(view.get());
        return found;
    }
    static std::string labelTextIn(View& view) {
        if (auto* label = dynamic_cast<Label*>(&view)) return label->text();
        for (const auto& sub : view.subviews())
            if (std::string text = labelTextIn(*sub); !text.empty()) return text;
        return "";
    }
    // A second music server with a library of that many albums, current from now on.
    std::shared_ptr<HVServer> switchToOtherServer(int albums) {
        other = std::make_unique<FakeMusicServer>();
        EXPECT_TRUE(other->start());
        other->library().makeAlbums(albums);
        other->playerModel().activate();
        auto otherServer = HVServer::initWithURLString(other->baseURL());
        HVServer::setCurrentServer(otherServer.get());
        // Connected before the clock moves on: the screens ask it for their
        // lists a driven second later, however long connecting really takes.
        EXPECT_TRUE(runUntil(
            [&] { return otherServer->notificationStream()->isSubscribed() && otherServer->hasSubscription(); }));
        return otherServer;
    }
    static std::vector<std::string> artistNames(const FakeLibraryContent& content) {
        std::vector<std::string> names;
        for (const FakeArtist& artist : content.artists) names.push_back(artist.name);
        std::sort(names.begin(), names.end());
        return names;
    }

    static constexpr const char* kHelpKey = "HVHContextHelp";
    static constexpr const char* kConnectionError =
        "Cannot Connect To Server.\nPlease check server availability or see help for Server setup information";
    std::shared_ptr<Window> window;
    StandInSharedScreens shared;
    StandInContextMenus menus;
    Registration sharedHook = SharedScreens::install(&shared);
    Registration menusHook = ContextMenuScreens::install(&menus);
    std::vector<std::shared_ptr<NavigationController>> navigations;
    std::unique_ptr<ViewDriver> driver;
    std::unique_ptr<FakeMusicServer> other;
};

}  // namespace hv
