#include <gtest/gtest.h>

#include "Classes/Facebook/HVFacebook.h"
#include "Classes/app/HovraAppAppDelegate.h"
#include "Classes/app/MainMenuTabs.h"
#include "Classes/appstate/MainMenuIcons.h"
#include "Classes/appstate/OwnMenuEntries.h"
#include "Classes/views/HVBranntButton.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewControllerRegistry.h"
#include "tests/library/MenuTestSupport.h"
#include "tests/support/FakeImages.h"

namespace hv {
namespace {

// A screen registered for an own entry's class.
class StubScreen : public ViewController {
public:
    explicit StubScreen(std::string title) : title(std::move(title)) {}
    std::string title;
};

// The tab side's delegate hears the tree as the launch registers it.
struct TreeToTabs : ListListener {
    MainMenuTabs* tabs = nullptr;
    void announceMenuChanged(const Value& nodes) override { tabs->announceMenuChanged(nodes); }
};

Value entry(const std::string& id, const std::string& node, const std::string& text, const Value& weight) {
    return Value::dictionary({{"id", id},
                              {"node", node},
                              {"text", text},
                              {"weight", weight},
                              {"actions", Value::dictionary({{"go", Value::dictionary({{"cmd", Value::array({id})}})}})}});
}

// The captured home menu on the fake server for Kitchen, the own entries of
// a start and of a music server, the library screens of this issue
// registered (playlists, the music folder, radios, podcasts, favourites and
// help are not), and the tabs on the platform's tab controller, or in the
// menu column where a test says.
class MainMenuTabsTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        for (const char* className : {"BVArtists", "BVAlbumsPad", "BVGenres", "BVNewMusicPad"}) {
            ViewControllerRegistry::registerRootMaker(className, [](const std::string& title, const Value&) {
                return std::make_shared<StubScreen>(title);
            });
        }
        home = std::make_unique<MainMenuTabs>(*tabs, [this] { return nowPlaying; }, true);
        follower.tabs = home.get();
        HovraMenuItems::initHovraMenuItems(HovraMenuItems::kLaunchMask);
        HovraMenuItems::initHovraMenuItems(server->getHovraMenuItems());
    }
    void TearDown() override {
        listening.reset();
        home.reset();
        // The local player's address is stored too, and it as the current
        // player, which the next test's server would wait for.
        for (const char* key : {"openTab", "tabOrder", "MAC", "currentPlayer", "webBookmarks", "useHovraFacebook",
                                "facebookOnHome"})
            HovraAppAppDelegate::removeAppStateForKey(Value(key));
        ViewControllerRegistry::resetForTesting();
        MenuTest::TearDown();
    }
    // The captured menu in the tree, and the tabs following it from then on.
    void loadCapturedMenu() {
        menus.serveHomeMenu(readTestJSON("jsonrpc-menu-direct.json")["reply"]["result"]["item_loop"]);
        HVMenu::menusMaster();
        ASSERT_TRUE(runUntil([] { return bool(HVMenu::allMenus()["myMusicRandomAlbums"]); }));
        ASSERT_TRUE(quiet());
        ASSERT_TRUE(runUntil([&] { return menus.menuStatusPlayers() == std::vector<std::string>{kKitchen}; }));
        listening = HVMenu::menuListeners().registerNotifier(&follower, ListEventMenuChanged);
    }
    // A push as the server sends it, arrived and handled.
    void push(const Value& entries, const std::string& operation) {
        ASSERT_EQ(menus.pushMenuStatus(kKitchen, entries, operation), 1);
        ASSERT_TRUE(quiet());
    }
    std::shared_ptr<ViewController> sharedTab(const std::string& title) const {
        for (const auto& tab : side->viewControllers())
            if (tab->tabBarItem().title == title) return tab;
        return nullptr;
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> shown;
        for (const auto& tab : side->viewControllers()) shown.push_back(tab->tabBarItem().title);
        return shown;
    }
    ViewController* tabTitled(const std::string& title) const {
        for (const auto& tab : side->viewControllers())
            if (tab->tabBarItem().title == title) return tab.get();
        return nullptr;
    }
    std::string selectedTitle() const {
        ViewController* selected = side->selectedViewController();
        return selected ? selected->tabBarItem().title : "";
    }
    // The tabs in the menu column instead, which shows screens outside them too.
    void onTheMenuColumn() {
        column = std::make_shared<HVUINoTabBarController>();
        home = std::make_unique<MainMenuTabs>(*column, [this] { return nowPlaying; }, false);
        follower.tabs = home.get();
        side = column.get();
    }
    // The server's entries under "home" beside the own ones, for many tabs.
    void addHomeEntries(int count) {
        for (int index = 0; index < count; ++index)
            HVMenu::addMenuItem(entry("extra" + std::to_string(index), "home", "Extra " + std::to_string(index),
                                      Value(100 + index)),
                                false);
    }

