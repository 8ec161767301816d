#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Classes/Twitter/Libraries/SAOAuthTwitterEngine/SA_OAuthTwitterControllerDelegate.h"
#include "Classes/Twitter/Libraries/SAOAuthTwitterEngine/SA_OAuthTwitterEngine.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/TimerEvent.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Toolbar.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/WebView.h"
#include "Platform/UI/WebViewDelegate.h"

namespace hv {

// The modal PIN page of the Twitter log-in: the service's authorisation
// page in a web view under the bar "Twitter Info" with Cancel. Made, it
// fetches the request token and opens the page. The PIN (seven digits) is
// taken from a later page's text or from the pasteboard when the user
// copies it; a page without forms that shows none gets the hint "Select
// and Copy the PIN"; a page that cannot be loaded says why in place of
// the waiting box, and Cancel leaves. It ends once: a PIN that buys an
// access token is a success, one that does not and the service's refusal
// ("cancel=" posted) are failures, each dismissing the page 1.0 s later;
// Cancel dismisses at once. The delegate is not kept alive; it may drop
// the page in any of its calls. Main thread only.
class SA_OAuthTwitterController : public ViewController, public WebViewDelegate {
public:
    static constexpr double Width = 540;
    static constexpr double Height = 576;
    static constexpr double BarHeight = NavigationBar::kHeight;
    static constexpr TimeInterval DismissalDelay = 1.0;

    static bool credentialEntryRequiredWithTwitterEngine(SA_OAuthTwitterEngine& engine);
    // None when the engine is authorised already (a stored log-in).
    static std::shared_ptr<SA_OAuthTwitterController> controllerToEnterCredentialsWithTwitterEngine(
        const std::shared_ptr<SA_OAuthTwitterEngine>& engine, std::weak_ptr<SA_OAuthTwitterControllerDelegate> delegate,
        InterfaceOrientation orientation = InterfaceOrientation::Portrait);
    // Starts the log-in at once.
    static std::shared_ptr<SA_OAuthTwitterController> initWithEngine(std::shared_ptr<SA_OAuthTwitterEngine> engine,
                                                                     InterfaceOrientation orientation);
    ~SA_OAuthTwitterController() override;

    SA_OAuthTwitterEngine& engine() const { return *engine_; }
    void setDelegate(std::weak_ptr<SA_OAuthTwitterControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    InterfaceOrientation orientation() const { return orientation_; }
    NavigationBar& navigationBar() { return *navBar_; }
    // Made on first use.
    Toolbar& pinCopyPromptBar();
    WebView& webView() { return *webView_; }

    void cancel();
    void gotPin(const std::string& pin);
    void denied();
    // The first run of exactly seven digits that a non-digit ends; a run at
    // the very end of the text is not taken.
    static std::optional<std::string> authPinInText(std::string_view text);
    void showPinCopyPrompt();
    void pasteboardChanged(const Notification& notification);

    void loadView() override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const override { return true; }
    void shouldStartLoad(WebView& webView, const URLRequest& request, WebNavigationType type,
                         const std::shared_ptr<WebPolicyDecision>& decision) override;
    void didStartLoad(WebView& webView) override;
    void didFinishLoad(WebView& webView) override;
    void didFailLoad(WebView& webView, const Error& error) override;

    // The failure's heading, also the accessibility label of what shows it.
    static constexpr const char* LoadFailureText = "The Twitter page could not be loaded.";

private:
    SA_OAuthTwitterController(std::shared_ptr<SA_OAuthTwitterEngine> engine, InterfaceOrientation orientation);
    void start();
    std::shared_ptr<View> makeBlockerView() const;
    std::shared_ptr<Label> makeFailureLabel() const;
    // Looks at a later page: its PIN, else the hint on a page without forms.
    void examinePage();
    void pageExamined();
    // Ends the log-in once: false when it has ended already.
    bool end();
    std::shared_ptr<SA_OAuthTwitterControllerDelegate> delegate() const { return delegate_.lock(); }
    std::weak_ptr<SA_OAuthTwitterController> weakSelf() {
        return std::static_pointer_cast<SA_OAuthTwitterController>(shared_from_this());
    }

    std::shared_ptr<SA_OAuthTwitterEngine> engine_;
    std::shared_ptr<WebView> webView_;
    std::shared_ptr<NavigationBar> navBar_;
    std::shared_ptr<NavigationItem> navItem_;
    std::shared_ptr<ImageView> backgroundView_;
    std::weak_ptr<SA_OAuthTwitterControllerDelegate> delegate_;
    std::shared_ptr<View> blockerView_;
    std::shared_ptr<Label> failureLabel_;
    InterfaceOrientation orientation_;
    bool loading_ = false;
    bool firstLoad_ = true;
    bool ended_ = false;
    std::shared_ptr<Toolbar> pinCopyPromptBar_;
    Registration pasteboardObservation_;
    TimerEvent dismissal_;
};

}  // namespace hv
