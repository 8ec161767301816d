#include <gtest/gtest.h>

#include "Classes/server/HVServer.h"
#include "Classes/server/HVServerDiscoverer.h"
#include "Classes/appstate/AppState.h"
#include "DiscoveryTestSupport.h"
#include "Platform/Foundation/Log.h"
#include "tests/support/HeldNameServer.h"

namespace hv {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes kitchenPacket() {
    Bytes packet(6, 0xFF);
    for (int i = 0; i < 16; ++i) packet.insert(packet.end(), {0x00, 0x04, 0x20, 0x12, 0x34, 0x56});
    return packet;
}

struct NameRecorder : ServerAnnounce {
    int changes = 0;
    Registration heard = HVServer::registerServerNotifier(this, HVServer::EventServerNameChanged);
    void notifyServerNameChanged(const Notification&) override { ++changes; }
};

// Wake-on-LAN packets caught on loopback. The servers' ports are closed, so
// their streams wait for a retry the manual clock holds back.
class DiscoveryWakeTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        ASSERT_TRUE(catcher.bind(0, "127.0.0.1"));
        HVServer::setDefaultWOLPort(catcher.socket.localPort());
    }
    size_t caught() {
        RunLoop::main().drain();
        return catcher.received.size();
    }
    // Packets on their way are caught first, then forgotten.
    void forgetCaught() {
        RunLoop::main().drain();
        catcher.received.clear();
    }
    std::shared_ptr<HVServer> kitchen(const char* url = "127.0.0.1:1") {
        auto server = HVServer::initWithURLString(url);
        server->setWOLMAC(Value("00:04:20:12:34:56"));
        return server;
    }

    Catcher catcher;
};

TEST(WakeOnLanPacket, IsSixFFsThenTheMACSixteenTimes) {
    Bytes packet = HVServer::wakeOnLanPacket({0x00, 0x04, 0x20, 0x12, 0x34, 0x56});
    EXPECT_EQ(packet.size(), 102u);
    EXPECT_EQ(packet, kitchenPacket());
}

// Under loopback-only the one network's broadcast target is 127.0.0.1, as is
// the server's own address: each wake brings two packets.
TEST_F(DiscoveryWakeTest, OnlyTheFlagsAllowingItWake) {
    auto server = kitchen();
    struct Case {
        int flags;
        bool explicitRequest;
        size_t packets;
    };
    const Case cases[] = {
        {0x110, false, 0}, {0x110, true, 2}, {0x100, false, 2}, {0x100, true, 2}, {0x10, true, 0}, {0, true, 0},
    };
    for (const auto& c : cases) {
        server->setUseWOL(c.flags);
        forgetCaught();
        server->doWOL(c.explicitRequest);
        EXPECT_EQ(caught(), c.packets) << std::hex << c.flags << " explicit " << c.explicitRequest;
        for (const auto& datagram : catcher.received) EXPECT_EQ(datagram.bytes, kitchenPacket());
    }
}

TEST_F(DiscoveryWakeTest, ChangingTheFlagsAnnouncesAndWakes) {
    auto server = kitchen();
    NameRecorder recorder;
    server->setUseWOL(0x100);
    EXPECT_EQ(recorder.changes, 1);
    EXPECT_EQ(caught(), 2u);
    server->setUseWOL(0x100);
    EXPECT_EQ(recorder.changes, 1);
    EXPECT_EQ(caught(), 2u);
}

// Each network's broadcast address and the server's own address get one
// packet; a network the packet cannot reach is logged and skipped, and the
// next wake works again.
TEST_F(DiscoveryWakeTest, EveryNetworkAndTheServerGetThePacketDespiteAFailingOne) {
    int port = catcher.socket.localPort();
    Catcher second, server;
    ASSERT_TRUE(second.bind(port, "127.3.0.255"));
    ASSERT_TRUE(server.bind(port, "127.4.0.1"));
    Catcher first;
    ASSERT_TRUE(first.bind(port, "127.2.0.255"));
    useInterfaces({interfaceNamed("eth0", "127.2.0.5", 24), interfaceNamed("wlan0", "10.9.9.5", 24),
                   interfaceNamed("eth1", "127.3.0.5", 24)});
    auto kitchenServer = kitchen("127.4.0.1:1");
    LogCapture log;

    for (int wake = 1; wake <= 2; ++wake) {
        kitchenServer->setUseWOL(0x100 | wake);  // a change wakes
        RunLoop::main().drain();
        for (Catcher* target : {&first, &second, &server}) {
            ASSERT_EQ(target->received.size(), size_t(wake));
            EXPECT_EQ(target->received.back().bytes, kitchenPacket());
        }
        EXPECT_EQ(log.count("Wake-on-LAN to 10.9.9.255:" + std::to_string(port) + " failed"), size_t(wake));
    }
    EXPECT_EQ(caught(), 0u) << "nothing went to 127.0.0.1";
}

