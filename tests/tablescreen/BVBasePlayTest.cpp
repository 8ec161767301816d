#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes/library/HVTrackList.h"
#include "Classes/tablescreen/MPRootIpad.h"
#include "Platform/Net/URLConnection.h"
#include "Platform/UI/CairoSurface.h"
#include "ListScreenTestSupport.h"
#include "Platform/UI/PopoverController.h"

namespace hv {
namespace {

Value words(std::initializer_list<Value> items) { return Value::array(items); }

// List screens with the fake server's player "Kitchen" current, its
// commands read back from the wire.
class BVBasePlayTest : public ListScreenTest {
protected:
    void SetUp() override {
        ListScreenTest::SetUp();
        if (HasFatalFailure()) return;
        addPlayer();
        fake.library().makeAlbums(60);
    }
    void TearDown() override {
        wiki.reset();
        ListScreenTest::TearDown();
    }
    void addPlayer() {
        fake.playerModel().addPlayer(FakePlayer::kitchen());
        ASSERT_TRUE(runUntil([] { return HVPlayer::currentPlayer() != nullptr; }));
    }
    HVPlayer& player() { return *HVPlayer::currentPlayer(); }
    // The player as the server changed it, once the model heard of it.
    void changePlayer(const std::string& mode, bool withTracks) {
        fake.playerModel().changePlayer(FakePlayer::kitchen().id, [&](FakePlayer& kitchen) {
            kitchen.playlist = withTracks ? FakePlayer::sampleAlbum() : Value::array();
            kitchen.mode = mode;
        });
        ASSERT_TRUE(runUntil([&] {
            return player().mode() == mode && player().playlist_tracks() == (withTracks ? 3 : 0);
        }));
    }
    // The artists of genre 2 under a special row, shown in a tab.
    std::shared_ptr<TestListScreen> genreArtists() {
        auto screen = TestListScreen::over<HVArtists>("Pop", Value::dictionary({{"genre_id", 2}}), 4, 1);
        showInTab(screen);
        EXPECT_TRUE(loaded(*screen));
        return screen;
    }
    void chooseMode(TestListScreen& screen, int segment) {
        ASSERT_TRUE(driver->chooseSegment(*screen.playModeButton(), segment)) << driver->problem();
    }
    TableViewCell& row(TestListScreen& screen, const IndexPath& path) {
        window->layoutIfNeeded();
        TableViewCell* cell = screen.tableView().cellForRowAtIndexPath(path);
        EXPECT_NE(cell, nullptr);
        return *cell;
    }
    // The playing commands (playlist, playlistcontrol, button) the action
    // sent to the current player, per request that carried any, in the
    // order the client numbered them: POSTs may reach the server in any
    // order, and all have arrived once every exchange started since has
    // ended, a marker's after the action's.
    std::vector<std::vector<Value>> playCommandsSentBy(const std::function<void()>& action) {
        EXPECT_TRUE(quiet());  // what the player asks by itself has gone
        fake.clearRecords();
        const size_t held = URLConnection::unfinishedOnCurrentThread();
        action();
        player().requestCMD(words({"marker"}));
        EXPECT_TRUE(fake.waitFor([&] { return exchangesEnded(held); }));
        std::vector<std::pair<int, std::vector<Value>>> numbered;
        for (const FakeHttpRequest& request : fake.requests()) {
            if (request.path != "/cometd" || !request.json.isArray()) continue;
            std::vector<Value> batch;
            for (const Value& message : request.json.items()) {
                Value command = message["data"]["request"].objectAtIndex(1);
                std::string first = command.objectAtIndex(0).stringValue();
                if (first == "playlist" || first == "playlistcontrol" || first == "button") batch.push_back(command);
            }
            if (!batch.empty()) numbered.emplace_back(request.json.objectAtIndex(0)["id"].intValue(), batch);
        }
        std::sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::vector<Value>> sent;
        for (auto& [id, batch] : numbered) sent.push_back(std::move(batch));
        return sent;
    }
    static std::vector<Value> flat(const std::vector<std::vector<Value>>& batches) {
        std::vector<Value> all;
        for (const auto& batch : batches) all.insert(all.end(), batch.begin(), batch.end());
        return all;
    }
    int screenSavers() const { return shared.nowPlaying->screenSavers; }

