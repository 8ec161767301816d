#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/Value.h"

namespace hv {

// The key of a reply lookup: a text (the common case, looked up without
// making a Value) or any Value (a number key is looked up as it is, and the
// case-insensitive forms treat it as a plain lookup). It refers to the
// caller's key, so it serves as a parameter type only. Any thread that may
// read that key.
class DictionaryKey {
public:
    DictionaryKey(const Value& key) : value_(key.isString() ? nullptr : &key), text_(key.str()) {}
    DictionaryKey(std::string_view key) : text_(key) {}
    DictionaryKey(const char* key) : text_(key) {}
    DictionaryKey(const std::string& key) : text_(key) {}

    bool isString() const { return value_ == nullptr; }
    std::string_view text() const { return text_; }
    Value lookupIn(const Value& dictionary) const;

private:
    const Value* value_ = nullptr;
    std::string_view text_;
};

// Typed reads of a server reply, which is loose about types (a count as a
// number or a numeric text, an absent value as null). The receiver may be
// anything: what is not a dictionary has no keys. None of them fails.

// The value, nil for null.
Value nonNullObjextForKey(const Value& dictionary, const DictionaryKey& key);
// A string as it is; null or missing gives nil; anything else its "%@" text.
Value stringForKey(const Value& dictionary, const DictionaryKey& key);
// A number (Booleans included), else nil.
Value numForKey(const Value& dictionary, const DictionaryKey& key);
// A number, or a new number of a string's leading integer, else nil.
Value intNumForKey(const Value& dictionary, const DictionaryKey& key);
// The int of a number or of a string's leading integer, else 0.
int intForKey(const Value& dictionary, const DictionaryKey& key);
// A number or a string, unconverted, else nil.
Value numericalForKey(const Value& dictionary, const DictionaryKey& key);
Value dictionaryForKey(const Value& dictionary, const DictionaryKey& key);
Value arrayForKey(const Value& dictionary, const DictionaryKey& key);

// The most rows a list of the system holds. A reply's row count or offset
// outside 0...kLargestListCount is not believed: lists page with them.
inline constexpr int kLargestListCount = 1000000;
// A row count or offset of a list reply: intForKey's reading (0 when it is
// missing) when it lies in 0...kLargestListCount, else nothing.
std::optional<int> listNumberForKey(const Value& dictionary, const DictionaryKey& key);
// What makes a page of a list reply unusable, in words: a count or an
// offset that listNumberForKey refuses, or rows that are no array. Empty
// when nothing does.
std::string listPageFault(const Value& page, const DictionaryKey& countKey, const DictionaryKey& loopKey);

// What a loose reply value can be read as.
// An id or a field that comes as a text or a number, as text: a number as
// its digits, anything else as "".
std::string idText(const Value& value);
// A number, or a text that reads wholly as a decimal number: an optional sign,
// digits and at most one point ("-2.5", "7.", ".5"); "", "12abc" and " 3" do not.
bool isNumberOrDecimalText(const Value& value);
// A number or any text: the values whose intValue means something (a text
// gives its leading integer, 0 when it has none).
bool answersIntValue(const Value& value);
// Whether a dictionary of check marks holds one: at least one value that
// answers boolValue (a number or a text) and reads as YES. Anything that is
// not a dictionary holds none.
bool hasSelectedBoolEntry(const Value& dictionary);

// Lookups for server menu items, whose keys vary in case: the first string
// key in the dictionary's order that equals the key ignoring case decides.
// A key that is not a string is a plain lookup.
Value objectForCaseInsensitiveKey(const Value& dictionary, const DictionaryKey& key);
Value nonNullObjextForCaseInsensitiveKey(const Value& dictionary, const DictionaryKey& key);
Value stringForCaseInsensitiveKey(const Value& dictionary, const DictionaryKey& key);

// The tab-separated strings file: token lines in the first column, each
// followed by indented "KEY<tab>text" lines; "#" starts a comment. Gives
// token -> (key -> text), or nil when the text is not UTF-8 or holds no
// token with entries. A carriage return before a line feed is dropped.
Value dictionaryFromTabSeparatedText(std::string_view text);
// The same for a file; nil when it cannot be read.
Value dictionaryFromTabSeparatedFile(const std::string& path);

}  // namespace hv
