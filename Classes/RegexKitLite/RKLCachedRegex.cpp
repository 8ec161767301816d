/*
 * Keeps a compiled ICU pattern beside the UTF-16 units it searches, and turns ICU's positions
 * within the set range into positions of the whole text. setToString must come before setToRange,
 * and setToRange before a search, since the range hands ICU a pointer into units_. Changing the
 * text, the range or the current match discards the remembered first match.
 */
#include "RKLCachedRegex.h"

#include <atomic>

#include "Platform/Foundation/Utf8.h"

namespace hv {

namespace {

std::atomic<uint64_t> searches{0};

}  // namespace

RKLCachedRegex::RKLCachedRegex(Value regexString, uint32_t options, std::unique_ptr<IcuRegex> regex, int captureCount)
    : regexString_(std::move(regexString)), options_(options), regex_(std::move(regex)), captureCount_(captureCount) {}

std::unique_ptr<RKLCachedRegex> RKLCachedRegex::clone(UErrorCode& status) const {
    auto regex = regex_->clone(status);
    if (!regex) return nullptr;
    return std::make_unique<RKLCachedRegex>(regexString_, options_, std::move(regex), captureCount_);
}

bool RKLCachedRegex::isSetToString(const Value& text) const {
    return setToString_.isString() && setToString_.isEqual(text);
}

void RKLCachedRegex::setToString(const Value& text) {
    if (isSetToString(text)) return;
    setToString(text, utf8ToUtf16(text.str()));
}

void RKLCachedRegex::setToString(const Value& text, std::u16string units) {
    // Detaches ICU from the old buffer before units_ is replaced, and clears setToRange_ so that
    // the same numbers on the new text are not taken as already set.
    dropText();
    setToString_ = text;
    units_ = std::move(units);
}

void RKLCachedRegex::setToRange(Range range, UErrorCode& status) {
    if (range == setToRange_) return;
    forgetMatches();
    // Cleared first, so a failed setText leaves no range recorded and the next call tries again.
    setToRange_ = Range::none();
    regex_->setText(units_.data() + range.location, int32_t(range.length), status);
    if (U_SUCCESS(status)) setToRange_ = range;
}

void RKLCachedRegex::dropText() {
    UErrorCode status = U_ZERO_ERROR;
    regex_->setText(nullptr, 0, status);
    setToString_ = Value();
    units_.clear();
    units_.shrink_to_fit();
    setToRange_ = Range::none();
    forgetMatches();
}

void RKLCachedRegex::forgetMatches() {
    firstMatchKnown_ = false;
    firstMatch_ = Range::none();
}

Range RKLCachedRegex::firstMatch(UErrorCode& status) {
    if (firstMatchKnown_) return firstMatch_;
    ++searches;
    bool found = regex_->find(0, status);
    if (U_FAILURE(status)) return Range::none();
    firstMatch_ = found ? groupRange(0, status) : Range::none();
    // A search that finds nothing is remembered too, as a known Range::none(); a failed one is
    // not.
    firstMatchKnown_ = U_SUCCESS(status);
    return firstMatch_;
}

Range RKLCachedRegex::nextMatch(UErrorCode& status) {
    // ICU moves on from its current match, which is no longer the first.
    forgetMatches();
    ++searches;
    if (!regex_->findNext(status)) return Range::none();
    return groupRange(0, status);
}

Range RKLCachedRegex::groupRange(int group, UErrorCode& status) const {
    int32_t start = regex_->start(group, status);
    int32_t end = regex_->end(group, status);
    if (U_FAILURE(status) || start < 0) return Range::none();
    // With the set range starting at 6, a group ICU places at 2 to 5 becomes location 8, length 3.
    return Range{setToRange_.location + size_t(start), size_t(end - start)};
}

std::u16string RKLCachedRegex::replaceAll(const std::u16string& replacement, int32_t& count, UErrorCode& status) {
    // Replacing moves ICU off its current match, which groupRange would otherwise read as the
    // remembered first one.
    forgetMatches();
    ++searches;
    return regex_->replaceAll(replacement, count, status);
}

std::string RKLCachedRegex::textOfRange(Range range) const {
    if (range.isNotFound() || range.length == 0) return {};
    return utf16ToUtf8(std::u16string_view(units_).substr(range.location, range.length));
}

uint64_t RKLCachedRegex::searchCount() { return searches.load(); }

}  // namespace hv
