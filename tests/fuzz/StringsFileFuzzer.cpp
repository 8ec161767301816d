// The strings file reader on arbitrary bytes: it must never read outside the
// text, and whatever it stores must be well-formed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Classes/values/NSDictionaryHovra.h"
#include "Platform/Foundation/Utf8.h"

namespace {

// The trap ends the process, which the fuzzer records as a crash together with the input that led
// there.
void require(bool condition) {
    if (!condition) __builtin_trap();
}

bool isCleanText(const hv::Value& text) {
    return text.isString() && hv::isValidUtf8(text.str()) && text.str().find('\n') == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hv::Value strings = hv::dictionaryFromTabSeparatedText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (strings.isNil()) return 0;
    // Text that yields no entry has to come back as nil, so an empty dictionary, outer or inner,
    // counts as a failure.
    require(strings.isDictionary() && strings.count() > 0);
    for (const auto& [token, entries] : strings.entries()) {
        // The separators differ by place: '#' is barred from tokens and texts but may stand in a
        // key, while the tab is barred from keys alone.
        require(isCleanText(token) && !token.str().empty() && token.str().find('#') == std::string_view::npos);
        require(entries.isDictionary() && entries.count() > 0);
        for (const auto& [key, text] : entries.entries()) {
            require(isCleanText(key) && !key.str().empty() && key.str().find('\t') == std::string_view::npos);
            require(isCleanText(text) && text.str().find('#') == std::string_view::npos);
        }
    }
    return 0;
}
