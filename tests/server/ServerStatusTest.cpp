#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/DeviceIdentity.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Storage/UserDefaults.h"
#include "QuietClient.h"
#include "ServerTestSupport.h"
#include "tests/support/FakeLocalPlayer.h"
#include "tests/support/FakeMusicServer.h"
#include "tests/support/HeldNameServer.h"

namespace hv {
namespace {

constexpr const char* kLoadFormat = R"(["playlistcontrol","cmd:load"%@,"play_index:%d"])";
constexpr const char* kPlaytrackalbumFormat = R"(["playlist","playtrackalbum"%@,"list_index:%d"])";

struct ServerEvents : ServerAnnounce {
    int streamConnected = 0;
    int statusHandled = 0;
    std::vector<int> invalidCaches;  // cacheInfo at each announcement
    void notifyServerStreamConnected(const Notification&) override { ++streamConnected; }
    void notifyPlayersCheckNumber(const Notification&) override { ++statusHandled; }
    void notifyCacheInvalidated(const Notification& n) override {
        invalidCaches.push_back(n.objectAs<HVServer>()->cacheInfo());
    }
};

// The commands a fake received on "/slim/request" that begin with the prefix.
int requestsTo(const FakeMusicServer& server, const std::vector<std::string>& prefix) {
    int count = 0;
    for (const FakeBayeuxMessage& message : server.cometdMessages()) {
        if (message.channel != "/slim/request") continue;
        Value request = message.message["data"]["request"];
        if (FakeCommand{request.objectAtIndex(0).stringValue(), request.objectAtIndex(1), ""}.startsWith(prefix))
            ++count;
    }
    return count;
}

int statusRequests(const FakeMusicServer& server) { return requestsTo(server, {"serverstatus"}); }

// A server whose local player always starts, as the device's own player
// cannot here: a start only asks for the status follow-ups.
class StartingServer : public HVServer {
public:
    static std::shared_ptr<StartingServer> create(const std::string& urlText) {
        auto base = URL::create(normalizeURL(urlText));
        std::shared_ptr<StartingServer> server(new StartingServer(*base, *URL::create("jsonrpc.js", *base)));
        RunLoop::performOnMain(
            [&] {
                server->initOnMainThread();
                server->finalizeInitOnMainThread(Value());
            },
            true);
        return server;
    }
    void initAudioStream() override {
        ++starts;
        requestStatusFollowUps();
    }
    int starts = 0;

private:
    StartingServer(const URL& base, const URL& url) : HVServer(base, url) {}
};

class ServerStatusTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        for (const char* key :
             {"serverinfo", "currentPlayer", "enablePlayback", "connectLastServer", "ignoredarticles"})
            AppState::remove(Value(key));
        ASSERT_TRUE(fake.start());
        heard = HVServer::registerServerNotifier(&events, HVServer::EventServerStreamConnected |
                                                              HVServer::EventPlayersCheckNumber |
                                                              HVServer::EventServerInvalidCache);
    }
    void TearDown() override {
        heard.reset();
        ServerTest::TearDown();
        fake.stop();
    }

    // A server of the fake whose first status reply has been handled.
    std::shared_ptr<HVServer> connect() {
        auto server = HVServer::initWithURLString(fake.baseURL());
        EXPECT_TRUE(runUntil([&] { return server->hasSubscription(); }));
        return server;
    }
    // Waits until the server status has been handled `count` times in all.
    bool handled(int count) {
        return runUntil([&] { return events.statusHandled >= count; });
    }
    // The fake pushes its server status; true once the server handled it.
    bool pushStatus() {
        int before = events.statusHandled;
        fake.playerModel().pushServerStatus();
        return handled(before + 1);
    }
    // Moves the clock on a second at a time until the server's stream is
    // subscribed again, and that is its `count`th subscription in all.
    bool subscribedWithin(HVServer& server, int count, TimeInterval seconds) {
        for (TimeInterval passed = 0; passed < seconds; passed += 1.0) {
            clock->advance(1.0);
            if (streamStateAtRest(fake, *server.notificationStream()) == HVNotificationStream::StateSubscribed)
                return runUntil([&] { return events.streamConnected >= count; });
        }
        return false;
    }
    // A change of the fake's player list, and its server status handled.
    bool listChange(const std::function<void()>& change) {
        int before = events.statusHandled;
        change();
        return handled(before + 1);
    }
    // The device's own player id: the stream takes it from the network
    // interface when it connects.
    static std::string localPlayerID() { return DeviceIdentity::MAC(); }

