#pragma once

#include <string>
#include <string_view>

#include "Platform/Foundation/Value.h"

namespace hv {

// Readings of MenuItem dictionaries that the menu screens share. Any thread.
class MenuValues {
public:
    // The dictionary holds the key with a value that is not the null value.
    static bool holdsValue(const Value& dictionary, const Value& key);
    // The key as the dictionary spells it, in any letter case; the key itself when absent.
    static Value keyInAnyCase(const Value& dictionary, std::string_view key);
    static Value objectForKeyInAnyCase(const Value& dictionary, std::string_view key);
    // The control cell a row's keys call for ("slider" wins over "input",
    // "selectedIndex" and "checkbox"); "" for none.
    static std::string controlCellClass(const Value& item);
    // The value as a string; "" for anything else.
    static std::string text(const Value& value);
    // What an input holds as the text it stands for: a string as it is, a
    // number as its decimal text (a time of day's seconds, 30600, reads
    // "30600"); "" for anything else.
    static std::string inputText(const Value& value);
};

}  // namespace hv
