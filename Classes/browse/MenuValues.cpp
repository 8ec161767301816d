/*
 * Reads menu item dictionaries for the menu screens: finds keys whatever their letter case, picks
 * a control cell from the keys a row holds, and turns values into text. Nothing is kept between
 * calls, and the type of a value is checked before it is read.
 */
#include "MenuValues.h"

#include "Platform/Foundation/TextCase.h"

namespace hv {

bool MenuValues::holdsValue(const Value& dictionary, const Value& key) {
    if (!dictionary.isDictionary()) return false;
    Value value = dictionary.objectForKey(key);
    return value && !value.isNull();
}

Value MenuValues::keyInAnyCase(const Value& dictionary, std::string_view key) {
    if (dictionary.isDictionary()) {
        std::string wanted = lowercased(key);
        // Among keys that differ only in case, the first in the dictionary's entry order wins.
        for (const auto& [name, value] : dictionary.entries())
            if (name.isString() && lowercased(name.str()) == wanted) return name;
    }
    return Value(key);
}

Value MenuValues::objectForKeyInAnyCase(const Value& dictionary, std::string_view key) {
    if (!dictionary.isDictionary()) return Value();
    return dictionary.objectForKey(keyInAnyCase(dictionary, key));
}

std::string MenuValues::controlCellClass(const Value& item) {
    struct ControlKey {
        const char* key;
        const char* cellClass;
    };
    static const ControlKey kControls[] = {{"slider", "SBCellSlider"},
                                           {"input", "SBCellInput"},
                                           {"selectedIndex", "SBCellSelection"},
                                           {"checkbox", "SBCellSwitch"}};
    if (!item.isDictionary()) return {};
    // The table's order is the precedence: a row with both "input" and "checkbox" gets
    // "SBCellInput".
    for (const ControlKey& control : kControls)
        if (item[control.key]) return control.cellClass;
    // A slider may also sit in the row's loop; only the first loop entry is looked at.
    Value loop = item["item_loop"];
    if (loop.isArray() && loop.count() > 0 && loop.objectAtIndex(0).isDictionary() && loop.objectAtIndex(0)["slider"])
        return "SBCellSlider";
    return {};
}

std::string MenuValues::text(const Value& value) { return value.isString() ? value.string() : std::string(); }

std::string MenuValues::inputText(const Value& value) {
    return value.isString() || value.isNumber() ? value.stringValue() : std::string();
}

}  // namespace hv
