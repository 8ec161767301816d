#include <gtest/gtest.h>

#include "Classes/library/HVAlbums.h"
#include "Classes/appstate/BVSettings.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/DeviceIdentity.h"
#include "Classes/appstate/OwnMenuEntries.h"
#include "MenuTestSupport.h"

namespace hv {
namespace {

Value entry(const std::string& id, const std::string& node, const std::string& text = "Entry") {
    return Value::dictionary({{"id", id}, {"node", node}, {"text", text}});
}

Value idsOf(const Value& entries) {
    Value ids = Value::array();
    for (const Value& item : entries.items()) ids.addObject(item["id"]);
    return ids;
}

class MenuTreeTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        listening = HVMenu::menuListeners().registerNotifier(&listener, ListEventMenuChanged);
    }
    void TearDown() override {
        listening.reset();
        HVAlbums::resetClassStateForTesting();
        MenuTest::TearDown();
    }
    // The main menu, subscribed on the fake server for Kitchen, with what
    // it announced so far forgotten.
    std::shared_ptr<HVMenu> subscribedMaster() {
        auto master = HVMenu::menusMaster();
        EXPECT_TRUE(runUntil([&] { return menus.menuStatusPlayers() == std::vector<std::string>{kKitchen}; }));
        EXPECT_TRUE(quiet());
        listener.heard.clear();
        return master;
    }
    // A push as the server sends it, arrived and handled.
    void push(const Value& entries, const std::string& operation, const std::string& player = kKitchen) {
        ASSERT_EQ(menus.pushMenuStatus(player, entries, operation), 1);
        ASSERT_TRUE(quiet());
    }
    static Value tree(const std::string& id) { return HVMenu::allMenus()[id]; }
    static Value homeMenu() { return readTestJSON("jsonrpc-menu-direct.json")["reply"]["result"]["item_loop"]; }
    static Value add(const std::vector<Value>& entries) {
        return Value::array({"menustatus", Value::arrayOf(entries), "add"});
    }

    MenuListener listener;
    Registration listening;
};

// Relocation, the ignore list, defaults and the own entries a server entry
// stands for.
TEST_F(MenuTreeTest, PushedEntriesEnterByTheServersRules) {
    auto master = subscribedMaster();
    Value favorites = entry("favorites", "home", "Favourites");
    favorites.setObject(100, "weight");
    push(Value::array({entry("settingsAlarm", "settings", "Alarm Clock"), entry("playerpower", "home"), favorites,
                       entry("opmlmyapps", "home", "Apps")}),
         "add");

    Value alarm = tree("settingsAlarm");
    EXPECT_EQ(alarm["node"].stringValue(), "settingsPlayer");
    EXPECT_EQ(alarm["HovraItemType"].intValue(), int(MenuItemServerEntry));
    EXPECT_EQ(alarm["weight"].intValue(), HVMenu::kDefaultWeight);
    EXPECT_FALSE(tree("playerpower"));
    Value ownFavorites = tree("favorites");
    EXPECT_EQ(ownFavorites["HovraItemType"].intValue(), int(MenuItemOwn));
    EXPECT_EQ(ownFavorites["class"].stringValue(), "BVFavorites");
    EXPECT_EQ(ownFavorites["text"].stringValue(), "Favourites");
    EXPECT_EQ(ownFavorites["weight"].intValue(), 100);
    EXPECT_EQ(tree("opmlmyapps")["text"].stringValue(), "My Apps");
    // The current player's settings node shows now that it has a child.
    EXPECT_EQ(listener.heard, (std::vector<Value>{Value::array({"settings"}), Value::array({"settingsPlayer", "home"})}));
}

