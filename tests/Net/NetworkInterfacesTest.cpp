/*
 * Checks which interfaces are listed, which local address a socket gets by default, which host
 * names may be looked up, and how the ARP table is read. The variable HOVRA_LOOPBACK_ONLY switches
 * the interface code between a loopback-only answer and the machine's own. It is expected to be
 * set throughout; a test that wants the other answer unsets it for one call and sets it again
 * before judging the result. The ARP test points the reader at a file it writes, through a path
 * that is also shared by the process.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <cstdlib>

#include "Platform/Net/ArpTable.h"
#include "Platform/Net/NetworkInterfaces.h"
#include "Platform/Storage/FileSystem.h"

namespace hv {
namespace {

TEST(NetworkInterfacesTest, LoopbackOnlyListsTheLoopbackAlone) {
    ASSERT_TRUE(NetworkInterfaces::loopbackOnly());  // the test main sets it
    auto list = NetworkInterfaces::list();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    const NetworkInterface& loopback = list->front();
    EXPECT_EQ(loopback.address, "127.0.0.1");
    EXPECT_EQ(loopback.netmask, "255.0.0.0");
    EXPECT_EQ(loopback.broadcast, "127.0.0.1");
    EXPECT_EQ(loopback.broadcastBits, loopback.addressBits);
    EXPECT_TRUE(loopback.isLoopback);
    EXPECT_TRUE(NetworkInterfaces::hardwareAddress("eth0").empty());
}

TEST(NetworkInterfacesTest, TheSystemListHasLoopbackWithItsNetmask) {
    // Reading the list sends nothing; the variable is back before anything could.
    unsetenv("HOVRA_LOOPBACK_ONLY");
    auto list = NetworkInterfaces::list();
    // This comes before the first ASSERT, which leaves the test when it fails and would leave the
    // variable unset for the tests that follow.
    setenv("HOVRA_LOOPBACK_ONLY", "1", 1);
    ASSERT_TRUE(list);
    auto loopback = std::find_if(list->begin(), list->end(), [](const NetworkInterface& e) { return e.isLoopback; });
    ASSERT_NE(loopback, list->end());
    EXPECT_EQ(loopback->address, "127.0.0.1");
    EXPECT_EQ(loopback->netmask, "255.0.0.0");
    EXPECT_EQ(loopback->broadcast, "127.255.255.255");
    EXPECT_TRUE(loopback->isUp);
}

TEST(NetworkInterfacesTest, SocketsNamingNoAddressListenOnLoopbackUnderLoopbackOnly) {
    // The address is in network byte order, hence htonl on the expected side.
    EXPECT_EQ(NetworkInterfaces::defaultLocalAddress(), htonl(INADDR_LOOPBACK));
    unsetenv("HOVRA_LOOPBACK_ONLY");
    uint32_t normally = NetworkInterfaces::defaultLocalAddress();
    setenv("HOVRA_LOOPBACK_ONLY", "1", 1);
    EXPECT_EQ(normally, htonl(INADDR_ANY));
}

TEST(NetworkInterfacesTest, LoopbackOnlyLooksUpNoNameTheHostsFileCannotAnswer) {
    struct Case {
        const char* host;
        bool allowed;
    };
    for (Case c : {Case{"localhost", true}, Case{"LocalHost", true}, Case{"127.0.0.1", true}, Case{"[::1]", true},
                   Case{"192.168.1.20", true}, Case{"music.example", false}, Case{"localhost.example", false},
                   Case{"", false}}) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(NetworkInterfaces::mayLookUp(c.host), c.allowed);
    }
}

TEST(ArpTableTest, CompleteEntriesOfTheTableAreRead) {
    // A row counts when its flags have the bit 0x2, which 0x6 also has, and its hardware address
    // is six bytes and not all zero. The heading, the short row, the five-byte address, the bad IP
    // address and the blank line are passed over without stopping the read. The last row has
    // single spaces and no newline, and still counts.
    const std::string table =
        "IP address       HW type     Flags       HW address            Mask     Device\n"
        "192.168.1.20     0x1         0x2         00:04:20:12:34:56     *        eth0\n"
        "192.168.1.21     0x1         0x6         AA:BB:CC:DD:EE:0F     *        eth0\n"
        "192.168.1.22     0x1         0x0         00:00:00:00:00:00     *        eth0\n"
        "192.168.1.23     0x1         0x2         00:00:00:00:00:00     *        eth0\n"
        "192.168.1.24     0x1         0x2\n"
        "192.168.1.25     0x1         0x2         00:04:20:12:34        *        eth0\n"
        "not-an-address   0x1         0x2         00:04:20:12:34:57     *        eth0\n"
        "\n"
        "10.0.0.1 0x1 0x2 01:02:03:04:05:06 * wlan0";
    std::string path = FileSystem::joinPath(FileSystem::homeDirectory(), "arp-fixture");
    ASSERT_TRUE(FileSystem::writeFileAtomically(path, std::vector<uint8_t>(table.begin(), table.end())));
    ArpTable::setPath(path);
    auto entries = ArpTable::entries();
    // Hardware addresses come out in lower case, whatever the table holds.
    EXPECT_EQ(entries, (std::map<std::string, std::string>{{"192.168.1.20", "00:04:20:12:34:56"},
                                                           {"192.168.1.21", "aa:bb:cc:dd:ee:0f"},
                                                           {"10.0.0.1", "01:02:03:04:05:06"}}));
    EXPECT_EQ(ArpTable::macForAddress("192.168.1.20"), "00:04:20:12:34:56");
    EXPECT_EQ(ArpTable::macForAddress("192.168.1.22"), std::nullopt);

    // A table that cannot be opened reads as an empty one, not as a failure.
    ArpTable::setPath(path + ".missing");
    EXPECT_TRUE(ArpTable::entries().empty());
    // The path outlives the test, so without this later readers in the process would still be sent
    // to the missing file.
    ArpTable::setPath("");
    EXPECT_EQ(ArpTable::path(), "/proc/net/arp");
}

}  // namespace
}  // namespace hv
