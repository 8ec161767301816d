#include <gtest/gtest.h>

#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVServerDiscoverer.h"
#include "DiscoveryTestSupport.h"
#include "tests/support/FakeDiscoveryResponder.h"
#include "tests/support/FakeMusicServer.h"

namespace hv {
namespace {

struct AddedRecorder : ServerAnnounce {
    std::vector<std::string> added;
    Registration heard = HVServer::registerServerNotifier(this, HVServer::EventServerAdded);
    void notifyServerAdded(const Notification& n) override { added.push_back(n.objectAs<HVServer>()->urlIdentity()); }
};

// Discovery against the fake's UDP side on 127.0.0.1: under loopback-only
// the interface list is loopback alone, whose broadcast target is 127.0.0.1.
class DiscoveryPassTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        ASSERT_TRUE(responder.start());
        HVServerDiscoverer::setPort(responder.port());
    }
    size_t passes() {
        RunLoop::main().drain();
        return responder.requests().size();
    }
    // The clock moves to just before the next pass, then onto it.
    void expectNextPassAfter(TimeInterval seconds) {
        size_t before = passes();
        clock->advance(seconds - 0.01);
        EXPECT_EQ(passes(), before) << "early, before " << seconds << " s";
        clock->advance(0.01);
        EXPECT_EQ(passes(), before + 1) << "none after " << seconds << " s";
    }
    HVNotificationStream* currentStream() { return HVServer::currentServer()->notificationStream(); }

    FakeDiscoveryResponder responder;
};

TEST_F(DiscoveryPassTest, APassRegistersTheAnsweringServerUnderItsNameAndHttpPortOnce) {
    FakeMusicServer music;
    ASSERT_TRUE(music.start());
    responder.announcement().name = "Kitchen Server";
    responder.announcement().httpPort = std::to_string(music.port());
    AddedRecorder recorder;

    HVServerDiscoverer discoverer;
    ASSERT_EQ(passes(), 1u);
    EXPECT_EQ(responder.requests()[0].bytes, HVServerDiscoverer::requestDatagram());
    ASSERT_TRUE(runUntil([] { return !HVServer::allServers().empty(); })) << "the reply was handled";
    std::string url = "http://127.0.0.1:" + std::to_string(music.port());
    auto servers = HVServer::allServers();
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0]->urlIdentity(), url);
    EXPECT_EQ(servers[0]->name(), "Kitchen Server");
    EXPECT_EQ(HVServer::currentServer(), servers[0].get());
    EXPECT_TRUE(music.waitForStream()) << "the discovered server is connected to";

    responder.announcement().name = "Kitchen";
    discoverer.callIfSuspended();
    EXPECT_EQ(passes(), 2u);
    ASSERT_TRUE(runUntil([&] { return servers[0]->name() == "Kitchen"; })) << "the second reply only renamed it";
    EXPECT_EQ(HVServer::allServers().size(), 1u);
    EXPECT_EQ(recorder.added, std::vector<std::string>{url});
}

// Replies are handled in the order they come, so once the good one has
// registered its server the odd ones before it are known to have made none.
TEST_F(DiscoveryPassTest, OddRepliesOnTheWireRegisterNothing) {
    auto reply = [](const std::string& name, const std::string& port) {
        std::string text("ENAME");
        text.push_back(char(name.size()));
        text.append(name).append("JSON").push_back(char(port.size()));
        text.append(port);
        return std::vector<uint8_t>(text.begin(), text.end());
    };
    std::vector<uint8_t> cut = reply("Den", "9000");
    cut.pop_back();
    responder.setRawReply(reply("Den", "1/../x"));
    HVServerDiscoverer discoverer;
    responder.setRawReply(reply("Den", "99999"));
    expectNextPassAfter(2.0);
    responder.setRawReply(cut);
    expectNextPassAfter(3.0);
    responder.setRawReply(reply("Den", "9001"));
    expectNextPassAfter(4.0);
    ASSERT_TRUE(runUntil([] { return !HVServer::allServers().empty(); }));
    auto servers = HVServer::allServers();
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0]->urlIdentity(), "http://127.0.0.1:9001");
    EXPECT_EQ(servers[0]->name(), "Den");
}