    FakeMusicServer fake;
    ServerEvents events;
    Registration heard;
};

TEST_F(ServerStatusTest, PlayersOfTheStatusJoinTheRegistryAndLeaveWithIt) {
    FakePlayer kitchen = FakePlayer::kitchen();
    kitchen.playlist = FakePlayer::sampleAlbum();
    kitchen.mode = "play";
    FakePlayer study = FakePlayer::study();
    study.model = "receiver";
    study.uuid = "4f1a0b7e-2a59-4d0b-9a6e-1d2c3b4a5f60";
    study.canpoweroff = false;
    study.prefs = Value::dictionary({{"playtrackalbum", "0"}, {"digitalVolumeControl", 0}});
    fake.playerModel().addPlayer(kitchen);
    fake.playerModel().addPlayer(study);
    auto server = connect();

    EXPECT_EQ(server->numplayers(), 2);
    ASSERT_EQ(HVPlayer::playersForServer(server.get()).size(), 2u);
    HVPlayer* first = HVPlayer::findPlayer(kitchen.id);
    HVPlayer* second = HVPlayer::findPlayer(study.id);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->name(), "Kitchen");
    EXPECT_EQ(first->model(), "benchplayer");
    EXPECT_TRUE(first->isplayer());
    EXPECT_TRUE(first->canpoweroff());
    EXPECT_EQ(first->uuid(), "");
    EXPECT_TRUE(first->playothertracks());
    EXPECT_TRUE(first->digitalVolumeControl());
    EXPECT_EQ(second->name(), "Study");
    EXPECT_EQ(second->model(), "receiver");
    EXPECT_EQ(second->uuid(), study.uuid);
    EXPECT_FALSE(second->canpoweroff());
    EXPECT_FALSE(second->playothertracks());
    EXPECT_FALSE(second->digitalVolumeControl());
    EXPECT_EQ(second->server(), server.get());

    // A renamed player is renamed; one reported as not connected, or not
    // reported at all, leaves the registry.
    int before = events.statusHandled;
    fake.playerModel().changePlayer(study.id, [](FakePlayer& player) { player.name = "Den"; });
    ASSERT_TRUE(handled(before + 1));
    EXPECT_EQ(HVPlayer::findPlayer(study.id)->name(), "Den");
    before = events.statusHandled;
    fake.playerModel().changePlayer(study.id, [](FakePlayer& player) { player.connected = false; });
    ASSERT_TRUE(handled(before + 1));
    EXPECT_EQ(HVPlayer::findPlayer(study.id), nullptr);
    before = events.statusHandled;
    fake.playerModel().removePlayer(kitchen.id);
    ASSERT_TRUE(handled(before + 1));
    EXPECT_TRUE(HVPlayer::playersForServer(server.get()).empty());
    EXPECT_EQ(server->numplayers(), 1);
}

TEST_F(ServerStatusTest, TheStoredCurrentPlayerBecomesCurrent) {
    fake.playerModel().addPlayer(FakePlayer::kitchen());
    fake.playerModel().addPlayer(FakePlayer::study());
    AppState::add(Value(FakePlayer::study().id), Value("currentPlayer"));
    auto server = connect();
    ASSERT_NE(HVPlayer::currentPlayer(), nullptr);
    EXPECT_EQ(HVPlayer::currentPlayer()->playerID(), FakePlayer::study().id);
    EXPECT_EQ(HVServer::currentServer(), server.get());
}

