/*
 * Writes the Twitter log-in to the application state and reads it back, each value under its own
 * key.
 */
#include "LocalTwitterStorageDelegate.h"

#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/appstate/AppState.h"

namespace hv {

void LocalTwitterStorageDelegate::storeAccessToken(const std::string& token) {
    AppState::add(Value(token), Value(kAccessTokenKey), true);
}

std::optional<std::string> LocalTwitterStorageDelegate::retrieveAccessToken() {
    Value stored = AppState::get(Value(kAccessTokenKey));
    // An entry that is no string reads as no token, whatever else it holds.
    if (!stored.isString()) return std::nullopt;
    return stored.string();
}

void LocalTwitterStorageDelegate::storeAutoLogin(bool autoLogin) {
    AppState::add(Value::boolean(autoLogin), Value(kAutoLoginKey), true);
}

bool LocalTwitterStorageDelegate::retrieveAutoLogin() {
    Value stored = AppState::get(Value(kAutoLoginKey));
    // A value that does not answer as an integer reads as false.
    return answersIntValue(stored) && stored.boolValue();
}

}  // namespace hv
