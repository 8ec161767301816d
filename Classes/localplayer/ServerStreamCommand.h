#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace hv {

// What the player acts on in a server stream command ("strm"), read from the
// frame body (opcode first). Every field lies inside the fixed part, so a
// frame that holds the fixed part holds them all.
struct ServerStreamCommand {
    static constexpr size_t kFixedSize = 28;

    // Nothing for a frame shorter than its fixed part.
    static std::optional<ServerStreamCommand> parse(std::span<const uint8_t> frame);

    uint8_t command = 0;
    // '0' and '2' wait for the server's 'u'; anything else starts when primed.
    bool autostart = false;
    // The replay gain; for 'p', 'u', 'a' and 't' a time in milliseconds.
    uint32_t replayGain = 0;
    uint16_t serverPort = 0;
    // Dotted; empty when the stream comes from the control server itself.
    std::string serverAddress;
    // The HTTP request that follows the fixed part.
    std::string request;
};

}  // namespace hv