// The server is current before its first status (the first one known, or
// one given at the start) and nothing is stored: its player already
// connected becomes current at once, on, and is followed from then on.
TEST_F(ServerStatusTest, APlayerOfTheServerGivenAtTheStartBecomesCurrentAndIsFollowed) {
    fake.playerModel().addPlayer(FakePlayer::kitchen());
    auto server = connect();
    ASSERT_EQ(HVServer::currentServer(), server.get());
    HVPlayer* kitchen = HVPlayer::currentPlayer();
    ASSERT_NE(kitchen, nullptr);
    EXPECT_EQ(kitchen->playerID(), FakePlayer::kitchen().id);
    EXPECT_EQ(kitchen->power(), SwitchOn);
    fake.playerModel().changePlayer(FakePlayer::kitchen().id, [](FakePlayer& player) { player.volume = 23; });
    EXPECT_TRUE(runUntil([&] { return kitchen->volume() == 23.0f; }));
}

// A server the user gave stays current, even when another one, found later,
// answers first with a player of its own; that one is listed, not chosen.
TEST_F(ServerStatusTest, AGivenServerStaysCurrentWhenAnotherAnswersFirst) {
    FakeMusicServer other;
    ASSERT_TRUE(other.start());
    other.playerModel().addPlayer(FakePlayer::study());
    fake.playerModel().activate();  // a server without players yet
    auto given = HVServer::initWithURLString(fake.baseURL());
    HVServer::setCurrentServerIsGiven(true);
    auto found = HVServer::initWithURLString(other.baseURL(), Value("Found"));
    ASSERT_TRUE(runUntil([&] { return found->hasSubscription() && given->hasSubscription(); }));
    ASSERT_TRUE(runUntil([&] { return HVPlayer::findPlayer(FakePlayer::study().id) != nullptr; }));
    EXPECT_EQ(HVServer::currentServer(), given.get());
    EXPECT_EQ(HVPlayer::currentPlayer(), nullptr);

    // The given server's own player, once it shows up, becomes current.
    fake.playerModel().addPlayer(FakePlayer::kitchen());
    ASSERT_TRUE(runUntil([&] { return HVPlayer::currentPlayer() != nullptr; }));
    EXPECT_EQ(HVPlayer::currentPlayer()->playerID(), FakePlayer::kitchen().id);
    EXPECT_EQ(HVServer::currentServer(), given.get());
    HVServer::resetClassStateForTesting();
    other.stop();
}

TEST_F(ServerStatusTest, AStoredPlayerOfNoServerLeavesTheChoiceToALaterCheck) {
    fake.playerModel().setServerStatusInterval(0);
    fake.playerModel().addPlayer(FakePlayer::kitchen());
    fake.playerModel().addPlayer(FakePlayer::study());
    // An id no server reports: the choice waits for the check 20 s later.
    AppState::add(Value("00:04:20:99:99:99"), Value("currentPlayer"));
    auto server = connect();
    EXPECT_EQ(HVPlayer::currentPlayer(), nullptr);
    advance(HVServer::kSwitchRecheckDelay - 1.0);
    EXPECT_EQ(HVPlayer::currentPlayer(), nullptr);
    advance(1.0);
    ASSERT_NE(HVPlayer::currentPlayer(), nullptr);
    EXPECT_EQ(HVPlayer::currentPlayer()->playerID(), FakePlayer::kitchen().id);
}

