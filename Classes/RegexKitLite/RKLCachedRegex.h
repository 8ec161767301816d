#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Classes/RegexKitLite/IcuRegex.h"
#include "Platform/Foundation/Range.h"
#include "Platform/Foundation/Value.h"

namespace hv {

// One compiled pattern and the text it is currently set to. The text's UTF-16
// units stay with the entry while the same text is searched again, and the
// first match of the set range is remembered, so a test followed by an
// extraction on the same text converts and searches once.
//
// Not thread-safe: cache entries are used under the cache's lock, clones by
// the one enumeration that owns them.
class RKLCachedRegex {
public:
    RKLCachedRegex(Value regexString, uint32_t options, std::unique_ptr<IcuRegex> regex, int captureCount);

    // A private copy of the compiled pattern, not set to any text; nullptr
    // (with status) when ICU cannot copy it.
    std::unique_ptr<RKLCachedRegex> clone(UErrorCode& status) const;

    const Value& regexString() const { return regexString_; }
    uint32_t options() const { return options_; }
    int captureCount() const { return captureCount_; }

    // The text: kept when it is the one already set (same string, or equal
    // text), converted otherwise.
    void setToString(const Value& text);
    // Takes a text whose units the caller already has.
    void setToString(const Value& text, std::u16string units);
    bool isSetToString(const Value& text) const;
    const std::u16string& units() const { return units_; }
    // Hands ICU the units of the range only (positions of the whole text);
    // the range must lie within the text.
    void setToRange(Range range, UErrorCode& status);
    Range setRange() const { return setToRange_; }
    // Forgets the text and hands ICU an empty one.
    void dropText();

    // The first match of the set range (remembered while nothing else is
    // searched), then each following one; Range::none() when there is none.
    Range firstMatch(UErrorCode& status);
    Range nextMatch(UErrorCode& status);
    // A group of the current match, none when it took no part.
    Range groupRange(int group, UErrorCode& status) const;
    // The set range with every match replaced by the template.
    std::u16string replaceAll(const std::u16string& replacement, int32_t& count, UErrorCode& status);

    // The text of a range of the set text.
    std::string textOfRange(Range range) const;

    // Searches made by the engine so far in the process, for tests.
    static uint64_t searchCount();

private:
    void forgetMatches();

    Value regexString_;
    uint32_t options_;
    std::unique_ptr<IcuRegex> regex_;
    int captureCount_;

    Value setToString_;
    std::u16string units_;
    Range setToRange_ = Range::none();
    bool firstMatchKnown_ = false;
    Range firstMatch_ = Range::none();
};

}  // namespace hv
