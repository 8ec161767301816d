#pragma once

#include "Platform/Foundation/Value.h"

namespace hv {

// Where the system keeps application state and settings. A number key lives
// in a table for this run only, any other (string) key in the user defaults.
// Nil keys read nil; nil keys and values are ignored. The run's table
// belongs to the main thread; string keys may be read and removed from any
// thread.
class AppState {
public:
    static Value get(const Value& key);
    // With store, the user defaults are written to disk at once.
    static void add(const Value& value, const Value& key, bool store = false);
    static void remove(const Value& key, bool store = false);
    // The user defaults to disk.
    static void store();

    // Forgets the run's table, as a restart does; the user defaults stay.
    static void resetForTesting();
};

}  // namespace hv
