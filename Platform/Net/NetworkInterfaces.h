#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hv {

// One IPv4 address of a network interface.
struct NetworkInterface {
    std::string name;
    std::string address;    // dotted IPv4
    std::string netmask;    // dotted
    std::string broadcast;  // where a broadcast to this network goes, dotted
    // The same three in network byte order.
    uint32_t addressBits = 0;
    uint32_t netmaskBits = 0;
    uint32_t broadcastBits = 0;
    std::vector<uint8_t> hardwareAddress;  // link-layer (MAC) bytes; empty when unknown
    bool isUp = false;
    bool isLoopback = false;
    bool supportsBroadcast = false;
};

// The device's interface list (getifaddrs), the only source of broadcast
// targets. With HOVRA_LOOPBACK_ONLY=1 in the environment (tests and CI) the
// list holds the loopback interface alone, 127.0.0.1/255.0.0.0, whose
// broadcast target is 127.0.0.1, and no socket of this layer sends anything
// beyond loopback: no connection, datagram or name lookup (DNS) leaves the
// machine. Any thread.
class NetworkInterfaces {
public:
    // Every IPv4 address with a netmask, in the system's order; the broadcast
    // address is address | ~netmask. Nullopt when the list cannot be read.
    static std::optional<std::vector<NetworkInterface>> list();
    // The link-layer address of the interface of that name in the list;
    // empty when there is none.
    static std::vector<uint8_t> hardwareAddress(const std::string& name);
    static bool loopbackOnly();
    // The local address a socket binds when its caller names none, in
    // network byte order: every address (INADDR_ANY), except under
    // loopback-only, where it is 127.0.0.1 alone, so no other host can send
    // to the socket.
    static uint32_t defaultLocalAddress();
    // Whether the name is the loopback's own ("localhost", any case, with
    // or without the final dot), which is answered without any lookup.
    static bool isLoopbackName(const std::string& host);
    // Whether a host may be looked up: always, except under loopback-only,
    // where only numeric addresses and the loopback's name are (any other
    // name could become a DNS query).
    static bool mayLookUp(const std::string& host);
};

}  // namespace hv
