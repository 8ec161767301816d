#include "LocalTwitterUIDelegate.h"

#include "Classes/Twitter/ProgressViewController.h"
#include "Classes/Twitter/TwitterLoginViewController.h"

namespace hv {

const std::shared_ptr<LocalTwitterUIDelegate>& LocalTwitterUIDelegate::getInstance() {
    static const auto* instance =
        new std::shared_ptr<LocalTwitterUIDelegate>(std::make_shared<LocalTwitterUIDelegate>());
    return *instance;
}

LocalTwitterUIDelegate::LocalTwitterUIDelegate() = default;
LocalTwitterUIDelegate::~LocalTwitterUIDelegate() = default;

void LocalTwitterUIDelegate::showInfo(const std::string&, const std::string&) {}
void LocalTwitterUIDelegate::updateLoginState(bool) {}
void LocalTwitterUIDelegate::updateAutoLoginState(bool) {}
void LocalTwitterUIDelegate::showLoginWebView(const std::shared_ptr<ViewController>&) {}
void LocalTwitterUIDelegate::startProgress(bool) {}
void LocalTwitterUIDelegate::stopProgress() {}
void LocalTwitterUIDelegate::updateTimeline(const Tweets&) {}
void LocalTwitterUIDelegate::updateTweetLink(const std::shared_ptr<LinkDataTwitter>&) {}
void LocalTwitterUIDelegate::startNetworkActivity() {}
void LocalTwitterUIDelegate::stopNetworkActivity() {}
void LocalTwitterUIDelegate::handleMusic(const std::shared_ptr<LinkDataTwitter>&, NavigationController*) {}
void LocalTwitterUIDelegate::handleLinkCheckerError(const LinkData&, NavigationController&) {}

}  // namespace hv