// The server's entries follow pushes; the system's own entries stay through
// the server's pushes and removals.
TEST_F(MenuTreeTest, FollowsPushesAndKeepsOwnEntries) {
    auto master = subscribedMaster();
    HovraMenuItems::initHovraMenuItems(HovraMenuItems::Albums | HovraMenuItems::PlayerSettings);
    push(homeMenu(), "add");
    EXPECT_EQ(tree("myMusicAlbums")["HovraItemType"].intValue(), int(MenuItemOwn));  // refused
    EXPECT_EQ(tree("myMusicGenres")["HovraItemType"].intValue(), int(MenuItemServerEntry));
    EXPECT_FALSE(tree("myMusic"));  // on the ignore list
    EXPECT_EQ(tree("myMusicNewMusic")["HovraItemType"].intValue(), int(MenuItemOwn));
    EXPECT_TRUE(tree("settingsPlayer"));
    EXPECT_FALSE(tree("bitrateSettings"));  // Kitchen is no local player
    EXPECT_TRUE(master->state() != HVBaseList::StateFailed);

    push(Value::array({entry("myMusicGenres", "myMusic"), entry("myMusicAlbums", "myMusic")}), "remove");
    EXPECT_FALSE(tree("myMusicGenres"));
    EXPECT_TRUE(tree("myMusicAlbums"));
    EXPECT_EQ(listener.heard.back(), Value::array({"myMusic"}));

    // An operation without a handler changes nothing.
    size_t entries = HVMenu::allMenus().count();
    ASSERT_EQ(menus.pushMenuStatus(kKitchen, Value::array({entry("newOne", "home")}), "replace"), 1);
    ASSERT_TRUE(runUntil([&] { return master->state() == HVBaseList::StateFailed; }));
    EXPECT_EQ(HVMenu::allMenus().count(), entries);

    HovraMenuItems::removeHovraMenuItems(HovraMenuItems::Albums);
    EXPECT_FALSE(tree("myMusicAlbums"));
}

// Two dictionaries of one id merge; a node shows once it has a child, and
// its parent hears of it.
TEST_F(MenuTreeTest, MergesRepeatedEntriesAndShowsNodesWithChildren) {
    auto master = subscribedMaster();
    Value first = entry("randomplay", "myMusic", "Random Mix");
    first.setObject(1, "isANode");
    first.setObject("random", "windowStyle");
    master->menucmd_add(add({first}));
    EXPECT_EQ(HVMenu::menuForNodes({"myMusic"}).count(), 0u);

    Value second = entry("randomplay", "myMusic", "Random");
    second.setObject(1, "isANode");
    master->menucmd_add(add({second, entry("randomtracks", "randomplay", "Song Mix")}));
    Value node = tree("randomplay");
    EXPECT_EQ(node["text"].stringValue(), "Random");
    EXPECT_EQ(node["windowStyle"].stringValue(), "random");
    EXPECT_EQ(node["nodeItems"].stringValue(), "1");
    EXPECT_EQ(idsOf(HVMenu::menuForNodes({"myMusic"})), Value::array({"randomplay"}));
    ASSERT_TRUE(quiet());
    ASSERT_EQ(listener.heard.size(), 3u);
    EXPECT_EQ(listener.heard[1], Value::array({"myMusic"}));  // the node became visible
    EXPECT_EQ(listener.heard[2], Value::array({"myMusic", "randomplay"}));
}

// Nothing reaches a listener inside a tree update: each announcement comes
// once, on the next turn.
TEST_F(MenuTreeTest, AnnouncementsArriveOnceOnTheNextTurn) {
    auto master = HVMenu::menusMaster();
    ASSERT_TRUE(quiet());
    listener.heard.clear();
    master->menucmd_add(add({entry("a", "home"), entry("b", "home"), entry("c", "extras")}));
    EXPECT_TRUE(listener.heard.empty());
    RunLoop::main().drain();
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0], Value::array({"home", "extras"}));
    ASSERT_TRUE(quiet());
    EXPECT_EQ(listener.heard.size(), 1u);
}

