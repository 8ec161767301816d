// Reads any bytes as JSON. A refused text must explain itself with the
// codec's codes; an accepted one must hold only well-formed UTF-8, write
// again, and read back from its written text as an equal value that writes
// the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Classes/JSON/ZbJsonParser.h"
#include "Classes/JSON/ZbJsonWriter.h"
#include "Platform/Foundation/Utf8.h"

namespace {

bool holdsOnlyUtf8(const hv::Value& value) {
    if (value.isString()) return hv::isValidUtf8(value.str());
    for (const auto& item : value.items())
        if (!holdsOnlyUtf8(item)) return false;
    for (const auto& [key, element] : value.entries())
        if (!key.isString() || !holdsOnlyUtf8(key) || !holdsOnlyUtf8(element)) return false;
    return true;
}

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // No limit of the caller's: the codec's own nesting limit must keep the
    // stack safe.
    hv::ZbJsonParser parser;
    parser.setMaxDepth(0);
    hv::Value value = parser.fragmentWithString(text);
    if (value.isNil()) {
        check(!parser.errorTrace().empty());
        for (const auto& error : parser.errorTrace()) check(error->code() >= 1 && error->code() <= 12);
        return 0;
    }
    check(parser.errorTrace().empty());
    check(holdsOnlyUtf8(value));

    hv::ZbJsonWriter writer;
    writer.setMaxDepth(0);
    auto written = writer.stringWithFragment(value);
    check(written.has_value());
    hv::Value again = parser.fragmentWithString(*written);
    check(!again.isNil() && again.isEqual(value));
    auto rewritten = writer.stringWithFragment(again);
    check(rewritten.has_value() && *rewritten == *written);
    return 0;
}