    std::shared_ptr<TabBarController> tabs = std::make_shared<TabBarController>();
    std::shared_ptr<HVUINoTabBarController> column;
    TabContainer* side = tabs.get();
    std::shared_ptr<ViewController> nowPlaying;
    std::unique_ptr<MainMenuTabs> home;
    TreeToTabs follower;
    Registration listening;
};

const std::vector<std::string> kCapturedTabs = {
    "Album Artists", "Artists", "All Artists", "Composers", "Jazz Composers", "Classical Music by Conductor",
    "Audiobooks", "Albums", "Random Albums", "Compilations", "Genres", "Years", "New Music", "Random Mix",
    "Top Tracks", "Flop Tracks", "Disks and folders", "Library Views", "My Apps", "Extras", "Settings"};

// "myMusic" before "home", each by weight, the own entries among the
// server's; ignored server entries and own entries whose screen class does
// not exist make no tab.
TEST_F(MainMenuTabsTest, TabsFollowTheCapturedMenuAndTheOwnEntriesInWeightOrder) {
    loadCapturedMenu();
    home->makeMainMenu("");
    EXPECT_EQ(titles(), kCapturedTabs);
    // The own entries opened their screens by class name.
    auto* albums = dynamic_cast<NavigationController*>(tabTitled("Albums"));
    ASSERT_TRUE(albums);
    auto* screen = dynamic_cast<StubScreen*>(albums->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title, "Albums");
    EXPECT_EQ(albums->tabBarItem().tag, MainMenuTabs::kTabTag);
}

// The server's favourites become the own entry with their text and weight;
// without them it reads "Favorites" at 40.
TEST_F(MainMenuTabsTest, TheOwnFavoritesTakeTheReplacedEntrysTextAndWeight) {
    struct Case {
        Value original;
        std::string text;
        int weight;
    };
    for (const Case& c : std::vector<Case>{
             {Value::dictionary({{"id", "favorites"}, {"text", "Lieblinge"}, {"weight", 5}}), "Lieblinge", 5},
             {Value::dictionary({{"id", "favorites"}}), "Favorites", 40},
             {Value(), "Favorites", 40}}) {
        HovraMenuItems::initHovraMenuItems(HovraMenuItems::Favorites, c.original);
        Value favorites = HVMenu::allMenus()["favorites"];
        EXPECT_EQ(favorites["text"].stringValue(), c.text) << c.original.description();
        EXPECT_EQ(favorites["weight"].intValue(), c.weight) << c.original.description();
        EXPECT_EQ(favorites["HovraItemType"].intValue(), int(MenuItemOwn));
    }
}

// Each bit takes out its own entries: the player's settings go with the
// bit-rate limit, the audio settings stay, and the settings node keeps its
// advanced part.
TEST_F(MainMenuTabsTest, RemovingABitTakesOutItsEntriesOnly) {
    const std::string localMAC = "02:00:00:00:00:01";
    HovraAppAppDelegate::setMAC(localMAC);
    HVPlayer::setCurrentPlayer(HVPlayer::HVPlayerWithID(localMAC, server.get()));
    ASSERT_TRUE(HVMenu::allMenus()["bitrateSettings"]);
    HovraMenuItems::removeHovraMenuItems(HovraMenuItems::PlayerSettings | HovraMenuItems::Settings);
    for (const char* gone : {"settingsPlayer", "bitrateSettings", "settings"})
        EXPECT_FALSE(HVMenu::allMenus()[gone]) << gone;
    for (const char* kept : {"settingsAudio", "advancedSettings", "HovraSettings", "extras"})
        EXPECT_TRUE(HVMenu::allMenus()[kept]) << kept;
}

