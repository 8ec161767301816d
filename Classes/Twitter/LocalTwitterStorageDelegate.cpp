#include "LocalTwitterStorageDelegate.h"

#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/appstate/HovraAppAppDelegate.h"

namespace hv {

void LocalTwitterStorageDelegate::storeAccessToken(const std::string& token) {
    HovraAppAppDelegate::addAppState(Value(token), Value(kAccessTokenKey), true);
}

std::optional<std::string> LocalTwitterStorageDelegate::retrieveAccessToken() {
    Value stored = HovraAppAppDelegate::getAppStateForKey(Value(kAccessTokenKey));
    if (!stored.isString()) return std::nullopt;
    return stored.string();
}

void LocalTwitterStorageDelegate::storeAutoLogin(bool autoLogin) {
    HovraAppAppDelegate::addAppState(Value::boolean(autoLogin), Value(kAutoLoginKey), true);
}

bool LocalTwitterStorageDelegate::retrieveAutoLogin() {
    Value stored = HovraAppAppDelegate::getAppStateForKey(Value(kAutoLoginKey));
    return answersIntValue(stored) && stored.boolValue();
}

}  // namespace hv
