// The UDAP endpoint against receivers on loopback: discovery rounds on the
// clock, receivers waiting for set-up becoming unconfigured players, their
// UUIDs, and set-up packets as the receiver gets them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVUDAP.h"
#include "Classes/values/NSMutableDataSlimProto.h"
#include "Classes/appstate/DeviceIdentity.h"
#include "Platform/Foundation/Log.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/server/UdapTestSupport.h"
#include "tests/support/FakeUdapReceiver.h"

namespace hv {
namespace {

using namespace udap_test;

constexpr const char* kReceiverID = "02:00:00:0a:0b:0c";

FakeUdapDevice device(uint8_t last, const std::string& type, const std::string& status = "wait_slimserver") {
    FakeUdapDevice device;
    device.mac = {0x02, 0x00, 0x00, 0x00, 0x00, last};
    device.name = "Receiver " + std::to_string(last);
    device.type = type;
    device.deviceStatus = status;
    return device;
}

std::string playerID(const FakeUdapDevice& device) {
    std::string id = device.macText();
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return id;
}

uint16_t sequenceNumber(const FakeUdapDatagram& datagram) {
    return uint16_t(datagram.bytes[16] << 8 | datagram.bytes[17]);
}

// The ids of the receivers waiting for set-up, as a set.
std::set<std::string> unconfiguredIDs() {
    std::set<std::string> ids;
    for (HVPlayer* player : HVPlayer::playersForServer(nullptr)) ids.insert(player->playerID());
    return ids;
}

class UdapTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        DeviceIdentity::setMAC("00:04:20:aa:bb:cc");
        ASSERT_TRUE(receiver.start());
        HVUDAP::setPort(receiver.port());
    }
    void TearDown() override {
        HVUDAP::resetClassStateForTesting();
        receiver.stop();
        ServerTest::TearDown();
    }

    HVUDAP& udap() { return HVUDAP::sharedUDAP(); }

    // Everything the endpoint sent reached the receiver, and what it answered
    // was handled: a last packet from the same socket arrives after the
    // earlier ones, and the receiver has answered those before it reads it;
    // loopback delivers the answers at once.
    void settle() {
        size_t marker = receiver.received(HVUDAP::MethodGetData).size() + 1;
        udap().sendPacket(HVUDAP::createUdap("", 0xBEEF, packNumber(HVUDAP::MethodGetData, 2)));
        ASSERT_TRUE(receiver.waitForDatagrams(marker, HVUDAP::MethodGetData));
        RunLoop::main().drain();
    }

    bool waitForPlayerWithUUID(const std::string& id) {
        return runUntil([&] {
            HVPlayer* player = HVPlayer::findPlayer(id);
            return player && !player->uuid().empty();
        });
    }

    FakeUdapReceiver receiver;
};

TEST_F(UdapTest, ReceiverWaitingForSetupBecomesAnUnconfiguredPlayer) {
    receiver.updateDevice(0, [](FakeUdapDevice& device) {
        device.type = "baby";
        device.name = "Kitchen Radio";
    });
    udap().callDiscoveryIfSuspended();
    ASSERT_TRUE(waitForPlayerWithUUID(kReceiverID));

    HVPlayer* player = HVPlayer::findPlayer(kReceiverID);
    EXPECT_EQ(player->server(), nullptr);
    EXPECT_EQ(player->name(), "Kitchen Radio");
    EXPECT_EQ(player->model(), "baby");
    EXPECT_EQ(player->uuid(), kUUIDText);
    EXPECT_EQ(HVPlayer::unconRows(), 1);
    EXPECT_EQ(HVPlayer::unconPlayer4IndexPath(HVPlayer::indexPath4UnconRow(0)), player);

    // What went out: the first round's discovery for every receiver, then the
    // UUID question to that receiver alone.
    ASSERT_EQ(receiver.received(HVUDAP::MethodAdvancedDiscover).size(), 1u);
    EXPECT_EQ(receiver.received(HVUDAP::MethodAdvancedDiscover)[0].bytes, request({}, 1, 9));
    ASSERT_EQ(receiver.received(HVUDAP::MethodGetUUID).size(), 1u);
    EXPECT_EQ(receiver.received(HVUDAP::MethodGetUUID)[0].bytes, request(kReceiverMAC, 1, 11));
}

