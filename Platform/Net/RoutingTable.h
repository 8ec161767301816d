#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hv {

// One IPv4 route of the kernel's table. Addresses are in network byte order.
struct Route {
    static constexpr unsigned FlagUp = 0x1;       // RTF_UP
    static constexpr unsigned FlagGateway = 0x2;  // RTF_GATEWAY

    std::string interfaceName;
    uint32_t destination = 0;
    uint32_t gateway = 0;
    uint32_t mask = 0;
    unsigned flags = 0;
    int metric = 0;

    bool isUp() const { return (flags & FlagUp) != 0; }
    bool isDefault() const { return destination == 0 && mask == 0; }
};

// The kernel's IPv4 routing table (/proc/net/route), read whole on each
// call. Tests point it at a fixture file. Any thread.
class RoutingTable {
public:
    static constexpr const char* DefaultPath = "/proc/net/route";

    // "" restores the default.
    static void setPath(const std::string& path);
    static std::string path();

    // Every well-formed route, in the table's order; empty when the table
    // cannot be read.
    static std::vector<Route> routes();
    // The table's text format: a header line, then tab- or space-separated
    // "Iface Destination Gateway Flags RefCnt Use Metric Mask ..." per line,
    // the three addresses as eight hexadecimal digits of the address word as
    // the machine stores it. Malformed lines are skipped.
    static std::vector<Route> parse(std::string_view text);
};

}  // namespace hv
