/*
 * Takes the address number out of a hand-over frame and turns it into a host to join, with small
 * numbers standing for known servers.
 */
#include "ServerSwitchCommand.h"

#include "Classes/localplayer/PacketUtilities.h"
#include "Classes/server/HVSqueezeNetwork.h"
#include "Classes/values/NSMutableDataSlimProto.h"
#include "Classes/values/NSStringSlimProto.h"
#include "Platform/Foundation/Log.h"

namespace hv {

std::optional<ServerSwitchCommand> ServerSwitchCommand::parse(std::span<const uint8_t> frame) {
    // Longer frames pass; what follows the address is not read.
    if (frame.size() < kAddressEnd) return std::nullopt;
    ServerSwitchCommand serv;
    // Bytes 4 to 7 follow the opcode; 0, 0, 0, 2 there give 2, which endpoint() maps to the test
    // host.
    serv.address = uint32_t(PacketUtilities::unpackN4(frame.data(), 4));
    return serv;
}

std::optional<std::string> ServerSwitchCommand::endpoint(uint32_t address, const std::string& lastServer) {
    switch (address) {
    case 0:
        if (lastServer.empty()) {
            // Without a host, SqueezeController::followServ keeps its present connection and sends
            // no answer.
            HVLog("no last SC ip address stored - ignore connection request");
            return std::nullopt;
        }
        return lastServer;
    case 1:
        return HVSqueezeNetwork::liveSite().host;
    case 2:
        return HVSqueezeNetwork::testSite().host;
    default:
        return addressText(address);
    }
}

std::string ServerSwitchCommand::addressText(uint32_t wireOrder) {
    return stringWithIPData(Value::data(packNumber(wireOrder, 4))).string();
}

}  // namespace hv