    Registration wiki;
};

struct PlayNextCase {
    const char* name;
    const char* mode;
    bool withTracks;
    std::vector<Value> start;  // what starts the inserted track
};

// Play next on a player that is not playing starts the inserted track: the
// only one of an empty playlist, else the next; a playing player goes on.
// Now playing shows when the track was started.
TEST_F(BVBasePlayTest, PlayNextStartsAPlayerThatIsNotPlaying) {
    AppState::add(Value::boolean(true), Value("playNext"));
    AppState::add(Value::boolean(true), Value("autoNowPlaying"));
    auto screen = genreArtists();
    chooseMode(*screen, 2);
    ASSERT_EQ(screen->playMode(), Value("insert"));
    EXPECT_EQ(AppState::get(Value("playmode")), Value("insert"));
    const PlayNextCase cases[] = {
        {"stopped, empty playlist", "stop", false, {words({"playlist", "index", 0})}},
        {"stopped", "stop", true, {words({"button", "jump_fwd"})}},
        {"paused", "pause", true, {words({"button", "jump_fwd"})}},
        {"playing", "play", true, {}},
    };
    for (const PlayNextCase& c : cases) {
        SCOPED_TRACE(c.name);
        changePlayer(c.mode, c.withTracks);
        int shownBefore = screenSavers();
        std::vector<Value> expected = {words({"playlistcontrol", "cmd:insert", "genre_id:2"})};
        expected.insert(expected.end(), c.start.begin(), c.start.end());
        EXPECT_EQ(flat(playCommandsSentBy([&] { ASSERT_TRUE(driver->tap(row(*screen, {0, 0}))) << driver->problem(); })),
                  expected);
        EXPECT_EQ(screenSavers() - shownBefore, c.start.empty() ? 0 : 1);
    }
}

// The play modes carry their images and spoken labels; party mode's play
// block leaves Play out, and Add to End is then the mode chosen.
TEST_F(BVBasePlayTest, ThePlayModesCarryImagesAndLabelsAndPartyModeLeavesPlayOut) {
    struct Segment {
        const char* mode;
        const char* image;
        const char* label;
    };
    const std::vector<Segment> all = {{"load", "barplay.png", "Play. Mode"},
                                      {"add", "barplus.png", "Add to End. Mode"},
                                      {"insert", "barplaynext.png", "Play next. Mode"}};
    for (bool party : {false, true}) {
        SCOPED_TRACE(party ? "party mode" : "no party mode");
        AppState::add(Value::boolean(party), Value("partyModeEnabled"));
        auto screen = genreArtists();
        NPUISegmentedControl& modes = *screen->playModeButton();
        std::vector<Segment> shown(all.begin() + (party ? 1 : 0), all.end());
        ASSERT_EQ(modes.numberOfSegments(), int(shown.size()));
        for (int i = 0; i < int(shown.size()); ++i) {
            EXPECT_EQ(modes.states()[i].mode, Value(shown[i].mode));
            EXPECT_EQ(modes.accessibilityLabelForSegment(i), shown[i].label);
            auto image = modes.imageForSegment(i);
            ASSERT_NE(image, nullptr) << shown[i].image;
            EXPECT_TRUE(image->surface().samePixels(DrawableImage::imageNamed(shown[i].image)->surface()))
                << shown[i].image;
        }
        EXPECT_EQ(screen->playMode(), Value(party ? "add" : "load"));
    }
}

// Now playing follows a play action when "autoNowPlaying" is on and the
// action was Play, or forced; never after Add to End or Play next alone.
TEST_F(BVBasePlayTest, NowPlayingFollowsPlayOrAForcedActionWhenAutoNowPlayingIsOn) {
    auto screen = genreArtists();
    for (bool autoNowPlaying : {false, true}) {
        AppState::add(Value::boolean(autoNowPlaying), Value("autoNowPlaying"));
        for (const char* mode : {"load", "add", "insert"}) {
            screen->playModeButton()->setMode(Value(mode));
            for (bool force : {false, true}) {
                int before = screenSavers();
                screen->switchOnPlay(force);
                bool shown = autoNowPlaying && (force || std::string(mode) == "load");
                EXPECT_EQ(screenSavers() - before, shown ? 1 : 0)
                    << "auto " << autoNowPlaying << ", " << mode << ", force " << force;
            }
        }
    }
}

struct AllTracksCase {
    const char* name;
    int segment;
    bool playShuffled;
    std::string text;
    std::vector<Value> sent;  // in one request
    int screenSavers;
};

// The all-tracks row of a track list (sort 64) on a player that plays the
// other tracks: Play shuffles and loads from the first track in one request,
// but only where the row says "Play shuffled"; Add adds.
TEST_F(BVBasePlayTest, TheAllTracksRowShufflesOnlyWhenItSaysSo) {
    AppState::add(Value::boolean(true), Value("autoNowPlaying"));
    ASSERT_TRUE(player().playothertracks());
    auto screen = TestListScreen::over<HVTrackList>("Album", Value::dictionary({{"album_id", 1}}), SortTrackNumber, 1);
    screen->nameKey = "title";
    showInTab(screen);
    ASSERT_TRUE(loaded(*screen));
    Value add = words({"playlistcontrol", "cmd:add", "album_id:1"});
    const AllTracksCase cases[] = {
        {"Play shuffled",
         0,
         true,
         "Play shuffled",
         {words({"playlist", "shuffle", 1}), words({"playlistcontrol", "cmd:load", "album_id:1", "play_index:0"})},
         1},
        {"Add All", 1, true, "Play shuffled", {add}, 0},
        {"Play all", 0, false, "Play all", {words({"playlistcontrol", "cmd:load", "album_id:1"})}, 1},
    };
    for (const AllTracksCase& c : cases) {
        SCOPED_TRACE(c.name);
        screen->playShuffled = c.playShuffled;
        chooseMode(*screen, c.segment);
        EXPECT_EQ(screen->specialItemTrackText(true), c.text);
        int before = screenSavers();
        auto sent = playCommandsSentBy([&] { ASSERT_TRUE(driver->tap(row(*screen, {0, 0}))) << driver->problem(); });
        EXPECT_EQ(sent, std::vector<std::vector<Value>>{c.sent});
        EXPECT_EQ(screenSavers() - before, c.screenSavers);
    }
}

struct RowTextCase {
    bool play;
    int sort;
    bool playothertracks;
    bool playShuffled;
    const char* text;
};

TEST_F(BVBasePlayTest, TheAllTracksRowReadsPlayShuffledOnlyWhereItShuffles) {
    const RowTextCase cases[] = {
        {false, SortTrackNumber, true, true, "Add All"},     {true, SortTrackNumber, true, true, "Play shuffled"},
        {true, SortUnsorted, true, true, "Play shuffled"},   {true, SortTrackNumber, true, false, "Play all"},
        {true, SortTrackNumber, false, true, "Play all"},    {true, SortArtistYearAlbum, true, true, "Play all"},
    };
    auto screen = TestListScreen::over<HVArtists>("Pop", Value::dictionary({{"genre_id", 2}}), 4, 1);
    for (const RowTextCase& c : cases) {
        screen->setSortOrder(c.sort);
        screen->playShuffled = c.playShuffled;
        player().setPlayothertracks(c.playothertracks);
        EXPECT_EQ(screen->specialItemTrackText(c.play), c.text)
            << c.play << " " << c.sort << " " << c.playothertracks << " " << c.playShuffled;
    }
}

struct MenuCase {
    const char* element;  // nullptr: the special row
    MenuRequest withContextMenus;
    MenuRequest without;
};

// A long press opens the menu the item type and the server call for: the
// server's menu for a typed item, the legacy menu of an older server, the
// generated one for an item without type (a playlist counts as one only
// where the server has context menus); the special row stands for the
// screen's criterion. A row's encyclopedia entry tops the server's menu.
TEST_F(BVBasePlayTest, ALongPressOpensTheMenuOfTheItemTypeAndTheServer) {
    const MenuCase cases[] = {
        {"artist_id:7",
         {"menu", "Artist Info", "artist", Value::dictionary({{"artist_id", "7"}})},
         {"legacy", "Artist Info", "NAME", Value::dictionary({{"artist_id", "7"}})}},
        {"playlist_id:9",
         {"menu", "Playlist Info", "playlist", Value::dictionary({{"playlist_id", "9"}})},
         {"generated", "Playlist Info", "NAME", Value::dictionary({{"playlist_id", "9"}})}},
        {"folder_id:/music/a:b",
         {"generated", Value(), "NAME", Value::dictionary({{"folder_id", "/music/a:b"}})},
         {"generated", Value(), "NAME", Value::dictionary({{"folder_id", "/music/a:b"}})}},
        {nullptr,
         {"menu", "Genre Info", "genre", Value::dictionary({{"genre_id", 2}})},
         {"legacy", "Genre Info", "Pop", Value::dictionary({{"genre_id", 2}})}},
    };
    wiki = BVBase::setWikiCommandDict([](const Value& row) {
        return row.isDictionary() ? Value::dictionary({{"text", "Encyclopedia"}}) : Value();
    });
    for (bool contextMenus : {true, false}) {
        SCOPED_TRACE(contextMenus ? "a server with context menus" : "an older server");
        if (!contextMenus) {
            tabs().setViewControllers({});
            HVArtists::releaseMaster();
            HVPlayer::resetClassStateForTesting();
            HVServer::resetClassStateForTesting();
            FakeServerInfo older = fake.playerModel().serverInfo();
            older.version = "7.3.4";
            fake.playerModel().setServerInfo(older);
            connect();
            ASSERT_TRUE(runUntil([] { return HVPlayer::currentPlayer() != nullptr; }));
        }
        ASSERT_EQ(bool(server->canContextMenu()), contextMenus);
        auto screen = genreArtists();
        for (const MenuCase& c : cases) {
            SCOPED_TRACE(c.element ? c.element : "the special row");
            if (c.element) screen->element = [&c](const IndexPath&) { return std::string(c.element); };
            IndexPath path = c.element ? IndexPath{1, 0} : IndexPath{0, 0};
            menus.requests.clear();
            menus.customItems.clear();
            ASSERT_TRUE(driver->longPress(row(*screen, path))) << driver->problem();
            ASSERT_EQ(menus.requests.size(), 1u);
            MenuRequest expected = contextMenus ? c.withContextMenus : c.without;
            if (expected.nameOrType == Value("NAME")) expected.nameOrType = screen->itemName4IndexPath(path);
            const MenuRequest& made = menus.requests.front();
            EXPECT_EQ(made.maker, expected.maker);
            EXPECT_EQ(made.title, expected.title);
            EXPECT_EQ(made.nameOrType, expected.nameOrType);
            EXPECT_EQ(made.item, expected.item);
            bool topped = made.maker == "menu" && c.element;
            std::vector<Value> entries;
            if (topped) entries.push_back(Value::array({Value::dictionary({{"text", "Encyclopedia"}})}));
            EXPECT_EQ(menus.customItems, entries);
            screen->contextMenuPopover()->dismissPopoverAnimated(false);
        }
    }
}

// Without a current player a long press opens nothing.
TEST_F(BVBasePlayTest, WithoutAPlayerNoMenuOpens) {
    auto screen = genreArtists();
    HVPlayer::setCurrentPlayer(nullptr);
    for (IndexPath path : {IndexPath{0, 0}, IndexPath{1, 0}})
        ASSERT_TRUE(driver->longPress(row(*screen, path))) << driver->problem();
    EXPECT_TRUE(menus.requests.empty());
    EXPECT_EQ(screen->createTrackInfoMenu({1, 0}), nullptr);
    EXPECT_EQ(screen->contextMenuPopover(), nullptr);
}

// The menu points at the row's first 200 points from its left or right;
// a tap outside closes it and the menu goes.
TEST_F(BVBasePlayTest, TheMenuPopoverPointsAtTheRowsLeftPart) {
    auto screen = genreArtists();
    TableViewCell& cell = row(*screen, {1, 1});
    ASSERT_TRUE(driver->longPress(cell)) << driver->problem();
    PopoverController* popover = screen->contextMenuPopover();
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(popover->isPopoverVisible());
    auto* wrapper = dynamic_cast<MPRootIpad*>(popover->contentViewController().get());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->rootViewController(), menus.lastMenu.lock().get());
    EXPECT_EQ(wrapper->parentNavigationController(), screen->navigationController());
    EXPECT_EQ(wrapper->popoverController(), popover);

