#pragma once

#include <optional>
#include <string>

namespace hv {

// One row of a settings table: the general settings, party mode's and the
// local player's share the shape.
struct SettingsRow {
    std::string text;
    std::string help;
    // The application-state key the setting is stored under.
    std::string key;
    // Registered as the key's default; a row without one reads as off.
    std::optional<int> defaultValue;
    // Switching the row and opening its detail screen, where the screen
    // that shows the row gives it one, ask for party mode's password.
    bool usePassword = false;
};

}  // namespace hv
