/*
 * Builds and reads UDAP packets, the binary messages used to discover and set up devices. The
 * create functions put a method number and its parameters behind the header that createUdap
 * writes; parseUdap goes the other way, turning header fields into a dictionary and passing the
 * rest to a parser chosen by method. Both directions share the tables below: numbers index the
 * name tables, and the set-up fields are found by name when writing and by offset and length when
 * reading. A change to a position or table must therefore suit both directions.
 */
#include "Classes/server/UdapPacket.h"

#include <algorithm>
#include <array>

#include "Classes/values/NSDataSlimProto.h"
#include "Classes/values/NSMutableDataSlimProto.h"
#include "Classes/values/NSStringSlimProto.h"
#include "Classes/appstate/DeviceIdentity.h"
#include "Platform/Foundation/Log.h"

namespace hv {

namespace {

constexpr size_t kMACLength = 6;
constexpr size_t kCredentialsLength = 32;

// Byte positions of the packet header.
constexpr size_t kDestTypeAt = 0;
constexpr size_t kDestAt = 2;
constexpr size_t kSourceTypeAt = 8;
constexpr size_t kSourceAt = 10;
constexpr size_t kSeqnoAt = 16;
constexpr size_t kUdapTypeAt = 18;
constexpr size_t kFlagAt = 20;
constexpr size_t kUapClassAt = 21;
// The method number is the start of the data that createUdap appends, after 1+1+6+1+1+6+2+2+1+4 =
// 25 bytes.
constexpr size_t kMethodAt = 25;

// Indexed by method number, so the order is fixed. An empty name marks a number without a name,
// and parseUdap treats it like one beyond the table.
constexpr std::array<const char*, 12> kMethodNames = {
    "", "discover", "get_ip", "set_ip", "reset", "get_data", "set_data", "error", "credentials_error",
    "adv_discover", "", "get_uuid"};

// Indexed by the code byte of a discovery field; parseDiscover steps over codes whose name is
// empty.
constexpr std::array<const char*, 14> kDiscoveryFieldNames = {
    "", "", "name", "type", "use_dhcp", "ip_addr", "subnet_mask", "gateway_addr", "", "firmware_rev",
    "hardware_rev", "device_id", "device_status", "uuid"};

// Name, offset and length in bytes of each set-up field. The hostname, for example, takes 33 bytes
// from 17, so it ends just before bridging at 50.
constexpr std::array<UdapPacket::SetupField, 22> kSetupFields = {{
    {"lan_ip_mode", 4, 1},
    {"lan_network_address", 5, 4},
    {"lan_subnet_mask", 9, 4},
    {"lan_gateway", 13, 4},
    {"hostname", 17, 33},
    {"bridging", 50, 1},
    {"interface", 52, 1},
    {"primary_dns", 59, 4},
    {"secondary_dns", 67, 4},
    {"server_address", 71, 4},
    {"slimserver_address", 79, 4},
    {"wireless_mode", 173, 1},
    {"SSID", 183, 33},
    {"channel", 216, 1},
    {"region_id", 218, 1},
    {"keylen", 220, 1},
    {"wep_key", 222, 13},
    {"wepon", 274, 1},
    {"wpa_cipher", 275, 1},
    {"wpa_mode", 276, 1},
    {"wpa_enabled", 277, 1},
    {"wpa_psk", 278, 64},
}};

// Each packet's data begins with these two bytes, and parseUdap reads them back at kMethodAt.
std::vector<uint8_t> methodData(uint16_t method) { return packNumber(method, 2); }

// The address of a header field as text, by its type: nil for a type that
// names no address, or when the packet is too short to hold it.
Value addressText(std::span<const uint8_t> packet, uint8_t type, size_t position) {
    switch (type) {
    case UdapPacket::AddressRaw: return Value(unpackHexStringFromPosition(packet, position, kMACLength));
    case UdapPacket::AddressMAC: return stringWithMACData(Value::data(packet.data(), packet.size()), position);
    case UdapPacket::AddressIPv4: return stringWithIPData(Value::data(packet.data(), packet.size()), position);
    default: return Value();
    }
}

void logUnknownAddressType(uint32_t type) { HVLog("UDAP Error: unknown address type: %d", int(type)); }

}  // namespace

// ---- building ----

std::vector<uint8_t> UdapPacket::createUdap(const std::string& destination, uint16_t sequenceNumber,
                                            const std::vector<uint8_t>& data) {
    // An empty destination addresses every device: the MAC is all zeros, and the first header byte
    // is set to 1 below.
    Value destinationMAC = destination.empty() ? Value::data(std::vector<uint8_t>(kMACLength, 0))
                                               : MACData(destination);
    if (!destinationMAC) {
        HVLog("UDAP Error: not a MAC address: %s", destination.c_str());
        // An empty vector is the sign of failure, and the other create functions pass it on as it
        // is.
        return {};
    }
    Value sourceMAC = MACData(DeviceIdentity::MAC());
    // An unknown MAC of this device does not stop the packet: zeros take its place and keep the
    // later fields at their positions.
    if (!sourceMAC) sourceMAC = Value::data(std::vector<uint8_t>(kMACLength, 0));

    std::vector<uint8_t> packet;
    packet.reserve(kHeaderLength + data.size());
    appendPackedNumber(packet, destination.empty() ? 1 : 0, 1);
    appendPackedNumber(packet, AddressMAC, 1);
    packet.insert(packet.end(), destinationMAC.bytes().begin(), destinationMAC.bytes().end());
    appendPackedNumber(packet, 0, 1);
    appendPackedNumber(packet, AddressMAC, 1);
    packet.insert(packet.end(), sourceMAC.bytes().begin(), sourceMAC.bytes().end());
    appendPackedNumber(packet, sequenceNumber, 2);
    appendPackedNumber(packet, kUdapType, 2);
    // The flag byte. parseUdap reads parameters only behind a flag of 0, so a packet built here
    // would be parsed no further than its method name.
    appendPackedNumber(packet, 1, 1);
    appendPackedNumber(packet, kUapClass, 4);
    packet.insert(packet.end(), data.begin(), data.end());
    return packet;
}

std::vector<uint8_t> UdapPacket::createDiscover(const std::string& destination, uint16_t sequenceNumber) {
    return createUdap(destination, sequenceNumber, methodData(MethodDiscover));
}

std::vector<uint8_t> UdapPacket::createAdvancedDiscover(const std::string& destination, uint16_t sequenceNumber) {
    return createUdap(destination, sequenceNumber, methodData(MethodAdvancedDiscover));
}

std::vector<uint8_t> UdapPacket::createGetUUID(const std::string& destination, uint16_t sequenceNumber) {
    return createUdap(destination, sequenceNumber, methodData(MethodGetUUID));
}

std::vector<uint8_t> UdapPacket::createSetData(const std::string& destination, uint16_t sequenceNumber,
                                               const Value& params) {
    // The items are built apart because their count stands before them in the packet and is known
    // only after the loop.
    std::vector<uint8_t> items;
    uint16_t count = 0;
    if (params.isDictionary()) {
        for (const auto& [key, value] : params.entries()) {
            const SetupField* field = key.isString() ? setupField(key.str()) : nullptr;
            if (!field) {
                HVLog("UDAP Error: no set-up field named %s", logSafe(key.description()).c_str());
                // An unknown name is left out and not counted, so the count matches the items that
                // follow.
                continue;
            }
            appendPackedNumber(items, field->offset, 2);
            appendPackedNumber(items, field->length, 2);
            // An item always has the field's full length. A hostname of 5 bytes is sent as offset
            // 17, length 33, the 5 bytes and 28 zeros, 37 bytes in all. A value that is no data,
            // or is longer than the field, leaves the zeros in place.
            std::vector<uint8_t> fieldBytes(field->length, 0);
            if (value.isData() && value.count() <= field->length)
                std::copy(value.bytes().begin(), value.bytes().end(), fieldBytes.begin());
            items.insert(items.end(), fieldBytes.begin(), fieldBytes.end());
            ++count;
        }
    }
    std::vector<uint8_t> data = methodData(MethodSetData);
    // The 32 zero bytes keep the count at its place, 34 bytes into the data.
    data.resize(data.size() + kCredentialsLength, 0);
    appendPackedNumber(data, count, 2);
    data.insert(data.end(), items.begin(), items.end());
    return createUdap(destination, sequenceNumber, data);
}

std::vector<uint8_t> UdapPacket::parseIP(const std::string& text) {
    std::vector<uint8_t> bytes;
    std::string_view rest = text;
    while (bytes.size() < 4) {
        size_t dot = rest.find('.');
        std::string_view part = rest.substr(0, dot);
        bool decimal = !part.empty() && part.size() <= 3 &&
                       std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
        // 256 stands for a part that is no number, so one range check rejects both cases; the
        // limit of three digits keeps std::stoi within its range.
        int number = decimal ? std::stoi(std::string(part)) : 256;
        bool last = bytes.size() == 3;
        // Each part but the fourth must be followed by a dot, and the fourth must not: "10.0.0"
        // fails at its third part, "1.2.3.4.5" at its fourth.
        if (number > 255 || last != (dot == std::string_view::npos)) return std::vector<uint8_t>(4, 0);
        bytes.push_back(uint8_t(number));
        if (!last) rest.remove_prefix(dot + 1);
    }
    return bytes;
}

// The result is always a dictionary, filled as far as the packet allows: an unnamed method ends it
// after "uapMethodId", and a flag other than 0 after "uapMethod". Callers must check for the keys
// they need.
Value UdapPacket::parseUdap(std::span<const uint8_t> packet) {
    Value parsed = Value::dictionary();
    uint32_t destType = unpackNumberFromPosition(packet, kDestTypeAt, 2);
    parsed.setObject(Value(destType), "destType");
    // The destination's type is in the low byte; the high one is its broadcast flag.
    if (Value dest = addressText(packet, uint8_t(destType), kDestAt)) {
        parsed.setObject(dest, "dest");
    } else if (uint8_t(destType) > AddressIPv4) {
        // Only a type above AddressIPv4 is logged; an address cut off by a short packet just
        // leaves "dest" out.
        logUnknownAddressType(destType);
    }
    uint32_t sourceType = unpackNumberFromPosition(packet, kSourceTypeAt, 2);
    parsed.setObject(Value(sourceType), "sourceType");
    // The whole two-byte number is compared here, with no flag masked off as for the destination,
    // and a raw address is not read.
    if (sourceType == AddressMAC || sourceType == AddressIPv4) {
        if (Value source = addressText(packet, uint8_t(sourceType), kSourceAt)) parsed.setObject(source, "source");
    } else {
        logUnknownAddressType(sourceType);
    }
    parsed.setObject(Value(unpackNumberFromPosition(packet, kSeqnoAt, 2)), "seqno");
    parsed.setObject(Value(unpackNumberFromPosition(packet, kUdapTypeAt, 2)), "udapType");
    uint32_t flag = unpackNumberFromPosition(packet, kFlagAt, 1);
    parsed.setObject(Value(flag), "udapFlag");
    parsed.setObject(Value(unpackHexStringFromPosition(packet, kUapClassAt, 4)), "uapClass");
    uint32_t method = unpackNumberFromPosition(packet, kMethodAt, 2);
    parsed.setObject(Value(method), "uapMethodId");
    std::string name = methodName(uint16_t(method));
    if (name.empty()) return parsed;
    parsed.setObject(Value(name), "uapMethod");
    if (flag != 0) return parsed;
    switch (method) {
    case MethodDiscover:
    case MethodGetIP:
    case MethodAdvancedDiscover: parseDiscover(parsed, packet); break;
    case MethodGetData: parseGetData(parsed, packet); break;
    case MethodGetUUID: parseGetUUID(parsed, packet); break;
    default: break;
    }
    return parsed;
}

void UdapPacket::parseDiscover(Value& parsed, std::span<const uint8_t> packet) {
    Value ucp = Value::dictionary();
    // Each field is a code byte, a length byte and that many bytes of text;
    // a field whose length byte is missing ends the list.
    for (size_t position = kHeaderLength; position + 2 <= packet.size();) {
        // The bytes 2, 3, 'D', 'e', 'n' give "name" the text Den and move the position on by 5.
        uint8_t code = packet[position];
        size_t length = packet[position + 1];
        position += 2;
        std::string name = discoveryFieldName(code);
        if (!name.empty()) {
            if (Value text = unpackStringFromPosition(packet, position, length)) ucp.setObject(text, Value(name));
        }
        // Added for unknown codes too, so the next field is found. A length that reaches past the
        // packet's end also ends the loop.
        position += length;
    }
    parsed.setObject(ucp, "ucp");
}

void UdapPacket::parseGetUUID(Value& parsed, std::span<const uint8_t> packet) {
    // The bytes just before and just after the length byte are not read.
    constexpr size_t lengthAt = kHeaderLength + 1;
    constexpr size_t uuidAt = kHeaderLength + 3;
    size_t length = unpackNumberFromPosition(packet, lengthAt, 1);
    // Nil (and so no "uuid") when the packet does not hold every byte.
    Value uuid = stringWithUUIDData(Value::data(packet.data(), packet.size()), uuidAt, length);
    if (uuid) parsed.setObject(uuid, "uuid");
}

void UdapPacket::parseGetData(Value& parsed, std::span<const uint8_t> packet) {
    Value data = Value::dictionary();
    size_t count = unpackNumberFromPosition(packet, kHeaderLength, 2);
    size_t position = kHeaderLength + 2;
    // The count comes from the packet and is only an upper limit: the checks below end the loop at
    // the first item that is cut off, and the fields read before it are kept.
    for (size_t i = 0; i < count; ++i) {
        if (packet.size() < position + 4) break;
        uint16_t offset = uint16_t(unpackNumberFromPosition(packet, position, 2));
        uint16_t length = uint16_t(unpackNumberFromPosition(packet, position + 2, 2));
        position += 4;
        // The check above guarantees that position is within the packet, so the unsigned
        // subtraction cannot wrap around.
        if (packet.size() - position < length) break;
        // An item whose offset and length match no table entry is left out, but its bytes are
        // still stepped over.
        if (const SetupField* field = setupField(offset, length))
            data.setObject(Value::data(packet.data() + position, length), Value(field->name));
        position += length;
    }
    parsed.setObject(data, "data");
}

// ---- tables ----

std::string UdapPacket::methodName(uint16_t code) { return code < kMethodNames.size() ? kMethodNames[code] : ""; }

std::string UdapPacket::discoveryFieldName(uint8_t code) {
    return code < kDiscoveryFieldNames.size() ? kDiscoveryFieldNames[code] : "";
}

// The pointer leads into the constant table, so it stays valid for the whole run and must not be
// freed.
const UdapPacket::SetupField* UdapPacket::setupField(std::string_view name) {
    for (const SetupField& field : kSetupFields)
        if (name == field.name) return &field;
    return nullptr;
}

// Both numbers must match: offset 17 with length 33 is the hostname, offset 17 with length 32
// gives nullptr.
const UdapPacket::SetupField* UdapPacket::setupField(uint16_t offset, uint16_t length) {
    for (const SetupField& field : kSetupFields)
        if (field.offset == offset && field.length == length) return &field;
    return nullptr;
}

}  // namespace hv
