/*
 * Shows a web page in a drawn panel over the key window and turns what the page does into one
 * ending. show() starts the load, lays the panel out, puts it over its background and bounces it
 * in. From then on decideLoad() judges the web view's loads, and handleRedirect() reads a redirect
 * as success, cancel or error. Those endings tell the delegate and then meet in dismiss(), whose
 * dismissed_ flag turns later endings into no-ops. A shared_ptr must own the dialog before show(),
 * because the animations and load handling take shared or weak pointers to it.
 */
#include "Classes/FBRequest/FBDialog.h"

#include <cmath>
#include <cstdlib>

#include "Classes/FBRequest/FBRequest.h"
#include "Classes/FBRequest/FacebookErrorDomain.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PercentEscaping.h"
#include "Platform/Foundation/Utf8.h"
#include "Platform/Net/URLError.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Keyboard.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/SharedApplication.h"
#include "Platform/UI/WebView.h"
#include "Platform/UI/Window.h"

namespace hv {

namespace {

// True when a name found at this position begins a parameter: at the start of the text, or right
// after "?", "#" or "&". The test for 0 comes first because url[at - 1] would otherwise read
// before the text.
bool startsParameter(const std::string& url, size_t at) {
    return at == 0 || std::string_view("?#&").find(url[at - 1]) != std::string_view::npos;
}

constexpr double kFBDialogBorderWidth = 10;
constexpr double kFBDialogTitleMarginX = 8;
constexpr double kFBDialogTitleMarginY = 4;
constexpr double kFBDialogPadding = 10;
constexpr double kFBDialogBorderRadius = 10;
constexpr double kFBDialogPadScale = 0.6;

const Color kFBDialogBorderGray = Color::rgb(0.3, 0.3, 0.3, 0.8);
const Color kFBDialogBorderBlue = Color::rgb(0.23, 0.35, 0.6, 1.0);
const Color kFBDialogBorderBlack = Color::rgb(0.3, 0.3, 0.3, 1.0);
const Color kFBDialogTitleBlue = Color::rgb(0.42578125, 0.515625, 0.703125, 1.0);
const Color kFBDialogCloseTitle = Color::rgb255(167, 184, 216);

}  // namespace

// The web view's questions and reports, handed to the dialog that owns this.
class FBDialog::WebDelegate : public WebViewDelegate {
public:
    explicit WebDelegate(FBDialog& dialog) : dialog_(dialog) {}
    void shouldStartLoad(WebView&, const URLRequest& request, WebNavigationType type,
                         const std::shared_ptr<WebPolicyDecision>& decision) override {
        dialog_.decideLoad(request, type, *decision);
    }
    void didFinishLoad(WebView&) override { dialog_.webViewDidFinishLoad(); }
    void didFailLoad(WebView&, const Error& error) override { dialog_.webViewDidFailLoad(error); }

private:
    // A plain reference, which keeps nothing alive: ~FBDialog() takes this delegate off the web
    // view so that no call reaches a destroyed dialog.
    FBDialog& dialog_;
};

FBDialog::FBDialog() { buildViews(); }

FBDialog::FBDialog(std::string serverURL, Value params, std::weak_ptr<FBDialogDelegate> delegate)
    : delegate_(std::move(delegate)), params_(std::move(params)), serverURL_(std::move(serverURL)) {
    buildViews();
}

// The web view is shared and may outlive the dialog, while its delegate refers straight back to
// the dialog.
FBDialog::~FBDialog() { webView_->setDelegate({}); }

bool FBDialog::isDeviceIPad() { return Device::currentDevice().model() == "iPad"; }

// Runs inside the constructors, where shared_from_this() does not work yet, so the button gets the
// bare this pointer and the web delegate a reference. Frames are left to layOut(), which needs the
// dialog's size.
void FBDialog::buildViews() {
    setBackgroundColor(Color::clear());
    // The window turns with the screen: the dialog takes its new size from
    // the rotation handling (not while the keyboard shows), never from the
    // window's; the background covers the window whatever its shape.
    setAutoresizesSubviews(true);
    setContentMode(ContentMode::Redraw);

    iconView_ = std::make_shared<ImageView>(DrawableImage::imageNamed(kIconImage));
    addSubview(iconView_);

    closeButton_ = std::make_shared<Button>();
    closeButton_->setImage(DrawableImage::imageNamed(kCloseImage), StateNormal);
    closeButton_->setTitleColor(kFBDialogCloseTitle, StateNormal);
    closeButton_->setTitleColor(Color::whiteColor(), StateHighlighted);
    closeButton_->titleLabel().setFont(Font::boldSystemFontOfSize(12));
    closeButton_->setShowsTouchWhenHighlighted(true);
    closeButton_->addTarget(this, &FBDialog::cancel, TouchUpInside);
    closeButton_->setAutoresizingMask(FlexibleLeftMargin | FlexibleBottomMargin);
    closeButton_->setAccessibilityLabel(kCloseLabel);
    addSubview(closeButton_);

    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setBackgroundColor(Color::clear());
    titleLabel_->setTextColor(Color::whiteColor());
    titleLabel_->setFont(Font::boldSystemFontOfSize(isDeviceIPad() ? 18 : 14));
    titleLabel_->setAutoresizingMask(FlexibleRightMargin | FlexibleBottomMargin);
    setTitle(kDefaultTitle);
    addSubview(titleLabel_);

    webView_ = std::make_shared<WebView>();
    webDelegate_ = std::make_shared<WebDelegate>(*this);
    webView_->setDelegate(webDelegate_);
    webView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(webView_);

    spinner_ = std::make_shared<ActivityIndicatorView>(true);
    spinner_->setColor(Color::whiteColor());
    spinner_->setHidesWhenStopped(true);
    spinner_->setAutoresizingMask(FlexibleTopMargin | FlexibleBottomMargin | FlexibleLeftMargin |
                                  FlexibleRightMargin);
    addSubview(spinner_);

    // Not a subview of the dialog: show() puts it in the window on its own, and
    // postDismissCleanup() has to take it out on its own.
    modalBackgroundView_ = std::make_shared<View>();
    modalBackgroundView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
}

std::string FBDialog::title() const { return titleLabel_->text(); }

void FBDialog::setTitle(const std::string& title) {
    titleLabel_->setText(title);
    titleLabel_->setAccessibilityLabel(title);
}

// The pages take their parameters as the API's requests do.
std::string FBDialog::generateURL(const std::string& baseURL, const Value& params) {
    return FBRequest::serializeURL(baseURL, params);
}

void FBDialog::load() { loadURL(serverURL_, params_); }

// Keeps the full address before loading, because decideLoad() compares requests with it to let the
// dialog's own page through. Text that makes no URL is reported as a failed page, which can
// dismiss the dialog before this returns.
void FBDialog::loadURL(const std::string& url, const Value& getParams) {
    loadingURL_ = generateURL(url, getParams);
    auto address = URL::create(*loadingURL_);
    if (!address) {
        webViewDidFailLoad(*URLError::make(URLError::BadURL, *loadingURL_));
        return;
    }
    webView_->loadRequest(URLRequest(*address));
}

void FBDialog::show() {
    load();
    // A bad address has already ended the dialog inside load(); going on would put a finished
    // dialog in the window.
    if (dismissed_) return;
    // The size comes before layOut(), which works from bounds().
    sizeToFitOrientation(false);
    layOut();
    spinner_->startAnimating();

    Window* window = Window::keyWindow();
    if (!window) return;
    modalBackgroundView_->setFrame(window->frame());
    window->addSubview(modalBackgroundView_);
    window->addSubview(shared_from_this());

    dialogWillAppear();
    // Starts at a thousandth of full size, grows to 1.1, shrinks to 0.9 and settles at 1 through
    // the two bounce steps. A scale of exactly 0 would give a transform that cannot be inverted.
    setTransform(transformForOrientation().concat(AffineTransform::scale(0.001, 0.001)));
    // The completion holds a weak pointer, so a dialog released during the animation is neither
    // kept alive nor called.
    std::weak_ptr<View> weak = weak_from_this();
    Animator::animate(
        0.2, [this] { setTransform(transformForOrientation().concat(AffineTransform::scale(1.1, 1.1))); },
        [weak](bool) {
            if (auto dialog = std::static_pointer_cast<FBDialog>(weak.lock())) dialog->bounce1AnimationStopped();
        });
    addObservers();
}

void FBDialog::bounce1AnimationStopped() {
    if (dismissed_) return;
    std::weak_ptr<View> weak = weak_from_this();
    Animator::animate(
        0.15, [this] { setTransform(transformForOrientation().concat(AffineTransform::scale(0.9, 0.9))); },
        [weak](bool) {
            if (auto dialog = std::static_pointer_cast<FBDialog>(weak.lock())) dialog->bounce2AnimationStopped();
        });
}

void FBDialog::bounce2AnimationStopped() {
    if (dismissed_) return;
    Animator::animate(0.15, [this] { setTransform(transformForOrientation()); });
}

// Places the parts from their fitted sizes and the dialog's bounds; after this one call from
// show(), the autoresizing masks follow changes of size. With bounds of 300 by 440 and a title 18
// high, the bar is 18 + 4 * 2 = 26 high, the close button is a 26 square at x = 300 - 36 = 264,
// and the page starts at (11, 36), 278 wide and 440 - 47 = 393 high.
void FBDialog::layOut() {
    iconView_->sizeToFit();
    titleLabel_->sizeToFit();
    closeButton_->sizeToFit();
    double width = bounds().size.width, height = bounds().size.height;
    double fittedHeight = titleLabel_->frame().size.height;
    double titleHeight = fittedHeight + kFBDialogTitleMarginY * 2;
    Size icon = iconView_->frame().size;
    titleLabel_->setFrame({kFBDialogBorderWidth + kFBDialogTitleMarginX + icon.width + kFBDialogTitleMarginX,
                           kFBDialogBorderWidth,
                           width - kFBDialogBorderWidth * 2 - 2 - (fittedHeight + icon.width + kFBDialogTitleMarginX * 2),
                           titleHeight});
    iconView_->setFrame({kFBDialogBorderWidth + kFBDialogTitleMarginX,
                         kFBDialogBorderWidth + std::floor(titleHeight / 2 - icon.height / 2), icon.width, icon.height});
    closeButton_->setFrame({width - (titleHeight + kFBDialogBorderWidth), kFBDialogBorderWidth, titleHeight, titleHeight});
    // The extra 1 at the left, right and bottom leaves room for the outline that drawRect()
    // strokes around the page.
    webView_->setFrame({kFBDialogBorderWidth + 1, kFBDialogBorderWidth + titleHeight, width - (kFBDialogBorderWidth + 1) * 2,
                        height - (titleHeight + 1 + kFBDialogBorderWidth * 2)});
    Rect page = webView_->frame();
    spinner_->sizeToFit();
    spinner_->setCenter({page.midX(), page.origin.y + page.size.height / 2});
}

// Centred on the whole screen: the desktop's window has no status bar.
void FBDialog::sizeToFitOrientation(bool transform) {
    if (transform) setTransform(AffineTransform::identity());
    Rect frame = Screen::mainScreen().bounds();
    double scale = isDeviceIPad() ? kFBDialogPadScale : 1.0;
    // A 320 by 480 screen at scale 1 gives 300 by 460. A 768 by 1024 tablet screen gives
    // floor(460.8) - 20 = 440 by floor(614.4) - 20 = 594.
    double width = std::floor(frame.size.width * scale) - kFBDialogPadding * 2;
    double height = std::floor(frame.size.height * scale) - kFBDialogPadding * 2;
    // shouldRotateToOrientation() compares with this, so a notification that repeats the current
    // orientation causes no new fit.
    orientation_ = SharedApplication::shared().statusBarOrientation();
    setFrame({kFBDialogPadding, kFBDialogPadding, width, height});
    setCenter({frame.origin.x + std::ceil(frame.size.width / 2), frame.origin.y + std::ceil(frame.size.height / 2)});
    if (transform) setTransform(transformForOrientation());
}

// The attribute lives in the loaded document, so a new page lacks it until webViewDidFinishLoad()
// calls this again.
void FBDialog::updateWebOrientation() {
    if (isLandscape(SharedApplication::shared().statusBarOrientation())) {
        webView_->evaluateScript("document.body.setAttribute('orientation', 90);", nullptr);
    } else {
        webView_->evaluateScript("document.body.removeAttribute('orientation');", nullptr);
    }
}

// The order of the tests matters. A redirect is stopped first and read as a result; the dialog's
// own address passes next, even when it comes from a tapped link; other tapped links go outside.
// What remains, such as a script's navigation, loads in the dialog.
void FBDialog::decideLoad(const URLRequest& request, WebNavigationType type, WebPolicyDecision& decision) {
    // Ending the dialog can make its owner drop it; this reference keeps it alive until the method
    // returns.
    auto self = shared_from_this();
    const std::string& url = request.url().absoluteString();
    if (request.url().scheme() == kRedirectScheme) {
        decision.ignore();
        handleRedirect(url);
        return;
    }
    if (loadingURL_ && url == *loadingURL_) {
        decision.use();
        return;
    }
    if (type == WebNavigationType::LinkClicked) {
        decision.ignore();
        openOutside(url);
        return;
    }
    decision.use();
}

void FBDialog::handleRedirect(const std::string& url) {
    std::string specifier = url.substr(url.find(':') + 1);
    if (!specifier.starts_with("//cancel")) {
        dialogDidSucceed(url);
        return;
    }
    auto errorCode = getStringFromUrl(url, "error_code=");
    if (!errorCode) {
        dialogDidCancel(url);
        return;
    }
    // A redirect may name a code without a message: the user info then
    // holds none, rather than a missing value.
    Value userInfo = Value::dictionary();
    if (auto message = getStringFromUrl(url, "error_msg=")) userInfo.setObject(*message, "error_msg");
    // strtoll gives 0 for text with no leading number, so such a redirect still ends as an error,
    // with code 0.
    dismissWithError(Error(kFacebookErrorDomain, std::strtoll(errorCode->c_str(), nullptr, 10), userInfo), true);
}

void FBDialog::openOutside(const std::string& url) {
    auto listener = delegate();
    if (!listener || listener->dialogShouldOpenURLInExternalBrowser(*this, url)) SharedApplication::shared().openURL(url);
}

void FBDialog::webViewDidFinishLoad() {
    auto self = shared_from_this();
    // A server's error page loads like any other, but the dialog cannot go on from it.
    if (webView_->statusCode() >= 400) {
        webViewDidFailLoad(*URLError::make(URLError::BadServerResponse, webView_->request()->url().absoluteString(),
                                           "HTTP " + std::to_string(webView_->statusCode())));
        return;
    }
    spinner_->stopAnimating();
    setTitle(webView_->title());
    updateWebOrientation();
}

void FBDialog::webViewDidFailLoad(const Error& error) {
    // A load that decideLoad() ignored can come back here as an interrupted one; without this
    // test, opening a link outside would also close the dialog.
    if (WebView::isFrameLoadInterrupted(error)) return;
    dismissWithError(error, true);
}

void FBDialog::dialogDidSucceed(const std::string& url) {
    if (dismissed_) return;
    if (auto listener = delegate()) listener->dialogCompleteWithUrl(url);
    dismissWithSuccess(true, true);
}

void FBDialog::dialogDidCancel(const std::optional<std::string>& url) {
    if (dismissed_) return;
    if (auto listener = delegate()) listener->dialogDidNotCompleteWithUrl(url);
    dismissWithSuccess(false, true);
}

void FBDialog::cancel() { dialogDidCancel(std::nullopt); }

void FBDialog::dismissWithSuccess(bool success, bool animated) {
    if (dismissed_) return;
    // The delegate may let go of the dialog in its callback, and dismiss() still has to run after
    // it. The delegate is told first, so isDismissed() is still false at that point.
    auto self = shared_from_this();
    if (auto listener = delegate()) success ? listener->dialogDidComplete(*this) : listener->dialogDidNotComplete(*this);
    dismiss(animated);
}

void FBDialog::dismissWithError(const Error& error, bool animated) {
    if (dismissed_) return;
    auto self = shared_from_this();
    if (auto listener = delegate()) listener->dialogDidFailWithError(*this, error);
    dismiss(animated);
}

void FBDialog::dismiss(bool animated) {
    if (dismissed_) return;
    // Set before anything else, so that a call back into the dialog from dialogWillDisappear()
    // finds it already dismissed.
    dismissed_ = true;
    dialogWillDisappear();
    loadingURL_.reset();
    // What the page still does is no longer the dialog's business.
    webView_->setDelegate({});
    // Comes after the delegate is removed, so that stopping the load is not reported as a failed
    // page.
    webView_->stopLoading();
    if (!animated) {
        postDismissCleanup();
        return;
    }
    std::weak_ptr<View> weak = weak_from_this();
    Animator::animate(0.3, [this] { setAlpha(0); }, [weak](bool) {
        if (auto dialog = std::static_pointer_cast<FBDialog>(weak.lock())) dialog->postDismissCleanup();
    });
}

void FBDialog::postDismissCleanup() {
    // The window may hold the last reference, which removeFromSuperview() gives up; the background
    // is still to be removed through a member after that.
    auto self = shared_from_this();
    removeObservers();
    removeFromSuperview();
    modalBackgroundView_->removeFromSuperview();
}

// The callbacks carry the bare this pointer, so their registrations are kept in observers_, which
// is emptied at cleanup and goes with the dialog.
void FBDialog::addObservers() {
    auto& center = NotificationCenter::defaultCenter();
    observers_.push_back(center.addObserver(this, Device::kOrientationDidChange, nullptr,
                                            [this](const Notification&) { deviceOrientationDidChange(); }));
    observers_.push_back(
        center.addObserver(this, Keyboard::kWillShow, nullptr, [this](const Notification&) { keyboardWillShow(); }));
    observers_.push_back(
        center.addObserver(this, Keyboard::kWillHide, nullptr, [this](const Notification&) { keyboardWillHide(); }));
}

void FBDialog::removeObservers() { observers_.clear(); }

void FBDialog::deviceOrientationDidChange() {
    InterfaceOrientation orientation = SharedApplication::shared().statusBarOrientation();
    if (showingKeyboard_ || !shouldRotateToOrientation(orientation)) return;
    updateWebOrientation();
    Animator::animate(Screen::kRotationDuration, [this] { sizeToFitOrientation(true); });
}

// The tablet's keyboard leaves room enough: only the flag changes.
void FBDialog::keyboardWillShow() { showingKeyboard_ = true; }

void FBDialog::keyboardWillHide() { showingKeyboard_ = false; }

// A name counts only at a parameter's start: "access_token=" is not the
// end of "xaccess_token=".
std::optional<std::string> FBDialog::getStringFromUrl(const std::string& url, const std::string& needle) {
    size_t found = url.find(needle);
    while (found != std::string::npos && !startsParameter(url, found)) found = url.find(needle, found + 1);
    if (found == std::string::npos) return std::nullopt;
    size_t start = found + needle.size();
    std::string value = percentDecoded(url.substr(start, url.find('&', start) - start));
    if (!isValidUtf8(value)) return std::nullopt;
    return value;
}

void FBDialog::drawRect(GraphicsContext& context, const Rect& rect) {
    Rect gray = rect;
    gray.origin.x -= 0.5;
    gray.origin.y -= 0.5;
    drawRect(context, gray, kFBDialogBorderGray, kFBDialogBorderRadius);

    // The label's frame gives the bar its height, so layOut() must have run.
    Rect header{std::ceil(rect.origin.x + kFBDialogBorderWidth), std::ceil(rect.origin.y + kFBDialogBorderWidth),
                rect.size.width - kFBDialogBorderWidth * 2, titleLabel_->frame().size.height};
    drawRect(context, header, kFBDialogTitleBlue, 0);
    strokeLines(context, header, kFBDialogBorderBlue);

    Rect page{header.origin.x, header.maxY(), header.size.width, webView_->frame().size.height + 1};
    // Stroked last because the top line of this box falls on the same row as the title bar's
    // bottom line and covers it.
    strokeLines(context, page, kFBDialogBorderBlack);
}

void FBDialog::drawRect(GraphicsContext& context, const Rect& rect, const Color& fill, double radius) const {
    context.saveGState();
    context.setFillColor(fill);
    context.beginPath();
    if (radius > 0) {
        context.addRoundedRect(rect, radius);
    } else {
        context.addRect(rect);
    }
    context.fillPath();
    context.restoreGState();
}

void FBDialog::strokeLines(GraphicsContext& context, const Rect& rect, const Color& stroke) const {
    double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    context.saveGState();
    context.setStrokeColor(stroke);
    context.setLineWidth(1);
    const Point lines[4][2] = {{{x + 0.5, y - 0.5}, {x + w, y - 0.5}},
                               {{x + 0.5, y + h - 0.5}, {x + w - 0.5, y + h - 0.5}},
                               {{x + w - 0.5, y}, {x + w - 0.5, y + h}},
                               {{x + 0.5, y}, {x + 0.5, y + h}}};
    for (const auto& line : lines) {
        context.beginPath();
        context.moveTo(line[0]);
        context.addLineTo(line[1]);
        context.strokePath();
    }
    context.restoreGState();
}

}  // namespace hv
