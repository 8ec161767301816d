#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "QuietClient.h"
#include "ServerTestSupport.h"
#include "tests/support/FakeMusicServer.h"

namespace hv {

// Nothing listens on port 1 of loopback: these servers never connect, so
// their players get no status subscription.
constexpr const char* kClosedServerA = "127.0.0.1:1";
constexpr const char* kClosedServerB = "localhost:1";
constexpr const char* kClosedServerC = "127.0.0.2:1";

// Every key a player announces a change of.
inline const std::vector<std::string>& playerKeys() {
    static const std::vector<std::string> keys = {
        "name", "uuid", "model", "isplayer", "canpoweroff", "server", "syncedPlaylist",
        "playlist_cur_index", "playlist_tracks", "mode", "power", "currentTrack", "currentState",
        "repeat", "shuffle", "useCustomRepeat", "useCustomShuffle", "duration", "time", "volume",
        "digitalVolumeControl", "mute", "artwork", "useTrackStat", "rating", "sleep", "timestamp",
        "alarm_state", "alarms_enabled", "playothertracks", "volFeatures"};
    return keys;
}

// Counts the change notifications of every key of one player.
class ChangeCounter {
public:
    explicit ChangeCounter(HVPlayer* player) {
        for (const std::string& key : playerKeys())
            observations_.push_back(player->addObserver(
                key, this, [this](std::string_view changed, const Value&, const Value&) { ++heard[std::string(changed)]; }));
    }
    ChangeCounter(const ChangeCounter&) = delete;
    ChangeCounter& operator=(const ChangeCounter&) = delete;

    // The keys heard since the last take, with how often each was heard.
    std::map<std::string, int> take() { return std::exchange(heard, {}); }

    std::map<std::string, int> heard;

private:
    std::vector<Registration> observations_;
};

// A current server on the fake music server, its streaming connection
// subscribed, so that players of it subscribe their status.
class PlayerWireTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        ASSERT_TRUE(fake.start());
        server = HVServer::initWithURLString(fake.baseURL());
        ASSERT_TRUE(server);
        ASSERT_EQ(HVServer::currentServer(), server.get());
        ASSERT_TRUE(runUntil([&] { return server->notificationStream()->sState() == HVNotificationStream::StateSubscribed; }));
    }
    void TearDown() override {
        ServerTest::TearDown();
        fake.stop();
    }

    // The command words that reached the fake server for the player on the
    // channel, in arrival order.
    std::vector<Value> wordsSent(const std::string& playerID, const std::string& channel = "/slim/request") const {
        std::vector<Value> sent;
        for (const FakeBayeuxMessage& message : fake.cometdMessages()) {
            Value request = message.message["data"]["request"];
            if (message.channel == channel && request.objectAtIndex(0).stringValue() == playerID)
                sent.push_back(request.objectAtIndex(1));
        }
        return sent;
    }
    // The client has done all it was going to, but for the exchanges the
    // fake holds unanswered.
    bool quiet(size_t held = 0) { return waitUntilQuiet(fake, *server, held); }
    // How many of them begin with the word.
    size_t countSent(const std::string& playerID, const std::string& firstWord) const {
        size_t count = 0;
        for (const Value& words : wordsSent(playerID))
            if (words.objectAtIndex(0).stringValue() == firstWord) ++count;
        return count;
    }

    FakeMusicServer fake;
    std::shared_ptr<HVServer> server;
};

}  // namespace hv