// "My Apps" takes the web bookmarks the user chose for it, numbered in
// their order, each opening its address, with its own icon or the web
// app's picture.
TEST_F(MainMenuTabsTest, MyAppsTakesTheChosenWebBookmarks) {
    auto bookmark = [](const char* title, const Value& url, bool inMyApps, const char* iconUrl) {
        Value made = Value::dictionary({{"title", title}, {"url", url}, {"inMyApps", Value::boolean(inMyApps)}});
        if (iconUrl) made.setObject(iconUrl, "iconUrl");
        return made;
    };
    HovraAppAppDelegate::addAppState(Value::array({bookmark("News", "https://news.example/", true, nullptr),
                                                   bookmark("Hidden", "https://hidden.example/", false, nullptr),
                                                   bookmark("No Address", Value(), true, nullptr), Value("broken"),
                                                   bookmark("Maps", "https://maps.example/", true, "https://maps.example/i.png")}),
                                     Value("webBookmarks"));
    HovraMenuItems::initHovraMenuItems(HovraMenuItems::Apps);
    Value news = HVMenu::allMenus()["hvwebapp0"], maps = HVMenu::allMenus()["hvwebapp1"];
    EXPECT_FALSE(HVMenu::allMenus()["hvwebapp2"]);
    EXPECT_EQ(news["text"].stringValue(), "News");
    EXPECT_EQ(news["classCMD"].stringValue(), "https://news.example/");
    EXPECT_EQ(news["node"].stringValue(), "opmlmyapps");
    EXPECT_EQ(news["weight"].intValue(), 900);
    EXPECT_EQ(news["icon"].objectAs<Image>(), Image::imageNamed("icon_webapp.png"));
    EXPECT_EQ(maps["weight"].intValue(), 901);
    EXPECT_EQ(maps["icon"].stringValue(), "https://maps.example/i.png");
}

// Facebook's entry is there only while a log-in has switched Facebook on:
// among My Apps, or on the home menu when its set-up page says so.
TEST_F(MainMenuTabsTest, FacebookShowsWhileEnabledWhereItsSetUpPageSays) {
    struct Case {
        bool enabled;
        bool onHome;
        const char* node;
        int weight;
    };
    for (const Case& c : {Case{false, true, nullptr, 0}, Case{true, false, "opmlmyapps", 0}, Case{true, true, "home", 47}}) {
        HovraMenuItems::removeHovraMenuItems(HovraMenuItems::Apps);
        HovraAppAppDelegate::addAppState(Value::boolean(c.enabled), Value(HVFacebook::kEnabledKey));
        HovraAppAppDelegate::addAppState(Value::boolean(c.onHome), Value(HVFacebook::kOnHomeKey));
        HovraMenuItems::initHovraMenuItems(HovraMenuItems::Apps);
        Value facebook = HVMenu::allMenus()["opmlfacebook"];
        EXPECT_EQ(HVMenu::allMenus()["facebooksetup"]["node"].stringValue(), "hovraappgallery");
        if (!c.node) {
            EXPECT_FALSE(facebook);
            continue;
        }
        EXPECT_EQ(facebook["node"].stringValue(), c.node);
        EXPECT_EQ(facebook["weight"].intValue(), c.weight);
        EXPECT_EQ(facebook["class"].stringValue(), "FBWebsiteView");
        EXPECT_EQ(facebook["icon"].objectAs<Image>(), Image::imageNamed("hovrafacebook_icon.png"));
        EXPECT_TRUE(Image::imageNamed("hovrafacebook_icon.png"));
    }
}