TEST_F(ServerStatusTest, StatisticsDecideWhetherTheCachesAreStillValid) {
    fake.playerModel().setServerStatusInterval(0);
    fake.playerModel().addPlayer(FakePlayer::kitchen());
    // Nothing stored from an earlier run: every cache is invalid.
    auto server = connect();
    ASSERT_EQ(events.invalidCaches, (std::vector<int>{HVServer::kAllCaches}));
    EXPECT_EQ(server->serverinfo()["server_URL"].stringValue(), server->urlIdentity());
    EXPECT_EQ(server->serverinfo()["info total songs"].intValue(), 8);
    EXPECT_EQ(AppState::get(Value("serverinfo"))["lastscan"].stringValue(), "1797052400");

    struct Step {
        const char* name;
        std::function<void(FakeServerInfo&)> change;
        bool invalidates;
    };
    const Step steps[] = {
        {"same statistics", [](FakeServerInfo&) {}, false},
        {"a later scan alone", [](FakeServerInfo& info) { info.lastscan = "1797052738"; }, false},
        {"another song count", [](FakeServerInfo& info) { info.songs = 9; }, true},
        {"another genre count", [](FakeServerInfo& info) { info.genres = 4; }, true},
        {"an earlier scan than the stored one", [](FakeServerInfo& info) { info.lastscan = "1797052000"; }, true},
    };
    for (const Step& step : steps) {
        server->setCacheInfo(0);
        events.invalidCaches.clear();
        FakeServerInfo info = fake.playerModel().serverInfo();
        step.change(info);
        int before = events.statusHandled;
        fake.playerModel().setServerInfo(info);
        ASSERT_TRUE(handled(before + 1)) << step.name;
        EXPECT_EQ(events.invalidCaches.size(), step.invalidates ? 1u : 0u) << step.name;
        EXPECT_EQ(server->cacheInfo(), step.invalidates ? HVServer::kAllCaches : 0) << step.name;
    }

    // Flushing replaces the bits; validating adds to them.
    server->flushCache(4);
    EXPECT_EQ(server->cacheInfo(), 4);
    server->flushCache(4);
    EXPECT_EQ(server->cacheInfo(), 4);

    // A full rescan started here flushes once the server no longer reports it.
    server->setCacheInfo(0);
    server->triggerFullRescan();
    FakeServerInfo info = fake.playerModel().serverInfo();
    info.rescanning = true;
    events.invalidCaches.clear();
    int before = events.statusHandled;
    fake.playerModel().setServerInfo(info);
    ASSERT_TRUE(handled(before + 1));
    EXPECT_TRUE(server->doingFullRescan());
    EXPECT_TRUE(events.invalidCaches.empty());
    info.rescanning = false;
    fake.playerModel().setServerInfo(info);
    ASSERT_TRUE(handled(before + 2));
    EXPECT_FALSE(server->doingFullRescan());
    EXPECT_EQ(events.invalidCaches, (std::vector<int>{HVServer::kAllCaches}));
}

TEST_F(ServerStatusTest, PreferencesFollowTheStatus) {
    fake.playerModel().setServerStatusInterval(0);
    fake.playerModel().addPlayer(FakePlayer::kitchen());
    auto server = connect();
    Value articles = Value::array({"The", "El", "La", "Los", "Las", "Le", "Les"});
    EXPECT_EQ(server->ignoredarticles(), articles);
    EXPECT_EQ(AppState::get(Value("ignoredarticles")), articles);
    EXPECT_FALSE(server->noGenreFilter());
    EXPECT_EQ(server->browseagelimit(), 100);

    const std::pair<const char*, int> limits[] = {{"50", 50}, {"0", 100}, {"", 100}};
    for (const auto& [text, expected] : limits) {
        FakeServerInfo info = fake.playerModel().serverInfo();
        info.browseagelimit = text;
        info.noGenreFilter = "1";
        int before = events.statusHandled;
        fake.playerModel().setServerInfo(info);
        ASSERT_TRUE(handled(before + 1)) << text;
        EXPECT_EQ(server->browseagelimit(), expected) << text;
        EXPECT_TRUE(server->noGenreFilter()) << text;
    }
}

TEST_F(ServerStatusTest, TheFirstReplyOfEachSubscriptionAsksForStringsAndCapabilities) {
    fake.playerModel().setServerStatusInterval(0);
    fake.playerModel().addPlayer(FakePlayer::kitchen());
    StringTable::add(Value::dictionary({{"PLUGIN_PODCAST", "Earlier text"}}));
    auto server = connect();
    ASSERT_TRUE(runUntil([&] { return server->canQueries().count() == 0 && server->canGlobalsearch(); }));
    ASSERT_TRUE(runUntil([&] { return StringTable::text("PLUGIN_PODCAST", "") == "Podcasts"; }));
    EXPECT_TRUE(server->canGlobalsearch());
    EXPECT_EQ(server->playtrackalbumFormatString(), kLoadFormat);
    EXPECT_EQ(requestsTo(fake, {"can", "globalsearch", "items", "?"}), 1);
    EXPECT_EQ(requestsTo(fake, {"can", "playlist", "playtrackalbum", "?"}), 1);
    EXPECT_EQ(
        requestsTo(fake, {"getstring",
                          "PLUGIN_PODCAST,PLAYLIST_INFO,PLUGIN_ALBUMREVIEW,PLUGIN_ALBUMCREDITS,PLUGIN_BIOGRAPHY"}),
        1);
    EXPECT_EQ(server->canQueries().count(), 0u);
    EXPECT_EQ(events.streamConnected, 1);
    EXPECT_EQ(events.statusHandled, 1);

    // Later replies ask nothing.
    ASSERT_TRUE(pushStatus());
    EXPECT_EQ(events.streamConnected, 1);
    EXPECT_EQ(events.statusHandled, 2);
    EXPECT_EQ(requestsTo(fake, {"can"}), 2);

    // A new subscription asks again, and takes the new answers.
    fake.playerModel().setCan({"playlist", "playtrackalbum"}, true);
    fake.playerModel().setCan({"globalsearch", "items"}, false);
    ASSERT_TRUE(fake.dropStreamingConnection());
    ASSERT_TRUE(subscribedWithin(*server, 2, 15));
    ASSERT_TRUE(runUntil([&] { return server->playtrackalbumFormatString() == kPlaytrackalbumFormat; }));
    EXPECT_FALSE(server->canGlobalsearch());
    EXPECT_EQ(requestsTo(fake, {"can"}), 4);
    EXPECT_EQ(events.streamConnected, 2);
}

