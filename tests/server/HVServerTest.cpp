#include <gtest/gtest.h>

#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/appstate/AppState.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "QuietClient.h"
#include "ServerTestSupport.h"
#include "tests/support/FakeMusicServer.h"

namespace hv {
namespace {

// Nothing listens on port 1 of loopback: streams of these servers fail to
// connect at once and wait for their retry, which the manual clock holds.
constexpr const char* kClosedA = "127.0.0.1:1";
constexpr const char* kClosedB = "localhost:1";

struct EventRecorder : ServerAnnounce {
    std::vector<std::string> heard;
    void notifyServerAdded(const Notification& n) override { heard.push_back("added:" + n.objectAs<HVServer>()->urlIdentity()); }
    void notifyServerChange(const Notification& n) override {
        heard.push_back("current:" + n.userInfo.objectForKey("newServer").objectAs<HVServer>()->urlIdentity());
    }
    void notifyServerNameChanged(const Notification& n) override { heard.push_back("name:" + n.objectAs<HVServer>()->name()); }
    void notifyServerErrorChanged(const Notification&) override { heard.push_back("error"); }
};

TEST(HVServerURLTest, NormalisesToHttpHostAndPort) {
    const std::pair<const char*, const char*> cases[] = {
        {"192.168.1.2", "http://192.168.1.2:9000"},
        {"http://host:9002///", "http://host:9002"},
        {"http://host:", "http://host:9000"},
        {"host:123456", "http://host:123456:9000"},
        {"http://host", "http://host:9000"},
        // An explicit scheme is replaced, never nested into the host.
        {"https://host", "http://host:9000"},
        {"HTTP://host:9001/", "http://host:9001"},
        // A user and password are never part of the identity.
        {"http://user:secret@host:9002", "http://host:9002"},
        {"user:p%40ss@host", "http://host:9000"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(HVServer::normalizeURL(text), expected) << text;
}

class HVServerRegistryTest : public ServerTest {};

TEST_F(HVServerRegistryTest, FindsAServerByAnyFormOfItsURLIgnoringCase) {
    auto server = HVServer::initWithURLString("localhost");
    ASSERT_TRUE(server);
    EXPECT_EQ(server->urlIdentity(), "http://localhost:9000");
    EXPECT_EQ(server->url().absoluteString(), "http://localhost:9000/jsonrpc.js");
    EXPECT_EQ(server->cometURL().absoluteString(), "http://localhost:9000/cometd");
    for (const char* text : {"localhost", "http://localhost/", "http://localhost:9000/", "LOCALHOST", "http://LocalHost:9000"})
        EXPECT_EQ(HVServer::findServer(Value(text)), server) << text;
    EXPECT_EQ(HVServer::findServer(Value("localhost:9001")), nullptr);
    EXPECT_EQ(HVServer::findServer(Value(9000)), nullptr);
}

TEST_F(HVServerRegistryTest, AKnownURLGivesTheKnownServerAndAnnouncesItOnce) {
    EventRecorder recorder;
    Registration heard =
        HVServer::registerServerNotifier(&recorder, HVServer::EventServerAdded | HVServer::EventCurrentServerChanged);
    auto first = HVServer::initWithURLString(kClosedA, Value("Kitchen Server"));
    auto again = HVServer::initWithURLString(std::string("http://") + kClosedA + "/");
    EXPECT_EQ(first, again);
    EXPECT_EQ(HVServer::allServers().size(), 1u);
    EXPECT_EQ(HVServer::currentServer(), first.get());
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"added:http://127.0.0.1:1", "current:http://127.0.0.1:1"}));
    EXPECT_EQ(first->name(), "Kitchen Server");
    HVServer::unregisterNotifiersForTarget(&recorder);
}

TEST_F(HVServerRegistryTest, NamesFallBackAndRaiseOnlyVisibleChanges) {
    EventRecorder recorder;
    auto server = HVServer::initWithURLString(kClosedA);
    Registration heard = HVServer::registerServerNotifier(&recorder, HVServer::EventServerNameChanged);
    EXPECT_EQ(server->name(), "127.0.0.1");
    server->setConfiguredName("Attic");
    EXPECT_EQ(server->name(), "Attic");
    server->setName("Reported");
    server->setName("Reported");
    EXPECT_EQ(server->configuredName(), "");
    server->setConfiguredName("Ignored while a name is reported");
    EXPECT_EQ(server->name(), "Reported");
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"name:Attic", "name:Reported"}));
    HVServer::unregisterNotifiersForTarget(&recorder);
}