// A stored order moves its ids to the front in its order; what it names
// that is no tab, or is no text, and an order that is no list change
// nothing.
TEST_F(MainMenuTabsTest, TheStoredOrderPutsItsTabsFirst) {
    loadCapturedMenu();
    struct Case {
        Value order;
        std::vector<std::string> first;
    };
    for (const Case& c : std::vector<Case>{
             {Value::array({"settings"}), {"Settings", "Album Artists", "Artists"}},
             {Value::array({"myMusicGenres", "noSuchTab", 7, "extras"}), {"Genres", "Extras", "Album Artists"}},
             {Value::array({"myMusicPlaylists"}), {"Album Artists", "Artists", "All Artists"}},
             {Value("settings"), {"Album Artists", "Artists", "All Artists"}},
         }) {
        HovraAppAppDelegate::addAppState(c.order, Value("tabOrder"));
        home->makeMainMenu("");
        std::vector<std::string> shown = titles();
        ASSERT_EQ(shown.size(), kCapturedTabs.size()) << c.order.description();
        EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 3), c.first) << c.order.description();
    }
}

// Two entries in tab order: "myMusic" first, then by integer weight; an
// entry without a node or a weight comes last.
TEST_F(MainMenuTabsTest, TheTabOrderOfTwoEntries) {
    auto item = [](const char* node, const Value& weight) {
        Value made = Value::dictionary({{"weight", weight}});
        if (node) made.setObject(node, "node");
        return made;
    };
    struct Case {
        Value a, b;
        int order;
    };
    for (const Case& c : std::vector<Case>{
             {item("myMusic", 50), item("home", 1), -1},
             {item("home", 1), item("myMusic", 50), 1},
             {item("home", 10), item("home", 9), 1},
             {item("home", 9), item("home", "10"), -1},
             {item("home", 9), item("home", 9), 0},
             {item("home", "heavy"), item("home", 9), 1},
             {item("home", 9), item("home", Value()), -1},
             {item("home", "x"), item("home", Value()), 0},
             {item(nullptr, 1), item("home", 9), 1},
             {item("home", 9), item(nullptr, 1), -1},
             {item(nullptr, 1), item(nullptr, 2), 0},
         }) {
        EXPECT_EQ(MainMenuTabs::compareMainMenuItems(c.a, c.b), c.order) << c.a.description() << c.b.description();
    }
}

// Icons: the icon table by id (the server's own entries among them), a
// numeric "menuIconID" under its text, an "opml" entry without one falling
// back to the music stores' icon, and a server icon loaded, kept under the
// entry's id and shown at the next build.
TEST_F(MainMenuTabsTest, TabsFindTheirIcons) {
    EXPECT_FALSE(HovraAppAppDelegate::getMainMenuIcon(Value("myMusicAlbums")));  // no table before the first tab
    loadCapturedMenu();
    fake.serveFile("/icons/jazz.png", FakeImages::contentType(FakeImageFormat::Png),
                   FakeImages::encode(FakeImageFormat::Png, 40, 40, FakeImages::colorOf("jazz")));
    home->makeMainMenu("");
    auto mark = Image::imageNamed("mail.png");
    HovraAppAppDelegate::setMainMenuIcon(Value::object(mark), Value("321"));
    HovraAppAppDelegate::setMainMenuIcon(Value("not an image"), Value("322"));
    EXPECT_FALSE(HovraAppAppDelegate::getMainMenuIcon(Value("322")));
    const std::pair<const char*, const char*> pictures[] = {
        {"Albums", "ListIconAlbums.png"},       {"My Apps", "myappsbw.png"},
        {"Library Views", "libraryViews.png"},  {"Disks and folders", "disksAndFolders.png"},
        {"Top Tracks", "topTracks.png"},        {"Flop Tracks", "flopTracks.png"},
    };
    for (const auto& [title, picture] : pictures) {
        EXPECT_EQ(tabTitled(title)->tabBarItem().image, Image::imageNamed(picture)) << title;
    }

    Value numbered = entry("numbered", "home", "Numbered", Value(500));
    numbered.setObject(321, "menuIconID");
    Value loaded = entry("jazzRadio", "home", "Jazz Radio", Value(501));
    loaded.setObject("icons/jazz.png", "menuIcon");
    HVMenu::addMenuItem(numbered, false);
    HVMenu::addMenuItem(loaded, false);
    HVMenu::addMenuItem(entry("opmlstore", "home", "Store", Value(502)), false);
    home->announceMenuChanged(Value::array({"home"}));
    EXPECT_EQ(tabTitled("Numbered")->tabBarItem().image, mark);
    EXPECT_EQ(tabTitled("Store")->tabBarItem().image, Image::imageNamed("featured.png"));
    EXPECT_FALSE(tabTitled("Jazz Radio")->tabBarItem().image);  // on its way
    ASSERT_TRUE(runUntil([&] { return tabTitled("Jazz Radio")->tabBarItem().image != nullptr; }));
    EXPECT_EQ(HovraAppAppDelegate::getMainMenuIcon(Value("jazzRadio")).objectAs<Image>(),
              tabTitled("Jazz Radio")->tabBarItem().image);
    EXPECT_EQ(tabTitled("Jazz Radio")->tabBarItem().image->width(), 40);
}

