// A server frame body (opcode first) of arbitrary bytes through both players'
// parsers: the stream command and the hand-over of the player client, the
// stream format it picks the reader by, and the decoders of the
// dictionary-driven client. None may read outside the bytes, and the two
// readings of a stream command, and of a hand-over, must agree.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Classes/localplayer/HVSlimProto.h"
#include "Classes/localplayer/StreamFormat.h"
#include "Classes/localplayer/ServerStreamCommand.h"
#include "Classes/localplayer/ServerSwitchCommand.h"
#include "Platform/Foundation/Log.h"

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

void checkStrm(std::span<const uint8_t> frame) {
    std::optional<hv::ServerStreamCommand> strm = hv::ServerStreamCommand::parse(frame);
    hv::Value decoded = hv::HVSlimProto::_decode_strm(frame);
    hv::StreamFormat::fromStrmFrame(frame);
    constexpr size_t fixedSize = hv::ServerStreamCommand::kFixedSize;
    require(strm.has_value() == (frame.size() >= fixedSize));
    size_t headerLength = frame.size() > fixedSize ? frame.size() - fixedSize : 0;
    require(decoded["header"].count() == std::min<size_t>(headerLength, 1024));
    if (!strm) return;
    require(decoded["command"].unsignedIntValue() == strm->command);
    require(decoded["replayGain"].unsignedIntValue() == strm->replayGain);
    require(decoded["serverPort"].unsignedIntValue() == strm->serverPort);
    require(strm->serverAddress.empty() == (decoded["serverIp"].unsignedIntValue() >> 24 == 0));
    require(strm->request.size() == headerLength);
}

void checkServ(std::span<const uint8_t> frame) {
    std::optional<hv::ServerSwitchCommand> serv = hv::ServerSwitchCommand::parse(frame);
    require(serv.has_value() == (frame.size() >= hv::ServerSwitchCommand::kAddressEnd));
    if (serv) require(hv::HVSlimProto::_decode_serv(frame)["serverip"].unsignedIntValue() == serv->address);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hv::LogCapture quiet(true);
    // An exact copy, so that any read past the frame is caught.
    std::vector<uint8_t> frame(data, data + size);
    checkStrm(frame);
    checkServ(frame);
    // Whatever its opcode names, as the dictionary-driven client dispatches it.
    std::string opcode(frame.begin(), frame.begin() + std::min<size_t>(frame.size(), 4));
    hv::HVSlimProto::decode(opcode, frame);
    return 0;
}
