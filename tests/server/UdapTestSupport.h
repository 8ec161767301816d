#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hv::udap_test {

// UDAP packets written out by hand, byte by byte, as receivers and the
// application put them on the wire.

using Bytes = std::vector<uint8_t>;

inline Bytes operator+(Bytes left, const Bytes& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

inline Bytes repeated(uint8_t byte, size_t count) { return Bytes(count, byte); }

inline Bytes prefix(const Bytes& bytes, size_t length) { return Bytes(bytes.begin(), bytes.begin() + length); }

// The application's MAC (set as 00:04:20:aa:bb:cc) and a receiver's.
inline const Bytes kAppMAC = {0x00, 0x04, 0x20, 0xAA, 0xBB, 0xCC};
inline const Bytes kReceiverMAC = {0x02, 0x00, 0x00, 0x0A, 0x0B, 0x0C};
inline const Bytes kUUID = {0xB1, 0x6B, 0x7A, 0xC3, 0x55, 0x40, 0x4B, 0x0E,
                            0x9C, 0x37, 0x21, 0x0F, 0x6D, 0x5E, 0x48, 0x92};
inline const char* const kUUIDText = "B16B7AC355404B0E9C37210F6D5E4892";

// A receiver's reply header: to the application's MAC from the source,
// sequence number 5.
inline Bytes header(uint16_t method, uint8_t flag = 0, uint8_t destType = 1, uint8_t sourceType = 1,
                    const Bytes& source = kReceiverMAC) {
    return Bytes{0x00, destType} + kAppMAC + Bytes{0x00, sourceType} + source +
           Bytes{0x00, 0x05, 0xC0, 0x01, flag, 0x00, 0x01, 0x00, 0x01, uint8_t(method >> 8), uint8_t(method)};
}

// One field of a discovery reply: code, length, text.
inline Bytes field(uint8_t code, const std::string& text) {
    return Bytes{code, uint8_t(text.size())} + Bytes(text.begin(), text.end());
}

// The fields of a receiver of that type waiting for set-up.
inline Bytes waitingFields(const std::string& type) {
    return field(2, "Kitchen") + field(3, type) + field(11, "7") + field(12, "wait_slimserver");
}

// A request of the application, for every receiver or for one MAC.
inline Bytes request(const Bytes& destination, uint16_t sequenceNumber, uint16_t method) {
    Bytes to = destination.empty() ? Bytes{0x01, 0x01} + repeated(0, 6) : Bytes{0x00, 0x01} + destination;
    return to + Bytes{0x00, 0x01} + kAppMAC +
           Bytes{uint8_t(sequenceNumber >> 8), uint8_t(sequenceNumber), 0xC0, 0x01, 0x01, 0x00, 0x01, 0x00, 0x01,
                 uint8_t(method >> 8), uint8_t(method)};
}

// The set-up that attaches the receiver to the account service: parameters
// "server_address" 1 and "slimserver_address" 0.0.0.1, sequence number 1.
inline Bytes accountServiceSetData() {
    return request(kReceiverMAC, 1, 6) + repeated(0, 32) + Bytes{0x00, 0x02} +
           Bytes{0x00, 0x47, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01} + Bytes{0x00, 0x4F, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01};
}

}  // namespace hv::udap_test