// A start opens the stored tab (the launch asks for "settings" without
// one) among six tabs or more, the first tab among fewer; what the user
// chooses ends the stored tab, and going to the background stores the
// selected one.
TEST_F(MainMenuTabsTest, AStartOpensTheStoredTabAmongSixOrMore) {
    struct Case {
        int extraEntries;
        Value stored;
        std::string selected;
    };
    // The own entries of a start and a music server make five tabs:
    // Artists, Albums, Genres, Extras, Settings.
    for (const Case& c : std::vector<Case>{
             {0, Value(), "Artists"},
             {0, Value("extras"), "Artists"},
             {1, Value(), "Settings"},
             {1, Value("extras"), "Extras"},
             {1, Value("noSuchTab"), "Artists"},
         }) {
        SCOPED_TRACE(std::to_string(c.extraEntries) + " " + c.stored.description());
        addHomeEntries(c.extraEntries);
        HovraAppAppDelegate::addAppState(c.stored, Value("openTab"));
        tabs->setViewControllers({});
        home->makeMainMenu("settings");
        EXPECT_EQ(selectedTitle(), c.selected);
        HovraAppAppDelegate::removeAppStateForKey(Value("openTab"));
    }

    // A start among few tabs opens the first; once the server's entries
    // make more, the tab of the start opens.
    HVMenu::removeMenuItem(entry("extra0", "home", "", Value()));
    home->makeStartMenu("settings");
    EXPECT_EQ(selectedTitle(), "Artists");
    addHomeEntries(1);
    home->announceMenuChanged(Value::array({"home"}));
    EXPECT_EQ(selectedTitle(), "Settings");

    // The user's choice: the stored tab is gone, later builds keep the current one.
    HovraAppAppDelegate::addAppState(Value("extras"), Value("openTab"));
    tabs->view();
    std::dynamic_pointer_cast<Control>(tabs->tabBar().subviews()[1])->sendActionsForControlEvents(TouchUpInside);
    EXPECT_FALSE(HovraAppAppDelegate::getAppStateForKey(Value("openTab")));
    std::string chosen = selectedTitle();
    home->announceMenuChanged(Value::array({"home"}));
    EXPECT_EQ(selectedTitle(), chosen);
    home->storeTabState();
    Value stored = HovraAppAppDelegate::getAppStateForKey(Value("openTab"));
    home->makeMainMenu("settings");
    EXPECT_EQ(selectedTitle(), chosen) << stored.description();
}

