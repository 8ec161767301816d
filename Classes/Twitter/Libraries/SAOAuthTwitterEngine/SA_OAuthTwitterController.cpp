/*
 * Drives a PIN log-in through a web view: start() gets the request token, builds the views and
 * loads the authorisation page, and the web view's callbacks then steer what is shown. The first
 * page to finish is scrolled and revealed; later ones are searched by script for a PIN, with the
 * pasteboard as a second source. Both sources lead to gotPin(), which has the engine trade the PIN
 * for an access token. gotPin(), denied() and cancel() all pass through end(), so the first of
 * them alone reaches the delegate and schedules the dismissal.
 */
#include "Classes/Twitter/Libraries/SAOAuthTwitterEngine/SA_OAuthTwitterController.h"

#include "Classes/Twitter/Libraries/SAOAuthTwitterEngine/NSString_TwitterOAuth.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Net/URLError.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Pasteboard.h"

namespace hv {

namespace {

constexpr size_t PinLength = 7;
constexpr double BlockerWidth = 200;
constexpr double BlockerHeight = 60;
constexpr double FailureMargin = 20;
constexpr const char* PageTextScript = "document.body.innerText";
constexpr const char* FormCountScript = "document.forms.length";
constexpr const char* ScrollScript = "window.scrollBy(0,200)";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

SA_OAuthTwitterController::SA_OAuthTwitterController(std::shared_ptr<SA_OAuthTwitterEngine> engine,
                                                     InterfaceOrientation orientation)
    : engine_(std::move(engine)), orientation_(orientation), dismissal_([this] { dismissModalViewControllerAnimated(true); }) {}

// The web view exists once loadView() has run. Its delegate is taken off before the load is
// stopped, so that stopping cannot call back into a controller that is being destroyed.
SA_OAuthTwitterController::~SA_OAuthTwitterController() {
    if (!webView_) return;
    webView_->setDelegate({});
    webView_->stopLoading();
}

bool SA_OAuthTwitterController::credentialEntryRequiredWithTwitterEngine(SA_OAuthTwitterEngine& engine) {
    return !engine.isAuthorized();
}

std::shared_ptr<SA_OAuthTwitterController> SA_OAuthTwitterController::controllerToEnterCredentialsWithTwitterEngine(
    const std::shared_ptr<SA_OAuthTwitterEngine>& engine, std::weak_ptr<SA_OAuthTwitterControllerDelegate> delegate,
    InterfaceOrientation orientation) {
    if (!engine || !credentialEntryRequiredWithTwitterEngine(*engine)) return nullptr;
    auto controller = initWithEngine(engine, orientation);
    // start() has already run by now, so nothing that happens in it is reported to this delegate.
    controller->setDelegate(std::move(delegate));
    return controller;
}

std::shared_ptr<SA_OAuthTwitterController> SA_OAuthTwitterController::initWithEngine(
    std::shared_ptr<SA_OAuthTwitterEngine> engine, InterfaceOrientation orientation) {
    // The private constructor is out of reach of make_shared. start() is a separate step because
    // weakSelf() and the web view's delegate need shared_from_this(), which works once a
    // shared_ptr owns the object.
    std::shared_ptr<SA_OAuthTwitterController> controller(
        new SA_OAuthTwitterController(std::move(engine), orientation));
    controller->start();
    return controller;
}

void SA_OAuthTwitterController::start() {
    // The exchange is synchronous: a request token that came is already in the engine when
    // authorizeURLRequest() reads it below.
    if (!engine_->OAuthSetup()) engine_->requestRequestToken();
    // Called for its effect: it brings about loadView(), which makes the webView_ used on the next
    // line.
    view();
    if (std::optional<URLRequest> page = engine_->authorizeURLRequest()) webView_->loadRequest(*page);
    // The controller owns the observation, so the callback holds it weakly; a strong pointer would
    // make a cycle and keep the page alive.
    std::weak_ptr<SA_OAuthTwitterController> alive = weakSelf();
    pasteboardObservation_ = NotificationCenter::defaultCenter().addObserver(
        this, Pasteboard::ChangedNotification, nullptr, [alive](const Notification& notification) {
            if (auto controller = alive.lock()) controller->pasteboardChanged(notification);
        });
}

void SA_OAuthTwitterController::loadView() {
    auto page = std::make_shared<View>(Rect{0, 0, Width, Height + BarHeight});
    page->setBackgroundColor(Color::whiteColor());
    Rect content{0, BarHeight, Width, Height};
    // In landscape there is no loading picture, and backgroundView_ stays null.
    if (!isLandscape(orientation_)) {
        backgroundView_ = std::make_shared<ImageView>(DrawableImage::imageNamed("twitter_load.png"));
        backgroundView_->setFrame(content);
        backgroundView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        page->addSubview(backgroundView_);
    }
    webView_ = std::make_shared<WebView>(content);
    // Transparent until pageExamined() reveals it; in portrait the loading picture shows through
    // meanwhile.
    webView_->setAlpha(0);
    webView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    webView_->setAccessibilityLabel("Twitter authorisation page");
    webView_->setDelegate(std::static_pointer_cast<SA_OAuthTwitterController>(shared_from_this()));
    page->addSubview(webView_);

    navBar_ = std::make_shared<NavigationBar>(Rect{0, 0, Width, BarHeight});
    navBar_->setAutoresizingMask(FlexibleWidth | FlexibleBottomMargin);
    navItem_ = std::make_shared<NavigationItem>();
    navItem_->setTitle("Twitter Info");
    navItem_->setLeftBarButtonItem(std::make_shared<BarButtonItem>(
        BarButtonSystemItem::Cancel, this, [this](BarButtonItem&) { cancel(); }));
    navBar_->showItem(navItem_.get(), "", nullptr);
    page->addSubview(navBar_);

    // The waiting box and the failure label are added after the web view so that they lie over it.
    // Both start out of sight, the box by alpha 0 and the label by its hidden flag.
    blockerView_ = makeBlockerView();
    blockerView_->setCenter(Point{Width / 2, (Height + BarHeight) / 2});
    page->addSubview(blockerView_);
    failureLabel_ = makeFailureLabel();
    page->addSubview(failureLabel_);
    setView(page);
}

std::shared_ptr<View> SA_OAuthTwitterController::makeBlockerView() const {
    auto box = std::make_shared<View>(Rect{0, 0, BlockerWidth, BlockerHeight});
    box->setBackgroundColor(Color::white(0, 0.8));
    box->layer().cornerRadius = 10;
    box->setClipsToBounds(true);
    box->setAlpha(0);
    auto label = std::make_shared<Label>(Rect{0, 5, BlockerWidth, 15});
    label->setText("Please Wait…");
    label->setFont(Font::boldSystemFontOfSize(15));
    label->setTextColor(Color::whiteColor());
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(Color::clear());
    box->addSubview(label);
    auto spinner = std::make_shared<ActivityIndicatorView>();
    spinner->setColor(Color::whiteColor());
    // The centre falls at (100, 40), below the label, whose frame ends at y = 20.
    spinner->setCenter(Point{BlockerWidth / 2, BlockerHeight / 2 + 10});
    spinner->startAnimating();
    box->addSubview(spinner);
    return box;
}

std::shared_ptr<Label> SA_OAuthTwitterController::makeFailureLabel() const {
    auto label = std::make_shared<Label>(Rect{FailureMargin, BarHeight + FailureMargin, Width - 2 * FailureMargin, 80});
    label->setAutoresizingMask(FlexibleWidth | FlexibleBottomMargin);
    // Zero means as many lines as needed: didFailLoad() puts the heading and the reason on
    // separate lines.
    label->setNumberOfLines(0);
    label->setFont(Font::boldSystemFontOfSize(15));
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(Color::white(1, 0.8));
    label->setAccessibilityLabel(LoadFailureText);
    label->setHidden(true);
    return label;
}

Toolbar& SA_OAuthTwitterController::pinCopyPromptBar() {
    if (pinCopyPromptBar_) return *pinCopyPromptBar_;
    pinCopyPromptBar_ = std::make_shared<Toolbar>(Rect{0, BarHeight, view().bounds().size.width, BarHeight});
    pinCopyPromptBar_->setBackgroundColor(Color::white(0, 0.8));
    pinCopyPromptBar_->setAutoresizingMask(FlexibleWidth | FlexibleBottomMargin);
    // Flexible spaces on both sides centre the text. Its action is empty, so a tap on it does
    // nothing.
    pinCopyPromptBar_->setItems({BarButtonItem::space(BarButtonSystemItem::FlexibleSpace),
                                 std::make_shared<BarButtonItem>("Select and Copy the PIN", BarButtonItemStyle::Plain,
                                                                 this, BarButtonItem::Action()),
                                 BarButtonItem::space(BarButtonSystemItem::FlexibleSpace)});
    return *pinCopyPromptBar_;
}

void SA_OAuthTwitterController::showPinCopyPrompt() {
    Toolbar& bar = pinCopyPromptBar();
    // Several pages in a row may lack forms; a bar that is already showing is not slid in again.
    if (bar.superview()) return;
    Rect frame = bar.frame();
    // The bar starts at y = 0 behind the navigation bar and slides down to that bar's lower edge.
    // Inserting it below navBar_ is what makes it come out from underneath.
    frame.origin.y = 0;
    bar.setFrame(frame);
    view().insertSubviewBelow(pinCopyPromptBar_, navBar_.get());
    frame.origin.y = navBar_->frame().maxY();
    Animator::animate(Animator::kTransitionDuration, [&] { bar.setFrame(frame); });
}

// The delegate hears of the end and may drop the page then (its presenter
// lets it go): the caller keeps it until the dismissal is scheduled.
bool SA_OAuthTwitterController::end() {
    // A caller that gets false must do nothing more. This drops, for example, a Cancel pressed in
    // the 1.0 s before dismissal, or a PIN copied after the same PIN was read from the page.
    if (ended_) return false;
    ended_ = true;
    return true;
}

void SA_OAuthTwitterController::cancel() {
    if (!end()) return;
    auto keep = shared_from_this();
    if (auto listener = delegate()) listener->OAuthTwitterControllerCanceled(*this);
    dismissal_.schedule(0);
}

void SA_OAuthTwitterController::gotPin(const std::string& pin) {
    if (!end()) return;
    auto keep = shared_from_this();
    // The PIN must be set before the exchange, because requestAccessToken() takes it from the
    // engine. The exchange blocks, so its result is known when the delegate is called.
    engine_->setPin(pin);
    bool authorised = engine_->requestAccessToken();
    // A PIN the service did not take leaves no usable log-in: that is a failure.
    if (auto listener = delegate()) {
        if (authorised)
            listener->OAuthTwitterControllerAuthenticatedWithUsername(*this, engine_->username());
        else
            listener->OAuthTwitterControllerFailed(*this);
    }
    dismissal_.schedule(DismissalDelay);
}

void SA_OAuthTwitterController::denied() {
    if (!end()) return;
    auto keep = shared_from_this();
    if (auto listener = delegate()) listener->OAuthTwitterControllerFailed(*this);
    dismissal_.schedule(DismissalDelay);
}

// Counts digits and decides at the first non-digit after them. In "PIN 1234567." the run is 7 when
// the full stop at index 11 is reached, so seven characters from index 4 are returned. A longer
// run such as 12345678 counts to 8 and is passed over whole, not cut down.
std::optional<std::string> SA_OAuthTwitterController::authPinInText(std::string_view text) {
    size_t run = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if (isDigit(text[at])) {
            ++run;
            continue;
        }
        if (run == PinLength) return std::string(text.substr(at - PinLength, PinLength));
        run = 0;
    }
    return std::nullopt;
}

void SA_OAuthTwitterController::pasteboardChanged(const Notification& notification) {
    // A change that names no added types is ignored, and the pasteboard is not read for it.
    if (notification.userInfo[Pasteboard::TypesAddedKey].isNil()) return;
    std::string text = Pasteboard::general().string().value_or("");
    // The copied text must be the PIN and nothing else; unlike page text, it is not searched, so a
    // stray space rules it out. The length test also keeps out the empty text, which counts as
    // numeric.
    if (text.size() == PinLength && oauthtwitter_isNumeric(text)) gotPin(text);
}

void SA_OAuthTwitterController::shouldStartLoad(WebView& webView, const URLRequest& request, WebNavigationType type,
                                                const std::shared_ptr<WebPolicyDecision>& decision) {
    // denied() may lead the delegate to let go of this controller; the reference keeps it alive
    // until the decision is answered.
    auto keep = shared_from_this();
    // The address without its query: the query carries the request token.
    HVLog("Twitter authentication web page: %s",
          logSafe(OAMutableURLRequest::URLStringWithoutQueryFromURL(request.url())).c_str());
    // A refusal is recognised by the posted form body, not by the address. Either path answers the
    // decision exactly once.
    const std::vector<uint8_t>& body = request.HTTPBody();
    if (std::string_view(reinterpret_cast<const char*>(body.data()), body.size()).find("cancel=") !=
        std::string_view::npos) {
        denied();
        decision->ignore();
        return;
    }
    // The old page is dimmed while the next one loads; pageExamined() sets the alpha again.
    if (type != WebNavigationType::Other) webView.setAlpha(0.1);
    decision->use();
}

void SA_OAuthTwitterController::didStartLoad(WebView&) {
    loading_ = true;
    failureLabel_->setHidden(true);
    Animator::animate(Animator::kTransitionDuration, [this] { blockerView_->setAlpha(1); });
}

void SA_OAuthTwitterController::didFinishLoad(WebView& webView) {
    loading_ = false;
    // The first page is not searched for a PIN and never gets the copy hint. It is revealed
    // without waiting for the scroll script, whose result is not used.
    if (firstLoad_) {
        firstLoad_ = false;
        webView.evaluateScript(ScrollScript, {});
        pageExamined();
        return;
    }
    examinePage();
}

// A load stopped or taken over by another is no failure to show: the page
// that took over reports for itself.
void SA_OAuthTwitterController::didFailLoad(WebView&, const Error& error) {
    bool stopped = error.domain() == URLError::Domain && error.code() == URLError::Cancelled;
    // loading_ and the waiting box are left as they are, since they now belong to the load that
    // took over.
    if (stopped || WebView::isFrameLoadInterrupted(error)) return;
    HVLog("Twitter authentication web page failed: %s", logSafe(error.description()).c_str());
    // Must be cleared before pageExamined(), which would otherwise keep the web view transparent.
    // firstLoad_ is not touched, so after a failed first load the next page to finish still counts
    // as the first.
    loading_ = false;
    failureLabel_->setText(std::string(LoadFailureText) + "\n" + error.localizedDescription());
    failureLabel_->setHidden(false);
    pageExamined();
}

// Runs two scripts in a chain: the page text, then, if that holds no PIN, the number of forms,
// which arrives as text and is compared with "0". The controller may be gone when a result comes,
// so each callback locks the weak pointer afresh. When a PIN is found pageExamined() is not
// called, and the waiting box stays up during the exchange and until the dismissal.
void SA_OAuthTwitterController::examinePage() {
    std::weak_ptr<SA_OAuthTwitterController> alive = weakSelf();
    webView_->evaluateScript(PageTextScript, [alive](const std::string& text) {
        auto controller = alive.lock();
        if (!controller) return;
        if (std::optional<std::string> pin = authPinInText(text)) {
            controller->gotPin(*pin);
            return;
        }
        controller->webView_->evaluateScript(FormCountScript, [alive](const std::string& forms) {
            auto still = alive.lock();
            if (!still) return;
            if (forms == "0") still->showPinCopyPrompt();
            still->pageExamined();
        });
    });
}

void SA_OAuthTwitterController::pageExamined() {
    Animator::animate(Animator::kTransitionDuration, [this] {
        blockerView_->setAlpha(0);
        // Another load may have begun while the scripts ran; the web view then stays hidden until
        // that load has ended and been examined.
        webView_->setAlpha(loading_ ? 0 : 1);
    });
}

}  // namespace hv
