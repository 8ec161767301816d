#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Classes/localplayer/NetworkUtilities.h"
#include "Classes/localplayer/SqueezeController.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Storage/UserDefaults.h"
#include "tests/localplayer/AudioStreamerTestSupport.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/support/FakeMusicServer.h"
#include "tests/support/PendingConnectPort.h"
#include "tests/support/PlayerPortOnTwoHosts.h"

namespace hv {
namespace {

constexpr char kMacText[] = "00:04:20:ab:cd:ef";

// The server model and the device's own player together, against the fake
// music server and its SlimProto side.
class LocalPlayerSessionTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        ASSERT_TRUE(fake.start());
        fake.setSlimProtoPort(playerPort.release(test::PlayerPortOnTwoHosts::kFirstHost));
        UserDefaults::standard().setObject(Value::boolean(true), "enablePlayback");
        SqueezeController::setSlimProtoPort(fake.slimProto().port());
        localPlayer_ = SqueezeController::installAsLocalPlayer();
        NetworkUtilities::setConfiguredMacAddress(NetworkUtilities::parseMacAddress(kMacText));
        disconnectedToken_ = NotificationCenter::defaultCenter().addObserver(
            this, "PLAYERDISCONNECTED", nullptr, [this](const Notification&) { ++playerDisconnected; });
        moveFailedToken_ = NotificationCenter::defaultCenter().addObserver(
            this, SqueezeController::kMoveFailedNotification, nullptr,
            [this](const Notification& note) { failedMoves.push_back(note.userInfo["server"].stringValue()); });
    }
    void TearDown() override {
        RecordingSink::tape().release();
        SqueezeController::sharedSqueezeController().finishStreams();
        unsetenv("HOVRA_AUDIO_OUT");
        localPlayer_.reset();
        NetworkUtilities::setConfiguredMacAddress(std::nullopt);
        UserDefaults::standard().removeObjectForKey("enablePlayback");
        ServerTest::TearDown();
        fake.stop();
    }
    // The fake's server, current, with its first status handled.
    std::shared_ptr<HVServer> connect() {
        fake.playerModel().addPlayer(FakePlayer::kitchen());
        auto server = HVServer::initWithURLString(fake.baseURL());
        EXPECT_TRUE(runUntil([&] { return server->hasSubscription(); }));
        return server;
    }

    // The fake's player the model knows as the device's own, on that server.
    bool localPlayerListedOn(const std::shared_ptr<HVServer>& server) {
        return runUntil([&] {
            HVPlayer* player = HVPlayer::findPlayer(kMacText);
            return player && player->server() == server.get();
        });
    }

    // A second server at 127.0.0.2 takes the player on the same port.
    test::PlayerPortOnTwoHosts playerPort;
    FakeMusicServer fake;
    int playerDisconnected = 0;
    std::vector<std::string> failedMoves;

private:
    Registration disconnectedToken_;
    Registration moveFailedToken_;
    Registration localPlayer_;
};

TEST_F(LocalPlayerSessionTest, TheCurrentServerStartsThePlayerWhichAnswersItsGreetingAndIsListedAsItself) {
    auto server = connect();
    ASSERT_TRUE(runUntil([&] { return fake.slimProto().helos().size() == 1; }));
    EXPECT_EQ(fake.slimProto().helos()[0].mac, kMacText);
    ASSERT_TRUE(runUntil([&] { return fake.slimProto().statEvents().size() >= 6; }));
    EXPECT_EQ(fake.slimProto().statEvents(),
              (std::vector<std::string>{"STMf", "strm", "setd", "setd", "aude", "audg"}));
    ASSERT_TRUE(fake.waitFor([&] { return HVPlayer::findPlayer(kMacText) != nullptr; }));
    EXPECT_TRUE(HVPlayer::findPlayer(kMacText)->isMyself());
}

