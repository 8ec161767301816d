#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace hv {

// A server's hand-over of its player to another server ("serv"), read from
// the frame body (opcode first): the four bytes of the other server's
// address, which a server may follow with the player's sync group.
struct ServerSwitchCommand {
    static constexpr size_t kAddressEnd = 8;

    // Nothing for a frame without the whole address.
    static std::optional<ServerSwitchCommand> parse(std::span<const uint8_t> frame);
    // The host to connect to for an address number in wire order: 0 the
    // last server (nothing without one), 1 the account service's host, 2
    // its test host, any other that address as dotted text.
    static std::optional<std::string> endpoint(uint32_t address, const std::string& lastServer);
    // The dotted text of a wire-order address number.
    static std::string addressText(uint32_t wireOrder);

    uint32_t address = 0;  // wire order
};

}  // namespace hv
