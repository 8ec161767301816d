#pragma once

#include <memory>
#include <string>
#include <vector>

namespace hv {

class LinkData;
class LinkDataTwitter;
class NavigationController;
class ViewController;

// How the Twitter manager's news reaches the person: alerts, the set-up
// page's state, the PIN page, the timeline's pages and link verdicts, the
// network indicator. The manager shows nothing itself. Main thread only.
class TwitterUIProtocol {
public:
    using Tweets = std::vector<std::shared_ptr<LinkDataTwitter>>;

    virtual ~TwitterUIProtocol() = default;
    virtual void showInfo(const std::string& title, const std::string& message) = 0;
    virtual void updateLoginState(bool loggedIn) = 0;
    virtual void updateAutoLoginState(bool autoLogin) = 0;
    virtual void showLoginWebView(const std::shared_ptr<ViewController>& loginPage) = 0;
    // Covers the composer (true) or the timeline (false) while it waits.
    virtual void startProgress(bool overComposer) = 0;
    // The timeline ends its loading state.
    virtual void stopProgress() = 0;
    // A page of tweets, never empty.
    virtual void updateTimeline(const Tweets& tweets) = 0;
    virtual void updateTweetLink(const std::shared_ptr<LinkDataTwitter>& record) = 0;
    virtual void startNetworkActivity() = 0;
    virtual void stopNetworkActivity() = 0;
    virtual void handleMusic(const std::shared_ptr<LinkDataTwitter>& record, NavigationController* navigation) = 0;
    virtual void handleLinkCheckerError(const LinkData& record, NavigationController& navigation) = 0;
};

}  // namespace hv
