#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "Platform/Foundation/Value.h"

namespace hv {

// Raised by the regular-expression functions for misuse by the calling code
// (a nil pattern, a range beyond the text, a capture the pattern lacks) and
// for failures of the engine while matching. A pattern that does not compile
// is not misuse: it is reported through the error argument instead.
//
// The reason names the method once, as "*** -[NSString isMatchedByRegex:]: "
// followed by the message. Any thread: it does not change once made.
class RKLException : public std::exception {
public:
    static constexpr const char* kInvalidArgumentException = "NSInvalidArgumentException";
    static constexpr const char* kRangeException = "NSRangeException";
    static constexpr const char* kInternalInconsistencyException = "NSInternalInconsistencyException";
    static constexpr const char* kICURegexException = "RKLICURegexException";

    // method: the platform's method text, e.g. "-[NSString isMatchedByRegex:]".
    RKLException(std::string name, std::string_view method, std::string_view message, Value userInfo = Value());

    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; }
    const Value& userInfo() const { return userInfo_; }
    const char* what() const noexcept override { return reason_.c_str(); }

private:
    std::string name_;
    std::string reason_;
    Value userInfo_;
};

}  // namespace hv