TEST_F(UdapTest, OnlyReceiversOfSetupTypesWaitingForAServerBecomePlayers) {
    FakeUdapDevice boom = device(3, "squeezebox");
    boom.deviceID = "a";
    FakeUdapDevice squeezebox2 = device(6, "squeezebox");
    squeezebox2.deviceID = "4";
    receiver.setDevices({
        device(1, "fab4"),
        device(2, "squeezebox", "connected"),
        boom,
        device(4, "controller"),
        device(5, "baby", ""),
        squeezebox2,  // last: once it is a player, every reply before it was handled
    });
    udap().callDiscoveryIfSuspended();
    ASSERT_TRUE(waitForPlayerWithUUID(playerID(squeezebox2)));
    settle();

    EXPECT_EQ(unconfiguredIDs(),
              (std::set<std::string>{playerID(device(1, "")), playerID(boom), playerID(squeezebox2)}));
    EXPECT_EQ(HVPlayer::findPlayer(playerID(device(1, "")))->model(), "fab4");
    EXPECT_EQ(HVPlayer::findPlayer(playerID(boom))->model(), "boom");
    EXPECT_EQ(HVPlayer::findPlayer(playerID(squeezebox2))->model(), "squeezebox2");
}

TEST_F(UdapTest, DiscoveryRoundsFollowTheClockEvery17Seconds) {
    auto rounds = [&] { return receiver.received(HVUDAP::MethodAdvancedDiscover); };
    udap().callDiscoveryIfSuspended();
    ASSERT_TRUE(receiver.waitForDatagrams(1, HVUDAP::MethodAdvancedDiscover));
    EXPECT_EQ(sequenceNumber(rounds()[0]), 1);

    advance(16.5);
    settle();
    EXPECT_EQ(rounds().size(), 1u);
    advance(0.5);
    ASSERT_TRUE(receiver.waitForDatagrams(2, HVUDAP::MethodAdvancedDiscover));
    EXPECT_EQ(sequenceNumber(rounds()[1]), 2);

    // A round is pending: no extra one.
    udap().callDiscoveryIfSuspended();
    settle();
    EXPECT_EQ(rounds().size(), 2u);

    // A round called in between replaces the pending one: still one chain.
    udap().callDiscovery();
    ASSERT_TRUE(receiver.waitForDatagrams(3, HVUDAP::MethodAdvancedDiscover));
    advance(17);
    ASSERT_TRUE(receiver.waitForDatagrams(4, HVUDAP::MethodAdvancedDiscover));
    settle();
    EXPECT_EQ(rounds().size(), 4u);

    udap().suspendUDAP();
    EXPECT_FALSE(udap().isDiscoveryPending());
    advance(60);
    settle();
    EXPECT_EQ(rounds().size(), 4u);

    udap().callDiscoveryIfSuspended();
    ASSERT_TRUE(receiver.waitForDatagrams(5, HVUDAP::MethodAdvancedDiscover));
    EXPECT_EQ(sequenceNumber(rounds()[4]), 5);
    EXPECT_TRUE(udap().isDiscoveryPending());
}

TEST_F(UdapTest, ReceiversUnseenForMoreThan120SecondsLeave) {
    FakeUdapDevice staying = device(1, "squeezebox");
    FakeUdapDevice leaving = device(2, "squeezebox");
    receiver.setDevices({leaving, staying});
    udap().callDiscoveryIfSuspended();
    ASSERT_TRUE(waitForPlayerWithUUID(playerID(staying)));
    receiver.updateDevice(0, [](FakeUdapDevice& device) { device.answers = false; });

    advance(119);  // the rounds up to 119 s find it seen 119 s ago at most
    settle();
    EXPECT_NE(HVPlayer::findPlayer(playerID(leaving)), nullptr);
    advance(17);  // the round at 136 s
    settle();
    EXPECT_EQ(HVPlayer::findPlayer(playerID(leaving)), nullptr);
    EXPECT_NE(HVPlayer::findPlayer(playerID(staying)), nullptr);
}

