/*
 * Turns ICU status codes into error objects and exceptions. Each report starts from the dictionary
 * made by rkl_errorUserInfo, to which the builders add a failure reason and a description, and for
 * compile errors the parse position.
 */
#include "RKLRegexErrors.h"

#include <unicode/ustring.h>

#include <cstdio>

#include "Platform/Foundation/Utf8.h"

namespace hv {

namespace {

// Formats in two passes: the first snprintf writes nothing and returns the length needed, the
// second fills a string of that size. A negative length, meaning a formatting error, gives an
// empty string.
std::string formatted(const char* pattern, auto... arguments) {
    int length = std::snprintf(nullptr, 0, pattern, arguments...);
    std::string text(size_t(length > 0 ? length : 0), '\0');
    // The extra 1 makes room for the terminator, which lands on the string's own closing null.
    std::snprintf(text.data(), text.size() + 1, pattern, arguments...);
    return text;
}

std::string icuDescription(UErrorCode status) {
    return formatted("ICU regular expression error #%d, %s.", int(status), u_errorName(status));
}

// ICU null-terminates its context buffers, so the length is counted here and not taken from the
// array size.
std::string contextText(const char16_t* units) {
    return utf16ToUtf8(std::u16string_view(units, size_t(u_strlen(units))));
}

}  // namespace

Value rkl_rangeValue(Range range) { return Value::array({Value(range.location), Value(range.length)}); }

Value rkl_errorUserInfo(UErrorCode status, const Value& regex, uint32_t options) {
    return Value::dictionary({
        {RKLICURegexRegexErrorKey, regex.isString() ? regex : Value("<NULL regex>")},
        {RKLICURegexRegexOptionsErrorKey, Value(options)},
        {RKLICURegexErrorCodeErrorKey, Value(int(status))},
        {RKLICURegexErrorNameErrorKey, Value(u_errorName(status))},
    });
}

ErrorPtr rkl_compileError(UErrorCode status, const UParseError& parseError, const Value& regex, uint32_t options) {
    Value info = rkl_errorUserInfo(status, regex, options);
    std::string name = u_errorName(status);
    if (parseError.line != -1) {
        std::string before = contextText(parseError.preContext);
        std::string after = contextText(parseError.postContext);
        info.setObject(Value(parseError.line), RKLICURegexLineErrorKey);
        info.setObject(Value(parseError.offset), RKLICURegexOffsetErrorKey);
        info.setObject(Value(before), RKLICURegexPreContextErrorKey);
        info.setObject(Value(after), RKLICURegexPostContextErrorKey);
        info.setObject(Value(formatted("The error %s occurred at line %d, column %d: %s<<HERE>>%s", name.c_str(),
                                       int(parseError.line), int(parseError.offset), before.c_str(), after.c_str())),
                       Error::kLocalizedFailureReasonKey);
    } else {
        info.setObject(Value("The error " + name + " occurred."), Error::kLocalizedFailureReasonKey);
    }
    info.setObject(Value("There was an error compiling the regular expression."), Error::kLocalizedDescriptionKey);
    return std::make_shared<Error>(RKLICURegexErrorDomain, int64_t(status), info);
}

RKLException rkl_icuException(std::string_view method, UErrorCode status, Value userInfo) {
    // The same text serves as the exception's message and as the localized description, so both
    // name the status.
    std::string description = icuDescription(status);
    userInfo.setObject(Value("The error " + std::string(u_errorName(status)) + " occurred."),
                       Error::kLocalizedFailureReasonKey);
    userInfo.setObject(Value(description), Error::kLocalizedDescriptionKey);
    return RKLException(RKLException::kICURegexException, method, description, userInfo);
}

ErrorPtr rkl_enumerationError(UErrorCode status, Value userInfo) {
    userInfo.setObject(Value("The error " + std::string(u_errorName(status)) + " occurred."),
                       Error::kLocalizedFailureReasonKey);
    // The description stays general here; the status name is found in the failure reason and the
    // number in the error's code.
    userInfo.setObject(Value("An unexpected error occurred."), Error::kLocalizedDescriptionKey);
    return std::make_shared<Error>(RKLICURegexErrorDomain, int64_t(status), userInfo);
}

}  // namespace hv
