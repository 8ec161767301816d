#include "TwitterManager.h"

namespace hv {

TwitterManager::~TwitterManager() = default;

const std::shared_ptr<TwitterManager>& TwitterManager::getInstance() {
    static const auto* instance = new std::shared_ptr<TwitterManager>(std::make_shared<TwitterManager>());
    return *instance;
}

void TwitterManager::setOAuthKey(std::string, std::string) {}
bool TwitterManager::isEnabled() { return getInstance()->getAutoLoginState(); }
void TwitterManager::doAutoLoginIfNecessary() {}
void TwitterManager::logIn() {}
void TwitterManager::logOut() {}
void TwitterManager::updateLoginState() {}
bool TwitterManager::getAutoLoginState() { return false; }
void TwitterManager::updateAutoLoginState(bool) {}
void TwitterManager::getTimeline(int, int) {}
void TwitterManager::tweet(const std::string&) {}
std::shared_ptr<LinkDataTwitter> TwitterManager::getUpdatedEntryWithLink(const Value&) const { return nullptr; }
std::shared_ptr<DrawableImage> TwitterManager::getImage(const URL&, std::weak_ptr<ImageLoaderCallbackProtocol>) {
    return nullptr;
}
void TwitterManager::startNetworkActivity() {}
void TwitterManager::stopNetworkActivity() {}
void TwitterManager::stopProgress() {}
void TwitterManager::handleMusic(const std::shared_ptr<LinkDataTwitter>&, NavigationController*) {}
void TwitterManager::handleLinkCheckerError(const LinkData&, NavigationController&) {}
void TwitterManager::showWebView(const URL&, NavigationController&) {}
std::shared_ptr<LinkChecker> TwitterManager::checkSingleLink(const URL&, const std::optional<URL>&,
                                                             LinkChecker::Completion) {
    return nullptr;
}
void TwitterManager::requestSucceeded(const std::string&) {}
void TwitterManager::requestFailed(const std::string&, const ErrorPtr&) {}
void TwitterManager::statusesReceived(const Value&, const std::string&) {}
void TwitterManager::connectionFinished(const std::string&) {}
std::optional<std::string> TwitterManager::cachedTwitterOAuthDataForUsername(const std::string&) { return {}; }
void TwitterManager::storeCachedTwitterOAuthData(const std::string&, const std::string&) {}
void TwitterManager::OAuthTwitterControllerAuthenticatedWithUsername(SA_OAuthTwitterController&, const std::string&) {}
void TwitterManager::OAuthTwitterControllerFailed(SA_OAuthTwitterController&) {}
void TwitterManager::OAuthTwitterControllerCanceled(SA_OAuthTwitterController&) {}
void TwitterManager::getLinkCheckResult(const std::shared_ptr<LinkData>&) {}

}  // namespace hv