TEST_F(ServerStatusTest, VersionsAreComparedAsDottedNumbers) {
    struct Case {
        const char* version;
        int contextMenu;  // contextMenuState
        bool playtrackalbum;
    };
    const Case cases[] = {
        {"7.3.4", 0, false},
        {"7.4", HVServer::kCapable, false},
        {"7.4.1", HVServer::kCapable, false},
        {"7.5.9", HVServer::kCapable, false},
        {"7.6", HVServer::kCapable, true},
        {"7.10", HVServer::kCapable, true},
        {"10.0", HVServer::kCapable, true},
        {"6.5.4", 0, false},
        {"SN 2.3", HVServer::kCapabilityUnknown, false},
    };
    for (const Case& c : cases) {
        auto server = HVServer::dummyServer("127.0.0.1:1");
        server->updateServerCallback(Value::dictionary({{"version", c.version}}));
        EXPECT_EQ(server->version(), c.version);
        EXPECT_EQ(server->contextMenuState(), c.contextMenu) << c.version;
        EXPECT_EQ(server->canContextMenu() != 0, c.contextMenu == HVServer::kCapable) << c.version;
        EXPECT_EQ(server->canPlaytrackalbum(), c.playtrackalbum) << c.version;
    }

    // Decided once, the capability stays; the version text follows the server.
    auto server = HVServer::dummyServer("127.0.0.1:1");
    EXPECT_FALSE(server->canPlaytrackalbum());
    server->updateServerCallback(Value::dictionary({{"version", "7.3"}}));
    server->updateServerCallback(Value::dictionary({{"version", "7.9.1"}}));
    EXPECT_EQ(server->contextMenuState(), 0);
    EXPECT_EQ(server->version(), "7.9.1");
    EXPECT_TRUE(server->canPlaytrackalbum());
}

// A server that is not current reports the device's own player, which only
// the current server may have: no player results, and the status is asked
// again, once, not for every answer that reports it again.
TEST_F(ServerStatusTest, AnUnresolvablePlayerListIsAskedForOnlyOnce) {
    fake.playerModel().addPlayer(FakePlayer::kitchen());
    // The current player is the first server's, so the second stays aside.
    AppState::add(Value(FakePlayer::kitchen().id), Value("currentPlayer"));
    auto current = connect();
    std::string local = localPlayerID();
    FakeMusicServer other;
    ASSERT_TRUE(other.start());
    FakePlayer device(local, "iPad");
    other.playerModel().addPlayer(device);
    other.playerModel().addPlayer(FakePlayer::study());
    other.playerModel().setServerStatusInterval(30);
    auto second = HVServer::initWithURLString(other.baseURL());
    ASSERT_EQ(HVServer::currentServer(), current.get());
    ASSERT_TRUE(runUntil([&] { return second->hasSubscription(); }));
    ASSERT_TRUE(other.waitFor([&] { return statusRequests(other) == 1; }));
    for (int push = 0; push < 4; ++push) {
        int before = events.statusHandled;
        ASSERT_TRUE(advanceAnswered(30.0));
        ASSERT_TRUE(handled(before + 1));
    }
    ASSERT_TRUE(waitUntilQuiet(other, *second));
    ASSERT_EQ(HVServer::currentServer(), current.get());
    EXPECT_EQ(statusRequests(other), 1);
    EXPECT_EQ(HVPlayer::findPlayer(FakePlayer::study().id)->server(), second.get());
    EXPECT_EQ(HVPlayer::findPlayer(local), nullptr);

    // Another list is worth one more question.
    ASSERT_TRUE(listChange([&] { other.playerModel().removePlayer(local); }));
    ASSERT_TRUE(listChange([&] { other.playerModel().addPlayer(device); }));
    ASSERT_TRUE(other.waitFor([&] { return statusRequests(other) == 2; }));
    ASSERT_TRUE(waitUntilQuiet(other, *second));
    EXPECT_EQ(statusRequests(other), 2);
}

