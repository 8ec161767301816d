#include <gtest/gtest.h>

#include <thread>

#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Platform/Foundation/Log.h"
#include "PlayerTestSupport.h"
#include "tests/support/FakeMusicServer.h"

namespace hv {
namespace {

// Objects go away in the middle of their work: timers and delayed calls
// pending, a wake-up from another thread on its way, notifiers registered
// for pushes still coming. Nothing of theirs may run afterwards; under the
// sanitizers nothing of theirs may be touched.
class TeardownTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        fake.playerModel().addPlayer(FakePlayer::kitchen());
        ASSERT_TRUE(fake.start());
        server = HVServer::initWithURLString(fake.baseURL());
        ASSERT_TRUE(server);
        ASSERT_TRUE(runUntil([&] { return HVPlayer::findPlayer(kKitchen) != nullptr; }));
        ASSERT_TRUE(fake.waitFor([&] { return subscriptionsOf(kKitchen) > 0; }));
    }
    void TearDown() override {
        ServerTest::TearDown();
        fake.stop();
    }

    size_t subscriptionsOf(const std::string& playerID) const {
        size_t count = 0;
        for (const auto& subscription : fake.subscriptions())
            if (subscription.playerId == playerID) ++count;
        return count;
    }
    size_t syncCommandsSent() const {
        size_t count = 0;
        for (const FakeBayeuxMessage& message : fake.cometdMessages()) {
            Value request = message.message["data"]["request"];
            if (request.objectAtIndex(1).objectAtIndex(0).stringValue() == "sync")
                ++count;
        }
        return count;
    }

    static constexpr const char* kKitchen = "00:04:20:12:34:56";
    FakeMusicServer fake;
    std::shared_ptr<HVServer> server;
};

TEST_F(TeardownTest, APlayerGoneInTheMiddleOfItsWorkHearsNothingMore) {
    HVPlayer* player = HVPlayer::findPlayer(kKitchen);
    std::weak_ptr<HVPlayer> life = player->weak_from_this();
    int heard = 0;
    Registration observation =
        player->addObserver("volume", this, [&](std::string_view, const Value&, const Value&) { ++heard; });
    // A sync to a player that is not there yet retries on the clock.
    const std::string studyID = FakePlayer::study().id;
    player->syncToPlayerID(studyID);
    clock->advance(0.5);
    RunLoop::main().drain();
    ASSERT_TRUE(player->delayedCalls().has("syncToPlayerID"));
    size_t syncsBefore = syncCommandsSent();

    fake.playerModel().removePlayer(kKitchen);  // the server will not report it again
    player->removeFromPlayers();
    RunLoop::main().drain();  // released on the next turn
    ASSERT_TRUE(life.expired());

    // Its status subscription is still on the server: a push for it comes;
    // and the player it was to sync to appears, which a retry would take up.
    heard = 0;
    fake.playerModel().addPlayer(FakePlayer::study());
    ASSERT_TRUE(fake.pushToClient(Value::dictionary(
        {{"channel", "/" + server->clientId() + "/slim/playerstatus/" + kKitchen},
         {"data", Value::dictionary({{"mixer volume", 77}, {"mode", "play"}})}})));
    ASSERT_TRUE(runUntil([&] { return HVPlayer::findPlayer(studyID) != nullptr; }));
    advance(60.0);
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(syncCommandsSent(), syncsBefore);
    EXPECT_EQ(HVPlayer::findPlayer(kKitchen), nullptr);
    observation.reset();  // its model is gone: nothing to undo
}

TEST_F(TeardownTest, AServerAndItsStreamGoneWithTimersWakeUpsAndNotifiersPendingDoNothingMore) {
    HVNotificationStream* stream = server->notificationStream();
    std::weak_ptr<HVServer> life = server;
    ASSERT_TRUE(server->delayedCalls().has("resetSeenBefore"));
    // The stream waits to reconnect, and another thread asks it to reopen.
    ASSERT_TRUE(fake.dropStreamingConnection());
    ASSERT_TRUE(runUntil([&] { return stream->sState() == HVNotificationStream::StateWaitingToReconnect; }));
    std::thread([stream] { stream->createStream(); }).join();

    HVPlayer::resetClassStateForTesting();
    HVServer::resetClassStateForTesting();
    server.reset();
    ASSERT_TRUE(life.expired());
    // What was sent before it went reaches the server's records first.
    ASSERT_TRUE(fake.waitUntilAllClosed());

    int connections = fake.acceptedConnections();
    fake.clearRecords();
    LogCapture log;
    advance(600.0, 1.0);
    // Late socket events have arrived too: nothing is on its way to the fake.
    ASSERT_TRUE(runUntilQuiet());
    ASSERT_TRUE(fake.waitUntilAllClosed());
    EXPECT_EQ(fake.acceptedConnections(), connections);
    EXPECT_TRUE(fake.requests().empty());
    EXPECT_TRUE(log.lines().empty()) << testing::PrintToString(log.lines());
}

}  // namespace
}  // namespace hv
