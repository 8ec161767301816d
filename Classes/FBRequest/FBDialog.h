#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/FBRequest/FBDialogDelegate.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/View.h"
#include "Platform/UI/WebViewDelegate.h"

namespace hv {

class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
class WebView;

// A page of the Facebook mobile site in a drawn frame (icon, title bar,
// close button) above everything in the key window, over a background
// that takes every touch meant for the screens below. It watches the
// pages the web view is about to load: the site's "fbconnect:" redirects
// end it (success, cancel, or an error the redirect names) and never
// load; a link the person taps opens outside. It bounces in and fades
// out; once dismissed it has left the window, stopped its page and calls
// nothing more. Main thread only.
class FBDialog : public View {
public:
    static constexpr const char* kDefaultTitle = "Connect to Facebook";
    static constexpr const char* kIconImage = "FBDialog.bundle/images/fbicon.png";
    static constexpr const char* kCloseImage = "FBDialog.bundle/images/close.png";
    static constexpr const char* kCloseLabel = "Close";
    static constexpr const char* kRedirectScheme = "fbconnect";

    FBDialog();
    FBDialog(std::string serverURL, Value params, std::weak_ptr<FBDialogDelegate> delegate);
    ~FBDialog() override;
    std::string className() const override { return "FBDialog"; }

    std::string title() const;
    void setTitle(const std::string& title);
    const Value& params() const { return params_; }
    void setDelegate(std::weak_ptr<FBDialogDelegate> delegate) { delegate_ = std::move(delegate); }

    // Loads the page and shows the dialog in the key window.
    void show();
    void load();
    void loadURL(const std::string& url, const Value& getParams);
    // The URL text, "?" (or "&" after a query) and the name=value pairs
    // (values percent-escaped).
    static std::string generateURL(const std::string& baseURL, const Value& params);

    void dismissWithSuccess(bool success, bool animated);
    virtual void dismissWithError(const Error& error, bool animated);
    void dismiss(bool animated);
    // The close button's action.
    void cancel();

    // The value after the needle up to the next "&", percent-decoded; none
    // when the needle is absent or the value is no UTF-8. The needle ("name=")
    // counts only at a parameter's start: "xaccess_token=" holds no token.
    static std::optional<std::string> getStringFromUrl(const std::string& url, const std::string& needle);

    // Sizes and centres the dialog in the application frame.
    void sizeToFitOrientation(bool transform);
    // The screen's coordinates turn with the interface already: nothing
    // to rotate.
    AffineTransform transformForOrientation() const { return AffineTransform::identity(); }
    bool shouldRotateToOrientation(InterfaceOrientation orientation) const { return orientation != orientation_; }
    void updateWebOrientation();

    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;

    // The parts, for the owner's tests and the script driver.
    WebView& webView() const { return *webView_; }
    Label& titleLabel() const { return *titleLabel_; }
    Button& closeButton() const { return *closeButton_; }
    View& modalBackgroundView() const { return *modalBackgroundView_; }
    bool isShowingKeyboard() const { return showingKeyboard_; }
    bool isDismissed() const { return dismissed_; }

    // The iPad test of the dialog's font, size and keyboard handling.
    static bool isDeviceIPad();

protected:
    virtual void dialogDidSucceed(const std::string& url);
    virtual void dialogDidCancel(const std::optional<std::string>& url);
    virtual void dialogWillAppear() {}
    virtual void dialogWillDisappear() {}
    // A page that failed: dismissed with the error, but for a load the
    // redirect handling took over.
    virtual void webViewDidFailLoad(const Error& error);
    std::shared_ptr<FBDialogDelegate> delegate() const { return delegate_.lock(); }

private:
    class WebDelegate;

    void buildViews();
    void layOut();
    void decideLoad(const URLRequest& request, WebNavigationType type, WebPolicyDecision& decision);
    void handleRedirect(const std::string& url);
    void openOutside(const std::string& url);
    void webViewDidFinishLoad();
    void bounce1AnimationStopped();
    void bounce2AnimationStopped();
    void postDismissCleanup();
    void addObservers();
    void removeObservers();
    void deviceOrientationDidChange();
    void keyboardWillShow();
    void keyboardWillHide();
    void drawRect(GraphicsContext& context, const Rect& rect, const Color& fill, double radius) const;
    void strokeLines(GraphicsContext& context, const Rect& rect, const Color& stroke) const;

    std::weak_ptr<FBDialogDelegate> delegate_;
    Value params_;
    std::string serverURL_;
    std::optional<std::string> loadingURL_;
    std::shared_ptr<WebView> webView_;
    std::shared_ptr<WebDelegate> webDelegate_;
    std::shared_ptr<ActivityIndicatorView> spinner_;
    std::shared_ptr<ImageView> iconView_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Button> closeButton_;
    InterfaceOrientation orientation_ = InterfaceOrientation::LandscapeLeft;
    bool showingKeyboard_ = false;
    bool dismissed_ = false;
    std::shared_ptr<View> modalBackgroundView_;
    std::vector<Registration> observers_;
};

}  // namespace hv
