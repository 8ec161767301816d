/*
 * Reads loosely typed dictionaries and parses a tab-separated strings file into nested ones. The
 * typed getters fetch through DictionaryKey::lookupIn, then keep, convert or refuse the value by
 * its kind; the case-insensitive ones search the entries instead and share the same null and text
 * conversions. The list checks build on intForKey. For the strings file, a reader object is fed
 * line by line and holds the open token until the next token line or finish() stores it.
 */
#include "NSDictionaryHovra.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/TextScan.h"
#include "Platform/Foundation/Utf8.h"
#include "Platform/Storage/FileSystem.h"

namespace hv {

Value DictionaryKey::lookupIn(const Value& dictionary) const {
    // value_ is set just for keys that are not strings; a string key goes by its text.
    return value_ ? dictionary.objectForKey(*value_) : dictionary.objectForKey(text_);
}

namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (unsigned char)c < 0x80; });
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The platform's case-insensitive comparison: full Unicode case folding,
// with a quick path for the ASCII keys servers send.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    // Both sides must be ASCII for the quick path: full folding can match texts of different
    // lengths, such as "ß" and "SS", which the size check here would reject.
    if (isAscii(a) && isAscii(b)) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
    }
    std::u16string left = utf8ToUtf16(a);
    std::u16string right = utf8ToUtf16(b);
    UErrorCode status = U_ZERO_ERROR;
    int32_t order = u_strCaseCompare(left.data(), int32_t(left.size()), right.data(), int32_t(right.size()),
                                     U_FOLD_CASE_DEFAULT, &status);
    // A failed comparison counts as not equal, so the search moves on to the next entry.
    return U_SUCCESS(status) && order == 0;
}

Value findIgnoringCase(const Value& dictionary, std::string_view key) {
    for (const auto& [candidate, value] : dictionary.entries()) {
        // The first match ends the search even when its value is null; nonNull then turns that
        // into nil without trying a later spelling of the key.
        if (candidate.isString() && equalIgnoringCase(candidate.str(), key)) return value;
    }
    return Value();
}

Value nonNull(Value value) { return value.isNull() ? Value() : value; }

Value asString(const Value& value) {
    // Nil passes through here so that a missing key stays nil and does not become the description
    // of nothing.
    if (value.isString() || value.isNil()) return value;
    if (value.isNull()) return Value();
    return Value(value.description());
}

// Token lines and entry lines of the strings file.
class StringsFileReader {
public:
    void readLine(std::string_view line) {
        // Decided on the raw line, before the comment and the surrounding blanks are cut off,
        // because the indent is what tells an entry from a token.
        bool isEntry = !line.empty() && (line.front() == ' ' || line.front() == '\t');
        // Without a "#", find gives npos and substr keeps the whole line. A "#" inside an entry's
        // text cuts the text there too.
        std::string_view content = trimmedBlanks(line.substr(0, line.find('#')));
        if (content.empty()) return;
        if (isEntry) {
            addEntry(content);
        } else {
            // The previous token has to be stored before its name and entries are replaced.
            closeToken();
            tokenName_ = std::string(content);
            token_ = Value::dictionary();
        }
    }

    Value finish() {
        closeToken();
        return result_.count() ? result_ : Value();
    }

private:
    // The first tab ends the key; the text keeps every later tab.
    void addEntry(std::string_view content) {
        size_t tab = content.find('\t');
        // Entries ahead of the first token line have no dictionary to go to and are skipped, as
        // are lines without a tab.
        if (tab == std::string_view::npos || !token_) return;
        token_.setObject(Value(content.substr(tab + 1)), Value(content.substr(0, tab)));
    }

    void closeToken() {
        // A token without entries is dropped here, which is why finish() can take an empty result
        // to mean that nothing usable was found.
        if (token_.count()) result_.setObject(token_, Value(tokenName_));
        token_ = Value();
    }

    Value result_ = Value::dictionary();
    Value token_;
    std::string tokenName_;
};

}  // namespace

bool isNumberOrDecimalText(const Value& value) {
    if (value.isNumber()) return true;
    if (!value.isString()) return false;
    std::string_view text = value.str();
    // Just one sign is removed, so "+-5" fails in the loop at its second sign.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    bool digits = false, point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // A sign or a point alone, as in "-" or ".", passes the loop but has no digit and is refused.
    return digits;
}

