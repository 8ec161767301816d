#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace hv {

// The kernel's ARP table (/proc/net/arp): which link-layer (MAC) address
// each IPv4 neighbour has. Tests point it at a fixture file. Any thread.
class ArpTable {
public:
    static constexpr const char* DefaultPath = "/proc/net/arp";

    // "" restores the default.
    static void setPath(const std::string& path);
    static std::string path();

    // IPv4 text -> MAC text (six lower-case two-digit hexadecimal bytes
    // joined by ":") of every complete entry; empty when the table cannot
    // be read.
    static std::map<std::string, std::string> entries();
    static std::optional<std::string> macForAddress(const std::string& ipv4);
    // The table's text format: a header line, then "IP address, HW type,
    // Flags, HW address, Mask, Device" per line. Incomplete entries (flags
    // 0x0 or an all-zero address) and malformed lines are skipped.
    static std::map<std::string, std::string> parse(std::string_view text);
};

}  // namespace hv