TEST_F(DiscoveryPassTest, PassesSpeedUpToSixSecondsAndSlowToTwentyNineWhileConnected) {
    responder.setSilent(true);
    HVServerDiscoverer discoverer;
    EXPECT_EQ(passes(), 1u);
    for (TimeInterval gap : {2.0, 3.0, 4.0, 5.0, 6.0, 6.0, 6.0}) expectNextPassAfter(gap);

    FakeMusicServer music;
    ASSERT_TRUE(music.start());
    HVServer::initWithURLString(music.baseURL());
    ASSERT_TRUE(runUntil([&] { return currentStream()->isConnected(); }));
    expectNextPassAfter(6.0);
    EXPECT_EQ(HVServerDiscoverer::interval(), 29.0);
    expectNextPassAfter(29.0);

    music.stop();
    ASSERT_TRUE(runUntil([&] { return !currentStream()->isConnected(); }));
    expectNextPassAfter(29.0);
    EXPECT_EQ(HVServerDiscoverer::interval(), 6.0);
    expectNextPassAfter(6.0);
}

TEST_F(DiscoveryPassTest, CancelStopsThePassesAndAWakePassesAtOnceKeepingTheInterval) {
    responder.setSilent(true);
    HVServerDiscoverer discoverer;
    expectNextPassAfter(2.0);
    discoverer.cancel();
    clock->advance(60.0);
    EXPECT_EQ(passes(), 2u);

    discoverer.callIfSuspended();
    EXPECT_EQ(passes(), 3u);
    expectNextPassAfter(4.0);
}

// Only a network whose broadcast address ends in 255 is remembered, a
// network that cannot be reached is skipped, loopback's never replaces a
// real one, and hosts count as local by the network's prefix.
TEST_F(DiscoveryPassTest, TheSubnetTestComparesThePrefixOfTheRememberedNetwork) {
    auto onSubnet = [](const char* url) { return HVServerDiscoverer::isOnSubnet(*URL::create(url)); };
    EXPECT_FALSE(onSubnet("http://nas.local:9000")) << "nothing remembered yet";

    NetworkInterface loopback = interfaceNamed("lo", "127.0.0.1", 8, true);
    useInterfaces({loopback});
    HVServerDiscoverer discoverer;
    EXPECT_TRUE(onSubnet("http://127.9.9.9:9000")) << "loopback's network stands in while nothing else is known";

    // 127.1.2.0/24 plays the local network: sends to it stay on loopback.
    useInterfaces({interfaceNamed("wlan0", "10.9.9.5", 24), interfaceNamed("eth0", "127.1.2.5", 24),
                   interfaceNamed("eth1", "127.5.0.5", 24, false, true, "127.5.0.7"), loopback});
    discoverer.callIfSuspended();
    const std::pair<const char*, bool> cases[] = {
        {"http://127.1.2.20:9000", true},
        {"http://127.1.2.255:9000", true},
        {"http://127.1.0.5:9000", false},  // its bits are within 127.1.2.255, its prefix is not
        {"http://127.9.9.9:9000", false},  // loopback's network no longer counts
        {"http://127.5.0.6:9000", false},  // a broadcast address not ending in 255 is not remembered
        {"http://10.9.9.7:9000", false},   // the send to 10.9.9.255 was refused
        {"http://NAS.Local:9000", true},
        {"http://plainhost:9000", false},
        {"http://[::1]:9000", false},
    };
    for (const auto& [url, expected] : cases) EXPECT_EQ(onSubnet(url), expected) << url;
}

}  // namespace
}  // namespace hv