// Rearranging: the first four ids become the stored order and the tabs are
// built again in it; past ten tabs the fixed ones beyond the fourth place
// are not the user's to move.
TEST_F(MainMenuTabsTest, CustomisingStoresTheFirstFourTabsAndRebuilds) {
    addHomeEntries(1);
    home->makeMainMenu("");
    ASSERT_EQ(titles(), (std::vector<std::string>{"Artists", "Albums", "Genres", "Extra 0", "Extras", "Settings"}));
    EXPECT_EQ(tabs->customizableViewControllers().size(), 6u);
    auto reordered = tabs->viewControllers();
    std::swap(reordered[0], reordered[5]);
    home->tabBarControllerDidEndCustomizing(*tabs, reordered, false);
    EXPECT_FALSE(HovraAppAppDelegate::getAppStateForKey(Value("tabOrder")));
    home->tabBarControllerDidEndCustomizing(*tabs, reordered, true);
    EXPECT_EQ(HovraAppAppDelegate::getAppStateForKey(Value("tabOrder")),
              Value::array({"settings", "myMusicAlbums", "myMusicGenres", "extra0"}));
    EXPECT_EQ(titles(), (std::vector<std::string>{"Settings", "Albums", "Genres", "Extra 0", "Artists", "Extras"}));

    HovraAppAppDelegate::removeAppStateForKey(Value("tabOrder"));
    addHomeEntries(6);
    home->makeMainMenu("");
    ASSERT_EQ(titles().size(), 11u);
    std::vector<std::string> customizable;
    for (const auto& tab : tabs->customizableViewControllers()) customizable.push_back(tab->tabBarItem().title);
    EXPECT_EQ(customizable.size(), 9u);
    for (const char* fixed : {"Extras", "Settings"})
        EXPECT_EQ(std::count(customizable.begin(), customizable.end(), fixed), 0) << fixed;
}

// The More list: the tab's tint, the list's colour and the now-playing
// button on its right (the right button moved left), made once; the button
// brings the now-playing screen into More.
TEST_F(MainMenuTabsTest, TheMoreListGetsItsTintAndNowPlayingButton) {
    nowPlaying = std::make_shared<StubScreen>("Now Playing");
    addHomeEntries(1);
    home->makeMainMenu("");
    NavigationController* more = tabs->moreNavigationController();
    ASSERT_TRUE(more);
    EXPECT_EQ(more->navigationBar().tintColor(), Color::rgb255(145, 181, 225));
    ViewController& list = *more->viewControllers().front();
    EXPECT_EQ(list.view().backgroundColor(), Color::rgb255(243, 247, 252));
    auto right = list.navigationItem().rightBarButtonItem();
    ASSERT_TRUE(right && right->customView());
    EXPECT_EQ(right->customView()->tag(), MainMenuTabs::kNowPlayingButtonTag);
    EXPECT_EQ(right->customView()->frame().origin.x, 95 - HVBranntButton::kFrame.size.width);
    EXPECT_EQ(right->customView().get(), home->brannt4more());
    ASSERT_TRUE(list.navigationItem().leftBarButtonItem());
    EXPECT_EQ(list.navigationItem().leftBarButtonItem()->title(), "Edit");

    home->brannt4more()->sendActionsForControlEvents(TouchUpInside);
    EXPECT_EQ(more->topViewController(), nowPlaying.get());
    EXPECT_TRUE(nowPlaying->hidesBottomBarWhenPushed());
    EXPECT_FALSE(more->navigationBar().isTranslucent());

    // Back on the list, a lost button is put back.
    list.navigationItem().setRightBarButtonItem(nullptr);
    list.view().setBackgroundColor(Color::white(1));
    more->popToRootViewControllerAnimated(false);
    ASSERT_TRUE(list.navigationItem().rightBarButtonItem());
    EXPECT_EQ(list.navigationItem().rightBarButtonItem()->customView().get(), home->brannt4more());
    EXPECT_EQ(list.view().backgroundColor(), Color::rgb255(243, 247, 252));
}

// Choosing a tab readies the now-playing screen in it: on top it hides the
// bottom bar; further down it stops hiding it, with the navigation bar shown.
TEST_F(MainMenuTabsTest, ChoosingATabReadiesTheNowPlayingScreenInIt) {
    nowPlaying = std::make_shared<StubScreen>("Now Playing");
    home->makeMainMenu("");
    auto* artists = dynamic_cast<NavigationController*>(tabTitled("Artists"));
    ASSERT_TRUE(artists);
    artists->pushViewController(nowPlaying, false);
    EXPECT_TRUE(home->tabBarControllerShouldSelectViewController(*tabs, *artists));
    EXPECT_TRUE(nowPlaying->hidesBottomBarWhenPushed());

    artists->pushViewController(std::make_shared<StubScreen>("Deeper"), false);
    artists->setNavigationBarHidden(true, false);
    EXPECT_TRUE(home->tabBarControllerShouldSelectViewController(*tabs, *artists));
    EXPECT_FALSE(nowPlaying->hidesBottomBarWhenPushed());
    EXPECT_FALSE(artists->isNavigationBarHidden());
}

