// The streaming connection's response reader on arbitrary bytes in arbitrary
// pieces: it must never crash or hold more than its bounds, must say nothing
// after an error, and must make the same responses and messages however the
// same bytes are cut.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Classes/JSON/NSObject_ZBJSON.h"
#include "Classes/server/HVStreamResponseReader.h"
#include "Platform/Foundation/Log.h"

namespace {

using Reader = hv::HVStreamResponseReader;
using Kind = Reader::Event::Kind;

void require(bool condition) {
    if (!condition) __builtin_trap();
}

// Responses, messages and errors as comparable text (error texts may name the
// fault differently depending on where the bytes were cut).
std::string outline(const std::vector<Reader::Event>& events) {
    std::string text;
    for (const auto& event : events) {
        switch (event.kind) {
        case Kind::Response: text += "R" + std::to_string(event.response->statusCode()) + ";"; break;
        case Kind::Message: text += "M" + hv::JSONFragment(event.message).value_or("?") + ";"; break;
        case Kind::Error: text += "E;"; break;
        }
    }
    return text;
}

// Cut into pieces of 1 to 64 bytes drawn from the seed, or whole without one.
std::vector<Reader::Event> read(const uint8_t* data, size_t size, std::optional<uint32_t> seed, bool end) {
    Reader reader;
    std::vector<Reader::Event> events;
    size_t offset = 0;
    while (offset < size) {
        size_t piece = size - offset;
        if (seed) {
            *seed = *seed * 1103515245u + 12345u;
            piece = std::min(piece, size_t(1 + (*seed >> 16) % 64));
        }
        bool wasFailed = reader.failed();
        auto more = reader.append(data + offset, piece);
        require(!wasFailed || more.empty());
        require(reader.bufferedBytes() <= Reader::kMaxBodyLength + Reader::kMaxLineLength);
        events.insert(events.end(), more.begin(), more.end());
        offset += piece;
    }
    if (end) {
        auto last = reader.finish();
        events.insert(events.end(), last.begin(), last.end());
        require(reader.bufferedBytes() == 0);
    }
    size_t errors = 0;
    for (const auto& event : events) errors += event.kind == Kind::Error;
    require(errors <= 1);
    require(errors == 0 || events.back().kind == Kind::Error);
    return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    hv::LogCapture quiet(true);
    uint32_t seed = uint32_t(data[0]) << 8 | data[1];
    bool end = data[2] & 1;
    data += 3;
    size -= 3;
    std::string whole = outline(read(data, size, std::nullopt, end));
    require(outline(read(data, size, seed, end)) == whole);
    return 0;
}
