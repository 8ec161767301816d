#include "NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>

#include "Platform/Foundation/TextCase.h"
#include "Platform/Net/SocketAddress.h"

namespace hv {

namespace {

std::string dotted(uint32_t bits) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr address = {bits};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

// Sets the bits and their dotted text together, so that the two can't disagree.
void setAddresses(NetworkInterface& entry, uint32_t address, uint32_t netmask, uint32_t broadcast) {
    entry.addressBits = address;
    entry.netmaskBits = netmask;
    entry.broadcastBits = broadcast;
    entry.address = dotted(address);
    entry.netmask = dotted(netmask);
    entry.broadcast = dotted(broadcast);
}

NetworkInterface loopbackAlone() {
    NetworkInterface entry;
    entry.name = "lo";
    uint32_t loopback = htonl(INADDR_LOOPBACK);
    setAddresses(entry, loopback, htonl(0xFF000000u), loopback);
    entry.hardwareAddress.assign(6, 0);
    entry.isUp = true;
    entry.isLoopback = true;
    return entry;
}

}  // namespace

bool NetworkInterfaces::loopbackOnly() {
    const char* value = std::getenv("HOVRA_LOOPBACK_ONLY");
    // Exactly "1" counts; "true", "0" or an unset variable leave the network open.
    return value && std::strcmp(value, "1") == 0;
}

uint32_t NetworkInterfaces::defaultLocalAddress() {
    return htonl(loopbackOnly() ? INADDR_LOOPBACK : INADDR_ANY);
}

bool NetworkInterfaces::isLoopbackName(const std::string& host) {
    std::string name = lowercased(host);
    // The final dot marks a fully qualified name; "localhost.example" doesn't match.
    return name == "localhost" || name == "localhost.";
}

bool NetworkInterfaces::mayLookUp(const std::string& host) {
    // Port 0 is a filler: what matters is whether the host parses as a number.
    return !loopbackOnly() || SocketAddress::fromNumericHost(host, 0) || isLoopbackName(host);
}

std::optional<std::vector<NetworkInterface>> NetworkInterfaces::list() {
    if (loopbackOnly()) return std::vector<NetworkInterface>{loopbackAlone()};
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0) return std::nullopt;
    // The system lists an interface's hardware address and its IPv4 addresses as separate items,
    // so a first pass collects the former by name for the second to join.
    std::map<std::string, std::vector<uint8_t>> linkLayer;
    for (ifaddrs* item = all; item; item = item->ifa_next) {
        if (!item->ifa_addr || item->ifa_addr->sa_family != AF_PACKET) continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(item->ifa_addr);
        size_t length = std::min<size_t>(link->sll_halen, sizeof link->sll_addr);
        linkLayer[item->ifa_name].assign(link->sll_addr, link->sll_addr + length);
    }
    std::vector<NetworkInterface> entries;
    for (ifaddrs* item = all; item; item = item->ifa_next) {
        // An interface with two IPv4 addresses gives two entries, and one without any gives none.
        if (!item->ifa_addr || item->ifa_addr->sa_family != AF_INET || !item->ifa_netmask) continue;
        NetworkInterface entry;
        entry.name = item->ifa_name;
        uint32_t address = reinterpret_cast<const sockaddr_in*>(item->ifa_addr)->sin_addr.s_addr;
        uint32_t netmask = reinterpret_cast<const sockaddr_in*>(item->ifa_netmask)->sin_addr.s_addr;
        setAddresses(entry, address, netmask, address | ~netmask);
        // Empty when the first pass found no hardware address for the name.
        entry.hardwareAddress = linkLayer[entry.name];
        entry.isUp = (item->ifa_flags & IFF_UP) != 0;
        entry.isLoopback = (item->ifa_flags & IFF_LOOPBACK) != 0;
        entry.supportsBroadcast = (item->ifa_flags & IFF_BROADCAST) != 0;
        entries.push_back(std::move(entry));
    }
    freeifaddrs(all);
    return entries;
}

std::vector<uint8_t> NetworkInterfaces::hardwareAddress(const std::string& name) {
    auto entries = list();
    // A failed listing and an unknown name both give an empty result, so callers can't tell them
    // apart.
    if (!entries) return {};
    for (const auto& entry : *entries)
        if (entry.name == name) return entry.hardwareAddress;
    return {};
}

}  // namespace hv