// Without entries, the menu is asked for after 10 s; 15 s later the stream
// is re-opened and everything reloads with a new main menu.
TEST_F(MenuTreeTest, WithoutEntriesQueriesThenReopensTheStream) {
    menus.serveHomeMenu(Value::array());
    auto master = subscribedMaster();
    ASSERT_TRUE(runUntil([&] { return menus.menuQueries(kKitchen) == 1; }));  // on the acknowledgement
    size_t clients = fake.clientIds().size();

    advance(9.5);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(menus.menuQueries(kKitchen), 1);
    advance(1.0);
    ASSERT_TRUE(runUntil([&] { return menus.menuQueries(kKitchen) == 2; }));
    advance(14.0);
    EXPECT_EQ(HVMenu::menusMaster(), master);
    advance(1.0);
    EXPECT_NE(HVMenu::menusMaster(), master);
    ASSERT_TRUE(runUntil([&] { return fake.clientIds().size() > clients; }));
    ASSERT_TRUE(quiet());
    ASSERT_FALSE(listener.heard.empty());
    EXPECT_TRUE(std::any_of(listener.heard.begin(), listener.heard.end(), [](const Value& nodes) { return !nodes; }));
}

// Entries from the menu query count as found: no further checks.
TEST_F(MenuTreeTest, EntriesFromTheMenuQueryEndTheChecks) {
    menus.serveHomeMenu(homeMenu());
    auto master = subscribedMaster();
    ASSERT_TRUE(runUntil([&] { return bool(tree("myMusicGenres")); }));
    advance(30.0);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(HVMenu::menusMaster(), master);
    EXPECT_EQ(menus.menuQueries(), 1);
}

// A new player: the old subscription ends, the server's entries go (their
// parents hear it), the own ones stay, and 0.1 s later the new player is
// subscribed; what the server still sends for the old player reaches
// nothing.
// The current player brings the player settings into the home menu; the
// local player brings the bit-rate limit too, and takes both along when it
// stops being current.
TEST_F(MenuTreeTest, TheCurrentPlayerBringsItsSettingsAndTheLocalPlayerTakesThemAlong) {
    EXPECT_TRUE(tree("settingsPlayer"));
    EXPECT_FALSE(tree("bitrateSettings"));

    const std::string localMAC = "02:00:00:00:00:01";
    DeviceIdentity::setMAC(localMAC);
    HVPlayer* local = HVPlayer::HVPlayerWithID(localMAC, server.get());
    ASSERT_TRUE(local && local->isMyself());
    HVPlayer::setCurrentPlayer(local);
    EXPECT_TRUE(tree("settingsPlayer"));
    EXPECT_EQ(tree("bitrateSettings")["class"].stringValue(), "BVSPlaybackSettings");

    HVPlayer::setCurrentPlayer(HVPlayer::findPlayer(kStudy));
    EXPECT_TRUE(tree("settingsPlayer"));
    EXPECT_FALSE(tree("bitrateSettings"));
}

TEST_F(MenuTreeTest, PlayerChangeMovesTheSubscription) {
    auto master = subscribedMaster();
    HovraMenuItems::initHovraMenuItems(HovraMenuItems::Artists);
    push(Value::array({entry("settingsAlarm", "settings"), entry("radios2", "home")}), "add");
    listener.heard.clear();

    HVPlayer::setCurrentPlayer(HVPlayer::findPlayer(kStudy));
    EXPECT_FALSE(tree("settingsAlarm"));
    EXPECT_FALSE(tree("radios2"));
    EXPECT_TRUE(tree("myMusicArtists"));
    EXPECT_EQ(master->currentMenuPlayer(), nullptr);
    ASSERT_TRUE(fake.waitForCometdMessage([](const FakeBayeuxMessage& message) {
        Value request = message.message["data"]["request"];
        return message.channel == "/slim/unsubscribe" && request.objectAtIndex(0).stringValue() == kKitchen &&
               request.objectAtIndex(1) == Value::array({"menustatus"});
    }));
    ASSERT_TRUE(runUntil([&] { return !listener.heard.empty(); }));
    EXPECT_EQ(listener.heard[0], Value::array({"settingsPlayer", "home"}));

    advance(0.5);
    ASSERT_TRUE(runUntil([&] {
        std::vector<std::string> players = menus.menuStatusPlayers();
        return std::count(players.begin(), players.end(), kStudy) == 1;
    }));
    EXPECT_EQ(master->currentMenuPlayer(), HVPlayer::findPlayer(kStudy));
    menus.pushMenuStatus(kKitchen, Value::array({entry("kitchenOnly", "home")}), "add");
    push(Value::array({entry("studyOnly", "home")}), "add", kStudy);
    EXPECT_TRUE(tree("studyOnly"));
    EXPECT_FALSE(tree("kitchenOnly"));
}

