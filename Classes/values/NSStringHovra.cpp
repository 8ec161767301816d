/*
 * Supplies small text helpers: a digest in hex, a number reading for the packers and a URL join.
 */
#include "NSStringHovra.h"

#include "Platform/Foundation/Crypto.h"
#include "Platform/Foundation/Value.h"

namespace hv {

std::string getSHA1Hash(std::string_view text) {
    auto digest = Crypto::sha1(text);
    return Crypto::hexString(digest.data(), digest.size());
}

uint32_t unsignedIntValue(std::string_view text) {
    int64_t number = Value(text).longLongValue();
    // The signed remainder keeps the minus, and the cast then wraps it: -5 gives 4294967291.
    return uint32_t(number % int64_t(0xFFFFFFFF));
}

std::string stringByAppendingURLPathComponent(std::string_view base, std::string_view component) {
    bool baseEndsInSlash = !base.empty() && base.back() == '/';
    bool componentStartsWithSlash = !component.empty() && component.front() == '/';
    std::string result(base);
    if (component == "/") {
        if (!baseEndsInSlash) result += '/';
    } else if (baseEndsInSlash && componentStartsWithSlash) {
        result += component.substr(1);
    } else if (!baseEndsInSlash && !componentStartsWithSlash) {
        // An empty component also comes here when the base has no closing slash, so "a" and ""
        // give "a/".
        result += '/';
        result += component;
    } else {
        result += component;
    }
    return result;
}

}  // namespace hv
