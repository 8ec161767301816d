#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "Platform/Foundation/Value.h"

namespace hv {

// The user defaults: string keys to property-list values, persisted as one
// property-list file (FileSystem::defaultsFilePath()) written atomically on
// synchronize(). Registered defaults answer for keys never set and are not
// persisted. Safe from any thread.
class UserDefaults {
public:
    static UserDefaults& standard();
    // Forgets everything in memory and reads the file again (a restart, in tests).
    void reload();

    Value objectForKey(std::string_view key) const;
    void setObject(const Value& value, std::string_view key);  // nil removes
    void removeObjectForKey(std::string_view key);
    void registerDefaults(const Value& dictionary);

    std::string stringForKey(std::string_view key) const;  // strings and numbers' text
    int64_t integerForKey(std::string_view key) const;
    bool boolForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;

    bool synchronize();
    // The persisted keys and values (not the registered defaults).
    Value dictionaryRepresentation() const;

private:
    UserDefaults();
    void loadLocked();

    mutable std::mutex mutex_;
    Value values_;
    Value registered_;
    std::string loadedPath_;
};

}  // namespace hv
