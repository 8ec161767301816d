/*
 * Holds the stored values and the registered defaults in two separate dictionaries guarded by one
 * mutex. Loading fills the first from the file, setters change it in memory, and synchronize()
 * writes it back to the path it was loaded from. The typed getters go through objectForKey, which
 * does the locking and the fallback to registered values.
 */
#include "UserDefaults.h"

#include "FileSystem.h"
#include "Platform/Foundation/Log.h"
#include "PropertyList.h"

namespace hv {

// Created on the first call and never destroyed, so it stays usable while other statics are torn
// down at exit. The file is read at that first call.
UserDefaults& UserDefaults::standard() {
    static UserDefaults* defaults = new UserDefaults;
    return *defaults;
}

UserDefaults::UserDefaults() : values_(Value::dictionary()), registered_(Value::dictionary()) {
    std::lock_guard<std::mutex> lock(mutex_);
    loadLocked();
}

// The caller holds mutex_. The values are emptied first, so a missing or unreadable file leaves an
// empty dictionary.
void UserDefaults::loadLocked() {
    values_ = Value::dictionary();
    // Remembered for synchronize(): a home directory changed later takes effect here only after
    // reload().
    loadedPath_ = FileSystem::defaultsFilePath();
    auto bytes = FileSystem::readFile(loadedPath_);
    if (!bytes) return;
    std::string error;
    Value stored = PropertyList::valueFromData(*bytes, &error);
    if (stored.isDictionary()) {
        values_ = stored;
    } else {
        HVLog("User defaults at %s not readable: %s", loadedPath_.c_str(), error.c_str());
    }
}

void UserDefaults::reload() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Registered defaults are dropped too and must be registered again.
    registered_ = Value::dictionary();
    loadLocked();
}

Value UserDefaults::objectForKey(std::string_view key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    Value value = values_.objectForKey(key);
    if (!value) value = registered_.objectForKey(key);
    // Callers get their own containers, as the platform hands out immutable copies.
    return value.deepCopy();
}

void UserDefaults::setObject(const Value& value, std::string_view key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (value.isNil()) {
        values_.removeObjectForKey(Value(key));
    } else {
        // Copied so that a container the caller goes on changing does not alter the stored one
        // outside the lock.
        values_.setObject(value.deepCopy(), Value(key));
    }
}

// Takes no lock itself: setObject locks mutex_, which is not recursive.
void UserDefaults::removeObjectForKey(std::string_view key) { setObject(Value(), key); }

void UserDefaults::registerDefaults(const Value& dictionary) {
    std::lock_guard<std::mutex> lock(mutex_);
    registered_.addEntriesFromDictionary(dictionary);
}

std::string UserDefaults::stringForKey(std::string_view key) const {
    Value value = objectForKey(key);
    return value.isString() || value.isNumber() ? value.stringValue() : std::string();
}

int64_t UserDefaults::integerForKey(std::string_view key) const { return objectForKey(key).longLongValue(); }
bool UserDefaults::boolForKey(std::string_view key) const { return objectForKey(key).boolValue(); }
double UserDefaults::doubleForKey(std::string_view key) const { return objectForKey(key).doubleValue(); }

bool UserDefaults::synchronize() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string error;
    auto bytes = PropertyList::dataFromValue(values_, PropertyList::Format::Binary, &error);
    // Even an empty dictionary serialises to some bytes, so no bytes means failure.
    if (bytes.empty()) {
        HVLog("User defaults not written: %s", error.c_str());
        return false;
    }
    if (!FileSystem::writeFileAtomically(loadedPath_, bytes)) {
        HVLog("User defaults not written to %s", loadedPath_.c_str());
        return false;
    }
    return true;
}

Value UserDefaults::dictionaryRepresentation() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return values_.copy();
}

}  // namespace hv
