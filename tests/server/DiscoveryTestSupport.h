/*
 * Gives the discovery and reachability tests a network of their own. Helpers build interface
 * entries and kernel-style route lines, and NetworkTest installs them as process-wide sources that
 * its TearDown takes away again. Routes and ARP entries travel through real files in the test's
 * home, so the parsers run as well. Catcher receives actual datagrams over loopback, which show up
 * once the run loop has been turned.
 */
#pragma once

#include <arpa/inet.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Classes/Reachability/Reachability.h"
#include "Classes/server/HVServerDiscoverer.h"
#include "Platform/Net/ArpTable.h"
#include "Platform/Net/NetworkInterfaces.h"
#include "Platform/Net/RoutingTable.h"
#include "Platform/Net/UDPSocket.h"
#include "Platform/Storage/FileSystem.h"
#include "ServerTestSupport.h"

namespace hv {

// The result is in network byte order, as in in_addr. Text that is not a dotted IPv4 address gives
// 0, the same as 0.0.0.0.
inline uint32_t addressBits(const std::string& dotted) {
    in_addr parsed = {};
    inet_pton(AF_INET, dotted.c_str(), &parsed);
    return parsed.s_addr;
}

// An interface of an injected list: its address with a prefix length; the
// broadcast address is address | ~netmask unless given.
inline NetworkInterface interfaceNamed(const std::string& name, const std::string& address, int prefix,
                                       bool loopback = false, bool up = true, const std::string& broadcast = "") {
    NetworkInterface entry;
    entry.name = name;
    entry.addressBits = addressBits(address);
    // Prefix 0 is handled apart because shifting a 32-bit value by 32 is undefined. Prefix 24
    // gives 0xFFFFFF00, and htonl puts it in the byte order of the address.
    entry.netmaskBits = prefix == 0 ? 0 : htonl(0xFFFFFFFFu << (32 - prefix));
    entry.broadcastBits = broadcast.empty() ? (entry.addressBits | ~entry.netmaskBits) : addressBits(broadcast);
    char text[INET_ADDRSTRLEN];
    entry.address = address;
    in_addr netmask = {entry.netmaskBits};
    entry.netmask = inet_ntop(AF_INET, &netmask, text, sizeof text);
    in_addr target = {entry.broadcastBits};
    entry.broadcast = inet_ntop(AF_INET, &target, text, sizeof text);
    entry.isUp = up;
    entry.isLoopback = loopback;
    entry.supportsBroadcast = !loopback;
    return entry;
}

// One line of /proc/net/route as this machine's kernel prints it.
inline std::string routeLine(const std::string& interface, const std::string& destination, const std::string& gateway,
                             const std::string& mask, unsigned flags) {
    char line[160];
    std::snprintf(line, sizeof line, "%s\t%08X\t%08X\t%04X\t0\t0\t0\t%08X\t0\t0\t0\n", interface.c_str(),
                  addressBits(destination), addressBits(gateway), flags, addressBits(mask));
    return line;
}

// Server tests whose network (interfaces, routes, ARP entries, host lookup)
// the test injects; all of it is put back afterwards.
class NetworkTest : public ServerTest {
protected:
    // A null source and an empty path or name bring the defaults back. Without this, one test's
    // network would leak into the next.
    void TearDown() override {
        Reachability::setInterfaceSource(nullptr);
        Reachability::setHostLookup(nullptr);
        Reachability::sharedReachability().setHostName("");
        Reachability::sharedReachability().setAddress("");
        RoutingTable::setPath("");
        ArpTable::setPath("");
        ServerTest::TearDown();
        HVServerDiscoverer::resetClassStateForTesting();
    }
    void useInterfaces(std::vector<NetworkInterface> list) {
        // The list is captured by value because the source is still called after this function has
        // returned.
        Reachability::setInterfaceSource([list] { return std::optional<std::vector<NetworkInterface>>(list); });
    }
    // A file in the test's home with these bytes.
    std::string fixture(const std::string& name, const std::string& text) {
        std::string path = FileSystem::joinPath(FileSystem::homeDirectory(), name);
        EXPECT_TRUE(FileSystem::writeFileAtomically(path, std::vector<uint8_t>(text.begin(), text.end())));
        return path;
    }
    // Each call rewrites the same file, so the lines replace earlier ones; an empty text gives a
    // table without routes, not the machine's own.
    void useRoutes(const std::string& lines) {
        RoutingTable::setPath(
            fixture("route", "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n" + lines));
    }
    // The table holds this single entry: a second call replaces the first.
    void useArpEntry(const std::string& address, const std::string& mac) {
        ArpTable::setPath(fixture("arp", "IP address       HW type     Flags       HW address            Mask     Device\n" +
                                             address + "     0x1         0x2         " + mac + "     *        eth0\n"));
    }
};

// Datagrams arriving at a loopback address, gathered on the test's loop.
struct Catcher {
    struct Datagram {
        std::vector<uint8_t> bytes;
        std::string from;
    };
    UDPSocket socket;
    std::vector<Datagram> received;

    // Port 0 lets the system pick a free port, which the socket's localPort() then tells.
    bool bind(int port, const std::string& address) {
        socket.setReceiveHandler([this](const std::vector<uint8_t>& bytes, const std::string& from, int) {
            received.push_back({bytes, from});
        });
        return socket.bind(port, address);
    }
};

}  // namespace hv
