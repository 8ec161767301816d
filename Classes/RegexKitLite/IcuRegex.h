#pragma once

#include <unicode/parseerr.h>
#include <unicode/uregex.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace hv {

// Owns one compiled ICU pattern (URegularExpression). Every uregex_ call of
// the facade goes through here; failures come back as ICU status codes, so
// the callers decide whether they become errors or exceptions. One thread at
// a time: the cache's lock, or the enumeration that owns a clone, sees to it.
class IcuRegex {
public:
    ~IcuRegex();
    IcuRegex(const IcuRegex&) = delete;
    IcuRegex& operator=(const IcuRegex&) = delete;

    // nullptr when the pattern does not compile; status and parseError say why.
    static std::unique_ptr<IcuRegex> open(std::u16string_view pattern, uint32_t flags, UParseError& parseError,
                                          UErrorCode& status);
    // A private copy of the compiled pattern, with no text set.
    std::unique_ptr<IcuRegex> clone(UErrorCode& status) const;

    int groupCount(UErrorCode& status) const;
    // The text must stay alive and unchanged until another text is set.
    void setText(const char16_t* text, int32_t length, UErrorCode& status);
    bool find(int32_t start, UErrorCode& status);
    bool findNext(UErrorCode& status);
    // Positions of a group of the current match, -1 when it took no part.
    int32_t start(int group, UErrorCode& status) const;
    int32_t end(int group, UErrorCode& status) const;

    // Replaces every match of the set text with the template (ICU's "$1"
    // syntax) and returns the result; count receives the number of matches.
    // The current match is lost afterwards. A result too long for 32-bit
    // positions ends with U_BUFFER_OVERFLOW_ERROR.
    std::u16string replaceAll(const std::u16string& replacement, int32_t& count, UErrorCode& status);

private:
    explicit IcuRegex(URegularExpression* handle) : handle_(handle) {}
    // One pass of replaceAll into a buffer of the given capacity; returns the
    // full result length, which exceeds the capacity when the buffer was short.
    int64_t replaceInto(const std::u16string& replacement, char16_t* buffer, int32_t capacity, int32_t& count,
                        UErrorCode& status);

    URegularExpression* handle_;
    int32_t textLength_ = 0;
};

}  // namespace hv
