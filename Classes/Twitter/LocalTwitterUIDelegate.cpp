/*
 * Passes news on to the Twitter page registered for it, and hands link errors and network activity
 * to LinkCheckServices. The set-up page and the composer are held weakly and locked anew when
 * needed, so a page that has gone is simply not found. The timeline is held strongly and stays
 * until another pointer replaces it.
 */
#include "LocalTwitterUIDelegate.h"

#include "Classes/Twitter/ProgressViewController.h"
#include "Classes/Twitter/TimelineViewController.h"
#include "Classes/Twitter/TweetViewController.h"
#include "Classes/Twitter/TwitterLoginViewController.h"
#include "Classes/sharing/LinkCheckServices.h"
#include "Classes/views/HVShowAlert.h"
#include "Classes/tablescreen/SharedScreens.h"
#include "Platform/Foundation/Log.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Window.h"

namespace hv {

const std::shared_ptr<LocalTwitterUIDelegate>& LocalTwitterUIDelegate::getInstance() {
    // The pointer is allocated once and never freed, so the delegate still exists while other
    // statics are destroyed at exit.
    static const auto* instance =
        new std::shared_ptr<LocalTwitterUIDelegate>(std::make_shared<LocalTwitterUIDelegate>());
    return *instance;
}

LocalTwitterUIDelegate::LocalTwitterUIDelegate() = default;
LocalTwitterUIDelegate::~LocalTwitterUIDelegate() = default;

void LocalTwitterUIDelegate::showInfo(const std::string& title, const std::string& message) {
    std::shared_ptr<AlertView> shown = shownAlert_.lock();
    // Title and message must both match. Only the latest alert is remembered: after A and then B,
    // a further A is compared with B and opens again.
    if (shown && shown->isVisible() && shown->title() == title && shown->message() == message) return;
    shownAlert_ = HVShowAlert(title, message, "OK");
}

void LocalTwitterUIDelegate::updateLoginState(bool loggedIn) {
    if (std::shared_ptr<TwitterLoginViewController> page = loginController())
        page->showLoginState(loggedIn);
    else
        HVLog("LocalTwitterUIDelegate.updateLoginState: no firstController");
}

// The flag is not passed on; the page is only told to check its state.
void LocalTwitterUIDelegate::updateAutoLoginState(bool) {
    if (std::shared_ptr<TwitterLoginViewController> page = loginController())
        page->checkEnabledState();
    else
        HVLog("LocalTwitterUIDelegate.updateAutoLoginState: no firstController");
}

void LocalTwitterUIDelegate::showLoginWebView(const std::shared_ptr<ViewController>& loginPage) {
    std::shared_ptr<TwitterLoginViewController> page = loginController();
    if (!page) return HVLog("LocalTwitterUIDelegate.showLoginWebView: no firstController");
    // Within a navigation stack the sheet comes from the window's root screen.
    SharedScreens* shared = SharedScreens::installed();
    ViewController* root = shared ? shared->tabBarController() : nullptr;
    // Without a navigation stack, or without an installed root screen, the page presents the
    // log-in itself and the form-sheet style is not set.
    if (page->navigationController() && root) {
        loginPage->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
        root->presentModalViewController(loginPage, true);
        return;
    }
    page->presentModalViewController(loginPage, true);
}

void LocalTwitterUIDelegate::startProgress(bool overComposer) {
    // The old cover goes before a page is looked for, so two covers never stand together and a
    // start that finds no window leaves none.
    if (progressIndicator_) progressIndicator_->stop();
    progressIndicator_.reset();
    // Both branches are converted to the base pointer, since the conditional needs one common
    // type.
    std::shared_ptr<ViewController> page = overComposer ? std::shared_ptr<ViewController>(tweetController())
                                                        : std::shared_ptr<ViewController>(timelineController_);
    Window* window = page && page->isViewLoaded() ? page->view().window() : nullptr;
    if (!window) return HVLog("LocalTwitterUIDelegate.startProgress: no page in a window");
    progressIndicator_ = std::make_shared<ProgressViewController>();
    // The cover is laid over the whole window, not just the page's view, so bars around the page
    // are covered too.
    progressIndicator_->start(*window);
}

void LocalTwitterUIDelegate::stopProgress() {
    if (timelineController_) timelineController_->stopProgress();
}

void LocalTwitterUIDelegate::updateTimeline(const Tweets& tweets) {
    if (timelineController_)
        timelineController_->updateTimeline(tweets);
    else
        HVLog("LocalTwitterUIDelegate.updateTimeline: no timeline controller");
}

void LocalTwitterUIDelegate::updateTweetLink(const std::shared_ptr<LinkDataTwitter>& record) {
    if (timelineController_)
        timelineController_->updateTweetLinkInTimeline(record);
    else
        HVLog("LocalTwitterUIDelegate.updateTweetLink: no timeline controller");
}

void LocalTwitterUIDelegate::startNetworkActivity() { LinkCheckServices::startNetworkActivity(); }

void LocalTwitterUIDelegate::stopNetworkActivity() { LinkCheckServices::stopNetworkActivity(); }

// The navigation controller is unused: the timeline shows the menu from its own page.
void LocalTwitterUIDelegate::handleMusic(const std::shared_ptr<LinkDataTwitter>& record, NavigationController*) {
    if (timelineController_)
        timelineController_->playMusic(record);
    else
        HVLog("LocalTwitterUIDelegate.handleMusic: no timeline controller");
}

void LocalTwitterUIDelegate::handleLinkCheckerError(const LinkData& record, NavigationController& navigation) {
    LinkCheckServices::handleLinkCheckerError(record, navigation);
}

}  // namespace hv