TEST_F(ServerStatusTest, OneStatusRequestAtATimeUntilItIsAnsweredOrGivenUp) {
    fake.playerModel().setServerStatusInterval(0);
    fake.playerModel().addPlayer(FakePlayer::kitchen());
    auto server = connect();
    fake.scriptCommand({"serverstatus"}, [](const FakeCommand&) { return FakeReply::noAnswer(); });
    for (int asked = 0; asked < 3; ++asked) server->requestStatusUpdate();
    ASSERT_TRUE(fake.waitFor([&] { return statusRequests(fake) == 1; }));
    // The first stays unanswered.
    ASSERT_TRUE(advanceAnswered(HVServer::kStatusAnswerTimeout - 1.0, 0.5, 1));
    server->requestStatusUpdate();
    ASSERT_TRUE(waitUntilQuiet(fake, *server, 1));
    EXPECT_EQ(statusRequests(fake), 1);
    ASSERT_TRUE(advanceAnswered(1.0, 0.5, 1));
    server->requestStatusUpdate();
    ASSERT_TRUE(fake.waitFor([&] { return statusRequests(fake) == 2; }));

    // An answer frees the way at once.
    fake.clearScriptedCommands();
    ASSERT_TRUE(advanceAnswered(HVServer::kStatusAnswerTimeout, 0.5, 2));
    int before = events.statusHandled;
    server->requestStatusUpdate();
    ASSERT_TRUE(handled(before + 1));
    server->requestStatusUpdate();
    EXPECT_TRUE(fake.waitFor([&] { return statusRequests(fake) == 4; }));
}

// Each local-player start asks for status follow-ups; their answers must not
// start the player again, or every start would lead to the next.
TEST_F(ServerStatusTest, LocalPlayerStartsDoNotFeedThemselves) {
    UserDefaults::standard().setObject(Value::boolean(true), "enablePlayback");
    fake.playerModel().setServerStatusInterval(0);
    fake.playerModel().addPlayer(FakePlayer::kitchen());
    auto server = StartingServer::create(fake.baseURL());
    ASSERT_EQ(HVServer::currentServer(), server.get());
    ASSERT_TRUE(runUntil([&] { return server->hasSubscription(); }));
    auto settle = [&](TimeInterval seconds) {
        for (TimeInterval passed = 0; passed < seconds; passed += 1.0) {
            clock->advance(1.0);
            // Every status pushed or asked for has been handled.
            ASSERT_TRUE(waitUntilQuiet(fake, *server));
        }
    };
    settle(30);
    int starts = server->starts;
    int requests = statusRequests(fake);
    EXPECT_GE(starts, 1);
    EXPECT_GE(requests, 1);
    EXPECT_LE(requests, 4 * starts);
    settle(60);
    EXPECT_EQ(server->starts, starts);
    EXPECT_EQ(statusRequests(fake), requests);
    UserDefaults::standard().removeObjectForKey("enablePlayback");
}