// A change under "myMusic" or "home" rebuilds and keeps the current tab and
// what it shows; a tab whose entry left the tree goes; a change elsewhere
// builds nothing.
TEST_F(MainMenuTabsTest, MenuChangesRebuildTheTabsKeepingTheCurrentOne) {
    loadCapturedMenu();
    home->makeMainMenu("");
    auto* genres = dynamic_cast<NavigationController*>(tabTitled("Genres"));
    ASSERT_TRUE(genres);
    tabs->setSelectedViewController(sharedTab("Genres"));
    genres->pushViewController(std::make_shared<StubScreen>("Deeper"), false);

    push(Value::array({entry("myMusicRandomAlbums", "myMusic", "Random Albums", Value(21))}), "remove");
    ASSERT_TRUE(runUntil([&] { return !tabTitled("Random Albums"); }));
    EXPECT_EQ(selectedTitle(), "Genres");
    EXPECT_EQ(tabTitled("Genres"), genres);
    EXPECT_EQ(genres->viewControllers().size(), 2u);

    auto* settings = tabTitled("Settings");
    push(Value::array({entry("settingsNew", "settings", "New Setting", Value(3))}), "add");
    EXPECT_EQ(tabTitled("Settings"), settings);
    EXPECT_EQ(titles().size(), kCapturedTabs.size() - 1);

    // An own entry taken out and entered again: a new tab on the same screen.
    auto* albums = dynamic_cast<NavigationController*>(tabTitled("Albums"));
    ASSERT_TRUE(albums);
    ViewController* albumsScreen = albums->topViewController();
    // The old tab is gone (its address may well be the new one's).
    std::weak_ptr<ViewController> oldTab = albums->weak_from_this();
    albums = nullptr;
    HovraMenuItems::removeHovraMenuItems(HovraMenuItems::Albums);
    HVMenu::notifyMenus(Value::array({"myMusic"}));
    ASSERT_TRUE(runUntil([&] { return !tabTitled("Albums"); }));
    HovraMenuItems::initHovraMenuItems(HovraMenuItems::Albums);
    HVMenu::notifyMenus(Value::array({"myMusic"}));
    ASSERT_TRUE(runUntil([&] { return tabTitled("Albums") != nullptr; }));
    EXPECT_TRUE(oldTab.expired());
    EXPECT_EQ(dynamic_cast<NavigationController*>(tabTitled("Albums"))->topViewController(), albumsScreen);
}

// Among few tabs too, a menu change keeps the tab the user chose with the
// levels it opened; once its entry went away, the first tab shows.
TEST_F(MainMenuTabsTest, AMenuChangeAmongFewTabsKeepsTheTabChosen) {
    addHomeEntries(1);
    home->makeMainMenu("");
    tabs->view();
    std::dynamic_pointer_cast<Control>(tabs->tabBar().subviews()[2])->sendActionsForControlEvents(TouchUpInside);
    ASSERT_EQ(selectedTitle(), "Genres");
    auto* genres = dynamic_cast<NavigationController*>(tabTitled("Genres"));
    genres->pushViewController(std::make_shared<StubScreen>("Deeper"), false);

    HVMenu::removeMenuItem(entry("extra0", "home", "", Value()));
    home->announceMenuChanged(Value::array({"home"}));
    ASSERT_EQ(titles().size(), 5u);
    EXPECT_EQ(selectedTitle(), "Genres");
    EXPECT_EQ(genres->viewControllers().size(), 2u);

    HovraMenuItems::removeHovraMenuItems(HovraMenuItems::Genres);
    home->announceMenuChanged(Value::array({"myMusic"}));
    EXPECT_FALSE(tabTitled("Genres"));
    EXPECT_EQ(selectedTitle(), "Artists");
}

