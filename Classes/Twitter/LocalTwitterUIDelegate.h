#pragma once

#include <memory>

#include "Classes/Twitter/TwitterUIProtocol.h"

namespace hv {

class AlertView;
class ProgressViewController;
class TimelineViewController;
class TweetViewController;
class TwitterLoginViewController;

// Shows the Twitter manager's news in the Twitter pages that registered
// here: the set-up page while its view is loaded, the composer likewise,
// the timeline from its first load on (held from then). Alerts go through
// HVShowAlert, an alert still open not a second time (requests failing
// together tell the same news); what finds no page to show it in is logged.
// Main thread only.
class LocalTwitterUIDelegate : public TwitterUIProtocol {
public:
    // The run's delegate, made on first use.
    static const std::shared_ptr<LocalTwitterUIDelegate>& getInstance();

    LocalTwitterUIDelegate();
    ~LocalTwitterUIDelegate() override;
    LocalTwitterUIDelegate(const LocalTwitterUIDelegate&) = delete;
    LocalTwitterUIDelegate& operator=(const LocalTwitterUIDelegate&) = delete;

    // Pages register themselves; an empty pointer clears the registration.
    void setLoginController(std::weak_ptr<TwitterLoginViewController> page) { loginController_ = std::move(page); }
    std::shared_ptr<TwitterLoginViewController> loginController() const { return loginController_.lock(); }
    void setTweetController(std::weak_ptr<TweetViewController> page) { tweetController_ = std::move(page); }
    std::shared_ptr<TweetViewController> tweetController() const { return tweetController_.lock(); }
    void setTimelineController(std::shared_ptr<TimelineViewController> page) { timelineController_ = std::move(page); }
    const std::shared_ptr<TimelineViewController>& timelineController() const { return timelineController_; }

    void showInfo(const std::string& title, const std::string& message) override;
    void updateLoginState(bool loggedIn) override;
    void updateAutoLoginState(bool autoLogin) override;
    void showLoginWebView(const std::shared_ptr<ViewController>& loginPage) override;
    void startProgress(bool overComposer) override;
    void stopProgress() override;
    void updateTimeline(const Tweets& tweets) override;
    void updateTweetLink(const std::shared_ptr<LinkDataTwitter>& record) override;
    void startNetworkActivity() override;
    void stopNetworkActivity() override;
    void handleMusic(const std::shared_ptr<LinkDataTwitter>& record, NavigationController* navigation) override;
    void handleLinkCheckerError(const LinkData& record, NavigationController& navigation) override;

private:
    std::weak_ptr<TwitterLoginViewController> loginController_;
    std::weak_ptr<TweetViewController> tweetController_;
    std::shared_ptr<TimelineViewController> timelineController_;
    std::shared_ptr<ProgressViewController> progressIndicator_;
    // The window holds an alert while it shows.
    std::weak_ptr<AlertView> shownAlert_;
};

}  // namespace hv