// The old subscription's checks go with it: no stale query and no stale
// re-opening of the stream.
TEST_F(MenuTreeTest, TimersOfTheOldSubscriptionAreCancelled) {
    menus.serveHomeMenu(Value::array());
    auto master = subscribedMaster();
    advance(5.0);
    HVPlayer::setCurrentPlayer(HVPlayer::findPlayer(kStudy));
    advance(7.0);  // the old check was due at 10 s
    ASSERT_TRUE(quiet());
    EXPECT_EQ(menus.menuQueries(kKitchen), 1);
    advance(16.0);  // the old re-opening was due at 25 s, the new one's at 30 s
    EXPECT_EQ(HVMenu::menusMaster(), master);
}

// A new server empties the tree (own entries too) and makes a new main
// menu; the old one keeps no notifier on the old server's connection.
TEST_F(MenuTreeTest, ServerChangeStartsOverAndForgetsTheOldConnection) {
    auto master = subscribedMaster();
    const void* oldMaster = master.get();
    HovraMenuItems::initHovraMenuItems(HovraMenuItems::Artists);
    push(Value::array({entry("radios2", "home")}), "add");
    ASSERT_TRUE(tree("radios2"));
    auto notifiersOf = [&](const void* target) {
        const auto& records = server->notificationStream()->notifiers();
        return std::count_if(records.begin(), records.end(), [&](const auto& record) {
            return record->target() == target && !record->isRemoved();
        });
    };
    ASSERT_GT(notifiersOf(oldMaster), 0);

    FakeMusicServer other;
    ASSERT_TRUE(other.start());
    auto second = HVServer::initWithURLString(other.baseURL());
    HVServer::setCurrentServer(second.get());
    EXPECT_EQ(HVMenu::allMenus().count(), 0u);
    EXPECT_NE(HVMenu::menusMaster(), master);
    EXPECT_EQ(notifiersOf(oldMaster), 0);
    ASSERT_TRUE(quiet());
    EXPECT_TRUE(std::any_of(listener.heard.begin(), listener.heard.end(), [](const Value& nodes) { return !nodes; }));
    HVServer::setCurrentServer(server.get());
    other.stop();
}

// An icon not cached yet: nil now; when it arrives the shell renews the
// entry's icon and the entry's node hears of it.
TEST_F(MenuTreeTest, MenuIconArrivesLater) {
    Value item = entry("opmlmyapps", "home", "My Apps");
    item.setObject("plugins/MyApps/html/images/icon.png", "menuIcon");
    EXPECT_EQ(HVMenu::loadArtwork4Item(item), nullptr);
    EXPECT_EQ(HVMenu::loadArtwork4Item(entry("noIcon", "home")), nullptr);

    std::string url = fake.baseURL() + "plugins/MyApps/html/images/icon.png";
    HVMenu::menuIconLoaded(nullptr, -1, Value(url));
    ASSERT_TRUE(quiet());
    EXPECT_EQ(OwnMenuEntries::invalidatedIcons(), std::vector<std::string>{"opmlmyapps"});
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0], Value::array({"home"}));
}

