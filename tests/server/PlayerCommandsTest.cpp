/*
 * Drives an HVPlayer against a fake music server on the local machine and compares the command
 * words that arrive there with those each operation should send. An operation called on the player
 * becomes a message POSTed to /cometd; the fake records it and answers from its scripts, and the
 * fixtures pick the player's commands out of the records, one by one or grouped by POST. The
 * fixtures build on one another, so each SetUp runs its base first and stops if that failed. State
 * that scripts on the server's thread share with the test sits behind a mutex, in objects both
 * sides own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVSqueezeNetwork.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Classes/server/HVUDAP.h"
#include "Classes/server/HVVolumeRequest.h"
#include "PlayerTestSupport.h"
#include "RequestTestSupport.h"
#include "tests/support/FakeUdapReceiver.h"
#include "tests/support/HeldNameServer.h"

namespace hv {
namespace {

// The last two characters differ between the two ids and end up in the listed names, here "Player
// 01" and "Player 02".
constexpr const char* kPlayerID = "00:04:20:aa:bb:01";
constexpr const char* kOtherID = "00:04:20:aa:bb:02";

// The players the fake server's status lists; changed by the test while the
// server's thread reads it.
struct ListedPlayers {
    std::mutex mutex;
    std::vector<std::string> ids;

    // The id appears in the next status the fake builds; nothing is pushed to the client.
    // Duplicates are not filtered, so adding an id twice lists it twice.
    void add(const std::string& id) {
        std::lock_guard lock(mutex);
        ids.push_back(id);
    }
    // The lock is held while the whole reply is built, so that the player count and the loop
    // describe the same set of ids.
    Value status(const std::string& version) {
        std::lock_guard lock(mutex);
        Value loop = Value::array();
        // The name takes the last two characters of the id, so an id needs at least two: with
        // fewer, size() - 2 wraps round and substr throws.
        for (const std::string& id : ids)
            loop.addObject(Value::dictionary({{"playerid", id},
                                              {"name", "Player " + id.substr(id.size() - 2)},
                                              {"model", "squeezebox2"},
                                              {"connected", 1},
                                              {"isplayer", 1},
                                              {"canpoweroff", 1},
                                              {"digitalVolumeControl", 1},
                                              {"power", 1}}));
        return Value::dictionary({{"version", version},
                                  {"player count", int(ids.size())},
                                  {"players_loop", loop},
                                  {"lastscan", "1797052400"},
                                  {"info total albums", 3}});
    }
};

// The current server's status lists the test's players; the status of the
// players themselves goes unanswered, so a player sends nothing by itself.
class PlayerCommandsTest : public PlayerWireTest {
protected:
    // The scripts are in place before the main loop runs, so the first status request already
    // finds the test's player listed. The player is looked up only once that status has been
    // handled.
    void SetUp() override {
        PlayerWireTest::SetUp();
        // A failed ASSERT in the base returns from the base's SetUp only; without this check the
        // steps below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        listed->add(kPlayerID);
        // The handler runs on the server's thread, so it captures its own shared pointer and a
        // copy of the version rather than the fixture.
        auto players = listed;
        std::string version = serverVersion();
        fake.scriptCommand({"can", "playlist", "playtrackalbum"}, Value::dictionary({{"_can", 1}}));
        fake.scriptCommand({"serverstatus"}, [players, version](const FakeCommand&) {
            return FakeReply::result(players->status(version));
        });
        ASSERT_TRUE(runUntil([&] { return serverStatusHandled(); }));
        player = HVPlayer::HVPlayerWithID(kPlayerID, server.get());
        ASSERT_NE(player, nullptr);
        // Start-up traffic has to end before the records are cleared, or a late message would be
        // counted as the test's own.
        ASSERT_TRUE(quiet());
        fake.clearRecords();
    }

    // SetUp calls this and serverStatusHandled virtually, so a derived fixture can pose as another
    // server version without repeating the set-up.
    virtual std::string serverVersion() const { return "7.9.1"; }
    // The sign that the status was handled has to be one this version produces: here the format
    // string that follows from the scripted "can playlist playtrackalbum" answer.
    virtual bool serverStatusHandled() const { return !server->playtrackalbumFormatString().empty(); }

    // The command words of a /slim/request message for that player; nil for other messages.
    static Value commandWords(const Value& message, const std::string& playerID) {
        if (message["channel"].stringValue() != "/slim/request") return Value();
        Value request = message["data"]["request"];
        // A request is a pair, the player's id and then the array of words. Commands for no player
        // carry an empty id, so passing "" finds the server-wide ones.
        if (request.objectAtIndex(0).stringValue() != playerID) return Value();
        return request.objectAtIndex(1);
    }
    std::vector<Value> commandsReceived(const std::string& playerID = kPlayerID) const { return wordsSent(playerID); }
    // The message ids of the player's commands.
    std::vector<int> idsReceived() const {
        std::vector<int> ids;
        for (const FakeBayeuxMessage& message : fake.cometdMessages())
            if (commandWords(message.message, kPlayerID)) ids.push_back(message.message["id"].intValue());
        return ids;
    }
    // Waits for at least that many commands and returns all that have arrived, which may be more.
    // A timeout is not reported here: the caller sees it as a short list.
    std::vector<Value> waitForCommands(size_t count, const std::string& playerID = kPlayerID) {
        fake.waitFor([&] { return wordsSent(playerID).size() >= count; });
        return wordsSent(playerID);
    }
    // The player's commands per POST: one entry per request that carried any.
    std::vector<std::vector<Value>> batchesReceived() const {
        std::vector<std::vector<Value>> batches;
        for (const FakeHttpRequest& request : fake.requests()) {
            // Bayeux messages are POSTed as a JSON array, so other bodies and other paths cannot
            // hold commands.
            if (request.path != "/cometd" || !request.json.isArray()) continue;
            std::vector<Value> batch;
            for (const Value& message : request.json.items())
                if (Value sent = commandWords(message, kPlayerID)) batch.push_back(sent);
            // POSTs without a command for this player leave no entry, so the size of the result
            // counts only the requests that carried one.
            if (!batch.empty()) batches.push_back(batch);
        }
        return batches;
    }
    // Whether the operation sends nothing: a marker command sent after it
    // must be the only command that arrives.
    bool sendsNothing(const std::function<void()>& operation) {
        // Clearing first means that commands sent before the operation cannot be mistaken for its
        // own.
        fake.clearRecords();
        operation();
        // The marker gives the wait a definite end: without it, an empty record could just mean
        // that nothing had arrived yet.
        player->requestCMD(Value::array({"marker"}));
        waitForCommands(1);
        // A command that trails the marker would be missed if the records were read as soon as the
        // marker came in.
        if (!quiet()) return false;
        std::vector<Value> received = commandsReceived();
        return received.size() == 1 && received[0] == Value::array({"marker"});
    }
    // The result of a command sent for the player, pushed on the stream.
    void pushResult(int messageID) {
        // The id ties the result to its command, so it has to be one the player gave out, such as
        // those commitCommandSequence returns. The channel carries the client id, so the client
        // must have one by now.
        fake.pushToClient(FakeCometdService::dataMessage("/" + server->clientId() + "/slim/request", Value(messageID),
                                                         Value::dictionary()));
    }

    // Shared with the serverstatus script, which may still hold it on the server's thread when the
    // fixture goes.
    std::shared_ptr<ListedPlayers> listed = std::make_shared<ListedPlayers>();
    HVPlayer* player = nullptr;
    RequestRecorder recorder;
};

Value words(std::initializer_list<Value> items) { return Value::array(items); }

TEST_F(PlayerCommandsTest, OperationsSendTheirCommandWords) {
    // Only its host matters, as the word "connect" is expected to carry; the row for dropTo
    // captures it by reference, so it has to outlive the loop.
    auto other = HVServer::dummyServer("http://10.0.0.9:9000");
    const struct {
        const char* name;
        std::function<void(HVPlayer&)> operation;
        Value expected;
    } cases[] = {
        {"skip forward", [](HVPlayer& p) { p.doSkip(true); }, words({"button", "jump_fwd"})},
        {"skip back", [](HVPlayer& p) { p.doSkip(false); }, words({"button", "jump_rew"})},
        {"goto track", [](HVPlayer& p) { p.gotoTrack(3); }, words({"playlist", "index", 3})},
        {"play item", [](HVPlayer& p) { p.playlistPlay(Value("file:///m/a \"b\".mp3")); },
         words({"playlist", "play", "file:///m/a \"b\".mp3"})},
        {"jive command",
         [](HVPlayer& p) {
             p.executeJiveCommand(words({"favorites", "playlist", "play", "item_id:3"}));
         },
         words({"favorites", "playlist", "play", "item_id:3"})},
        {"search artists", [](HVPlayer& p) { p.searchAction(0, "load", "Noise \"Co\""); },
         words({"playlist", "loadtracks", "contributor.namesearch=Noise \"Co\""})},
        {"search albums", [](HVPlayer& p) { p.searchAction(1, "add", "Sine"); },
         words({"playlist", "addtracks", "album.titlesearch=Sine"})},
        {"search genres", [](HVPlayer& p) { p.searchAction(2, "insert", "Ambient"); },
         words({"playlist", "inserttracks", "genre.namesearch=Ambient"})},
        {"search tracks", [](HVPlayer& p) { p.searchAction(3, "load", "Study"); },
         words({"playlist", "loadtracks", "track.titlesearch=Study"})},
        {"xml control", [](HVPlayer& p) { p.xmlControl("podcast", "load", Value("4a.1")); },
         words({"podcast", "playlist", "load", "item_id:4a.1"})},
        {"xml search", [](HVPlayer& p) { p.xmlControl("radio", "add", Value(12), "jazz \"live\""); },
         words({"radio", "playlist", "add", "item_id:12", "search:jazz \"live\""})},
        {"playlist control",
         [](HVPlayer& p) {
             p.playlistControl("add", Value::dictionary({{"album_id", 2}, {"artist", "Peer \"Tone\" Ensemble"}}));
         },
         words({"playlistcontrol", "cmd:add", "album_id:2", "artist:Peer \"Tone\" Ensemble"})},
        {"playlist element", [](HVPlayer& p) { p.playlistControl("insert", std::string("track_id:5")); },
         words({"playlistcontrol", "cmd:insert", "track_id:5"})},
        {"play", [](HVPlayer& p) { p.doPlayPause(true); }, words({"play"})},
        {"pause", [](HVPlayer& p) { p.doPlayPause(false); }, words({"pause", 1})},
        {"power on", [](HVPlayer& p) { p.doPower(true); }, words({"power", 1})},
        {"power off", [](HVPlayer& p) { p.doPower(false); }, words({"power", 0})},
        {"mute", [](HVPlayer& p) { p.doMute(true); }, words({"mixer", "muting", 1})},
        {"shuffle", [](HVPlayer& p) { p.setShuffleMode(2); }, words({"playlist", "shuffle", 2})},
        {"volume", [](HVPlayer& p) { p.doVolume(57.4f); }, words({"mixer", "volume", 57, "hovra:1"})},
        {"volume number", [](HVPlayer& p) { p.doVolumeWithNumber(Value(*Decimal::fromString("33.6"))); },
         words({"mixer", "volume", 34, "hovra:1"})},
        {"small step up", [](HVPlayer& p) { p.doVolumeUp(0.5f); }, words({"mixer", "volume", "+1", "hovra:1"})},
        {"step up", [](HVPlayer& p) { p.doVolumeUp(5.7f); }, words({"mixer", "volume", "+5", "hovra:1"})},
        {"step down", [](HVPlayer& p) { p.doVolumeDown(3.0f); }, words({"mixer", "volume", "-3", "hovra:1"})},
        {"move", [](HVPlayer& p) { p.moveTrack(2, 5, nullptr, nullptr, nullptr); }, words({"playlist", "move", 2, 5})},
        {"delete", [](HVPlayer& p) { p.deleteTrack(4, nullptr, nullptr, nullptr); }, words({"playlist", "delete", 4})},
        {"clear", [](HVPlayer& p) { p.clearPlaylist(nullptr, nullptr, nullptr); }, words({"playlist", "clear"})},
        {"one-off status", [](HVPlayer& p) { p.singleUpdate(nullptr, nullptr, nullptr); },
         words({"status", "-", 1, "tags:uBJjKlaxNo"})},
        {"rating, numeric track id", [](HVPlayer& p) { p.setTrackStatRating(80, Value(7)); },
         words({"trackstat", "setrating", 7, 80})},
        {"rating, text track id", [](HVPlayer& p) { p.setTrackStatRating(60, Value("-42")); },
         words({"trackstat", "setrating", "-42", 60})},
        {"drop to another server", [&](HVPlayer& p) { p.dropTo(other.get()); }, words({"connect", "10.0.0.9"})},
        {"grab to the current server", [](HVPlayer& p) { p.grab(nullptr); }, words({"connect", "127.0.0.1"})},
    };
    for (const auto& c : cases) {
        fake.clearRecords();
        // Starting from 0, the absolute volumes in the table differ from the stored one; a volume
        // that rounds to the stored one would send nothing and the row would wait in vain.
        player->setVolume(0);
        c.operation(*player);
        std::vector<Value> received = waitForCommands(1);
        ASSERT_EQ(received.size(), 1u) << c.name;
        EXPECT_EQ(received[0], c.expected) << c.name << ": " << received[0].description();
    }
}

// Search kinds run from 0 to 3, so 4 and -1 are both out of range. A nil item sends nothing even
// when a search text comes with it, and shuffle mode -1 needs a button's command, either given now
// or kept from before.
TEST_F(PlayerCommandsTest, OperationsGivenNothingSendNothing) {
    EXPECT_TRUE(sendsNothing([&] {
        player->playlistPlay(Value());
        player->executeJiveCommand(Value());
        player->searchAction(4, "load", "x");
        player->searchAction(-1, "load", "x");
        player->xmlControl("podcast", "load", Value());
        player->xmlControl("podcast", "load", Value(), "x");
        player->playlistControl("add", Value());
        player->playlistControl("add", std::string());
        player->playlistLoadWithCriterion(Value(), 0);
        player->deleteTracks({}, nullptr, nullptr, nullptr);
        player->setShuffleMode(-1, Value(), false);
    }));
}

// The stored volume keeps its fraction while the words are whole: a step of 5.7 from 50 stores
// 55.7 and sends +5. Both are held within bounds, so 5.7 up from 97 stores 100, and a step of 500
// goes out as +100. With relative-only control a step up leaves the stored volume at 50, yet a
// step down moves it to 44.3.
TEST_F(PlayerCommandsTest, VolumeStaysWithinItsRange) {
    struct Case {
        const char* name;
        // The stored volume before the operation, put there with setVolume, which sends no
        // command.
        float before;
        int features;  // 8 precise, 1 relative only
        std::function<void(HVPlayer&)> operation;
        Value sent;  // nil: nothing
        // The volume the player shows afterwards, not rounded, so it can differ from the number in
        // the words.
        float after;
    };
    const Case cases[] = {
        {"same rounded volume", 57.0f, 8, [](HVPlayer& p) { p.doVolume(57.4f); }, Value(), 57.4f},
        {"above the range", 40.0f, 8, [](HVPlayer& p) { p.doVolume(130.0f); },
         words({"mixer", "volume", 100, "hovra:1"}), 100.0f},
        {"below the range", 40.0f, 8, [](HVPlayer& p) { p.doVolume(-5.0f); }, words({"mixer", "volume", 0, "hovra:1"}),
         0.0f},
        {"above the range at the top", 100.0f, 8, [](HVPlayer& p) { p.doVolume(130.0f); }, Value(), 100.0f},
        {"step up, precise", 50.0f, 8, [](HVPlayer& p) { p.doVolumeUp(5.7f); },
         words({"mixer", "volume", "+5", "hovra:1"}), 55.7f},
        {"step up near the top", 97.0f, 8, [](HVPlayer& p) { p.doVolumeUp(5.7f); },
         words({"mixer", "volume", "+5", "hovra:1"}), 100.0f},
        {"step up, relative", 50.0f, 1, [](HVPlayer& p) { p.doVolumeUp(5.7f); },
         words({"mixer", "volume", "+5", "hovra:1"}), 50.0f},
        {"step down, relative", 50.0f, 1, [](HVPlayer& p) { p.doVolumeDown(5.7f); },
         words({"mixer", "volume", "-5", "hovra:1"}), 44.3f},
        {"step down near the bottom", 3.0f, 8, [](HVPlayer& p) { p.doVolumeDown(5.0f); },
         words({"mixer", "volume", "-5", "hovra:1"}), 0.0f},
        {"huge step", 10.0f, 8, [](HVPlayer& p) { p.doVolumeUp(500.0f); },
         words({"mixer", "volume", "+100", "hovra:1"}), 100.0f},
    };
    for (const Case& c : cases) {
        // A player at rest at that volume: no command of the case before under way.
        ASSERT_TRUE(quiet()) << c.name;
        player->setVolFeatures(c.features);
        player->setVolume(c.before);
        // A nil value converts to false, so rows without expected words are checked with the
        // marker command instead.
        if (!c.sent) {
            EXPECT_TRUE(sendsNothing([&] { c.operation(*player); })) << c.name;
        } else {
            fake.clearRecords();
            c.operation(*player);
            std::vector<Value> received = waitForCommands(1);
            ASSERT_EQ(received.size(), 1u) << c.name;
            EXPECT_EQ(received[0], c.sent) << c.name;
        }
        // The steps add and subtract floats, and sums such as 50 + 5.7 are not exact.
        EXPECT_NEAR(player->volume(), c.after, 1e-4) << c.name;
    }
}

// Steps store their result without telling observers: 20 + 2.5 - 1 gives 21.5 and the count stays
// 0. An absolute volume does notify, once.
TEST_F(PlayerCommandsTest, VolumeStepsChangeTheStoredVolumeQuietly) {
    player->setVolFeatures(8);
    player->setVolume(20.0f);
    int heard = 0;
    Registration observation =
        player->addObserver("volume", this, [&](std::string_view, const Value&, const Value&) { ++heard; });
    player->doVolumeUp(2.5f);
    player->doVolumeDown(1.0f);
    EXPECT_NEAR(player->volume(), 21.5f, 1e-4);
    EXPECT_EQ(heard, 0);
    player->doVolume(40.0f);
    EXPECT_EQ(heard, 1);
    // The observer writes to a local variable, so it has to be gone before the test returns.
    player->removeObserver(this);
}

// The volume of one player as the fake server performs its commands,
// absolute or relative, from 50, and the commands in that order.
struct PerformedVolume {
    std::mutex mutex;
    int volume = 50;
    std::vector<std::string> performed;

    // Runs on the server's thread when a command is performed, not when it arrives. Held commands
    // are therefore recorded in the order in which the test lets them through.
    FakeReply perform(const FakeCommand& command) {
        std::lock_guard lock(mutex);
        std::string word = command.word(2);
        int amount = std::stoi(word);
        // The sign alone tells a step from an absolute volume: from 30, "-3" gives 27, while "10"
        // gives 10 from anywhere. stoi reads the sign too, so adding is right for both directions.
        volume = std::clamp(word[0] == '+' || word[0] == '-' ? volume + amount : amount, 0, 100);
        performed.push_back(word);
        return FakeReply::result(Value::dictionary());
    }
    // Returns a copy made under the lock, so the test can compare it while the server's thread may
    // still append.
    std::vector<std::string> taken() {
        std::lock_guard lock(mutex);
        return performed;
    }
};

class PlayerVolumeWireTest : public PlayerCommandsTest {
protected:
    void SetUp() override {
        PlayerCommandsTest::SetUp();
        if (HasFatalFailure()) return;
        player->setVolFeatures(8);
        // The same 50 that PerformedVolume starts from; the tests compare what the player shows
        // with what the server ends on, and steps only agree if both begin alike.
        player->setVolume(50);
        auto applied = performed;
        fake.scriptCommand({"mixer", "volume"},
                           [applied](const FakeCommand& command) { return applied->perform(command); });
        // From here on each volume exchange stays open until the test releases or drops it, or the
        // client closes it. Other commands are answered as usual.
        fake.holdCommands({"mixer", "volume"});
    }
    // The client has done all it was going to, but for the exchanges the fake holds.
    bool allHeld() {
        // The held count is read anew at each check, because further exchanges may come to be held
        // while the loop runs.
        return RunLoop::main().runUntil([&] { return exchangesEnded(fake.heldCount()); },
                                        patience());
    }
    // The volume words of each POST that carried any, in arrival order; the
    // player's other commands (a subscription it asks again) are left out.
    std::vector<std::vector<std::string>> volumePosts() const {
        // The outer list shows how commands were split into exchanges, the inner ones the order
        // within each: {{"10"}, {"30", "-3"}} means two POSTs, the second with two commands.
        std::vector<std::vector<std::string>> posts;
        for (const std::vector<Value>& batch : batchesReceived()) {
            std::vector<std::string> post;
            for (const Value& words : batch)
                if (words.objectAtIndex(0) == Value("mixer")) post.push_back(words.objectAtIndex(2).stringValue());
            if (!post.empty()) posts.push_back(post);
        }
        return posts;
    }

    std::shared_ptr<PerformedVolume> performed = std::make_shared<PerformedVolume>();
};

// A slow server that performs the later of the POSTs it holds first: the
// player's volume commands still reach it one exchange at a time, in the
// order they were made, and it ends on the last volume set. A volume set
// drops what waited before it; a step waits behind it.
TEST_F(PlayerVolumeWireTest, VolumeCommandsGoOneExchangeAtATimeAndTheServerEndsOnTheLast) {
    // Goes out at once, as nothing is under way, and is held; the commands below are made while it
    // is open.
    player->doVolume(10);
    ASSERT_TRUE(allHeld());
    // With 10 under way, 20 waits and +5 waits behind it. Setting 30 drops both, and -3 then waits
    // behind 30, so the second exchange carries 30 and -3 and the volume comes to 27.
    player->doVolume(20);
    player->doVolumeUp(5);
    player->doVolume(30);
    player->doVolumeDown(3);
    EXPECT_NEAR(player->volume(), 27, 1e-4) << "what is set shows at once";
    // The condition does all the work: it lets the client settle, releases one exchange, and ends
    // when none is left to release. Taking the newest first would show up as a wrong order if two
    // exchanges were ever open together.
    while (allHeld() && fake.releaseHeld(FakeMusicServer::Held::Newest)) {
    }
    ASSERT_TRUE(quiet());
    EXPECT_EQ(volumePosts(), (std::vector<std::vector<std::string>>{{"10"}, {"30", "-3"}}));
    EXPECT_EQ(performed->taken(), (std::vector<std::string>{"10", "30", "-3"}));
    EXPECT_EQ(performed->volume, 27);
}

// A status from before the commands under way may show the volume the
// user sets last: it goes out all the same, and the server ends on it.
TEST_F(PlayerVolumeWireTest, AVolumeSetWhileCommandsAreUnderWayGoesOutThoughAStatusShowsIt) {
    player->doVolume(10);
    ASSERT_TRUE(allHeld());
    player->doVolume(30);
    // Stands in for the status: it changes the stored volume to 20 without sending anything. At
    // rest, doVolume(20) would now be skipped as unchanged; here it has to replace the waiting 30.
    player->setVolume(20);
    player->doVolume(20);
    while (allHeld() && fake.releaseHeld(FakeMusicServer::Held::Oldest)) {
    }
    ASSERT_TRUE(quiet());
    EXPECT_EQ(performed->taken(), (std::vector<std::string>{"10", "20"}));
}

// An exchange that fails (its connection closed unanswered) ends as one
// answered does: the volume waiting behind it goes out.
TEST_F(PlayerVolumeWireTest, AVolumeWaitingBehindAFailedExchangeStillGoesOut) {
    player->doVolume(10);
    ASSERT_TRUE(allHeld());
    player->doVolume(20);
    ASSERT_TRUE(allHeld());
    // One held exchange means that 20 is still waiting in the client and has not been sent.
    EXPECT_EQ(fake.heldCount(), 1u);
    // The connection closes without the command being performed, which is why 10 is missing from
    // the performed words at the end.
    ASSERT_TRUE(fake.dropHeld(FakeMusicServer::Held::Oldest));
    // Lets the client notice the failure and send the waiting 20, which is held in its turn and
    // released next.
    ASSERT_TRUE(allHeld());
    ASSERT_TRUE(fake.releaseHeld(FakeMusicServer::Held::Oldest));
    ASSERT_TRUE(quiet());
    EXPECT_EQ(volumePosts(), (std::vector<std::vector<std::string>>{{"10"}, {"20"}}));
    EXPECT_EQ(performed->taken(), std::vector<std::string>{"20"});
}

// Once the limit has passed, even with nothing waiting, the quiet exchange
// holds nothing up and decides nothing: a volume set later goes out at
// once, though it is the one that exchange carried, for the server may
// never have taken it.
TEST_F(PlayerVolumeWireTest, BehindAnExchangeQuietPastTheLimitAVolumeGoesOutAtOnce) {
    player->doVolume(10);
    ASSERT_TRUE(allHeld());
    advance(HVVolumeRequest::kLongestWait);
    // Moves the stored volume away from 10, so that the next call is a real change and carries the
    // same word as the quiet exchange.
    player->setVolume(50);
    player->doVolume(10);
    // The second POST has to arrive while the first is still unanswered; nothing has been released
    // up to here.
    ASSERT_TRUE(fake.waitFor([&] { return volumePosts().size() == 2; }));
    // The newest is the fresh exchange. The quiet one is not performed, so 10 is posted twice but
    // performed once.
    ASSERT_TRUE(fake.releaseHeld(FakeMusicServer::Held::Newest));
    ASSERT_TRUE(quiet());
    EXPECT_EQ(volumePosts(), (std::vector<std::vector<std::string>>{{"10"}, {"10"}}));
    EXPECT_EQ(performed->taken(), std::vector<std::string>{"10"});
}

// An exchange whose connection went quiet without a reset is abandoned when
// the longest wait passes on the clock, or when the server's streaming
// connection reconnects (the network that carried the exchange may have
// gone with it), the clock standing still. The server may have taken it
// before it went quiet, or not. Whatever the abandoned exchange carried,
// the server then ends on the volume the player shows, here with a step
// made after a volume set and after another step.
enum class QuietEnd { StepBeforeTheLimit, StepAfterTheLimit, StepBeforeTheStreamReconnects };

// The command whose exchange goes quiet, with the word it is expected to send and the volume the
// player should end on.
struct AbandonedVolume {
    const char* name;
    std::function<void(HVPlayer&)> first;
    const char* firstWord;
    int shown;  // after the first command and a step of +5, from 50
};

// GoogleTest finds this through the argument's namespace and uses it in failure messages; without
// it the parameter would be printed as raw bytes.
void PrintTo(const AbandonedVolume& command, std::ostream* os) { *os << command.name; }

// The parameters are the first command, the way its exchange comes to be abandoned, and whether
// the server performed that command before falling quiet.
class AbandonedVolumeExchangeTest
    : public PlayerVolumeWireTest,
      public testing::WithParamInterface<std::tuple<AbandonedVolume, QuietEnd, bool>> {};

// The fresh exchange sets the volume shown, as a step after an exchange
// that may or may not have been taken could only be taken from the wrong
// volume; the abandoned exchange's connection is closed by it.
TEST_P(AbandonedVolumeExchangeTest, TheServerEndsOnTheVolumeShown) {
    const auto& [command, end, taken] = GetParam();
    command.first(*player);
    ASSERT_TRUE(allHeld());
    if (taken) {
        // The server's volume changes but no answer is sent: after the step it stands at 55
        // instead of 50. The client sees the same silence in both cases and has to cope without
        // knowing which it was.
        ASSERT_TRUE(fake.performHeldSilently(FakeMusicServer::Held::Oldest));
    }
    switch (end) {
        case QuietEnd::StepBeforeTheLimit:
            player->doVolumeUp(5);
            // Stops half a second short of the limit to show that the waiting step is not sent
            // early; the remaining half second below then reaches the limit.
            advance(HVVolumeRequest::kLongestWait - 0.5);
            // The one exchange still held is allowed for, as it cannot end by itself.
            ASSERT_TRUE(quiet(1));
            EXPECT_EQ(volumePosts().size(), 1u) << "sent before the longest wait";
            advance(0.5);
            break;
        case QuietEnd::StepAfterTheLimit:
            // Here the limit passes with nothing waiting, and the step is made only afterwards.
            advance(HVVolumeRequest::kLongestWait);
            player->doVolumeUp(5);
            break;
        case QuietEnd::StepBeforeTheStreamReconnects:
            player->doVolumeUp(5);
            // Reconnects the stream without moving the clock, so the longest wait cannot be what
            // frees the waiting step.
            server->notificationStream()->createStream();
            break;
    }
    std::string shown = std::to_string(command.shown);
    // Two POSTs but only one held exchange: the abandoned connection is closed by then, so the
    // oldest one released next is the fresh one.
    ASSERT_TRUE(fake.waitFor([&] { return volumePosts().size() == 2 && fake.heldCount() == 1; }));
    ASSERT_TRUE(fake.releaseHeld(FakeMusicServer::Held::Oldest));
    ASSERT_TRUE(quiet());
    // The second exchange carries an absolute volume. After a lost or taken "+5" the server is at
    // 50 or 55, and another "+5" would end at 55 or 60; "60" ends at 60 either way.
    EXPECT_EQ(volumePosts(), (std::vector<std::vector<std::string>>{{command.firstWord}, {shown}}));
    EXPECT_EQ(performed->volume, command.shown);
    EXPECT_NEAR(player->volume(), command.shown, 1e-4);
}

// The volumes shown count the +5 that follows: 10 + 5 is 15, and 50 + 5 + 5 is 60.
const AbandonedVolume kAbandonedCommands[] = {
    {"Set", [](HVPlayer& player) { player.doVolume(10); }, "10", 15},
    {"Step", [](HVPlayer& player) { player.doVolumeUp(5); }, "+5", 60},
};

// Indexed by the value of QuietEnd, so the order has to follow the enum; a new enumerator needs a
// name here at the same place.
const char* const kQuietEndNames[] = {"StepBeforeTheLimit", "StepAfterTheLimit", "StepBeforeTheStreamReconnects"};

void PrintTo(QuietEnd end, std::ostream* os) { *os << kQuietEndNames[int(end)]; }

// Builds names such as "SetThenStepBeforeTheLimitTaken". GoogleTest requires them to be unique and
// made of letters, digits and underscores.
std::string abandonedVolumeName(const testing::TestParamInfo<AbandonedVolumeExchangeTest::ParamType>& info) {
    const auto& [command, end, taken] = info.param;
    return std::string(command.name) + "Then" + kQuietEndNames[int(end)] + (taken ? "Taken" : "NotTaken");
}

// Two commands, three ways of falling quiet and two outcomes on the server make twelve tests.
INSTANTIATE_TEST_SUITE_P(Commands, AbandonedVolumeExchangeTest,
                         testing::Combine(testing::ValuesIn(kAbandonedCommands),
                                          testing::Values(QuietEnd::StepBeforeTheLimit, QuietEnd::StepAfterTheLimit,
                                                          QuietEnd::StepBeforeTheStreamReconnects),
                                          testing::Bool()),
                         abandonedVolumeName);

// An abandoned exchange that then fails may or may not have been taken:
// the volume shown goes out again, though nothing was made after it.
TEST_F(PlayerVolumeWireTest, AnAbandonedExchangeThatFailsSendsTheVolumeShownAgain) {
    player->doVolume(10);
    ASSERT_TRUE(allHeld());
    // With nothing waiting behind it, passing the limit sends nothing yet; the second POST is
    // awaited only after the connection is dropped.
    advance(HVVolumeRequest::kLongestWait);
    ASSERT_TRUE(fake.dropHeld(FakeMusicServer::Held::Oldest));
    ASSERT_TRUE(fake.waitFor([&] { return volumePosts().size() == 2 && fake.heldCount() == 1; }));
    ASSERT_TRUE(fake.releaseHeld(FakeMusicServer::Held::Oldest));
    ASSERT_TRUE(quiet());
    EXPECT_EQ(volumePosts(), (std::vector<std::vector<std::string>>{{"10"}, {"10"}}));
    EXPECT_EQ(performed->volume, 10);
}

// Deleting a track moves those after it down by one, so the order matters: with 1 deleted first,
// the track at 4 would be at 3 and the next delete would hit its neighbour. Going 7, 4, 1 keeps
// the remaining indexes valid.
TEST_F(PlayerCommandsTest, DeletingSeveralTracksSendsTheHighestFirstInOneRequest) {
    // Gives each delete a result, three in all, for the recorder to collect below.
    fake.scriptCommand({"playlist", "delete"}, Value::dictionary());
    player->deleteTracks({4, 1, 7}, &recorder, recorder.resultSelector(), recorder.errorSelector());
    waitForCommands(3);
    std::vector<std::vector<Value>> batches = batchesReceived();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0], (std::vector<Value>{words({"playlist", "delete", 7}), words({"playlist", "delete", 4}),
                                              words({"playlist", "delete", 1})}));
    // Each message's result reaches the caller's action, with the player.
    ASSERT_TRUE(runUntil([&] { return recorder.results.size() == 3; }));
    EXPECT_EQ(recorder.results[0].player, player);
    EXPECT_TRUE(recorder.errors.empty());
}

TEST_F(PlayerCommandsTest, ASequenceGoesOutAsOneRequest) {
    // Without an open sequence a commit returns no value at all, which differs from the empty list
    // an open but empty sequence gives.
    EXPECT_EQ(player->commitCommandSequence(), std::nullopt);
    player->beginCommandSequence();
    player->gotoTrack(3);
    player->doSkip(true);
    // Giving the client time to send shows that the commands are really kept back until the
    // commit.
    ASSERT_TRUE(quiet());
    EXPECT_TRUE(commandsReceived().empty());
    std::optional<std::vector<int>> ids = player->commitCommandSequence();
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->size(), 2u);
    waitForCommands(2);
    EXPECT_EQ(batchesReceived(),
              (std::vector<std::vector<Value>>{{words({"playlist", "index", 3}), words({"button", "jump_fwd"})}}));
    // The ids returned are those of the messages as they arrive, in the same order, so callers can
    // match results to commands.
    EXPECT_EQ(idsReceived(), *ids);
    EXPECT_EQ(player->commitCommandSequence(), std::nullopt);
}

// The inner sequence goes out at its own commit, ahead of the outer command made before it. The
// outer one keeps its first command meanwhile and takes the later one too, so tracks 1 and 2 share
// the second POST.
TEST_F(PlayerCommandsTest, NestedSequencesCollectSeparately) {
    player->beginCommandSequence();
    player->gotoTrack(1);
    player->beginCommandSequence();
    player->doSkip(false);
    player->setShuffleMode(1);
    ASSERT_TRUE(player->commitCommandSequence());
    waitForCommands(2);
    player->gotoTrack(2);
    ASSERT_TRUE(player->commitCommandSequence());
    waitForCommands(4);
    EXPECT_EQ(batchesReceived(),
              (std::vector<std::vector<Value>>{{words({"button", "jump_rew"}), words({"playlist", "shuffle", 1})},
                                               {words({"playlist", "index", 1}), words({"playlist", "index", 2})}}));
}

// An empty commit still closes its sequence and returns an empty list of ids, plain or serialized,
// and the recorder hears neither a result nor an error.
TEST_F(PlayerCommandsTest, CommittingAnEmptySequenceSendsNothing) {
    std::optional<std::vector<int>> plain;
    std::optional<std::vector<int>> serialized;
    EXPECT_TRUE(sendsNothing([&] {
        player->beginCommandSequence();
        plain = player->commitCommandSequence();
        player->beginCommandSequence(&recorder, recorder.resultSelector(), recorder.errorSelector(), true);
        serialized = player->commitCommandSequence();
    }));
    EXPECT_EQ(plain, std::vector<int>());
    EXPECT_EQ(serialized, std::vector<int>());
    EXPECT_EQ(recorder.calls(), 0u);
}

TEST_F(PlayerCommandsTest, ASerializedSequenceSendsEachCommandAfterTheResultOfTheOneBefore) {
    // Covers any index; the longer script below has to win for index 1, while 2 and 3 are answered
    // at once from here.
    fake.scriptCommand({"playlist", "index"}, Value::dictionary());
    // The first command's result is held back until the test pushes it.
    fake.scriptCommand({"playlist", "index", "1"}, [](const FakeCommand&) { return FakeReply::noAnswer(); });
    player->beginCommandSequence(&recorder, recorder.resultSelector(), recorder.errorSelector(), true);
    player->gotoTrack(1);
    player->gotoTrack(2);
    player->gotoTrack(3);
    std::optional<std::vector<int>> first = player->commitCommandSequence();
    ASSERT_TRUE(first);
    // Only the first command has been sent at this point, so only its id can be returned; the
    // later ones go out as results come in.
    ASSERT_EQ(first->size(), 1u);
    waitForCommands(1);
    ASSERT_TRUE(quiet(1));  // the first command, its result held back
    EXPECT_EQ(commandsReceived(), (std::vector<Value>{words({"playlist", "index", 1})}));
    EXPECT_EQ(idsReceived(), *first);
    EXPECT_EQ(recorder.calls(), 0u);

    // This one result sets the rest going: it sends command 2, whose scripted answer in turn sends
    // command 3.
    pushResult(first->front());
    waitForCommands(3);
    ASSERT_TRUE(runUntil([&] { return recorder.results.size() == 3; }));
    EXPECT_EQ(commandsReceived(), (std::vector<Value>{words({"playlist", "index", 1}), words({"playlist", "index", 2}),
                                                      words({"playlist", "index", 3})}));
    // One command per POST.
    EXPECT_EQ(batchesReceived().size(), 3u);
    EXPECT_EQ(recorder.results[2].player, player);
    // Shows that the sequence ends after its last command: nothing is sent again and no result is
    // reported twice.
    ASSERT_TRUE(quiet(1));
    EXPECT_EQ(commandsReceived().size(), 3u);
    EXPECT_EQ(recorder.results.size(), 3u);
    EXPECT_TRUE(recorder.errors.empty());
}

TEST_F(PlayerCommandsTest, AFailureStopsASerializedSequenceAndReleasesIt) {
    fake.scriptCommand({"playlist", "index"}, Value::dictionary());
    fake.scriptCommand({"playlist", "index", "2"}, [](const FakeCommand&) { return FakeReply::notDispatchable(); });
    // A weak pointer sees whether the request is still alive without keeping it so; a shared one
    // would make the check at the end fail.
    std::weak_ptr<HVJSONRPCRequest> failed;
    // Passes the error on to the recorder and also notes the request, which is at hand only while
    // the callback runs.
    HVErrorSelector onError("sequenceFailed", [&](const std::string& text, HVJSONRPCRequest* request) {
        recorder.error(text, request);
        failed = request->weak_from_this();
    });
    Value commands = Value::array({words({"playlist", "index", 1}), words({"playlist", "index", 2}),
                                   words({"playlist", "index", 3})});
    EXPECT_GT(player->requestMultipleCMDsSerialized(commands, &recorder, recorder.resultSelector(), onError), 0);
    ASSERT_TRUE(runUntil([&] { return !recorder.errors.empty(); }));
    EXPECT_EQ(recorder.errors, (std::vector<std::string>{"[SERVER] Server returned Error: invalid request"}));
    // Command 1 brings the one result, command 2 the error, and command 3 is not sent, which
    // leaves two commands received.
    EXPECT_EQ(recorder.results.size(), 1u);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(commandsReceived().size(), 2u);
    // Nothing holds the failed sequence any more.
    EXPECT_TRUE(failed.expired());
}

// Each way of sending reports the failure in its own form: -1 for a single command or a serialized
// list, an empty list of ids for several at once, and no value for a commit, even though a
// sequence was open.
TEST_F(PlayerCommandsTest, WithoutASubscribedStreamNoRequestIsMade) {
    player->setServer(nullptr);
    EXPECT_EQ(player->requestCMD(words({"play"})), -1);
    EXPECT_TRUE(
        player->requestMultipleCMDs(Value::array({words({"play"})}), nullptr, nullptr, nullptr, nullptr).empty());
    EXPECT_EQ(player->requestMultipleCMDsSerialized(Value::array({words({"play"})}), nullptr, nullptr, nullptr), -1);
    player->beginCommandSequence();
    player->gotoTrack(1);
    EXPECT_EQ(player->commitCommandSequence(), std::nullopt);
    player->beginCommandSequence(nullptr, nullptr, nullptr, true);
    player->gotoTrack(1);
    EXPECT_EQ(player->commitCommandSequence(), std::nullopt);
    ASSERT_TRUE(quiet());
    EXPECT_TRUE(commandsReceived().empty());
}

// The stored mute state decides: muting a player already muted is dropped, while unmuting it is a
// change and goes out.
TEST_F(PlayerCommandsTest, MutingAMutedPlayerIsSkippedWhereTheServerReportsMuting) {
    player->setMute(SwitchOn);
    EXPECT_TRUE(sendsNothing([&] { player->doMute(true); }));
    fake.clearRecords();
    player->doMute(false);
    EXPECT_EQ(waitForCommands(1), (std::vector<Value>{words({"mixer", "muting", 0})}));
}

TEST_F(PlayerCommandsTest, ShuffleModes) {
    // Stores mode 1 as the current one without sending, so the next call asks for what is already
    // set.
    player->setShuffle(1);
    EXPECT_TRUE(sendsNothing([&] { player->setShuffleMode(1, Value(), true); }));

    fake.clearRecords();
    // The last argument decides whether an unchanged mode is skipped: with false, mode 1 is sent
    // although it is current; with true, mode 2 is sent because it differs.
    player->setShuffleMode(1, Value(), false);
    player->setShuffleMode(2, Value(), true);
    EXPECT_EQ(waitForCommands(2).size(), 2u);
    EXPECT_EQ(batchesReceived().size(), 2u);

    // A server-defined shuffle button sends its own command and is kept for later.
    Value button = Value::dictionary({{"command", words({"jiveplaylistshuffle", "cycle"})}, {"icon", "shuffle.png"}});
    fake.clearRecords();
    player->beginCommandSequence();
    // Mode -1 takes the command from the button. The second call gives no button and sends the
    // same command again from the one kept.
    player->setShuffleMode(-1, button, false);
    player->setShuffleMode(-1, Value(), false);
    player->commitCommandSequence();
    EXPECT_EQ(player->useCustomShuffle(), button);
    EXPECT_EQ(waitForCommands(2),
              (std::vector<Value>{words({"jiveplaylistshuffle", "cycle"}), words({"jiveplaylistshuffle", "cycle"})}));
}

// The criterion's entries become "key:value" words in their order, with the position last as
// "list_index:3".
TEST_F(PlayerCommandsTest, LoadingFromAPositionUsesTheServersPlayTrackCommand) {
    Value criterion = Value::dictionary({{"album_id", 2}, {"sort", "title \"asc\""}});
    player->playlistLoadWithCriterion(criterion, 3);
    EXPECT_EQ(waitForCommands(1), (std::vector<Value>{words({"playlist", "playtrackalbum", "album_id:2",
                                                             "sort:title \"asc\"", "list_index:3"})}));

    // Inside a sequence the command joins it.
    fake.clearRecords();
    player->beginCommandSequence();
    player->doPower(true);
    player->playlistLoadWithCriterion(criterion, 0);
    player->doSkip(true);
    player->commitCommandSequence();
    waitForCommands(3);
    // Three commands arrive in two POSTs: the power command goes out by itself although a sequence
    // is open, and the second POST holds the two that were collected.
    ASSERT_EQ(batchesReceived().size(), 2u);
    EXPECT_EQ(
        batchesReceived()[1],
        (std::vector<Value>{words({"playlist", "playtrackalbum", "album_id:2", "sort:title \"asc\"", "list_index:0"}),
                            words({"button", "jump_fwd"})}));
}

// A server too old for context menus and for playing a track within its list.
class OldServerCommandsTest : public PlayerCommandsTest {
protected:
    std::string serverVersion() const override { return "7.3.4"; }
    // Waits for the context menu state to settle at 0, as the base's sign belongs to servers that
    // can play a track within its list.
    bool serverStatusHandled() const override { return server->contextMenuState() == 0; }
};

// Three commands stand in for the single one. Their order counts: the list is emptied, filled from
// the criterion, and only then is there an index 5 to jump to.
TEST_F(OldServerCommandsTest, LoadingFromAPositionClearsAddsAndJumpsInOneRequest) {
    player->playlistLoadWithCriterion(Value::dictionary({{"artist_id", 4}}), 5);
    waitForCommands(3);
    EXPECT_EQ(batchesReceived(),
              (std::vector<std::vector<Value>>{{words({"playlist", "clear"}),
                                                words({"playlistcontrol", "cmd:add", "artist_id:4"}),
                                                words({"playlist", "index", 5})}}));
}

// With this version the stored mute state does not hold the command back, unlike with the newer
// server above.
TEST_F(OldServerCommandsTest, MutingAMutedPlayerIsRepeated) {
    player->setMute(SwitchOn);
    player->doMute(true);
    EXPECT_EQ(waitForCommands(1), (std::vector<Value>{words({"mixer", "muting", 1})}));
}

// Inhibits are counted, and the check holds only while the count is above zero and the track count
// equals the remembered one. At 10 tracks, addInhibit(true) remembers 9, and the plain call after
// it raises the count to 2 without changing that. Two resets are then needed to lift it.
TEST_F(PlayerCommandsTest, PlaylistInhibitHoldsWhileTheTrackCountIsTheRemembered) {
    player->setPlaylist_tracks(10);
    EXPECT_FALSE(player->checkInhibit());
    player->addInhibit(true);
    player->addInhibit();
    EXPECT_FALSE(player->checkInhibit());  // a deletion is pending: 9 is awaited
    player->setPlaylist_tracks(9);
    EXPECT_TRUE(player->checkInhibit());
    player->resetInhibit();
    EXPECT_TRUE(player->checkInhibit());
    player->resetInhibit();
    EXPECT_FALSE(player->checkInhibit());
    // If the count went to -1 here, the next addInhibit would only bring it back to 0 and the
    // check after it would fail.
    player->resetInhibit();  // never below zero
    player->addInhibit();
    EXPECT_TRUE(player->checkInhibit());
    player->resetInhibit(true);
    EXPECT_FALSE(player->checkInhibit());
}

// Only the first of the three registrations counts: one without a name or without a player id is
// ignored. Looking up the newly listed player runs the command, and running the commands again
// finds nothing left.
TEST_F(PlayerCommandsTest, ShowupCommandsRunOnceWhenThePlayerShowsUp) {
    std::vector<HVPlayer*> ran;
    int tag = 0;
    auto probe = [&](HVPlayer* p, HVSyncedPlaylist*) { ran.push_back(p); };
    HVPlayer::addShowupCmd("probe:", kOtherID, &tag, probe);
    HVPlayer::addShowupCmd("", kOtherID, &tag, probe);
    HVPlayer::addShowupCmd("probe:", "", &tag, probe);
    // Listed before the lookup, so that a status read afterwards agrees that the current server
    // has this player.
    listed->add(kOtherID);
    HVPlayer* other = HVPlayer::HVPlayerWithID(kOtherID, server.get());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(ran, std::vector<HVPlayer*>{other});
    other->executeShowupCmds();
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(PlayerCommandsTest, ShowupCommandsAreDroppedWhenTheCurrentServerChanges) {
    int ran = 0;
    HVPlayer::addShowupCmd("probe:", kOtherID, &ran, [&](HVPlayer*, HVSyncedPlaylist*) { ++ran; });
    auto closed = HVServer::initWithURLString(kClosedServerA);
    HVServer::setCurrentServer(closed.get());
    // Switching back makes the player show up on the very server that was current at registration,
    // so only the change in between can explain that nothing ran.
    HVServer::setCurrentServer(server.get());
    listed->add(kOtherID);
    ASSERT_NE(HVPlayer::HVPlayerWithID(kOtherID, server.get()), nullptr);
    EXPECT_EQ(ran, 0);
}

// A player of another server, pulled over to the current one.
class GrabTest : public PlayerCommandsTest {
protected:
    void SetUp() override {
        PlayerCommandsTest::SetUp();
        if (HasFatalFailure()) return;
        // Links both ways by hand: the group has the player as master, and the player knows its
        // group. No sync command is involved, so the tests see only those that a grab causes.
        group = HVSyncedPlaylist::initWithMaster(player);
        player->setSyncedPlaylist(group);
        // Looked up on the other server first, so that the same id later appearing on the current
        // one is a move and not a new player.
        far = HVPlayer::HVPlayerWithID(kOtherID, away.get());
        ASSERT_NE(far, nullptr);
        listed->add(kOtherID);
    }
    // Its server reports it no more; the current one does.
    void showUp() { ASSERT_EQ(HVPlayer::HVPlayerWithID(kOtherID, server.get()), far); }

    std::shared_ptr<HVServer> away = HVServer::dummyServer("http://10.0.0.9:9000");
    HVSyncedPlaylist* group = nullptr;
    HVPlayer* far = nullptr;
};

TEST_F(GrabTest, AGrabbedPlayerJoinsTheGroupWhenItShowsUp) {
    far->grab(group);
    // The grab alone does not add the player; the group grows from 1 to 2 only when the player
    // shows up.
    EXPECT_EQ(group->playerCount(), 1);
    showUp();
    EXPECT_EQ(group->playerCount(), 2);
    EXPECT_EQ(far->syncedPlaylist(), group);
    // The group's master tells the server.
    EXPECT_EQ(waitForCommands(1), (std::vector<Value>{words({"sync", kOtherID})}));
}

TEST_F(GrabTest, AGroupThatEndedMeanwhileIsNotJoined) {
    far->grab(group);
    // Takes the master out, which leaves the group without players while the join is still
    // pending.
    group->removePlayer(player);
    player->setSyncedPlaylist(nullptr);
    // Lets work queued by the removal run, so the group's end is complete before the player shows
    // up.
    RunLoop::main().drain();
    showUp();
    EXPECT_EQ(far->syncedPlaylist(), nullptr);
}

// A receiver waiting for set-up, behind the fake UDAP receiver's socket.
class UdapSetupTest : public GrabTest {
protected:
    // The receiver starts first because its port is known only then, and HVUDAP has to be told of
    // it before anything is sent.
    void SetUp() override {
        GrabTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(receiver.start());
        HVUDAP::setPort(receiver.port());
        // A player with no server. Its id has to be the address of the default fake device, as the
        // packets are looked up by that address later.
        waiting = HVPlayer::HVPlayerWithID("02:00:00:0a:0b:0c", nullptr);
        ASSERT_NE(waiting, nullptr);
    }
    void TearDown() override {
        // The port is class-wide and would otherwise carry over into later tests. The steps undo
        // SetUp in reverse, the base last.
        HVUDAP::resetClassStateForTesting();
        receiver.stop();
        GrabTest::TearDown();
    }
    // The set_data packets the receiver got: three of the set-up with these addresses.
    void expectSetData(const std::vector<uint8_t>& serverAddress, const std::vector<uint8_t>& slimserverAddress) {
        ASSERT_TRUE(receiver.waitForDatagrams(3, FakeUdapReceiver::MethodSetData));
        Value params = Value::dictionary(
            {{"server_address", Value::data(serverAddress)}, {"slimserver_address", Value::data(slimserverAddress)}});
        // Built with the same function the player's packets are compared to, so this checks the
        // addresses and the repetition, not the byte layout.
        std::vector<uint8_t> expected = HVUDAP::createSetData(waiting->playerID(), 1, params);
        EXPECT_EQ(receiver.setDataPackets(FakeUdapDevice().macText()),
                  (std::vector<std::vector<uint8_t>>(3, expected)));
    }

    FakeUdapReceiver receiver;
    HVPlayer* waiting = nullptr;
};

TEST_F(UdapSetupTest, AReceiverIsPointedAtALocalServer) {
    auto local = HVServer::dummyServer("http://192.168.1.10:9000");
    waiting->udapConnectTo(local.get());
    expectSetData({0, 0, 0, 0}, {0xC0, 0xA8, 0x01, 0x0A});
}

// A server known by name: the receiver is pointed at the address its name
// server gives, once it has answered.
TEST_F(UdapSetupTest, AReceiverIsPointedAtAServerKnownByNameOnceItIsFound) {
    // Has to exist before the player is pointed anywhere, so that the name lookup reaches it and
    // waits for the test.
    HeldNameServer names;
    auto named = HVServer::dummyServer("http://localhost:9000");
    waiting->udapConnectTo(named.get());
    ASSERT_TRUE(names.asked());
    // Gives the client the chance to send too early, which the next check would then catch.
    RunLoop::main().drain();
    EXPECT_TRUE(receiver.setDataPackets(FakeUdapDevice().macText()).empty()) << "sent before the name was found";
    names.answer();
    // Runs the main loop until the first packet is in; expectSetData then waits for all three.
    ASSERT_TRUE(runUntil([&] { return !receiver.setDataPackets(FakeUdapDevice().macText()).empty(); }));
    expectSetData({0, 0, 0, 0}, {127, 0, 0, 1});
}

// The receiver takes the set-up once, though it comes three times: it
// connects to the server named and waits no more.
TEST_F(UdapSetupTest, TheReceiverConnectsOnceToTheServerItIsPointedAt) {
    std::vector<std::pair<std::string, std::string>> connected;
    receiver.setConnectHandler([&](const FakeUdapDevice& device, const std::string& address) {
        connected.emplace_back(device.name, address);
    });
    auto other = HVServer::dummyServer("http://127.0.0.2:9000");
    waiting->udapConnectTo(other.get());
    // All three packets have to be in before the list is read, or a second connect caused by a
    // later one would go unnoticed.
    ASSERT_TRUE(receiver.waitForDatagrams(3, FakeUdapReceiver::MethodSetData));
    EXPECT_EQ(connected, (std::vector<std::pair<std::string, std::string>>{{"Receiver", "127.0.0.2"}}));
    EXPECT_EQ(receiver.devices()[0].deviceStatus, "connected");
}

TEST_F(UdapSetupTest, AGrabbedReceiverJoinsTheGroupWhenItShowsUp) {
    waiting->udapGrab(group);
    expectSetData({0, 0, 0, 0}, {127, 0, 0, 1});
    listed->add(waiting->playerID());
    ASSERT_EQ(HVPlayer::HVPlayerWithID(waiting->playerID(), server.get()), waiting);
    EXPECT_EQ(waiting->syncedPlaylist(), group);
}

TEST_F(UdapSetupTest, AReceiverPointedAtTheAccountServiceIsRegisteredThere) {
    FakeMusicServer account;
    ASSERT_TRUE(account.start());
    // The live site is shared by the whole process, so it is saved before the change below and put
    // back by the destructor, also when an ASSERT leaves the test early.
    struct SiteRestorer {
        HVSqueezeNetwork::Site saved = HVSqueezeNetwork::liveSite();
        ~SiteRestorer() { HVSqueezeNetwork::setLiveSite(saved); }
    } restorer;
    // Its players are sent to the host of its URL, which names the service.
    HVSqueezeNetwork::setLiveSite({"127.0.0.1", account.port(), "127.0.0.1", "squeezenetwork.invalid"});
    std::shared_ptr<HVServer> service = HVSqueezeNetwork::init();
    // The registration travels over this stream, and a command is not sent without a subscribed
    // one.
    ASSERT_TRUE(
        runUntil([&] { return service->notificationStream()->sState() == HVNotificationStream::StateSubscribed; }));

    waiting->udapConnectTo(service.get());
    expectSetData({0, 0, 0, 1}, {0, 0, 0, 1});
    // Server-wide: for no player.
    Value registration;
    // The packets alone are not enough: the service also has to be told which player to expect.
    // The predicate keeps the matching words for the comparison after the wait.
    ASSERT_TRUE(account.waitForCometdMessage([&](const FakeBayeuxMessage& message) {
        Value sent = commandWords(message.message, "");
        if (sent.objectAtIndex(0) == Value("playerRegister")) registration = sent;
        return bool(registration);
    }));
    EXPECT_EQ(registration, words({"playerRegister", waiting->uuid(), waiting->playerID(), waiting->name()}));
}

// Sync retries: a player that is not there yet is looked for again after 1,
// 2, 3, 5 and 10 s, that is at 1, 3, 6, 11 and 21 s.
struct SyncRetryCase {
    // Seconds from the call of syncToPlayerID, not from the look before.
    double appearsAt;
    double joinsAt;  // 0: never
};

void PrintTo(const SyncRetryCase& c, std::ostream* out) { *out << "master appears at " << c.appearsAt << " s"; }

class SyncRetryTest : public PlayerCommandsTest, public testing::WithParamInterface<SyncRetryCase> {};

TEST_P(SyncRetryTest, AReceiverJoinsAtTheFirstLookAfterItsMasterAppears) {
    const SyncRetryCase& c = GetParam();
    player->syncToPlayerID(kOtherID);
    // Moves the clock in quarter seconds, so looks due on the way happen at their times and find
    // no master yet.
    ASSERT_TRUE(advanceAnswered(c.appearsAt, 0.25));
    listed->add(kOtherID);
    HVPlayer* master = HVPlayer::HVPlayerWithID(kOtherID, server.get());
    ASSERT_NE(master, nullptr);
    // The master needs a group of its own, as joining means entering that group.
    HVSyncedPlaylist* group = HVSyncedPlaylist::initWithMaster(master);
    master->setSyncedPlaylist(group);
    double end = c.joinsAt > 0 ? c.joinsAt : 40.0;
    // Stops a quarter second before the expected look. For a master appearing at 4 s this moves on
    // by 1.75 to 5.75 s, where the player must not have joined; the next quarter reaches 6 s. The
    // times have to leave room for this, so a case needs at least a quarter second between
    // appearing and joining.
    ASSERT_TRUE(advanceAnswered(end - 0.25 - c.appearsAt, 0.25));
    EXPECT_NE(player->syncedPlaylist(), group);
    ASSERT_TRUE(advanceAnswered(0.25, 0.25));
    if (c.joinsAt > 0) {
        EXPECT_EQ(player->syncedPlaylist(), group);
        // The command goes to the master and names the player that joins.
        EXPECT_EQ(waitForCommands(1, kOtherID), (std::vector<Value>{words({"sync", kPlayerID})}));
    } else {
        EXPECT_NE(player->syncedPlaylist(), group);
        // After the last look at 21 s no further one is scheduled, so a master that comes later is
        // not found even by 40 s.
        EXPECT_FALSE(player->delayedCalls().has("syncToPlayerID"));
    }
}

// One case for each gap between looks, from before 1 s to between 11 and 21 s, and one after the
// last look.
INSTANTIATE_TEST_SUITE_P(Schedule, SyncRetryTest,
                         testing::Values(SyncRetryCase{0.5, 1}, SyncRetryCase{1.5, 3}, SyncRetryCase{4, 6},
                                         SyncRetryCase{7, 11}, SyncRetryCase{15, 21}, SyncRetryCase{21.5, 0}),
                         [](const testing::TestParamInfo<SyncRetryCase>& info) {
                             // Test names may not contain a point, so the time is given in tenths:
                             // 0.5 s becomes 5 and 21.5 s becomes 215.
                             return "MasterAppearsAfter" + std::to_string(int(info.param.appearsAt * 10)) + "Tenths";
                         });

}  // namespace
}  // namespace hv
