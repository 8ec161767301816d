/*
 * Chooses the storage by the key's type alone: get, add and remove test for a number first, then
 * for a string, and a key of another type falls through without effect. The number 5 and the text
 * "5" are therefore separate entries in separate places.
 */
#include "AppState.h"

#include "Platform/Storage/UserDefaults.h"

namespace hv {

namespace {

Value& transientState() {
    static Value* state = new Value(Value::dictionaryWithCapacity(100));
    return *state;
}

}  // namespace

Value AppState::get(const Value& key) {
    if (key.isNumber()) return transientState().objectForKey(key);
    if (key.isString()) return UserDefaults::standard().objectForKey(key.str());
    return Value();
}

void AppState::add(const Value& value, const Value& key, bool store) {
    if (value.isNil()) return;
    if (key.isNumber()) {
        transientState().setObject(value, key);
    } else if (key.isString()) {
        UserDefaults::standard().setObject(value, key.str());
        // A number key ignores store, because the run's table has no copy on disk.
        if (store) AppState::store();
    }
}

void AppState::remove(const Value& key, bool store) {
    if (key.isNumber()) {
        transientState().removeObjectForKey(key);
    } else if (key.isString()) {
        UserDefaults::standard().removeObjectForKey(key.str());
        if (store) AppState::store();
    }
}

void AppState::store() { UserDefaults::standard().synchronize(); }

void AppState::resetForTesting() { transientState() = Value::dictionaryWithCapacity(100); }

}  // namespace hv