TEST_F(DiscoveryWakeTest, EveryDiscoveryPassWakesTheServersThatWantIt) {
    auto wanting = kitchen("127.0.0.1:1");
    auto onRequestOnly = kitchen("127.0.0.1:2");
    wanting->setUseWOL(0x100);
    onRequestOnly->setUseWOL(0x110);
    forgetCaught();
    Catcher discovery;
    ASSERT_TRUE(discovery.bind(0, "127.0.0.1"));
    HVServerDiscoverer::setPort(discovery.socket.localPort());

    HVServerDiscoverer discoverer;
    EXPECT_EQ(caught(), 2u);
    clock->advance(2.0);
    EXPECT_EQ(caught(), 4u);
    EXPECT_EQ(discovery.received.size(), 2u);
}

// The Wake-on-LAN MAC is the configured one, else the server's ARP MAC; the
// ARP MAC itself is never kept as the setting.
TEST_F(DiscoveryWakeTest, TheWakeMACFallsBackToTheServersOwn) {
    useArpEntry("127.0.0.2", "00:04:20:12:34:56");
    auto server = HVServer::initWithURLString("127.0.0.2:1");
    EXPECT_EQ(server->MAC(), "0:4:20:12:34:56");
    EXPECT_EQ(server->mac(), (std::array<uint8_t, 6>{0x00, 0x04, 0x20, 0x12, 0x34, 0x56}));

    server->setWOLMAC(Value("00:04:20:12:34:56"));
    EXPECT_EQ(server->WOLMAC(), "0:4:20:12:34:56");
    server->setWOLMAC(Value("AA:bb:0C:dd:EE:f"));
    EXPECT_EQ(server->WOLMAC(), "aa:bb:c:dd:ee:f");
    server->setWOLMAC(Value("aa:bb:cc:dd:ee"));
    EXPECT_EQ(server->WOLMAC(), "0:4:20:12:34:56") << "not a MAC: the server's own";

    server->setWOLMAC(Value("0:4:20:12:34:56"));
    server->setMAC(Value());
    EXPECT_EQ(server->WOLMAC(), "") << "the ARP MAC was not stored as the setting";
}

// The MAC of an earlier version's single setting matches however it is written.
TEST_F(DiscoveryWakeTest, TheEarlierVersionsWakeMACTurnsWakeOnForItsServer) {
    useArpEntry("127.0.0.2", "00:04:20:12:34:56");
    AppState::add(Value("00:04:20:12:34:56"), Value("WOLMAC"));
    auto server = HVServer::initWithURLString("127.0.0.2:1");
    EXPECT_EQ(server->useWOL(), 0x100);
    EXPECT_TRUE(AppState::get(Value("WOLMAC")).isNil());
    EXPECT_EQ(caught(), 1u) << "turning it on woke the server (its unicast goes to 127.0.0.2)";
}

// Where a stored configuration of a server known by name is found: by the
// MAC its address has, or by its URL.
struct StoredBy {
    const char* name;
    const char* url;
    const char* mac;  // nullptr: none stored
};

void PrintTo(const StoredBy& row, std::ostream* out) { *out << row.name; }

class NamedServerWakeTest : public DiscoveryWakeTest, public testing::WithParamInterface<StoredBy> {};

// A server known by name has its address, and so its ARP MAC, only once
// its name server answers: its stored configuration is matched by that MAC
// then, as it would have been had the address been known at once, and the
// wake the configuration asks for goes then, with that MAC.
TEST_P(NamedServerWakeTest, TheStoredConfigurationAndItsWakeComeOnceTheNameIsFound) {
    useArpEntry("127.0.0.1", "00:04:20:12:34:56");
    Value record = Value::dictionary({{"URL", GetParam().url}, {"configuredName", "Kitchen"}, {"useWOL", 0x100}});
    if (GetParam().mac) record.setObject(GetParam().mac, "MAC");
    AppState::add(Value::array({record}), Value("serverconfigs"));
    HeldNameServer names;
    auto server = HVServer::initWithURLString("http://localhost:1");
    ASSERT_TRUE(names.asked());
    EXPECT_EQ(caught(), 0u) << "no wake without the MAC";
    names.answer();
    ASSERT_TRUE(runUntil([&] { return server->configuredName() == "Kitchen" && catcher.received.size() == 2; }))
        << server->configuredName() << ", " << catcher.received.size() << " packets";
    for (const auto& datagram : catcher.received) EXPECT_EQ(datagram.bytes, kitchenPacket());
    EXPECT_EQ(server->useWOL(), 0x100);
}

INSTANTIATE_TEST_SUITE_P(Stored, NamedServerWakeTest,
                         testing::Values(StoredBy{"ByTheMAC", "http://192.168.1.9:9000", "0:4:20:12:34:56"},
                                         StoredBy{"ByTheURL", "http://localhost:1", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hv
