#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Value.h"

namespace hv {

// The UDAP packet codec: the requests this program sends to network music
// receivers and the fields of what they send back. Packets are big-endian: a
// 27-byte header (addresses, sequence number, UDAP type and flag, UAP class,
// method code), then the method's data. It works on bytes alone and holds no
// state. The parsers and tables may be used on any thread; the builders read
// the device's MAC from the application state, so they are main thread only.
class UdapPacket {
public:
    // Fixed fields of every packet.
    static constexpr size_t kHeaderLength = 27;  // up to and with the method code
    static constexpr uint16_t kUdapType = 0xC001;
    static constexpr uint32_t kUapClass = 0x00010001;

    enum Method : uint16_t {
        MethodDiscover = 1,
        MethodGetIP = 2,
        MethodSetIP = 3,
        MethodReset = 4,
        MethodGetData = 5,
        MethodSetData = 6,
        MethodError = 7,
        MethodCredentialsError = 8,
        MethodAdvancedDiscover = 9,
        MethodGetUUID = 11,
    };
    enum AddressType : uint8_t {
        AddressRaw = 0,
        AddressMAC = 1,
        AddressIPv4 = 2,
    };
    // Offset and length of one field of a receiver's configuration data.
    struct SetupField {
        const char* name;
        uint16_t offset;
        uint16_t length;
    };

    // ---- building ----

    // The 25 header bytes before the method code, then the data (which starts
    // with the 2-byte method code). The destination is a receiver's MAC text,
    // or empty for every receiver. Empty (no packet) when the destination is
    // not a MAC text: a packet meant for one receiver must not reach them all.
    static std::vector<uint8_t> createUdap(const std::string& destination, uint16_t sequenceNumber,
                                           const std::vector<uint8_t>& data);
    static std::vector<uint8_t> createDiscover(const std::string& destination, uint16_t sequenceNumber);
    static std::vector<uint8_t> createAdvancedDiscover(const std::string& destination, uint16_t sequenceNumber);
    static std::vector<uint8_t> createGetUUID(const std::string& destination, uint16_t sequenceNumber);
    // A "set_data" packet: params maps set-up field names ("server_address",
    // "slimserver_address", ...) to their value as data, in the dictionary's
    // order. Each value fills its field exactly: left-aligned and padded with
    // zeros; a value longer than the field, or one that is not data, is
    // written as zeros. Names that are no set-up field are left out (logged).
    static std::vector<uint8_t> createSetData(const std::string& destination, uint16_t sequenceNumber,
                                              const Value& params);
    // The 4 bytes of a dotted IPv4 text of exactly four decimal parts of at
    // most 255; four zero bytes for any other text.
    static std::vector<uint8_t> parseIP(const std::string& text);

    // ---- parsing ----

    // The fields of a received packet as a dictionary: "destType", "dest",
    // "sourceType", "source", "seqno", "udapType", "udapFlag", "uapClass",
    // "uapMethodId", "uapMethod", and for a reply (flag 0) the part of its
    // method's parser. Never reads outside the bytes: a short packet gives the
    // fields that fit, missing number bytes count as 0.
    static Value parseUdap(std::span<const uint8_t> packet);
    // Reply parsers, reading the method data from offset 27 into the parsed
    // dictionary: "ucp" (discovery fields by name), "uuid" (upper-case hex
    // text) and "data" (configuration fields by name, as data).
    static void parseDiscover(Value& parsed, std::span<const uint8_t> packet);
    static void parseGetUUID(Value& parsed, std::span<const uint8_t> packet);
    static void parseGetData(Value& parsed, std::span<const uint8_t> packet);

    // ---- tables ----

    // The method's name; empty for a code without one.
    static std::string methodName(uint16_t code);
    // The name of a discovery field code; empty for a code without one.
    static std::string discoveryFieldName(uint8_t code);
    // The set-up field of that name, or of that offset and length; nullptr
    // when there is none.
    static const SetupField* setupField(std::string_view name);
    static const SetupField* setupField(uint16_t offset, uint16_t length);
};

}  // namespace hv
