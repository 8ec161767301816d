#pragma once

#include <optional>
#include <string>

namespace hv {

// A key pressed and the modifiers held with it. The key goes by the name
// the desktop gives it (X's keysym names: "Left", "Delete", "BackSpace",
// "a"); a letter by its small form, whatever Shift does to it.
struct PressedKey {
    std::string name;
    bool shift = false;
    bool control = false;
    bool alt = false;

    PressedKey(std::string name, bool shift = false, bool control = false, bool alt = false);
    // As a script writes it: modifiers before the name, each followed by
    // "+" ("ctrl+a", "shift+Home", "ctrl+shift+Left"); none when a modifier
    // is unknown or the name is missing.
    static std::optional<PressedKey> parse(const std::string& text);
    bool isPlain() const { return !shift && !control && !alt; }
};

}  // namespace hv
