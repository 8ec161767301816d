/*
 * Exercises the player registry behind HVPlayer's static functions: finding or making players by
 * id and server, electing the current one, announcing changes, and forgetting players that go
 * unseen. The first tests run on a fixture with a current and a second server, and judge the order
 * of events by comparing what a recording listener heard with an exact list. The wire tests at the
 * end run against a fake server instead and judge by the messages it received. Since creating a
 * player can itself send requests or announce events, listeners, scripted replies and the device's
 * own MAC are set up before the player under test is made.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <functional>

#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/DeviceIdentity.h"
#include "Classes/values/SharedNames.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "PlayerTestSupport.h"

namespace hv {
namespace {

// Passed to DeviceIdentity::setMAC and then used unchanged as a player id; that match is what
// makes a player the local one in these tests.
constexpr const char* kLocalMAC = "02:00:00:00:00:aa";

// Records the events it hears, in order, as "event:player id".
struct Listener : PlayerAnnounce {
    // Tests compare this whole list, so an extra, missing or swapped event fails them, not just a
    // wrong one.
    std::vector<std::string> heard;
    // Optional hook, run after the removal is recorded, so a listener that unregisters itself here
    // still shows the event that made it do so.
    std::function<void(HVPlayer*)> onRemoved;

    // Null is a legitimate argument: when no player is left to be current, the change is announced
    // with none and recorded as "change:nil".
    static std::string id(HVPlayer* player) { return player ? player->playerID() : "nil"; }
    void announcePlayerChange(HVPlayer* player) override { heard.push_back("change:" + id(player)); }
    void announcePlayerAdded(HVPlayer* player) override { heard.push_back("added:" + id(player)); }
    void announcePlayerRemoved(HVPlayer* player) override {
        heard.push_back("removed:" + id(player));
        if (onRemoved) onRemoved(player);
    }
    void announcePlayersReordered() override { heard.push_back("reordered"); }
    void announcePlaylistChanged(HVPlayer* player) override { heard.push_back("playlist:" + id(player)); }
};

class PlayerRegistryTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // Creation order matters: the server made first is current and the second does not
        // displace it, which the assertion below confirms before a test relies on it.
        current = HVServer::initWithURLString(kClosedServerA);
        other = HVServer::initWithURLString(kClosedServerB);
        ASSERT_EQ(HVServer::currentServer(), current.get());
    }
    void TearDown() override {
        // The listeners are members of the fixture and are registered by address, some with their
        // handles detached, so all three are taken out before the fixture goes. Tests that
        // registered just one, or none, come through here too.
        for (Listener* listener : {&listener, &second, &third}) HVPlayer::unregisterNotifiersForTarget(listener);
        ServerTest::TearDown();
    }

    std::shared_ptr<HVServer> current;
    std::shared_ptr<HVServer> other;
    Listener listener;
    Listener second;
    Listener third;
};

TEST_F(PlayerRegistryTest, TheLocalPlayerExistsOnlyOnTheCurrentServer) {
    DeviceIdentity::setMAC(kLocalMAC);
    Registration heard = HVPlayer::registerPlayerNotifier(&listener, PlayerEventAdded);
    // Asking for the device's own id on another server, or on none, yields null and leaves no
    // trace: no player in the list and no added event.
    EXPECT_EQ(HVPlayer::HVPlayerWithID(kLocalMAC, other.get()), nullptr);
    EXPECT_EQ(HVPlayer::HVPlayerWithID(kLocalMAC, nullptr), nullptr);
    EXPECT_TRUE(HVPlayer::allPlayers().empty());
    EXPECT_TRUE(listener.heard.empty());

    HVPlayer* local = HVPlayer::HVPlayerWithID(kLocalMAC, current.get());
    ASSERT_NE(local, nullptr);
    EXPECT_TRUE(local->isMyself());
    EXPECT_EQ(local->server(), current.get());
    // A repeated lookup gives the same object and announces nothing, which is why the list at the
    // end holds two added events for three successful lookups.
    EXPECT_EQ(HVPlayer::HVPlayerWithID(kLocalMAC, current.get()), local);
    // The restriction concerns the device's own id; any other id may be created on a server that
    // is not current.
    HVPlayer* stranger = HVPlayer::HVPlayerWithID("00:04:20:00:00:01", other.get());
    EXPECT_FALSE(stranger->isMyself());
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"added:02:00:00:00:00:aa", "added:00:04:20:00:00:01"}));
}

TEST_F(PlayerRegistryTest, RegisteringAgainAddsTheEventsToTheOneRecord) {
    // Removed by target below.
    HVPlayer::registerPlayerNotifier(&listener, PlayerEventChange).detach();
    // Event masks accumulate per target: after this call the listener hears changes and removals.
    // Repeating the change event on the next line must not make it hear each change twice.
    HVPlayer::registerPlayerNotifier(&listener, PlayerEventRemoved).detach();
    HVPlayer::registerPlayerNotifier(&listener, PlayerEventChange).detach();
    // A null target is refused with a handle that holds nothing.
    EXPECT_FALSE(HVPlayer::registerPlayerNotifier(nullptr, PlayerEventAdded).isHeld());
    HVPlayer* player = HVPlayer::HVPlayerWithID("00:04:20:00:00:01", current.get());
    HVPlayer::setCurrentPlayer(player);
    // Making the current player current again is no change, so the two calls leave a single
    // "change" entry.
    HVPlayer::setCurrentPlayer(player);
    player->launchPlaylistNotification();
    // The player is current and alone on its server, so its removal first announces a change to
    // none and then the removal itself.
    player->removeFromPlayers();
    // Added and the playlist change were not asked for; the change was
    // announced once; the removal made no player current.
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"change:00:04:20:00:00:01", "change:nil",
                                                        "removed:00:04:20:00:00:01"}));
    HVPlayer::unregisterNotifiersForTarget(&listener);
    // Announces to whoever is still registered; the count staying at three shows that
    // unregistering by target dropped both events at once.
    HVPlayer::launchNotificationsOfClass(PlayerEventChange);
    EXPECT_EQ(listener.heard.size(), 3u);
}

TEST_F(PlayerRegistryTest, AListenerMayUnregisterItselfWhileARemovalIsAnnounced) {
    std::vector<Registration> heard;
    for (Listener* each : {&listener, &second, &third})
        heard.push_back(HVPlayer::registerPlayerNotifier(each, PlayerEventRemoved));
    // The second of three listeners leaves in the middle of the announcement. Changing the list of
    // listeners at that moment must neither skip the third nor disturb the first.
    second.onRemoved = [&](HVPlayer*) { HVPlayer::unregisterNotifiersForTarget(&second); };
    HVPlayer* first = HVPlayer::HVPlayerWithID("00:04:20:00:00:01", other.get());
    HVPlayer* next = HVPlayer::HVPlayerWithID("00:04:20:00:00:02", other.get());
    first->removeFromPlayers();
    // By now the second listener is gone, so this removal reaches the first and third, and the
    // second keeps its single entry.
    next->removeFromPlayers();
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"removed:00:04:20:00:00:01", "removed:00:04:20:00:00:02"}));
    EXPECT_EQ(second.heard, (std::vector<std::string>{"removed:00:04:20:00:00:01"}));
    EXPECT_EQ(third.heard, listener.heard);
}

TEST_F(PlayerRegistryTest, RemovingTheCurrentPlayerElectsAPlayerOfTheCurrentServer) {
    // These two are made before the candidates on the current server, so an election that simply
    // took the first remaining player would pick wrongly.
    HVPlayer* receiver = HVPlayer::HVPlayerWithID("00:04:20:00:00:01", nullptr);
    HVPlayer* elsewhere = HVPlayer::HVPlayerWithID("00:04:20:00:00:02", other.get());
    HVPlayer* kitchen = HVPlayer::HVPlayerWithID("00:04:20:00:00:03", current.get());
    HVPlayer* study = HVPlayer::HVPlayerWithID("00:04:20:00:00:04", current.get());
    HVPlayer::setCurrentPlayer(kitchen);
    Registration heard = HVPlayer::registerPlayerNotifier(&listener, PlayerEventChange | PlayerEventRemoved);

    // The successor is elected before the removal is announced: listeners hear "change" for study
    // first and "removed" for kitchen after it, and can already rely on the new current player.
    kitchen->removeFromPlayers();
    EXPECT_EQ(HVPlayer::currentPlayer(), study);
    // The election is also written to the application state, so the stored id follows the current
    // player.
    EXPECT_EQ(AppState::get(Value("currentPlayer")).string(), "00:04:20:00:00:04");
    // Two players remain, but neither is on the current server, so the current player becomes null
    // rather than one of them.
    study->removeFromPlayers();
    EXPECT_EQ(HVPlayer::currentPlayer(), nullptr);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"change:00:04:20:00:00:04", "removed:00:04:20:00:00:03",
                                                        "change:nil", "removed:00:04:20:00:00:04"}));
    EXPECT_EQ(HVPlayer::allPlayers(), (std::vector<HVPlayer*>{receiver, elsewhere}));
    // Removed players stay usable until the event is over.
    EXPECT_EQ(study->playerID(), "00:04:20:00:00:04");
}

TEST_F(PlayerRegistryTest, PlayersFollowTheServerThatReportsThemUnlessTheyAreOnTheCurrentOne) {
    // A server here, hiding the fixture's listener of the same name for the length of this test.
    auto third = HVServer::initWithURLString(kClosedServerC);
    HVPlayer* roaming = HVPlayer::HVPlayerWithID("00:04:20:00:00:01", other.get());
    HVPlayer* settled = HVPlayer::HVPlayerWithID("00:04:20:00:00:02", current.get());
    HVPlayer* receiver = HVPlayer::HVPlayerWithID("00:04:20:00:00:03", nullptr);
    // Listening for added events as well proves that no lookup below makes a second player for a
    // known id.
    Registration heard = HVPlayer::registerPlayerNotifier(&listener, PlayerEventReordered | PlayerEventAdded);

    // Looking a player up with a server doubles as a report from that server. This one was on a
    // server that is not current, so it moves, keeping its object, and a reordering is announced.
    EXPECT_EQ(HVPlayer::HVPlayerWithID("00:04:20:00:00:01", third.get()), roaming);
    EXPECT_EQ(roaming->server(), third.get());
    // A player on the current server stays there when another server reports it, and nothing is
    // announced.
    EXPECT_EQ(HVPlayer::HVPlayerWithID("00:04:20:00:00:02", other.get()), settled);
    EXPECT_EQ(settled->server(), current.get());
    EXPECT_EQ(HVPlayer::HVPlayerWithID("00:04:20:00:00:03", nullptr), receiver);
    // A player without a server joins the one that reports it; this is the second of the two
    // reorderings, the first being the roaming player's move.
    EXPECT_EQ(HVPlayer::HVPlayerWithID("00:04:20:00:00:03", current.get()), receiver);
    EXPECT_EQ(receiver->server(), current.get());
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"reordered", "reordered"}));
    EXPECT_EQ(HVPlayer::playersForServer(current.get()), (std::vector<HVPlayer*>{settled, receiver}));
    // Having gained a server, the receiver no longer counts among the rows of players without one.
    EXPECT_EQ(HVPlayer::unconRows(), 0);
}

TEST_F(PlayerRegistryTest, LeavingTheCurrentServerEndsBeingAPlayerOfItsGroups) {
    HVPlayer* kitchen = HVPlayer::HVPlayerWithID("00:04:20:00:00:01", current.get());
    HVPlayer* study = HVPlayer::HVPlayerWithID("00:04:20:00:00:02", current.get());
    // Set by hand so that the check after the move sees it cleared, not merely left at its initial
    // value.
    kitchen->setIsplayer(true);
    HVSyncedPlaylist* group = HVSyncedPlaylist::syncedPlaylistWithMaster(kitchen, {study});
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(study->syncedPlaylist(), group);

    // Moving the master away resets both its player flag and its group at once. Study is checked
    // separately, after the players of the old server have been flushed.
    kitchen->setServer(other.get());
    EXPECT_FALSE(kitchen->isplayer());
    EXPECT_EQ(kitchen->syncedPlaylist(), nullptr);
    HVPlayer::flushPlayersForServer(current.get());
    EXPECT_EQ(study->syncedPlaylist(), nullptr);
}

TEST_F(PlayerRegistryTest, ReceiversTakeNameAndModelFromUdap) {
    struct Case {
        Value fields;
        std::string model;
        std::string name;
    };
    // The cases run in order on one receiver, so names carry over: an absent or empty name keeps
    // the last one, "Boom" until "Den" arrives. A specific type such as fab4 wins over the device
    // id, while "squeezebox" leaves the choice to the id, so 7 gives receiver. An id without a
    // model of its own, or one that is no number, gives squeezeplay.
    const Case cases[] = {
        {Value::dictionary({{"device_id", "a"}, {"name", "Boom"}}), "boom", "Boom"},
        {Value::dictionary({{"type", "fab4"}, {"device_id", "a"}}), "fab4", "Boom"},
        {Value::dictionary({{"type", "squeezebox"}, {"device_id", "7"}, {"name", ""}}), "receiver", "Boom"},
        {Value::dictionary({{"device_id", "c"}}), "squeezeplay", "Boom"},
        {Value::dictionary({{"device_id", "1"}, {"name", "Den"}}), "squeezeplay", "Den"},
        {Value::dictionary({{"device_id", "ff"}}), "squeezeplay", "Den"},
        {Value::dictionary({{"device_id", "not hex"}}), "squeezeplay", "Den"},
        {Value::dictionary({{"type", "baby"}}), "baby", "Den"},
    };
    HVPlayer* receiver = HVPlayer::HVPlayerWithID("00:04:20:00:00:01", nullptr);
    for (const Case& each : cases) {
        receiver->updateFromUdapPacket(Value::dictionary({{"ucp", each.fields}}));
        EXPECT_EQ(receiver->model(), each.model) << each.fields.description();
        EXPECT_EQ(receiver->name(), each.name) << each.fields.description();
    }
    // The receiver was made without a server and a packet gives it none, so it fills the single
    // row; a path that matches no row yields null.
    EXPECT_EQ(HVPlayer::unconRows(), 1);
    EXPECT_EQ(HVPlayer::unconPlayer4IndexPath(HVPlayer::indexPath4UnconRow(0)), receiver);
    EXPECT_EQ(HVPlayer::unconPlayer4IndexPath(IndexPath{0, 1}), nullptr);
    // The search goes by the latest name, not by "Boom", which the receiver had first.
    EXPECT_EQ(HVPlayer::findPlayerWithName("Den"), receiver);
}

TEST_F(PlayerRegistryTest, PlayersUnseenForTwoMinutesAreForgotten) {
    HVPlayer* receiver = HVPlayer::HVPlayerWithID("00:04:20:00:00:01", nullptr);
    HVPlayer* served = HVPlayer::HVPlayerWithID("00:04:20:00:00:02", other.get());
    HVPlayer* heard = HVPlayer::HVPlayerWithID("00:04:20:00:00:03", nullptr);
    clock->advance(100);
    // Refreshes players that have a server, here just the served one; the receiver without a
    // server still counts from time 0.
    HVPlayer::touchAllPlayersOnServers();
    // An empty packet changes no field but still counts as hearing from the player.
    heard->updateFromUdapPacket(Value::dictionary({{"ucp", Value::dictionary()}}));
    // At 121 seconds the receiver has been unseen for 121, past the limit of 120, while the other
    // two were seen 21 seconds ago and stay.
    clock->advance(21);
    HVPlayer::cleanupPlayers();
    EXPECT_EQ(HVPlayer::findPlayer(receiver->playerID()), nullptr);
    EXPECT_EQ(HVPlayer::allPlayers(), (std::vector<HVPlayer*>{served, heard}));
    // Now at 221, both survivors were last seen at 100, again 121 seconds ago, and go as well.
    clock->advance(100);
    HVPlayer::cleanupPlayers();
    EXPECT_TRUE(HVPlayer::allPlayers().empty());
}

// The current server unheard for two minutes (its connection away): its
// players are all forgotten, none taking the current one's place, so the
// player remembered as current is still the user's when the server lists
// it again.
TEST_F(PlayerRegistryTest, PlayersForgottenTogetherLeaveTheCurrentOneRemembered) {
    HVPlayer* kitchen = HVPlayer::HVPlayerWithID("00:04:20:00:00:02", current.get());
    // A second player on the current server is the point of this test: if players were removed one
    // by one with an election each time, it would replace kitchen as the remembered player.
    ASSERT_NE(HVPlayer::HVPlayerWithID("00:04:20:00:00:01", current.get()), nullptr);
    HVPlayer::setCurrentPlayer(kitchen);
    clock->advance(121);
    HVPlayer::cleanupPlayers();
    EXPECT_TRUE(HVPlayer::allPlayers().empty());
    EXPECT_EQ(HVPlayer::currentPlayer(), nullptr);
    // No player is current any more, yet the stored id is still kitchen's.
    EXPECT_EQ(AppState::get(Value(kCurrentPlayerKey)).stringValue(), "00:04:20:00:00:02");
}

TEST_F(PlayerRegistryTest, ServerReportsSetThePlayersFields) {
    struct Case {
        Value entry;
        bool isplayer, digital, canpoweroff, playothertracks;
        std::string model, uuid, name;
    };
    // Each case has its own id, so no field carries over. A missing or null digitalVolumeControl
    // means true, and flags may come as numbers or as strings such as "0". The name falls back to
    // the model, then to "Player": the second entry becomes "receiver", and the third, whose name
    // is the number 7 and which has no model, becomes "Player".
    const Case cases[] = {
        {Value::dictionary({{"playerid", "00:04:20:00:00:01"}, {"name", "Kitchen"}, {"model", "squeezebox2"},
                            {"isplayer", 1}, {"canpoweroff", 1}, {"uuid", "5b1c"}}),
         true, true, true, true, "squeezebox2", "5b1c", "Kitchen"},
        {Value::dictionary({{"playerid", "00:04:20:00:00:02"}, {"model", "receiver"}, {"isplayer", "0"},
                            {"digitalVolumeControl", 1}, {"playtrackalbum", "0"}}),
         false, true, false, false, "receiver", "", "receiver"},
        {Value::dictionary({{"playerid", "00:04:20:00:00:03"}, {"name", 7}, {"isplayer", 1},
                            {"digitalVolumeControl", Value::null()}}),
         true, true, false, true, "", "", "Player"},
        {Value::dictionary({{"playerid", "00:04:20:00:00:04"}, {"name", "SqueezePlay"}, {"isplayer", 1},
                            {"digitalVolumeControl", 0}, {"playtrackalbum", 1}}),
         true, false, false, true, "", "", "SqueezePlay"},
    };
    // Until the server's capabilities are known, selecting a track plays it alone.
    HVPlayer* plain = HVPlayer::validateNewPlayer(Value::dictionary({{"playerid", "00:04:20:00:00:05"}}), current.get());
    EXPECT_FALSE(plain->playothertracks());
    // With this capability on, an entry without playtrackalbum plays the other tracks too, as the
    // first case expects; an explicit "0" still turns it off, as in the second.
    current->setCanContextMenu(true);
    for (const Case& each : cases) {
        HVPlayer* player = HVPlayer::validateNewPlayer(each.entry, current.get());
        ASSERT_NE(player, nullptr);
        std::string label = each.entry.description();
        EXPECT_EQ(player->isplayer(), each.isplayer) << label;
        EXPECT_EQ(player->digitalVolumeControl(), each.digital) << label;
        EXPECT_EQ(player->canpoweroff(), each.canpoweroff) << label;
        EXPECT_EQ(player->playothertracks(), each.playothertracks) << label;
        EXPECT_EQ(player->model(), each.model) << label;
        EXPECT_EQ(player->uuid(), each.uuid) << label;
        EXPECT_EQ(player->name(), each.name) << label;
    }
    DeviceIdentity::setMAC(kLocalMAC);
    // A report of the local player by a server that is not current makes no player, so callers
    // have to expect null from a well-formed entry as well.
    EXPECT_EQ(HVPlayer::validateNewPlayer(Value::dictionary({{"playerid", kLocalMAC}}), other.get()), nullptr);
    // An entry without an id makes no player.
    size_t known = HVPlayer::allPlayers().size();
    EXPECT_EQ(HVPlayer::validateNewPlayer(Value::dictionary({{"name", "Nobody"}}), current.get()), nullptr);
    EXPECT_EQ(HVPlayer::validateNewPlayer(Value::dictionary({{"playerid", Value::null()}}), current.get()), nullptr);
    EXPECT_EQ(HVPlayer::allPlayers().size(), known);
}

TEST_F(PlayerRegistryTest, PlayersSortByThePlayerTheyAreSyncedTo) {
    HVPlayer* a = HVPlayer::HVPlayerWithID("00:04:20:00:00:0a", other.get());
    HVPlayer* b = HVPlayer::HVPlayerWithID("00:04:20:00:00:0b", other.get());
    HVPlayer* c = HVPlayer::HVPlayerWithID("00:04:20:00:00:0c", other.get());
    HVPlayer* d = HVPlayer::HVPlayerWithID("00:04:20:00:00:0d", other.get());
    // D follows b and a follows c, which sets the wanted order apart from that of the ids alone.
    d->setSynced_to(b);
    a->setSynced_to(c);
    std::vector<HVPlayer*> players = {a, b, c, d};
    // The comparison is three-way, while std::sort wants a strict "less than", so equal players
    // must give false. Each player sorts by the one it is synced to, the leader ahead of its
    // follower: b, d, then c, a.
    std::sort(players.begin(), players.end(), [](HVPlayer* x, HVPlayer* y) { return x->compare(*y) < 0; });
    EXPECT_EQ(players, (std::vector<HVPlayer*>{b, d, c, a}));
}

// ---- against the fake server ----

class PlayerRegistryWireTest : public PlayerWireTest {};

TEST_F(PlayerRegistryWireTest, APlayerOfTheCurrentServerSubscribesItsStatus) {
    auto elsewhere = HVServer::initWithURLString(kClosedServerB);
    HVPlayer::HVPlayerWithID("00:04:20:00:00:09", elsewhere.get());
    HVPlayer* kitchen = HVPlayer::HVPlayerWithID("00:04:20:12:34:56", server.get());
    // The request holds the player id at index 0 and the command words at index 1. This command is
    // the second of the two subscriptions, so waiting for it means the status one has been sent
    // too.
    ASSERT_TRUE(fake.waitForCometdMessage([](const FakeBayeuxMessage& m) {
        return m.message["data"]["request"].objectAtIndex(1).objectAtIndex(0).stringValue() == "getexternalvolumeinfo";
    }));
    std::vector<Value> subscriptions = wordsSent(kitchen->playerID(), "/slim/subscribe");
    ASSERT_EQ(subscriptions.size(), 2u);
    EXPECT_TRUE(subscriptions[0].isEqual(Value::array({"status", "-", 1, "tags:uBJjKlaxcNo", "subscribe:42"})));
    EXPECT_TRUE(subscriptions[1].isEqual(Value::array({"getexternalvolumeinfo"})));
    std::vector<std::string> channels;
    for (const FakeBayeuxMessage& message : fake.cometdMessages()) {
        Value data = message.message["data"];
        if (message.channel == "/slim/subscribe" && data["request"].objectAtIndex(0).stringValue() == kitchen->playerID())
            channels.push_back(data["response"].stringValue());
    }
    // Replies are told apart by channel: client id, then kind, then player id, so several players
    // can share one connection.
    std::string client = "/" + server->clientId();
    EXPECT_EQ(channels, (std::vector<std::string>{client + "/slim/playerstatus/00:04:20:12:34:56",
                                                  client + "/slim/getexternalvolumeinfo/00:04:20:12:34:56"}));
    // The player on the other server was made first, so any subscription of its own would have had
    // the chance to show up by now.
    EXPECT_TRUE(wordsSent("00:04:20:00:00:09", "/slim/subscribe").empty());
}

TEST_F(PlayerRegistryWireTest, TheLocalPlayerTakesTheDevicesNameAndTellsTheServer) {
    char host[HOST_NAME_MAX + 1] = {};
    // The buffer is zeroed and its last byte is withheld from the call, so the name stays
    // terminated even if it fills the space offered.
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    DeviceIdentity::setMAC(kLocalMAC);
    Value entry = Value::dictionary({{"playerid", kLocalMAC}, {"name", "SqueezePlay-7"}, {"isplayer", 1}});
    HVPlayer* local = HVPlayer::validateNewPlayer(entry, server.get());
    ASSERT_NE(local, nullptr);
    // The server's "SqueezePlay-7" gives way to the host name, which is then sent back to the
    // server exactly once.
    EXPECT_EQ(local->name(), host);
    ASSERT_TRUE(fake.waitFor([&] { return countSent(kLocalMAC, "name") == 1; }));
    // The local player sends other commands as well, so those are passed over.
    for (const Value& words : wordsSent(kLocalMAC))
        if (words.objectAtIndex(0).stringValue() == "name") {
            EXPECT_TRUE(words.isEqual(Value::array({"name", host})));
        }
    // Another player keeps such a name.
    Value other = Value::dictionary({{"playerid", "00:04:20:00:00:01"}, {"name", "squeezecast"}});
    EXPECT_EQ(HVPlayer::validateNewPlayer(other, server.get())->name(), "squeezecast");
}

TEST_F(PlayerRegistryWireTest, TheLocalPlayerKeepsItsBitrateLimitWithTheSettings) {
    // Has to exist before the player does, because making the local player already sets and logs
    // the limit.
    LogCapture log;
    DeviceIdentity::setMAC(kLocalMAC);
    HVPlayer* local = HVPlayer::HVPlayerWithID(kLocalMAC, server.get());
    ASSERT_NE(local, nullptr);
    EXPECT_TRUE(log.contains("Set Bitrate Limit: 128"));
    // Stored before the notifications are posted, so that the setting and the announced value
    // agree at 320.
    AppState::add(Value(320), Value("bitrateLimitCell"));
    auto& center = NotificationCenter::defaultCenter();
    // A change of some other setting must not send the limit again.
    center.post("HovraBoolSettingChanged", nullptr, Value::dictionary({{"HovraSettingName", "enablePlayback"}}));
    center.post("HovraBoolSettingChanged", nullptr,
                Value::dictionary({{"HovraSettingName", "bitrateLimitCell"}, {"HovraSettingValue", 320}}));
    auto limits = [&] {
        std::vector<Value> sent;
        for (const Value& words : wordsSent(kLocalMAC))
            if (words.objectAtIndex(1).stringValue() == "maxBitrate") sent.push_back(words);
        return sent;
    };
    // One limit comes from creation and one from the setting: 128, then 320.
    ASSERT_TRUE(fake.waitFor([&] { return limits().size() == 2; }));
    EXPECT_TRUE(limits()[0].isEqual(Value::array({"playerpref", "maxBitrate", 128})));
    EXPECT_TRUE(limits()[1].isEqual(Value::array({"playerpref", "maxBitrate", 320})));
    // Other players have no bit-rate limit of the device's.
    HVPlayer* other = HVPlayer::HVPlayerWithID("00:04:20:00:00:01", server.get());
    other->setBitrateLimit();
    // Still two after asking another player to set its limit, so that call did nothing; the count
    // also shows that the unrelated setting caused no third one.
    EXPECT_EQ(log.count("Set Bitrate Limit"), 2u);
}

TEST_F(PlayerRegistryWireTest, ARemovedPlayerHearsNoMorePushes) {
    // Scripted before the player is made, since creation subscribes to the status and needs this
    // reply.
    fake.scriptCommand({"status"}, Value::dictionary({{"mode", "play"}}));
    HVPlayer* kitchen = HVPlayer::HVPlayerWithID("00:04:20:12:34:56", server.get());
    ASSERT_TRUE(runUntil([&] { return kitchen->mode() == "play"; }));
    // Handling a status makes the player ask for its alarms, so that request serves as the sign
    // that a push was heard. The first one must be in before the records are cleared.
    ASSERT_TRUE(fake.waitFor([&] { return countSent(kitchen->playerID(), "alarms") == 1; }));
    kitchen->removeFromPlayers();
    // Lets work left over from the removal finish. From here on the id is spelled out, as the
    // pointer can no longer be relied on.
    RunLoop::main().drain();
    EXPECT_EQ(HVPlayer::findPlayer("00:04:20:12:34:56"), nullptr);
    fake.clearRecords();
    // The fake server still holds one subscription and delivers to it, so the silence checked
    // below comes from the client's side.
    EXPECT_EQ(fake.push({"status"}), 1);
    // The push arrives and finds no one: nothing asks for alarms again.
    ASSERT_TRUE(quiet());
    EXPECT_EQ(countSent("00:04:20:12:34:56", "alarms"), 0u);
}

TEST_F(PlayerRegistryWireTest, AChangeOfCurrentServerSilencesEveryPlayer) {
    fake.scriptCommand({"status"}, Value::dictionary({{"mode", "play"}}));
    HVPlayer* kitchen = HVPlayer::HVPlayerWithID("00:04:20:12:34:56", server.get());
    ASSERT_TRUE(fake.waitFor([&] { return countSent(kitchen->playerID(), "alarms") == 1; }));
    // Calls the handler directly, so the reaction to the notification is tested while the server
    // and its connection stay as they are.
    HVPlayer::notifyServerChangeOfClass(Notification{HVServer::kCurrentServerChanged, server.get(), Value()});
    EXPECT_EQ(fake.push({"status"}), 1);
    ASSERT_TRUE(quiet());
    // The records were not cleared, so one is the request from before the change; a player that
    // still listened would have made it two.
    EXPECT_EQ(countSent(kitchen->playerID(), "alarms"), 1u);
}

}  // namespace
}  // namespace hv
