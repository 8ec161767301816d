#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "Platform/Foundation/HookSlot.h"
#include "Platform/Foundation/Value.h"

namespace hv {

// The texts the user sees, by token: the resource "strings.txt" in the
// device's language, then the server's own texts over them. Every screen
// reads it. Main thread only.
class StringTable {
public:
    // The entry for the token when it is a non-empty string, else the default.
    static std::string text(std::string_view token, std::string_view defaultText);
    // The table itself (shared: changes through it change the table).
    static Value table();

    // Every entry whose value is not null goes into the table; then the
    // change hook runs.
    static void add(const Value& dictionary);
    // The answer to the server's "getstring" request: its "data" dictionary.
    static void addFromReply(const Value& reply);
    // The texts of the device's language from the resource "strings.txt".
    static void loadResourceTexts();
    static void remove(const Value& token);
    static void removeAll(const Value& tokens);

    // Runs once after every add, so the now-playing texts can be reloaded;
    // the now-playing screen installs it.
    [[nodiscard]] static Registration setChangeHook(std::function<void()> hook);

    // Forgets the table and the hook, as a restart does.
    static void resetForTesting();
};

}  // namespace hv
