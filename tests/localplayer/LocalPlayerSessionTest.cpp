#include <gtest/gtest.h>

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
#include "tests/server/ServerTestSupport.h"
#include "tests/support/FakeMusicServer.h"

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
        UserDefaults::standard().setObject(Value::boolean(true), "enablePlayback");
        SqueezeController::setSlimProtoPort(fake.slimProto().port());
        localPlayer_ = SqueezeController::installAsLocalPlayer();
        NetworkUtilities::setConfiguredMacAddress(NetworkUtilities::parseMacAddress(kMacText));
        disconnectedToken_ = NotificationCenter::defaultCenter().addObserver(
            this, "PLAYERDISCONNECTED", nullptr, [this](const Notification&) { ++playerDisconnected; });
    }
    void TearDown() override {
        SqueezeController::sharedSqueezeController().disconnect();
        localPlayer_.reset();
        HVPlayer::resetClassStateForTesting();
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
    // Moves the clock on in small steps, giving the sockets real time to
    // answer at each, until the condition holds or the time is up.
    bool within(TimeInterval seconds, const std::function<bool()>& condition) {
        for (TimeInterval passed = 0; passed <= seconds; passed += 0.25) {
            if (runUntil(condition, 0.1)) return true;
            clock->advance(0.25);
        }
        return false;
    }

    FakeMusicServer fake;
    int playerDisconnected = 0;

private:
    Registration disconnectedToken_;
    Registration localPlayer_;
};

TEST_F(LocalPlayerSessionTest, TheCurrentServerStartsThePlayerWhichAnswersItsGreetingAndIsListedAsItself) {
    auto server = connect();
    ASSERT_TRUE(within(2.0, [&] { return fake.slimProto().helos().size() == 1; }));
    EXPECT_EQ(fake.slimProto().helos()[0].mac, kMacText);
    ASSERT_TRUE(within(2.0, [&] { return fake.slimProto().statEvents().size() >= 6; }));
    EXPECT_EQ(fake.slimProto().statEvents(),
              (std::vector<std::string>{"STMf", "strm", "setd", "setd", "aude", "audg"}));
    ASSERT_TRUE(within(3.0, [&] { return HVPlayer::findPlayer(kMacText) != nullptr; }));
    EXPECT_TRUE(HVPlayer::findPlayer(kMacText)->isMyself());
}

TEST_F(LocalPlayerSessionTest, APlayerTheServerDropsIsToldOnceAndStartedAgain) {
    auto server = connect();
    ASSERT_TRUE(within(2.0, [&] { return fake.slimProto().helos().size() == 1; }));
    fake.slimProto().closeClient();
    ASSERT_TRUE(within(3.0, [&] { return fake.slimProto().connections() == 2; }));
    EXPECT_EQ(playerDisconnected, 1);
    ASSERT_TRUE(within(1.0, [&] { return fake.slimProto().helos().size() == 2; }));
    EXPECT_TRUE(SqueezeController::sharedSqueezeController().connected());
}

// No SlimProto server listens: every start fails, and the model tries again
// once a second, no more, saying so once rather than at every retry.
TEST_F(LocalPlayerSessionTest, AFailingStartIsRetriedOnceASecond) {
    SqueezeController::setSlimProtoPort(1);
    LogCapture log;
    auto server = connect();
    ASSERT_TRUE(within(2.0, [&] { return playerDisconnected >= 1; }));
    int first = playerDisconnected;
    within(10.0, [] { return false; });
    int starts = playerDisconnected - first;
    EXPECT_GE(starts, 5);
    EXPECT_LE(starts, 11);
    EXPECT_EQ(log.count("connecting to server :"), 1u);
    EXPECT_EQ(log.count("socket will disconnect") + log.count("Cannot connect to the player port"), 1u);
}

}  // namespace
}  // namespace hv