std::string idText(const Value& value) { return value.isString() || value.isNumber() ? value.stringValue() : ""; }

bool answersIntValue(const Value& value) { return value.isNumber() || value.isString(); }

bool hasSelectedBoolEntry(const Value& dictionary) {
    if (!dictionary.isDictionary()) return false;
    for (const Value& value : dictionary.allValues())
        if ((value.isNumber() || value.isString()) && value.boolValue()) return true;
    return false;
}

Value nonNullObjextForKey(const Value& dictionary, const DictionaryKey& key) {
    return nonNull(key.lookupIn(dictionary));
}

Value stringForKey(const Value& dictionary, const DictionaryKey& key) { return asString(key.lookupIn(dictionary)); }

Value numForKey(const Value& dictionary, const DictionaryKey& key) {
    Value value = key.lookupIn(dictionary);
    return value.isNumber() ? value : Value();
}

Value intNumForKey(const Value& dictionary, const DictionaryKey& key) {
    Value value = key.lookupIn(dictionary);
    // A string gives a number even without leading digits: "12 rows" gives 12 and "rows" gives 0.
    if (value.isString()) return Value(value.intValue());
    return value.isNumber() ? value : Value();
}

int intForKey(const Value& dictionary, const DictionaryKey& key) {
    Value value = key.lookupIn(dictionary);
    return answersIntValue(value) ? value.intValue() : 0;
}

std::optional<int> listNumberForKey(const Value& dictionary, const DictionaryKey& key) {
    int number = intForKey(dictionary, key);
    // A missing count has already become 0 and passes; -1 and 1000001 are refused.
    if (number < 0 || number > kLargestListCount) return std::nullopt;
    return number;
}

std::string listPageFault(const Value& page, const DictionaryKey& countKey, const DictionaryKey& loopKey) {
    // The offset is checked along with the caller's count key, and the first one refused is
    // reported. A count of -1 under the key "count" reads "the count -1 lies outside 0...1000000".
    for (const DictionaryKey& key : {countKey, DictionaryKey("offset")}) {
        if (!listNumberForKey(page, key))
            return "the " + std::string(key.text()) + " " + logSafe(key.lookupIn(page).description(), 40) +
                   " lies outside 0..." + std::to_string(kLargestListCount);
    }
    Value rows = loopKey.lookupIn(page);
    // Missing or null rows are accepted, so a reply that carries a count alone is no fault.
    if (rows && !rows.isNull() && !rows.isArray()) return "the " + std::string(loopKey.text()) + " is no array";
    return "";
}

Value numericalForKey(const Value& dictionary, const DictionaryKey& key) {
    Value value = key.lookupIn(dictionary);
    return answersIntValue(value) ? value : Value();
}

Value dictionaryForKey(const Value& dictionary, const DictionaryKey& key) {
    Value value = key.lookupIn(dictionary);
    return value.isDictionary() ? value : Value();
}

Value arrayForKey(const Value& dictionary, const DictionaryKey& key) {
    Value value = key.lookupIn(dictionary);
    return value.isArray() ? value : Value();
}

Value objectForCaseInsensitiveKey(const Value& dictionary, const DictionaryKey& key) {
    return key.isString() ? findIgnoringCase(dictionary, key.text()) : key.lookupIn(dictionary);
}

Value nonNullObjextForCaseInsensitiveKey(const Value& dictionary, const DictionaryKey& key) {
    return nonNull(objectForCaseInsensitiveKey(dictionary, key));
}

Value stringForCaseInsensitiveKey(const Value& dictionary, const DictionaryKey& key) {
    return asString(objectForCaseInsensitiveKey(dictionary, key));
}

Value dictionaryFromTabSeparatedText(std::string_view text) {
    if (!isValidUtf8(text)) return Value();
    StringsFileReader reader;
    while (!text.empty()) {
        // The last line may lack a line feed: find then gives npos, and the minimum takes the rest
        // of the text.
        size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // Steps over the line feed too, but not past the end. For "a\nb" it removes two
        // characters, then one, and the loop ends.
        text.remove_prefix(std::min(end + 1, text.size()));
        // Files edited on other systems end their lines in CR LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        reader.readLine(line);
    }
    return reader.finish();
}

Value dictionaryFromTabSeparatedFile(const std::string& path) {
    auto bytes = FileSystem::readFile(path);
    if (!bytes) return Value();
    return dictionaryFromTabSeparatedText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace hv