TEST_F(LocalPlayerSessionTest, APlayerTheServerDropsIsToldOnceAndStartedAgain) {
    auto server = connect();
    ASSERT_TRUE(runUntil([&] { return fake.slimProto().helos().size() == 1; }));
    fake.slimProto().closeClient();
    ASSERT_TRUE(runUntil([&] { return playerDisconnected == 1; }));
    // The next start comes a second after the last.
    clock->advance(1.0);
    ASSERT_TRUE(runUntil([&] { return fake.slimProto().helos().size() == 2; }));
    EXPECT_EQ(fake.slimProto().connections(), 2);
    EXPECT_EQ(playerDisconnected, 1);
    EXPECT_TRUE(SqueezeController::sharedSqueezeController().connected());
}

// No SlimProto server listens: every start fails, and the model tries again
// once a second, no more, saying so once rather than at every retry.
TEST_F(LocalPlayerSessionTest, AFailingStartIsRetriedOnceASecond) {
    SqueezeController::setSlimProtoPort(1);
    LogCapture log;
    auto server = connect();
    ASSERT_TRUE(runUntil([&] { return playerDisconnected == 1; }));
    // Each second of the clock starts the player once more, and its failure
    // is told before the clock moves on; between the seconds nothing starts.
    for (int second = 1; second <= 10; ++second) {
        clock->advance(0.5);
        RunLoop::main().drain();
        EXPECT_EQ(playerDisconnected, second) << "half a second after start " << second;
        clock->advance(0.5);
        ASSERT_TRUE(runUntil([&] { return playerDisconnected == second + 1; })) << "second " << second;
    }
    RunLoop::main().drain();
    EXPECT_EQ(playerDisconnected, 11);
    EXPECT_EQ(log.count("connecting to server :"), 1u);
    EXPECT_EQ(log.count("socket will disconnect") + log.count("Cannot connect to the player port"), 1u);
}

// The server falls silent while the first of two tracks plays, and the
// player leaves it: the server model starts the player again on the same
// server, which carries on with the track rather than have the server start
// it over, and the next track follows as at any end.
TEST_F(LocalPlayerSessionTest, ATrackASilentServerInterruptedPlaysOnThroughTheModelsRestart) {
    setenv("HOVRA_AUDIO_OUT", "record", 1);
    RecordingSink::tape().clear();
    std::string first = rampOf(40 * kBlock);
    std::string second = rampOf(12 * kBlock);
    FakeAudioServer firstServer(replyWith(first));
    FakeAudioServer secondServer(replyWith(second));
    auto trackOn = [](const FakeAudioServer& audio) {
        StrmCommand track;
        track.serverPort = uint16_t(audio.port());
        track.httpHeader = std::string("GET /stream.pcm?player=") + kMacText + " HTTP/1.0\r\n\r\n";
        return track;
    };
    FakeSlimServer& slim = fake.slimProto();
    auto heard = [&](const std::string& event, size_t times) {
        return runUntil([&] {
            std::vector<std::string> events = slim.statEvents();
            return size_t(std::count(events.begin(), events.end(), event)) >= times;
        });
    };
    auto server = connect();
    // The greeting's last frame answered, the server plays the playlist at
    // full volume, which the model gives the device: each sample is heard
    // as it came.
    ASSERT_TRUE(heard("audg", 1));
    ASSERT_TRUE(fake.playerModel().changePlayer(kMacText, [](FakePlayer& player) { player.volume = 100; }));
    ASSERT_TRUE(runUntil([&] {
        HVPlayer* player = HVPlayer::findPlayer(kMacText);
        return player && player->volume() == 100.0f && SystemVolume::volume() == 1.0f;
    }));
    slim.playPlaylist({trackOn(firstServer), trackOn(secondServer)});
    ASSERT_TRUE(heard("STMs", 1));
    // Held, the track cannot end while the player is away.
    RecordingSink::tape().hold();
    slim.stopReading();
    clock->advance(SqueezeController::kServerSilenceLimit);
    ASSERT_TRUE(runUntil([&] { return playerDisconnected == 1; }));
    ASSERT_TRUE(runUntil([&] { return slim.helos().size() == 2; }));
    EXPECT_TRUE(slim.helos()[1].reconnect);
    RecordingSink::tape().release();
    // The status timer turns now and then, for the STMu that ends the playlist.
    auto patience = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
    while (!runUntil([&] { return !slim.playlistUnderWay(); }, 0.25) && std::chrono::steady_clock::now() < patience)
        advance(1.0);
    EXPECT_FALSE(slim.playlistUnderWay());
    EXPECT_EQ(slim.trackStarts(), (std::vector<int>{1, 1}));
    EXPECT_EQ(RecordingSink::tape().samples(), samplesOf(first + second));
}

