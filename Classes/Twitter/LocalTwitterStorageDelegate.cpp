#include "LocalTwitterStorageDelegate.h"

namespace hv {

void LocalTwitterStorageDelegate::storeAccessToken(const std::string&) {}
std::optional<std::string> LocalTwitterStorageDelegate::retrieveAccessToken() { return {}; }
void LocalTwitterStorageDelegate::storeAutoLogin(bool) {}
bool LocalTwitterStorageDelegate::retrieveAutoLogin() { return false; }

}  // namespace hv
