// The UDAP packet parsers on arbitrary datagrams: they must never read
// outside the bytes, and what they report must agree with the bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Classes/server/HVUDAP.h"
#include "Platform/Foundation/Log.h"

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

// The byte at a position, 0 beyond the end (as the parsers count it).
unsigned byteAt(std::span<const uint8_t> bytes, size_t position) {
    return position < bytes.size() ? bytes[position] : 0;
}

void checkParsed(const hv::Value& parsed, std::span<const uint8_t> bytes) {
    unsigned method = byteAt(bytes, 25) << 8 | byteAt(bytes, 26);
    require(parsed["uapMethodId"].unsignedIntValue() == method);
    // A method is named only once both bytes of its code arrived.
    require(!parsed["uapMethod"] || bytes.size() >= hv::HVUDAP::kHeaderLength);
    bool reply = byteAt(bytes, 20) == 0;
    require(!parsed["ucp"] || (reply && (method == 1 || method == 2 || method == 9)));
    if (hv::Value ucp = parsed["ucp"]) {
        for (const auto& [key, value] : ucp.entries())
            require(value.isString() && value.str().size() <= bytes.size() - hv::HVUDAP::kHeaderLength);
    }
    if (hv::Value uuid = parsed["uuid"]) {
        require(reply && method == 11);
        require(uuid.str().size() == 2 * byteAt(bytes, 28) && 30 + byteAt(bytes, 28) <= bytes.size());
    }
    if (hv::Value data = parsed["data"]) {
        require(reply && method == 5);
        for (const auto& [key, value] : data.entries()) {
            const hv::HVUDAP::SetupField* field = hv::HVUDAP::setupField(key.str());
            require(field && value.isData() && value.count() == field->length);
        }
    }
    // "source" only from a MAC (six bytes) or an IPv4 address (four).
    unsigned sourceType = byteAt(bytes, 8) << 8 | byteAt(bytes, 9);
    require(!parsed["source"] || ((sourceType == 1 && bytes.size() >= 16) || (sourceType == 2 && bytes.size() >= 14)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hv::LogCapture quiet(true);
    // An exact copy, so that any read past the datagram is caught.
    std::vector<uint8_t> datagram(data, data + size);
    checkParsed(hv::HVUDAP::parseUdap(datagram), datagram);
    return 0;
}