// Told by its server to connect to another (a move on the players page),
// the player joins that server, which the model then lists it on; the
// current server stays as the user chose it, and no longer lists it.
TEST_F(LocalPlayerSessionTest, APlayerItsServerHandsToAnotherIsListedThereAndTheCurrentServerStays) {
    FakeMusicServer other;
    other.setHost("127.0.0.2");
    other.setSlimProtoPort(playerPort.release(test::PlayerPortOnTwoHosts::kSecondHost));
    other.playerModel().addPlayer(FakePlayer("00:04:20:aa:bb:cc", "Garden"));
    ASSERT_TRUE(other.start());
    other.slimProto().setGreets(false);
    auto server = connect();
    auto otherServer = HVServer::initWithURLString(other.baseURL());
    ASSERT_TRUE(runUntil([&] { return otherServer->hasSubscription(); }));
    ASSERT_TRUE(localPlayerListedOn(server));

    HVPlayer::findPlayer(kMacText)->dropTo(otherServer.get());
    ASSERT_TRUE(runUntil([&] { return other.slimProto().helos().size() == 1; }));
    EXPECT_EQ(other.slimProto().helos()[0].mac, kMacText);
    EXPECT_TRUE(localPlayerListedOn(otherServer));
    EXPECT_EQ(HVServer::currentServer(), server.get());
    ASSERT_NE(HVPlayer::currentPlayer(), nullptr);
    EXPECT_EQ(HVPlayer::currentPlayer()->server(), server.get());
    EXPECT_EQ(fake.slimProto().helos().size(), 1u);
    EXPECT_TRUE(failedMoves.empty());
}

// The other server's host does not answer: while the connect pends the
// model leaves the player on its way and lists it no more; at the
// connect's limit the failure is told, and the model starts the player on
// its server again.
TEST_F(LocalPlayerSessionTest, AMoveThatCannotConnectIsToldAndThePlayerReturnsToItsServer) {
    auto server = connect();
    test::PendingConnectPort nobody(test::PlayerPortOnTwoHosts::kSecondHost,
                                    playerPort.release(test::PlayerPortOnTwoHosts::kSecondHost));
    ASSERT_TRUE(localPlayerListedOn(server));
    SqueezeController& player = SqueezeController::sharedSqueezeController();
    // Past the second in which the model starts its player once.
    advance(1.0);
    HVPlayer::findPlayer(kMacText)->requestCMD(Value::array({"connect", "127.0.0.2"}));
    ASSERT_TRUE(runUntil([&] { return !fake.slimProto().hasClient(); }));
    EXPECT_EQ(player.movedToAddress(), "127.0.0.2");
    // The server's status without the player: gone from its list at once,
    // and not started there again.
    fake.playerModel().pushServerStatus();
    ASSERT_TRUE(runUntil([&] { return HVPlayer::findPlayer(kMacText) == nullptr; }));
    RunLoop::main().drain();
    EXPECT_EQ(player.movedToAddress(), "127.0.0.2");

    advance(SqueezeController::kConnectLimit);
    ASSERT_TRUE(runUntil([&] { return playerDisconnected == 1; }));
    EXPECT_EQ(failedMoves, std::vector<std::string>{"127.0.0.2"});
    advance(1.0);
    ASSERT_TRUE(runUntil([&] { return fake.slimProto().helos().size() == 2; }));
    EXPECT_TRUE(localPlayerListedOn(server));
}

}  // namespace
}  // namespace hv