    Rect rowRect = cell.convertRectTo(cell.bounds(), nullptr);
    ASSERT_GT(rowRect.width(), 500);
    Rect shown = wrapper->view().superview()->convertRectTo(wrapper->view().superview()->bounds(), nullptr);
    PopoverArrowDirection arrow = popover->arrowDirection();
    ASSERT_TRUE(arrow == PopoverArrowLeft || arrow == PopoverArrowRight) << arrow;
    if (arrow == PopoverArrowLeft) {
        EXPECT_NEAR(shown.minX(), rowRect.minX() + 200 + 12, 0.5);
    } else {
        EXPECT_NEAR(shown.maxX(), rowRect.minX() - 12, 0.5);
    }
    EXPECT_NEAR(shown.midY(), rowRect.midY(), 0.5);

    Point outside{rowRect.minX() + 100, rowRect.midY()};
    window->touchDown(99, outside);
    window->touchUp(99, outside);
    advance(0.5);
    EXPECT_EQ(screen->contextMenuPopover(), nullptr);
    EXPECT_TRUE(menus.lastMenu.expired());
}

// The screen that opened a menu may go while the menu lives on (a reply
// for it still on its way): the menu's wrapper then knows neither the
// opener's navigation nor the popover, instead of pointing at freed ones.
TEST_F(BVBasePlayTest, TheMenuWrapperForgetsAnOpenerThatWent) {
    auto screen = genreArtists();
    ASSERT_TRUE(driver->longPress(row(*screen, {1, 1}))) << driver->problem();
    ASSERT_NE(screen->contextMenuPopover(), nullptr);
    auto wrapper = std::dynamic_pointer_cast<MPRootIpad>(screen->contextMenuPopover()->contentViewController());
    ASSERT_NE(wrapper, nullptr);
    ASSERT_NE(wrapper->popoverController(), nullptr);

    tabs().setViewControllers({});
    navigations.clear();
    screen.reset();
    EXPECT_EQ(wrapper->popoverController(), nullptr);
    EXPECT_EQ(wrapper->parentNavigationController(), nullptr);
}

// An element's key ends at its first colon; the rest is the id, whole.
TEST_F(BVBasePlayTest, AnElementIsSplitAtItsFirstColonOnly) {
    EXPECT_EQ(BVBase::itemOfElement("track_id:12"), Value::dictionary({{"track_id", "12"}}));
    EXPECT_EQ(BVBase::itemOfElement("url:http://host:9000/a"), Value::dictionary({{"url", "http://host:9000/a"}}));
    EXPECT_EQ(BVBase::itemOfElement("no element"), Value());

    auto screen = genreArtists();
    screen->element = [](const IndexPath&) { return std::string("track_id:smb://nas/x:1"); };
    ASSERT_NE(screen->createTrackInfoMenu({1, 0}), nullptr);
    ASSERT_EQ(menus.requests.size(), 1u);
    EXPECT_EQ(menus.requests.front().maker, "command");
    EXPECT_EQ(menus.requests.front().title, Value("Song Info"));
    EXPECT_EQ(menus.requests.front().item,
              Value::dictionary({{"cmd", Value::array({"trackinfo", "items"})},
                                 {"params", Value::dictionary({{"track_id", "smb://nas/x:1"}, {"menu", "nowhere"}})}}));
}

struct BackCase {
    const char* name;
    bool nowPlayingBelow;
    bool listBelow;
    bool modal;
};

// A swipe to the right goes back: to now playing when it is the screen
// below, else to the screen below; a modal root is dismissed; a plain root
// stays.
TEST_F(BVBasePlayTest, ASwipeGoesBackToNowPlayingTheScreenBelowOrOutOfAModalRoot) {
    const BackCase cases[] = {
        {"now playing below", true, false, false},
        {"a list below", false, true, false},
        {"a modal root", false, false, true},
        {"a root", false, false, false},
    };
    for (const BackCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = TestListScreen::over<HVArtists>("Pop", Value::dictionary({{"genre_id", 2}}), 4, 1);
        screen->setIsModal(c.modal);
        std::shared_ptr<ViewController> below = c.nowPlayingBelow ? shared.nowPlaying
                                                : c.listBelow     ? std::make_shared<ViewController>()
                                                                  : nullptr;
        auto navigation = std::make_shared<NavigationController>(below ? below : screen);
        if (below) navigation->pushViewController(screen, false);
        if (c.modal) {
            tabs().presentModalViewController(navigation, false);
        } else {
            navigations.push_back(navigation);
            tabs().setViewControllers({navigation});
        }
        advance(0.5);
        ASSERT_TRUE(loaded(*screen));
        int before = screenSavers();

        ASSERT_TRUE(driver->swipe(row(*screen, {1, 0}), SwipeRight)) << driver->problem();
        advance(0.5);
        EXPECT_EQ(screenSavers() - before, c.nowPlayingBelow ? 1 : 0);
        ViewController* top = c.listBelow ? below.get() : screen.get();
        EXPECT_EQ(navigation->topViewController(), top);
        EXPECT_EQ(tabs().modalViewController(), nullptr);
        tabs().setViewControllers({});
    }
}

}  // namespace
}  // namespace hv
