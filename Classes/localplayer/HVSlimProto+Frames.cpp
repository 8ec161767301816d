/*
 * Translates between dictionaries and the byte payloads of the protocol, with one table of
 * functions for each direction, keyed by the four-character opcode. send calls encode and adds the
 * opcode and length itself, so encoders return the payload alone. processData passes decode the
 * whole frame, opcode included, so the fields of a server frame begin at offset 4. Encoders throw
 * SlimProtoException when a field they insist on is missing or of the wrong type. Only the HELO
 * encoder touches the client's state; the others work from the dictionary alone.
 */
#include <map>

#include "Classes/localplayer/HVSlimProto.h"
#include "Classes/values/NSDataSlimProto.h"
#include "Classes/values/NSDictionarySlimProto.h"
#include "Classes/values/NSMutableDataSlimProto.h"
#include "Classes/values/NSStringSlimProto.h"
#include "Platform/Foundation/Log.h"

namespace hv {

namespace {

constexpr uint8_t kDefaultDeviceId = 12;
constexpr uint16_t kReconnectFlag = 0x4000;
// The fixed fields of strm end at this offset, counted from the opcode; whatever lies beyond is
// the request header.
constexpr size_t kStrmFixedSize = 28;
constexpr size_t kMaxHeaderSize = 1024;
constexpr size_t kServAddressEnd = 8;
constexpr size_t kSyncgroupSize = 10;

using Encoder = std::vector<uint8_t> (*)(HVSlimProto&, const Value&);
using Decoder = Value (*)(std::span<const uint8_t>);

const std::map<std::string, Encoder>& encoders() {
    // Keys must have exactly four characters, hence the two spaces after IR. HELO alone gets the
    // client, because it reads and changes capabilities_.
    static const std::map<std::string, Encoder> table{
        {"HELO", [](HVSlimProto& client, const Value& frame) { return client._encode_HELO(frame); }},
        {"STAT", [](HVSlimProto&, const Value& frame) { return HVSlimProto::_encode_STAT(frame); }},
        {"IR  ", [](HVSlimProto&, const Value& frame) { return HVSlimProto::_encode_IR(frame); }},
        {"RESP", [](HVSlimProto&, const Value& frame) { return HVSlimProto::_encode_RESP(frame); }},
        {"BODY", [](HVSlimProto&, const Value& frame) { return HVSlimProto::_encode_BODY(frame); }},
        {"DSCO", [](HVSlimProto&, const Value& frame) { return HVSlimProto::_encode_DSCO(frame); }},
    };
    return table;
}

const std::map<std::string, Decoder>& decoders() {
    static const std::map<std::string, Decoder> table{
        {"strm", &HVSlimProto::_decode_strm}, {"cont", &HVSlimProto::_decode_cont},
        {"audg", &HVSlimProto::_decode_audg}, {"aude", &HVSlimProto::_decode_aude},
        {"dsco", &HVSlimProto::_decode_dsco}, {"serv", &HVSlimProto::_decode_serv},
        {"http", &HVSlimProto::_decode_http}, {"body", &HVSlimProto::_decode_body},
    };
    return table;
}

uint32_t number(std::span<const uint8_t> frame, size_t position, size_t length) {
    return unpackNumberFromPosition(frame, position, length);
}

// A present number field; a missing one is the status source's fault.
uint32_t requiredNumber(const Value& frame, const char* key, const char* message) {
    // Casting to 32 bits keeps the low half of a larger number, so a count above 4294967295 wraps
    // instead of failing.
    Value field = frame.objectForKey(key);
    if (!field.isNumber()) throw SlimProtoException(message);
    return uint32_t(field.longLongValue());
}

// An optional number field: absent is 0, anything but a number a fault.
uint32_t optionalNumber(const Value& frame, const char* key, const char* message) {
    Value field = frame.objectForKey(key);
    if (!field) return 0;
    if (!field.isNumber()) throw SlimProtoException(message);
    return uint32_t(field.longLongValue());
}

}  // namespace

// No value means that the opcode has no encoder, and send then takes the payload from the frame's
// "data". An empty vector is a real result and is sent as a frame of length 0.
std::optional<std::vector<uint8_t>> HVSlimProto::encode(const std::string& opcode, const Value& frame) {
    auto found = encoders().find(opcode);
    if (found == encoders().end()) return std::nullopt;
    return found->second(*this, frame);
}

// Nil tells processData that there is nothing decoded, and it passes the raw frame on under
// "data".
Value HVSlimProto::decode(const std::string& opcode, std::span<const uint8_t> frame) {
    auto found = decoders().find(opcode);
    return found == decoders().end() ? Value() : found->second(frame);
}

// ---- client frames ----

std::vector<uint8_t> HVSlimProto::_encode_HELO(const Value& frame) {
    Value mac = MACData(frame.objectForKey("mac").str());
    Value uuid = UUIDData(frame.objectForKey("uuid").stringValue());
    std::vector<uint8_t> payload;
    // If either identity fails to convert, the payload stays empty; no exception is thrown.
    if (mac && uuid) {
        uint8_t deviceId = uint8_t(frame.objectForKey("deviceID").intValue());
        // A deviceID of 0 is replaced by the default, 12. The number is cut to one byte before the
        // test, so 256 counts as 0 too.
        payload.push_back(deviceId ? deviceId : kDefaultDeviceId);
        payload.push_back(0);  // revision
        payload.insert(payload.end(), mac.bytes().begin(), mac.bytes().end());
        payload.insert(payload.end(), uuid.bytes().begin(), uuid.bytes().end());
        appendPackedNumber(payload, frame.objectForKey("reconnect").boolValue() ? kReconnectFlag : 0, 2);
        appendPackedNumber(payload, 0, 8);  // bytes received
        appendString(payload, "EN");
        // The capabilities close the payload as text, "name=value" pairs joined by commas, and
        // have no length field of their own.
        appendString(payload, componentsJoinedByString(capabilities_, ",", "="));
    }
    // The sync group is announced to the next server only.
    capabilities_.removeObjectForKey(Value("SyncgroupID"));
    return payload;
}

std::vector<uint8_t> HVSlimProto::_encode_STAT(const Value& frame) {
    Value event = frame.objectForKey("event");
    // The event fills a field of exactly four bytes; another length would shift every field after
    // it. dispatch meets this rule by passing the opcode itself as the event.
    if (!event.isString() || event.str().size() != 4)
        throw SlimProtoException("SlimProto:_encode_STAT event missing or wrong size");
    // The required fields are all read before the payload is begun, so a status that lacks one of
    // them throws here and no frame is written.
    uint32_t decodeSize = requiredNumber(frame, "decodeSize", "SlimProto:_encode_STAT missing decodeSize");
    uint32_t decodeFull = requiredNumber(frame, "decodeFull", "SlimProto:_encode_STAT missing decodeFull");
    uint32_t receivedL = requiredNumber(frame, "bytesReceivedL", "SlimProto:_encode_STAT missing bytesReceivedL");
    uint32_t receivedH = requiredNumber(frame, "bytesReceivedH", "SlimProto:_encode_STAT missing bytesReceivedH");
    uint32_t jiffies = requiredNumber(frame, "elapsed_jiffies", "SlimProto:_encode_STAT missing elapsed_jiffied");
    uint32_t outputSize = requiredNumber(frame, "outputSize", "SlimProto:_encode_STAT missing outputSize");
    uint32_t outputFull = requiredNumber(frame, "outputFull", "SlimProto:_encode_STAT missing outputFull");
    uint32_t elapsed = requiredNumber(frame, "elapsed", "SlimProto:_encode_STAT missing elapsed");
    Value signal = frame.objectForKey("signalStrength");
    std::vector<uint8_t> payload;
    payload.reserve(kStatPayloadSize);
    // The order and widths below are the wire layout, 51 bytes in all. Adding, dropping or
    // resizing a field moves everything behind it.
    appendString(payload, event.str());
    appendPackedNumber(payload, 0, 3);
    appendPackedNumber(payload, decodeSize, 4);
    appendPackedNumber(payload, decodeFull, 4);
    // The high half of the received count goes first, although it is looked up second above.
    appendPackedNumber(payload, receivedH, 4);
    appendPackedNumber(payload, receivedL, 4);
    // A missing signal strength is no fault: it is sent as 0xFFFF, which sets it apart from a
    // measured 0.
    appendPackedNumber(payload, signal.isNumber() ? signal.unsignedIntValue() : 0xFFFF, 2);
    appendPackedNumber(payload, jiffies, 4);
    appendPackedNumber(payload, outputSize, 4);
    appendPackedNumber(payload, outputFull, 4);
    // The elapsed time is sent twice, first in whole seconds and further down in milliseconds:
    // 83456 gives 83 here and 83456 there.
    appendPackedNumber(payload, elapsed / 1000, 4);
    appendPackedNumber(payload, optionalNumber(frame, "voltage", "SlimProto:_encode_STAT voltage is not a number"), 2);
    appendPackedNumber(payload, elapsed, 4);
    appendPackedNumber(payload,
                       optionalNumber(frame, "serverTimestamp", "SlimProto:_encode_STAT serverTimestamp is not a number"),
                       4);
    return payload;
}

std::vector<uint8_t> HVSlimProto::_encode_IR(const Value& frame) {
    std::vector<uint8_t> payload;
    appendPackedNumber(payload, frame.objectForKey("jiffies").unsignedIntValue(), 4);
    appendPackedNumber(payload, frame.objectForKey("format").unsignedIntValue(), 1);
    appendPackedNumber(payload, frame.objectForKey("noBits").unsignedIntValue(), 1);
    appendPackedNumber(payload, frame.objectForKey("code").unsignedIntValue(), 4);
    return payload;
}

std::vector<uint8_t> HVSlimProto::_encode_RESP(const Value& frame) {
    Value headers = frame.objectForKey("headers");
    // The header bytes go out as they are, so they have to be data already; a string is refused.
    if (!headers.isData()) throw SlimProtoException("SlimProto:_encode_RESP. No headers or no NSMutableData");
    return headers.bytes();
}

std::vector<uint8_t> HVSlimProto::_encode_BODY(const Value&) {
    HVLog("SlimProto:_encode_BODY not implemented yet");
    return {};
}

std::vector<uint8_t> HVSlimProto::_encode_DSCO(const Value& frame) {
    Value reason = frame.objectForKey("reason");
    if (!reason.isNumber()) throw SlimProtoException("SlimProto:_encode_DSCO missing reason");
    return packNumber(reason.unsignedIntValue(), 1);
}

// ---- server frames ----

Value HVSlimProto::_decode_strm(std::span<const uint8_t> frame) {
    // The header is cut at 1024 bytes, so nothing past offset 1052 is read. A frame of 100 bytes
    // gives a header of 72 bytes.
    size_t headerEnd = std::min(frame.size(), kStrmFixedSize + kMaxHeaderSize);
    std::vector<uint8_t> header;
    // A frame of 28 bytes or fewer leaves the header empty; without this test the start of the
    // range would lie beyond its end.
    if (headerEnd > kStrmFixedSize) header.assign(frame.begin() + kStrmFixedSize, frame.begin() + headerEnd);
    // Offsets count from the opcode's first byte. Single-byte fields come out as numbers, so a
    // command letter has to be compared by its character code; spdifEnable alone becomes a
    // one-character string. Byte 17 is not read.
    return Value::dictionary({
        {"command", number(frame, 4, 1)},
        {"autostart", number(frame, 5, 1)},
        {"mode", number(frame, 6, 1)},
        {"pcmSampleSize", number(frame, 7, 1)},
        {"pcmSampleRate", number(frame, 8, 1)},
        {"pcmChannels", number(frame, 9, 1)},
        {"pcmEndianness", number(frame, 10, 1)},
        {"threshold", number(frame, 11, 1)},
        {"spdifEnable", std::string(1, char(number(frame, 12, 1)))},
        {"transitionPeriod", number(frame, 13, 1)},
        {"transitionType", number(frame, 14, 1)},
        {"flags", number(frame, 15, 1)},
        {"outputThreshold", number(frame, 16, 1)},
        {"replayGain", number(frame, 18, 4)},
        {"serverPort", number(frame, 22, 2)},
        {"serverIp", number(frame, 24, 4)},
        {"header", Value::data(std::move(header))},
    });
}

Value HVSlimProto::_decode_cont(std::span<const uint8_t> frame) {
    // The text starts right behind the two-byte length at offset 9. That length is reported as
    // guid_len but does not limit what is unpacked here, and a guid that cannot be unpacked
    // becomes an empty string.
    Value guid = unpackStringFromPosition(frame, 11);
    return Value::dictionary({{"icyMetaInterval", number(frame, 4, 4)},
                              {"loop", number(frame, 8, 1)},
                              {"guid_len", number(frame, 9, 2)},
                              {"guid", guid ? guid : Value("")}});
}

// Old frames carry 9.7 gains; newer ones add the 16.16 gains and a sequence.
Value HVSlimProto::_decode_audg(std::span<const uint8_t> frame) {
    // Shifting by 9 turns 7 fraction bits into 16: a gain of 128, which is 1.0 in 9.7, becomes
    // 65536, the decoder's kUnityGain.
    Value result = Value::dictionary({{"gainL", number(frame, 4, 4) << 9}, {"gainR", number(frame, 8, 4) << 9}});
    if (frame.size() > 12) result.setObject(number(frame, 12, 1), "fixedDigital");
    if (frame.size() > 13) result.setObject(number(frame, 13, 1), "preampAtten");
    if (frame.size() > 14) {
        // These replace the shifted gains set above, so a reader of "gainL" and "gainR" gets 16.16
        // from either form of the frame.
        result.setObject(number(frame, 14, 4), "gainL");
        result.setObject(number(frame, 18, 4), "gainR");
    }
    if (frame.size() > 22) result.setObject(number(frame, 22, 4), "sequenceNumber");
    return result;
}

Value HVSlimProto::_decode_aude(std::span<const uint8_t> frame) {
    return Value::dictionary({{"enable", number(frame, 5, 1)}});
}

// There are no fields to read, but the result is a dictionary: with nil, processData would attach
// the raw bytes as "data".
Value HVSlimProto::_decode_dsco(std::span<const uint8_t>) { return Value::dictionary(); }

Value HVSlimProto::_decode_serv(std::span<const uint8_t> frame) {
    // The address takes bytes 4 to 7 and the group the ten after it. switchServer passes both on,
    // the group as a capability and the address to connectIp.
    Value syncgroup = unpackStringFromPosition(frame, kServAddressEnd, kSyncgroupSize);
    return Value::dictionary({{"serverip", number(frame, 4, 4)}, {"syncgroupid", syncgroup ? syncgroup : Value("")}});
}

Value HVSlimProto::_decode_http(std::span<const uint8_t>) {
    HVLog("SlimProto:_decode_http not implemented yet");
    return Value();
}

Value HVSlimProto::_decode_body(std::span<const uint8_t>) {
    HVLog("SlimProto:_decode_body not implemented yet");
    return Value();
}

}  // namespace hv