TEST_F(UdapTest, UUIDIsAskedAgainUntilTheReceiverGivesOne) {
    FakeUdapDevice zeros = device(1, "squeezebox");
    zeros.uuid = repeated(0, 16);
    FakeUdapDevice silent = device(2, "squeezebox");
    silent.uuid.clear();
    FakeUdapDevice answering = device(3, "squeezebox");
    receiver.setDevices({zeros, silent, answering});
    auto questionsTo = [&](const FakeUdapDevice& to) {
        size_t count = 0;
        for (const auto& datagram : receiver.received(HVUDAP::MethodGetUUID))
            count += std::equal(to.mac.begin(), to.mac.end(), datagram.bytes.begin() + 2);
        return count;
    };

    for (size_t round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 1) udap().callDiscoveryIfSuspended();
        else advance(17);
        ASSERT_TRUE(receiver.waitForDatagrams(round, HVUDAP::MethodAdvancedDiscover));
        ASSERT_TRUE(waitForPlayerWithUUID(playerID(answering)));
        settle();  // the questions this round's replies raised went out
        settle();  // and their answers were handled
        EXPECT_EQ(HVPlayer::findPlayer(playerID(zeros))->uuid(), "");
        EXPECT_EQ(HVPlayer::findPlayer(playerID(silent))->uuid(), "");
        EXPECT_EQ(questionsTo(zeros), round);
        EXPECT_EQ(questionsTo(silent), round);
        EXPECT_EQ(questionsTo(answering), 1u);
    }
}

TEST_F(UdapTest, OddRepliesMakeNoPlayer) {
    // The receiver answers with crafted replies only.
    receiver.updateDevice(0, [](FakeUdapDevice& device) { device.answers = false; });
    udap().callDiscovery();
    ASSERT_TRUE(receiver.waitForDatagrams(1, HVUDAP::MethodAdvancedDiscover));
    LogCapture log;

    const Bytes good = header(9) + waitingFields("squeezebox");
    const std::vector<std::pair<const char*, Bytes>> odd = {
        {"unknown source address type", header(9, 0, 1, 7) + waitingFields("squeezebox")},
        {"unknown destination address type", header(9, 0, 9, 1) + waitingFields("squeezebox")},
        {"source by IPv4 address", header(9, 0, 1, 2) + waitingFields("squeezebox")},
        {"a request, not a reply", header(9, 1) + waitingFields("squeezebox")},
        {"plain discovery reply", header(1) + waitingFields("squeezebox")},
        {"not a set-up type", header(9) + waitingFields("receiver")},
        {"cut before its status", prefix(good, good.size() - 17)},
        {"header only", prefix(good, 27)},
        {"shorter than a header", prefix(good, 20)},
        {"UUID from a receiver never seen", header(11, 0, 1, 1, {0x02, 0, 0, 0, 0, 0x99}) + Bytes{0, 16, 0} + kUUID},
    };
    for (const auto& [name, bytes] : odd) ASSERT_TRUE(receiver.sendToLastSender(bytes)) << name;
    // Handled in order: once this one made its player, the odd ones were read.
    const Bytes last = {0x02, 0, 0, 0, 0, 0x42};
    ASSERT_TRUE(receiver.sendToLastSender(header(9, 0, 1, 1, last) + waitingFields("squeezebox")));
    ASSERT_TRUE(runUntil([] { return HVPlayer::findPlayer("02:00:00:00:00:42") != nullptr; }));

    EXPECT_EQ(HVPlayer::allPlayers().size(), 1u);
    EXPECT_TRUE(log.contains("UDAP Error: unknown address type: 7"));
    EXPECT_TRUE(log.contains("UDAP Error: unknown address type: 9"));
}

TEST_F(UdapTest, SetDataReachesTheReceiverByteForByte) {
    FakeUdapDevice other = device(9, "squeezebox");
    receiver.setDevices({FakeUdapDevice(), other});
    // Set-up goes out while discovery is suspended: sending opens the socket.
    udap().suspendUDAP();
    Value params = Value::dictionary({{"server_address", Value::data(packNumber(1, 4))},
                                      {"slimserver_address", Value::data(HVUDAP::parseIP("0.0.0.1"))}});
    Bytes packet = HVUDAP::createSetData(FakeUdapDevice().macText(), 1, params);
    for (int i = 0; i < 3; ++i) udap().sendPacket(packet);

    ASSERT_TRUE(receiver.waitFor([&] { return receiver.setDataPackets(FakeUdapDevice().macText()).size() == 3; }));
    for (const Bytes& received : receiver.setDataPackets(FakeUdapDevice().macText()))
        EXPECT_EQ(received, accountServiceSetData());
    EXPECT_TRUE(receiver.setDataPackets(other.macText()).empty());
    settle();  // the receiver's acknowledgements are no discovery replies
    EXPECT_TRUE(HVPlayer::allPlayers().empty());
}

}  // namespace
}  // namespace hv
