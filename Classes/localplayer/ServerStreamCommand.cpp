/*
 * Checks the frame's length once, then copies the fields from fixed offsets without further
 * checks.
 */
#include "ServerStreamCommand.h"

#include "Classes/localplayer/PacketUtilities.h"

namespace hv {

std::optional<ServerStreamCommand> ServerStreamCommand::parse(std::span<const uint8_t> frame) {
    if (frame.size() < kFixedSize) return std::nullopt;
    ServerStreamCommand strm;
    strm.command = frame[4];
    // Setting bit 1 turns '0' (0x30) into '2' (0x32), so one comparison catches both; '1' becomes
    // '3' and starts.
    strm.autostart = (frame[5] | 2) != '2';
    strm.replayGain = PacketUtilities::unpackN4(frame.data(), 18);
    strm.serverPort = uint16_t(PacketUtilities::unpackN2(frame.data(), 22));
    // A first byte of zero leaves the address empty, whatever the other three hold.
    if (frame[24] != 0) {
        strm.serverAddress = std::to_string(frame[24]) + "." + std::to_string(frame[25]) + "." +
                             std::to_string(frame[26]) + "." + std::to_string(frame[27]);
    }
    strm.request.assign(frame.begin() + kFixedSize, frame.end());
    return strm;
}

}  // namespace hv