// In the menu column a screen shown outside the tabs, as the global
// search's, stays in front with the levels it opened while the tabs are
// made anew, also while a start's tab waits to open.
TEST_F(MainMenuTabsTest, AMenuChangeKeepsTheScreenOutsideTheTabs) {
    onTheMenuColumn();
    loadCapturedMenu();
    home->makeStartMenu("settings");
    auto search = std::make_shared<NavigationController>(std::make_shared<StubScreen>("Search"));
    column->setSelectedViewController(search);
    search->pushViewController(std::make_shared<StubScreen>("Songs"), false);

    push(FakeMenus::recentSearchesEntries(), "add");
    ASSERT_TRUE(runUntil([&] { return tabTitled("Recent Searches") != nullptr; }));
    EXPECT_EQ(column->shownOutsideTabs(), search.get());
    EXPECT_EQ(search->viewControllers().size(), 2u);
    EXPECT_EQ(selectedTitle(), "");
}

// A screen opened outside the tabs for an entry stays while other entries
// go, and gives way to the first tab once its own entry left the tree.
TEST_F(MainMenuTabsTest, AScreenOpenedOutsideTheTabsGoesWithItsEntry) {
    onTheMenuColumn();
    loadCapturedMenu();
    home->makeMainMenu("");
    ASSERT_EQ(home->openEntry("settingsSleep"), "");
    ViewController* sleep = column->shownOutsideTabs();
    ASSERT_TRUE(sleep);

    push(Value::array({entry("myMusicRandomAlbums", "myMusic", "Random Albums", Value(21))}), "remove");
    ASSERT_TRUE(runUntil([&] { return !tabTitled("Random Albums"); }));
    EXPECT_EQ(column->shownOutsideTabs(), sleep);

    push(Value::array({entry("settingsSleep", "settings", "Sleep", Value(65))}), "remove");
    ASSERT_TRUE(runUntil([&] { return !column->shownOutsideTabs(); }));
    EXPECT_EQ(selectedTitle(), kCapturedTabs.front());
}

// A full reset pops every tab to its root and enters the own entries again.
TEST_F(MainMenuTabsTest, AFullResetPopsEveryTabAndEntersTheOwnEntriesAgain) {
    loadCapturedMenu();
    home->makeMainMenu("");
    auto* albums = dynamic_cast<NavigationController*>(tabTitled("Albums"));
    ASSERT_TRUE(albums);
    albums->pushViewController(std::make_shared<StubScreen>("Deeper"), false);
    HovraMenuItems::removeHovraMenuItems(HovraMenuItems::kLaunchMask | server->getHovraMenuItems());
    ASSERT_FALSE(HVMenu::allMenus()["settings"]);

    home->announceMenuChanged(Value());
    EXPECT_EQ(albums->viewControllers().size(), 1u);
    EXPECT_TRUE(HVMenu::allMenus()["settings"]);
    EXPECT_EQ(titles(), kCapturedTabs);
}

// Entries without an id or a node, with a weight that is no number, or
// without actions, and sixty tabs: the tabs that can be made are, in order.
TEST_F(MainMenuTabsTest, BadEntriesMakeNoTabAndManyTabsAreBuilt) {
    Value noActions = entry("noActions", "home", "No Actions", Value(5));
    noActions.setObject("go", "actions");
    Value heavy = entry("heavy", "home", "Heavy", Value("heavy"));
    Value noNode = entry("noNode", "home", "No Node", Value(5));
    noNode.removeObjectForKey(Value("node"));
    Value noId = entry("noId", "home", "No Id", Value(5));
    noId.removeObjectForKey(Value("id"));
    for (const Value& bad : {noActions, heavy, noNode, noId}) HVMenu::addMenuItem(bad, false);
    HovraAppAppDelegate::addAppState(Value("settings"), Value("openTab"));
    home->makeMainMenu("settings");
    EXPECT_EQ(titles(), (std::vector<std::string>{"Artists", "Albums", "Genres", "Extras", "Settings", "Heavy"}));
    EXPECT_EQ(selectedTitle(), "Settings");

    addHomeEntries(60);
    home->makeMainMenu("settings");
    EXPECT_EQ(titles().size(), 66u);
    EXPECT_EQ(selectedTitle(), "Settings");
    EXPECT_EQ(tabs->moreNavigationController()->viewControllers().back().get(), tabs->selectedViewController());
}

}  // namespace
}  // namespace hv