TEST_F(ServerStatusTest, TheLocalPlayerIsKeptForAGraceTime) {
    fake.playerModel().setServerStatusInterval(0);
    fake.playerModel().addPlayer(FakePlayer::kitchen());
    connect();
    std::string local = localPlayerID();
    FakePlayer device(local, "iPad");
    ASSERT_TRUE(listChange([&] { fake.playerModel().addPlayer(device); }));
    ASSERT_NE(HVPlayer::findPlayer(local), nullptr);
    EXPECT_TRUE(HVPlayer::findPlayer(local)->isMyself());

    ASSERT_TRUE(listChange([&] { fake.playerModel().removePlayer(local); }));
    advance(40.0);
    // Listed again: the grace time starts afresh when it goes missing next.
    ASSERT_TRUE(listChange([&] { fake.playerModel().addPlayer(device); }));
    ASSERT_TRUE(listChange([&] { fake.playerModel().removePlayer(local); }));
    advance(HVServer::kLocalPlayerGraceTime - 1.0);
    ASSERT_TRUE(pushStatus());
    EXPECT_NE(HVPlayer::findPlayer(local), nullptr);
    advance(1.0);
    ASSERT_TRUE(pushStatus());
    EXPECT_EQ(HVPlayer::findPlayer(local), nullptr);
    // Other players leave at once.
    ASSERT_TRUE(listChange([&] { fake.playerModel().removePlayer(FakePlayer::kitchen().id); }));
    EXPECT_EQ(HVPlayer::findPlayer(FakePlayer::kitchen().id), nullptr);
}

// The clock moves on only once a quiet stream's probe is answered, however
// long the answer takes in real time, as on a busy machine: here the server
// answers six seconds late (the thread stands for that machine), past the
// five the clock once waited. Moved on first, the clock would find the
// live stream dead and reopen it.
TEST_F(ServerStatusTest, TheClockWaitsForALateAnswerToAQuietStreamsProbe) {
    fake.playerModel().addPlayer(FakePlayer::kitchen());
    auto server = connect();
    ASSERT_TRUE(waitUntilQuiet(fake, *server));
    fake.holdCommands({"version"}, 1);
    std::atomic<bool> held{false};
    std::thread lateServer([&] {
        auto patience = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
        while (!(held = fake.heldCount() > 0) && std::chrono::steady_clock::now() < patience)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::seconds(6));
        fake.releaseHeld(FakeMusicServer::Held::Oldest);
    });
    LogCapture log;
    advance(3 * (HVNotificationStream::kQuietBeforeProbe + HVNotificationStream::kProbeAnswerLimit),
            HVNotificationStream::kProbeAnswerLimit);
    lateServer.join();
    EXPECT_TRUE(held) << "no probe went";
    EXPECT_FALSE(log.contains("of asking; reconnecting")) << "the live stream was taken for dead";
    EXPECT_TRUE(server->hasSubscription());
}

// How a local-player start against a server known by name goes.
struct NamedStart {
    const char* name;
    const char* url;
    bool held;  // the name server holds the look-up until the test answers
    std::vector<std::string> startedAt;
};

void PrintTo(const NamedStart& row, std::ostream* out) { *out << row.name; }

class NamedServerPlayerStartTest : public ServerTest, public testing::WithParamInterface<NamedStart> {
protected:
    FakeLocalPlayer local;
    Registration installed = HVPlayer::setLocalPlayer(&local);
};

// The device's own player is started against a server known by name once
// its name server has answered, at the address found; never at "" when the
// name is not found.
TEST_P(NamedServerPlayerStartTest, TheLocalPlayerStartsOnceTheServersNameIsFound) {
    std::optional<HeldNameServer> names;
    if (GetParam().held) names.emplace();
    auto server = HVServer::initWithURLString(GetParam().url);
    LogCapture log;
    server->initAudioStream();
    if (names) {
        ASSERT_TRUE(names->asked());
        RunLoop::main().drain();
        EXPECT_TRUE(local.startedAt.empty()) << "started before the name server answered";
        names->answer();
    }
    ASSERT_TRUE(runUntil([&] { return !local.startedAt.empty() || log.contains("The local player does not start"); }));
    EXPECT_EQ(local.startedAt, GetParam().startedAt);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NamedServerPlayerStartTest,
    testing::Values(NamedStart{"Found", "http://localhost:1", true, {"127.0.0.1"}},
                    NamedStart{"NotFound", "http://nosuchhost.invalid:1", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hv
