/*
 * Builds a key press from a name and its modifiers; parse() ends in the constructor, so both
 * routes spell letters alike.
 */
#include "PressedKey.h"

#include <cctype>

namespace hv {

PressedKey::PressedKey(std::string keyName, bool shift, bool control, bool alt)
    : name(std::move(keyName)), shift(shift), control(control), alt(alt) {
    // Lowers one-character names only: "A" becomes "a", "Left" stays. The cast matters because
    // tolower is undefined for negative chars.
    if (name.size() == 1) name[0] = char(std::tolower(static_cast<unsigned char>(name[0])));
}

std::optional<PressedKey> PressedKey::parse(const std::string& text) {
    bool shift = false, control = false, alt = false;
    size_t start = 0;
    // A plus that ends the text is no separator, so "ctrl++" gives the key "+" with control.
    for (size_t plus; (plus = text.find('+', start)) != std::string::npos && plus + 1 < text.size(); start = plus + 1) {
        std::string modifier = text.substr(start, plus - start);
        if (modifier == "shift") {
            shift = true;
        } else if (modifier == "ctrl") {
            control = true;
        } else if (modifier == "alt") {
            alt = true;
        } else {
            return std::nullopt;
        }
    }
    if (start >= text.size()) return std::nullopt;
    return PressedKey(text.substr(start), shift, control, alt);
}

}  // namespace hv
