#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/server/HVSqueezeNetwork.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Registration.h"
#include "tests/localplayer/SlimProtoTestSupport.h"
#include "tests/support/HeldNameServer.h"

namespace hv {
namespace {

// Opcodes the client received, in order.
class FrameRecorder {
public:
    explicit FrameRecorder(HVSlimProto& client, const std::string& opcode) {
        client.subscribeToOpcode(opcode, HVSPOpcodeFunction(this, "record:", [this](const Value& frame) {
                                     frames.push_back(frame);
                                     return true;
                                 }));
    }
    std::vector<Value> frames;
};

using SlimProtoConnectionTest = SlimProtoWireTest;

TEST_F(SlimProtoConnectionTest, AnnouncesItselfOncePerConnection) {
    connect();
    syncWithClient();
    ASSERT_EQ(slim().helos().size(), 1u);
    SlimHelo helo = slim().helos()[0];
    EXPECT_EQ(helo.deviceId, 12);
    EXPECT_EQ(helo.mac, "00:04:20:ab:cd:ef");
    EXPECT_FALSE(helo.reconnect);
    EXPECT_EQ(helo.capabilities, "Model=hovra,ModelName=Hovra,Firmware=7.5-r1");
    EXPECT_TRUE(client->isConnected());
    EXPECT_EQ(client->lastServerIP(), "127.0.0.1");
}

// An unhandled opcode is answered by one STAT naming it; "test" by nothing.
TEST_F(SlimProtoConnectionTest, AnswersWhatNobodyHandlesWithOneStat) {
    connect();
    slim().sendFrame("test", "ignored");
    slim().sendFrame("grfe", "abc");
    slim().sendFrame("\x01\x02\x03\x04", "not text");
    syncWithClient();
    EXPECT_EQ(slim().statEvents(), (std::vector<std::string>{"grfe", "vfdc"}));
    SlimStat stat = *SlimStat::parse(slim().frames().back());
    EXPECT_EQ(stat.decodeSize, 10000u);
    EXPECT_FALSE(stat.errorCode);
}

// A real server greets with "strm" 'q', two "setd", "aude" and "audg":
// none of them has a subscriber yet.
TEST_F(SlimProtoConnectionTest, AnswersTheRecordedGreeting) {
    slim().setGreets(true);
    connect();
    ASSERT_TRUE(runUntil([&] { return slim().statEvents().size() == 5; }));
    EXPECT_EQ(slim().statEvents(), (std::vector<std::string>{"strm", "setd", "setd", "aude", "audg"}));
}

TEST_F(SlimProtoConnectionTest, AssemblesFramesFromPiecesWithoutReadingIntoTheNext) {
    FrameRecorder recorder(*client, "grfe");
    connect();
    std::string body(256, '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = char(i);
    std::string first = packedText(0x0104, 2) + "grfe" + body;
    std::string second = packedText(8, 2) + "grfe" + "next";
    // The length split across reads, the frame in three more.
    slim().sendRaw(first.substr(0, 1));
    settle();
    slim().sendRaw(first.substr(1, 100));
    settle();
    slim().sendRaw(first.substr(101, 100));
    settle();
    slim().sendRaw(first.substr(201) + second);
    ASSERT_TRUE(runUntil([&] { return recorder.frames.size() == 2; }));
    std::vector<uint8_t> expected(first.begin() + 2, first.end());
    EXPECT_EQ(recorder.frames[0]["data"].bytes(), expected);
    EXPECT_EQ(recorder.frames[0]["opcode"].string(), "grfe");
    EXPECT_EQ(recorder.frames[1]["data"].count(), 8u);
    syncWithClient();
    EXPECT_EQ(recorder.frames.size(), 2u);
}

TEST_F(SlimProtoConnectionTest, EmptyFrameDoesNotStopReading) {
    connect();
    slim().sendRaw(packedText(0, 2));
    syncWithClient();
    EXPECT_EQ(slim().statEvents(), std::vector<std::string>{"vfdc"});
}

TEST_F(SlimProtoConnectionTest, ConnectsAgainFiveSecondsAfterTheServerClosed) {
    connect();
    slim().closeClient();
    ASSERT_TRUE(runUntil([&] { return !client->isConnected(); }));
    advance(4.5, 0.5);
    EXPECT_EQ(slim().connections(), 1);
    advance(0.5, 0.5);
    ASSERT_TRUE(runUntil([&] { return slim().helos().size() == 2; }));
    EXPECT_EQ(slim().connections(), 2);
    // Not streaming: a new connection, not a reconnection.
    EXPECT_FALSE(slim().helos()[1].reconnect);
}

TEST_F(SlimProtoConnectionTest, ServerDisconnectEndsTheConnectionForGood) {
    connect();
    slim().sendFrame("dsco", "");
    ASSERT_TRUE(runUntil([&] { return client->sState() == HVTCPStream::StateClosed; }));
    advance(10.0);
    EXPECT_EQ(slim().connections(), 1);
    EXPECT_TRUE(slim().statEvents().empty());
}

class SlimProtoServerSwitchTest : public SlimProtoWireTest {
protected:
    void SetUp() override {
        SlimProtoWireTest::SetUp();
        liveSite = HVSqueezeNetwork::liveSite();
    }
    void TearDown() override {
        HVSqueezeNetwork::setLiveSite(liveSite);
        SlimProtoWireTest::TearDown();
    }
    std::string serv(uint32_t address, const std::string& syncgroup) { return packedText(address, 4) + syncgroup; }

    HVSqueezeNetwork::Site liveSite;
};

TEST_F(SlimProtoServerSwitchTest, AddressOneIsTheAccountService) {
    HVSqueezeNetwork::Site site = liveSite;
    site.host = "localhost";
    HVSqueezeNetwork::setLiveSite(site);
    connect();
    slim().sendFrame("serv", serv(1, "1234567890"));
    ASSERT_TRUE(runUntil([&] { return slim().helos().size() == 2; }));
    EXPECT_EQ(slim().connections(), 2);
    ASSERT_TRUE(client->server());
    EXPECT_EQ(client->server()->host(), "localhost");
    EXPECT_TRUE(client->server()->manualServerConfig());
    EXPECT_EQ(slim().helos()[1].capabilities, "Model=hovra,ModelName=Hovra,Firmware=7.5-r1,SyncgroupID=1234567890");
    // "serv" is handled: no STAT answers it.
    syncWithClient();
    EXPECT_EQ(slim().statEvents(), std::vector<std::string>{"vfdc"});
}

TEST_F(SlimProtoServerSwitchTest, AddressZeroWithoutARememberedServerIsIgnored) {
    client->connectIp(Value(0x7F000001));
    ASSERT_TRUE(runUntil([&] { return slim().helos().size() == 1; }));
    EXPECT_EQ(client->server(), server);
    LogCapture log;
    slim().sendFrame("serv", serv(0, ""));
    syncWithClient();
    EXPECT_TRUE(log.contains("no last SC ip address stored - ignore connection request"));
    EXPECT_EQ(slim().connections(), 1);
    EXPECT_TRUE(client->isConnected());
}

// How the client comes to a server known by name.
struct NamedServer {
    const char* name;
    bool byServ;        // a "serv" frame names the account service, whose host is a name; else connect(server)
    bool disconnected;  // the client is disconnected while the name is looked up
};

void PrintTo(const NamedServer& row, std::ostream* out) { *out << row.name; }

class SlimProtoNamedServerTest : public SlimProtoServerSwitchTest, public testing::WithParamInterface<NamedServer> {
protected:
    // How long a connection that must not come is waited for, once it would
    // be on its way: on loopback it lands within milliseconds.
    static constexpr TimeInterval kConnectionWouldHaveCome = 1.0;
};

// The client connects to a server known by name once its name server has
// answered, and not before: nothing waits for the name meanwhile. A
// disconnect meanwhile stands.
TEST_P(SlimProtoNamedServerTest, ConnectsOnceTheNameIsFound) {
    int before = 0;
    if (GetParam().byServ) {
        HVSqueezeNetwork::Site site = liveSite;
        site.host = "localhost";
        HVSqueezeNetwork::setLiveSite(site);
        connect();
        before = 1;
    }
    HeldNameServer names;
    std::shared_ptr<HVServer> named;
    if (GetParam().byServ) {
        slim().sendFrame("serv", serv(1, ""));
    } else {
        named = HVServer::initWithURLString("http://localhost:" + std::to_string(music.port()));
        EXPECT_TRUE(client->connect(named));
    }
    // The frame is read as the loop turns.
    ASSERT_TRUE(runUntil([&] {
        std::lock_guard lock(names.gate()->mutex);
        return names.gate()->asked > 0;
    }));
    settle();
    EXPECT_EQ(slim().helos().size(), size_t(before)) << "connected before the name server answered";
    if (GetParam().disconnected) {
        client->disconnect();
        // Told of the address after the client would have been, had its
        // wait outlived the disconnect: its connection would be under way.
        HVServer* lookedUp = named ? named.get() : client->server().get();
        ASSERT_TRUE(lookedUp);
        bool told = false;
        Registration afterTheClient = lookedUp->whenAddressLookedUp([&](const std::string&) { told = true; });
        names.answer();
        ASSERT_TRUE(runUntil([&] { return told; }));
        EXPECT_FALSE(runUntil([&] { return slim().connections() > before; }, kConnectionWouldHaveCome))
            << "connected after the disconnect";
        return;
    }
    names.answer();
    ASSERT_TRUE(runUntil([&] { return slim().helos().size() == size_t(before + 1); }));
    EXPECT_EQ(client->lastServerIP(), "127.0.0.1");
}

INSTANTIATE_TEST_SUITE_P(Names, SlimProtoNamedServerTest,
                         testing::Values(NamedServer{"GivenToConnect", false, false},
                                         NamedServer{"NamedByServ", true, false},
                                         NamedServer{"DisconnectedMeanwhile", false, true},
                                         NamedServer{"NamedByServDisconnectedMeanwhile", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hv