TEST_F(HVServerRegistryTest, UnregisteringLeavesTheTargetsOtherObservations) {
    EventRecorder recorder;
    int other = 0;
    Registration heard =
        HVServer::registerServerNotifier(&recorder, HVServer::EventErrorState | HVServer::EventServerAdded);
    Registration elsewhere = NotificationCenter::defaultCenter().addObserver(
        &recorder, "SomethingElse", nullptr, [&](const Notification&) { ++other; });
    HVServer::unregisterNotifiersForTarget(&recorder);
    HVServer::initWithURLString(kClosedA);
    NotificationCenter::defaultCenter().post("SomethingElse");
    EXPECT_TRUE(recorder.heard.empty());
    EXPECT_EQ(other, 1);
    NotificationCenter::defaultCenter().removeObserver(&recorder);
}

TEST_F(HVServerRegistryTest, ConfigurationRecordsAreReplacedAndMoveToTheEnd) {
    AppState::add(
        Value::array({Value::dictionary({{"URL", "http://127.0.0.1:1"}, {"configuredName", "Den"}, {"WOLPort", "7"},
                                         {"useWOL", 16}}),
                      Value::dictionary({{"URL", "http://other:9000"}, {"name", "Other"}})}),
        Value("serverconfigs"));
    auto server = HVServer::initWithURLString(kClosedA);
    EXPECT_EQ(server->name(), "Den");
    EXPECT_EQ(server->WOLPort(), 7);
    EXPECT_EQ(server->useWOL(), 16);
    server->setConfiguredName("Study");
    server->storeConfigData();
    Value configs = AppState::get(Value("serverconfigs"));
    ASSERT_EQ(configs.count(), 2u);
    EXPECT_EQ(configs.objectAtIndex(0).objectForKey("URL").string(), "http://other:9000");
    Value mine = configs.objectAtIndex(1);
    EXPECT_EQ(mine.objectForKey("URL").string(), "http://127.0.0.1:1");
    EXPECT_EQ(mine.objectForKey("configuredName").string(), "Study");
    EXPECT_EQ(mine.objectForKey("WOLPort").intValue(), 7);
    EXPECT_FALSE(mine.objectForKey("manualConfig").boolValue());
}

TEST_F(HVServerRegistryTest, PickerRowsListServersWithTheirPlayers) {
    auto current = HVServer::initWithURLString(kClosedA);
    EXPECT_EQ(HVServer::rows(), 1);
    auto other = HVServer::initWithURLString(kClosedB);
    EXPECT_EQ(HVServer::rows(), 2);
    EXPECT_EQ(HVServer::indexPath4Row(0), (IndexPath{0, 0x1008}));
    for (const char* id : {"00:04:20:00:00:01", "00:04:20:00:00:02", "00:04:20:00:00:03"})
        HVPlayer::HVPlayerWithID(id, other.get());
    EXPECT_EQ(HVServer::rows(), 6);
    const std::pair<int, IndexPath> rows[] = {
        {0, {0, 8}}, {1, {0, 2, 0}}, {3, {0, 0x1002, 2}}, {4, {0, 0x1000}}, {5, {0x7fffffff, 0}}, {9, {0x7fffffff, 0}}};
    for (const auto& [row, path] : rows) {
        EXPECT_EQ(HVServer::indexPath4Row(row), path) << row;
        if (path[0] != 0x7fffffff) {
            EXPECT_EQ(HVServer::row4IndexPath(path), row) << row;
        }
    }
    EXPECT_EQ(HVServer::player4IndexPath(IndexPath{0, 2, 1})->playerID(), "00:04:20:00:00:02");
    EXPECT_EQ(HVServer::player4IndexPath(IndexPath{0, 2, 3}), nullptr);
    EXPECT_EQ(HVServer::server4IndexPath(IndexPath{0, 8}), other.get());
    EXPECT_EQ(HVServer::server4IndexPath(IndexPath{1, 8}), nullptr);
    EXPECT_EQ(other->indexPath4PlayerPos(true), (IndexPath{1, 8, 2}));
    EXPECT_EQ(current->indexPath(), (IndexPath{0, 0x1008}));
    for (const auto& player : std::vector<HVPlayer*>(HVPlayer::playersForServer(other.get()))) player->removeFromPlayers();
}

class HVServerWireTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        ASSERT_TRUE(fake.start());
    }
    void TearDown() override {
        ServerTest::TearDown();
        fake.stop();
    }
    FakeMusicServer fake;
};

TEST_F(HVServerWireTest, JsonRpcCommandsReachTheServerAndAnswerTheTarget) {
    auto server = HVServer::initWithURLString(fake.baseURL());
    fake.scriptCommand({"version", "?"}, Value::dictionary({{"_version", "7.9.1"}}));
    Value result;
    server->requestCMD(Value::array({"version", "?"}), nullptr, this,
                       HVResultSelector("versionReply", [&](const Value& value, HVPlayer*) { result = value; }),
                       nullptr);
    ASSERT_TRUE(runUntil([&] { return bool(result); }));
    EXPECT_EQ(result.objectForKey("_version").string(), "7.9.1");
}

TEST_F(HVServerWireTest, CometCommandsWaitForTheSubscribedStream) {
    auto server = HVServer::initWithURLString(fake.baseURL());
    EXPECT_EQ(server->requestCometCMD(Value::array({"version", "?"}), nullptr, this, nullptr, nullptr, nullptr), -1);
    ASSERT_TRUE(runUntil([&] { return server->notificationStream()->sState() == 5; }));
    fake.scriptCommand({"version", "?"}, Value::dictionary({{"_version", "7.9.1"}}));
    Value message;
    int id = server->requestCometCMD(Value::array({"version", "?"}), nullptr, this,
                                     HVMessageSelector("versionReply", [&](const Value& m) { message = m; }), nullptr,
                                     nullptr);
    EXPECT_GT(id, 0);
    ASSERT_TRUE(runUntil([&] { return bool(message); }));
    EXPECT_EQ(message.objectForKey("data").objectForKey("_version").string(), "7.9.1");
}

TEST_F(HVServerWireTest, UnsubscribingEndsTheSubscriptionAtTheServerAndDropsItsNotifier) {
    auto server = HVServer::initWithURLString(fake.baseURL());
    ASSERT_TRUE(runUntil([&] { return server->notificationStream()->sState() == 5; }));
    fake.scriptCommand({"menustatus"}, Value::dictionary({{"count", 1}}));
    int pushes = 0;
    Value command = Value::array({"menustatus", "subscribe:60"});
    server->requestCometSubscription(command, "/slim/menustatus", nullptr, this,
                                     HVMessageSelector("menu", [&](const Value&) { ++pushes; }), nullptr);
    ASSERT_TRUE(runUntil([&] { return pushes == 1; }));
    const std::string channel = "/" + server->clientId() + "/slim/menustatus";
    auto subscribed = [&] {
        for (const FakeSubscription& subscription : fake.subscriptions())
            if (subscription.channel == channel) return true;
        return false;
    };
    ASSERT_TRUE(subscribed());
    EXPECT_GT(server->unsubscribeCometSubscription(Value::array({"menustatus"}), "/slim/menustatus", nullptr, this), 0);
    EXPECT_TRUE(fake.waitFor([&] { return !subscribed(); }));  // as the real server reads it
    fake.pushToClient(Value::dictionary({{"channel", channel},
                                         {"data", Value::dictionary()}}));
    ASSERT_TRUE(streamCaughtUp(fake, *server));
    EXPECT_EQ(pushes, 1);
}

}  // namespace
}  // namespace hv