// A menu of tree nodes shows their children in order of weight and follows
// the tree.
TEST_F(MenuTreeTest, NodeMenuFollowsTheTree) {
    HovraMenuItems::initHovraMenuItems(HovraMenuItems::Albums | HovraMenuItems::Artists);
    auto menu = HVMenu::initWithNodes(Value("myMusic"), &owner, owner.action());
    EXPECT_EQ(menu->state(), HVBaseList::StateMenu);
    ASSERT_TRUE(ownerHeard(1));
    EXPECT_EQ(column(*menu, "id"), (std::vector<std::string>{"myMusicArtists", "myMusicAlbums"}));

    Value years = entry("myMusicYears", "myMusic", "Years");
    years.setObject(15, "weight");
    HVMenu::menusMaster()->menucmd_add(add({years, entry("elsewhere", "home")}));
    ASSERT_TRUE(ownerHeard(2));
    EXPECT_EQ(menu->state(), HVBaseList::StateComplete);
    EXPECT_EQ(column(*menu, "id"), (std::vector<std::string>{"myMusicArtists", "myMusicYears", "myMusicAlbums"}));
    EXPECT_EQ(menu->numentries(), 3);
}

// A node menu's rows are the tree's own entries, and a push merges into
// them while the menu sorts: the sort reads copies of its keys, never the
// entries (the thread sanitizer saw the merge write an entry the sort
// thread was reading). The menu then follows the merged weights.
TEST_F(MenuTreeTest, NodeMenuSortsWhileAPushMergesIntoItsEntries) {
    constexpr int kEntries = 2000;
    auto weighted = [](int i, int weight) {
        Value item = entry("item" + std::to_string(i), "myMusic", "Item " + std::to_string(i));
        item.setObject(weight, "weight");
        return item;
    };
    std::vector<Value> pushed, again;
    for (int i = 0; i < kEntries; ++i) {
        pushed.push_back(weighted(i, kEntries - i));
        again.push_back(weighted(i, i));
        again.back().setObject("Item", "homeMenuText");  // a key the entries lack: they grow
    }
    auto master = HVMenu::menusMaster();
    master->menucmd_add(add(pushed));
    auto menu = HVMenu::initWithNodes(Value("myMusic"), &owner, owner.action());
    ASSERT_TRUE(ownerHeard(1));
    EXPECT_EQ(menu->entryForRow(0)["id"].stringValue(), "item" + std::to_string(kEntries - 1));

    menu->announceMenuChanged(Value::array({"myMusic"}));  // a sort on its thread
    master->menucmd_add(add(again));
    ASSERT_TRUE(quiet());
    ASSERT_EQ(menu->count(), kEntries);
    EXPECT_EQ(menu->entryForRow(0)["id"].stringValue(), "item0");
    EXPECT_EQ(menu->entryForRow(kEntries - 1)["id"].stringValue(), "item" + std::to_string(kEntries - 1));
    EXPECT_TRUE(menu->entryForRow(0).isIdenticalTo(tree("item0"))) << "the rows stay the tree's entries";
}

// Party mode hides the stored entries and, by the default the launch
// registers, the player's settings.
TEST_F(MenuTreeTest, PartyModeHidesItsEntries) {
    BVSettings::setDefaults();
    HovraMenuItems::initHovraMenuItems(HovraMenuItems::Albums | HovraMenuItems::Artists |
                                       HovraMenuItems::PlayerSettings);
    HVMenu::addMenuItem(entry("settingsAlarm", "settings"), false);  // under the player's settings
    AppState::add(Value::dictionary({{"myMusicAlbums", Value::dictionary()}}),
                                     Value("partyModeIgnoreItems"));
    EXPECT_EQ(HVMenu::menuForNodes({"myMusic"}).count(), 2u);
    EXPECT_EQ(idsOf(HVMenu::menuForNodes({"settings"})), Value::array({"settingsPlayer"}));

    AppState::add(Value(1), Value("partyModeEnabled"));
    EXPECT_EQ(idsOf(HVMenu::menuForNodes({"myMusic"})), Value::array({"myMusicArtists"}));
    EXPECT_EQ(HVMenu::menuForNodes({"settings"}).count(), 0u);
}

}  // namespace
}  // namespace hv
