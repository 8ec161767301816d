#include "IcuRegex.h"

#include <algorithm>
#include <climits>

namespace hv {

namespace {

// ICU refuses a null text pointer even for an empty text.
const char16_t kEmptyText[] = u"";

}  // namespace

IcuRegex::~IcuRegex() { uregex_close(handle_); }

std::unique_ptr<IcuRegex> IcuRegex::open(std::u16string_view pattern, uint32_t flags, UParseError& parseError,
                                         UErrorCode& status) {
    parseError.line = -1;
    parseError.offset = -1;
    parseError.preContext[0] = 0;
    parseError.postContext[0] = 0;
    const char16_t* units = pattern.empty() ? kEmptyText : pattern.data();
    URegularExpression* handle = uregex_open(units, int32_t(pattern.size()), flags, &parseError, &status);
    if (U_FAILURE(status)) {
        if (handle) uregex_close(handle);
        return nullptr;
    }
    return std::unique_ptr<IcuRegex>(new IcuRegex(handle));
}

std::unique_ptr<IcuRegex> IcuRegex::clone(UErrorCode& status) const {
    URegularExpression* handle = uregex_clone(handle_, &status);
    if (U_FAILURE(status)) {
        if (handle) uregex_close(handle);
        return nullptr;
    }
    return std::unique_ptr<IcuRegex>(new IcuRegex(handle));
}

int IcuRegex::groupCount(UErrorCode& status) const { return uregex_groupCount(handle_, &status); }

void IcuRegex::setText(const char16_t* text, int32_t length, UErrorCode& status) {
    uregex_setText(handle_, length > 0 ? text : kEmptyText, length, &status);
    textLength_ = U_SUCCESS(status) ? length : 0;
}

bool IcuRegex::find(int32_t start, UErrorCode& status) { return uregex_find(handle_, start, &status); }

bool IcuRegex::findNext(UErrorCode& status) { return uregex_findNext(handle_, &status); }

int32_t IcuRegex::start(int group, UErrorCode& status) const { return uregex_start(handle_, group, &status); }

int32_t IcuRegex::end(int group, UErrorCode& status) const { return uregex_end(handle_, group, &status); }

std::u16string IcuRegex::replaceAll(const std::u16string& replacement, int32_t& count, UErrorCode& status) {
    // Room for the common case; a longer result is measured by the first
    // pass and made by a second one.
    int64_t capacity = int64_t(textLength_) * 3 / 2 + 2 * int64_t(replacement.size()) + 16;
    capacity = std::min<int64_t>(capacity, INT32_MAX);
    std::u16string result(size_t(capacity), u'\0');
    int64_t length = replaceInto(replacement, result.data(), int32_t(capacity), count, status);
    // ICU warns that the result was not terminated when it filled the buffer
    // exactly; a second pass with room to spare is simpler than telling the
    // two apart.
    if (status == U_BUFFER_OVERFLOW_ERROR || status == U_STRING_NOT_TERMINATED_WARNING) {
        if (length + 8 > INT32_MAX) {
            status = U_BUFFER_OVERFLOW_ERROR;
            return {};
        }
        status = U_ZERO_ERROR;
        capacity = length + 8;
        result.assign(size_t(capacity), u'\0');
        length = replaceInto(replacement, result.data(), int32_t(capacity), count, status);
    }
    if (U_FAILURE(status)) return {};
    result.resize(size_t(length));
    return result;
}

int64_t IcuRegex::replaceInto(const std::u16string& replacement, char16_t* buffer, int32_t capacity, int32_t& count,
                              UErrorCode& status) {
    count = 0;
    uregex_reset(handle_, 0, &status);
    if (U_FAILURE(status)) return 0;
    char16_t* out = buffer;
    int32_t room = capacity;
    int64_t length = 0;
    // The search keeps its own status: ICU's append calls go on measuring
    // after the buffer overflowed, but a search refuses to run on a failure.
    UErrorCode findStatus = U_ZERO_ERROR;
    while (uregex_findNext(handle_, &findStatus)) {
        length +=
            uregex_appendReplacement(handle_, replacement.data(), int32_t(replacement.size()), &out, &room, &status);
        if (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR) return 0;
        ++count;
    }
    if (U_FAILURE(findStatus)) {
        status = findStatus;
        return 0;
    }
    length += uregex_appendTail(handle_, &out, &room, &status);
    return length;
}

}  // namespace hv
