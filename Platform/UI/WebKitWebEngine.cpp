/*
 * Drives a WebKitPage on behalf of a web view and translates its reports into the client's terms.
 * Commands go straight down to the page; navigations come back through decide or windowRequested,
 * are put to the client as requests, and are answered through a decision that may fire later. An
 * allowed navigation leaves its method and body behind, from which request() rebuilds what is
 * shown. Hiding is done in two stages: place asks for a picture, and snapshotTaken hides the
 * native view once it arrives.
 */
#include "WebKitWebEngine.h"

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "CairoSurface.h"
#include "MenuController.h"
#include "Platform/Net/URLError.h"
#include "WebView.h"

namespace hv {

namespace {

constexpr const char* kWebKitFrameErrorDomain = "WebKitErrorDomain";

// A text as a JavaScript string literal.
std::string webKitQuoted(const std::string& text) {
    std::string out = "\"";
    // Unsigned matters: with a signed char the bytes of UTF-8 letters would be negative and fall
    // into the control-character branch.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    // U+2028 and U+2029 end a line inside a JavaScript string.
    for (auto [separator, escaped] : {std::pair{"\u2028", "\\u2028"}, std::pair{"\u2029", "\\u2029"}}) {
        // The search resumes where the replacement was put. That text holds no separator itself,
        // so the loop moves on and ends.
        for (size_t at = out.find(separator); at != std::string::npos; at = out.find(separator, at))
            out.replace(at, std::strlen(separator), escaped);
    }
    return out + "\"";
}

// Pixel for pixel, whatever scale the display gave the shot.
std::shared_ptr<CairoSurface> webKitSnapshotCopy(cairo_surface_t* shot) {
    // These are device pixels, while drawing uses units: a shot 1600 pixels wide at scale 2 is 800
    // units wide. Scaling by 2 below brings it back to 1600, one pixel onto one.
    int width = cairo_image_surface_get_width(shot), height = cairo_image_surface_get_height(shot);
    auto copy = std::make_shared<CairoSurface>(width, height);
    cairo_t* cr = cairo_create(copy->handle());
    double scaleX = 1, scaleY = 1;
    cairo_surface_get_device_scale(shot, &scaleX, &scaleY);
    cairo_scale(cr, scaleX, scaleY);
    cairo_set_source_surface(cr, shot, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return copy;
}

}  // namespace

WebKitWebEngine::WebKitWebEngine(WebView& view, WebKitModule& module, GtkWidget* container)
    : view_(view), client_(view.engineClient()), page_(module.makePage(*this, container)),
      self_(std::make_shared<WebKitWebEngine*>(this)), pullEnd_([this] { client_.pulled(0, true); }) {}

// The page goes first: nothing it reports reaches an engine half gone.
WebKitWebEngine::~WebKitWebEngine() { page_.reset(); }

void WebKitWebEngine::leaveContainer() {
    // Leaving is final: nothing here sets the flag again, and place does nothing from then on.
    if (!inContainer_) return;
    page_->leaveContainer();
    inContainer_ = false;
    shown_ = false;
}

void WebKitWebEngine::load(const URLRequest& request) { page_->load(request.url().absoluteString()); }
void WebKitWebEngine::reload() { page_->reload(); }
void WebKitWebEngine::stop() { page_->stop(); }
bool WebKitWebEngine::isLoading() const { return page_->isLoading(); }
bool WebKitWebEngine::canGoBack() const { return page_->canGoBack(); }
bool WebKitWebEngine::canGoForward() const { return page_->canGoForward(); }
void WebKitWebEngine::goBack() { page_->goBack(); }
void WebKitWebEngine::goForward() { page_->goForward(); }

std::optional<URLRequest> WebKitWebEngine::request() const {
    std::string uri = page_->uri();
    auto url = uri.empty() ? std::nullopt : URL::create(uri);
    // No request before the first page, nor for an address that does not parse.
    if (!url) return std::nullopt;
    URLRequest shown(*url);
    // Method and body come from the last navigation allowed in decide; WebKit is asked just for
    // the address.
    shown.setHTTPMethod(method_);
    shown.setHTTPBody(body_);
    return shown;
}

std::string WebKitWebEngine::title() const { return page_->title(); }
int WebKitWebEngine::statusCode() const { return page_->statusCode(); }

void WebKitWebEngine::evaluate(const std::string& script, std::function<void(const std::string&)> result) {
    page_->evaluate(script, std::move(result));
}

void WebKitWebEngine::runScript(const std::string& script) { evaluate(script, nullptr); }

void WebKitWebEngine::addDocumentStartScript(const std::string& script) { page_->addDocumentStartScript(script); }

// The page is asked to click what shows the text: whether it has one is
// known only later, so the click is taken as made.
bool WebKitWebEngine::activateElement(const std::string& text) {
    // Clicks the first match in document order whose trimmed label equals the text exactly. An
    // input's label is its value; elements without one use their text content.
    runScript("(function (t) { var all = document.querySelectorAll('a, button, input[type=submit]');"
              " for (var i = 0; i < all.length; i++) { var e = all[i];"
              " if ((e.value || e.textContent).trim() === t) { e.click(); return true; } } return false; })(" +
              webKitQuoted(text) + ")");
    return true;
}

bool WebKitWebEngine::selectText(const std::string& text) {
    // The old selection is cleared first, so a search that finds nothing does not leave earlier
    // text selected. As with activateElement, true is returned before the outcome is known.
    runScript("window.getSelection().removeAllRanges(); window.find(" + webKitQuoted(text) + ");");
    return true;
}

void WebKitWebEngine::openFromScript(const std::string& address) { runScript("window.open(" + webKitQuoted(address) + ");"); }

void WebKitWebEngine::place(const Rect& windowRect, double zoom, bool shown) {
    if (!inContainer_) return;
    if (!shown) {
        // The toolkit draws the page's last picture while the native view is away.
        if (shown_ && !snapshotPending_) {
            snapshotPending_ = true;
            page_->takeSnapshot();
        }
        return;
    }
    if (!shown_ || windowRect != placed_ || zoom != zoom_) {
        // Edges to the nearest unit: the page neither leaves a seam nor covers its neighbours.
        auto x = std::lround(windowRect.minX()), y = std::lround(windowRect.minY());
        long width = std::lround(windowRect.maxX()) - x, height = std::lround(windowRect.maxY()) - y;
        page_->place(int(x), int(y), int(width), int(height), zoom);
    }
    // Shown after being placed, so the view does not appear at its old position first.
    if (!shown_) page_->show();
    shown_ = true;
    placed_ = windowRect;
    zoom_ = zoom;
}

void WebKitWebEngine::snapshotTaken(cairo_surface_t* snapshot) {
    // Cleared even when there is no picture, or no later hide could ask for one.
    snapshotPending_ = false;
    // The surface is borrowed for this call, hence the copy. With null, the view is not handed a
    // new picture but the hiding below still goes ahead.
    if (snapshot) view_.setSnapshot(webKitSnapshotCopy(snapshot));
    // The page may have come back into view, or left the container, while the picture was being
    // made; then the native view is left as it is.
    if (!inContainer_ || view_.nativeMayShow()) return;
    page_->hide();
    shown_ = false;
}

void WebKitWebEngine::decide(const Navigation& navigation, std::function<void(bool)> answer) {
    auto url = URL::create(navigation.uri);
    if (!url) return;  // the answer dropped refuses it
    URLRequest request(*url);
    request.setHTTPMethod(navigation.method);
    // Taken out whatever kind of navigation this is, so fields from a submission that led nowhere
    // do not stick to a later one.
    std::optional<std::string> form = std::exchange(submittedForm_, std::nullopt);
    // A form sent by GET carries its fields in the address, so they are not set as a body.
    if (form && navigation.type == WebNavigationType::FormSubmitted && request.HTTPMethod() == "POST")
        request.setHTTPBody(*form);
    std::weak_ptr<WebKitWebEngine*> self = self_;
    bool newWindow = navigation.newWindow;
    client_.decidePolicy(request, navigation.type,
                         std::make_shared<WebPolicyDecision>([self, answer, newWindow, request](bool load) {
                             auto engine = self.lock();
                             if (newWindow) {
                                 // WebKit has already refused the new window, so this is a fresh
                                 // load in the same page. It comes back through decide as an
                                 // ordinary navigation.
                                 if (engine && load) (*engine)->load(request);
                                 return;
                             }
                             if (engine && load) {
                                 (*engine)->method_ = request.HTTPMethod();
                                 // Recorded on approval only, so a refused navigation does not
                                 // change what request() reports for the page still shown.
                                 const std::vector<uint8_t>& body = request.HTTPBody();
                                 (*engine)->body_.assign(body.begin(), body.end());
                             }
                             // An engine that is gone counts as a refusal, whatever the client
                             // said.
                             answer(engine && load);
                         }));
}

// A script's window.open: the request is asked as any other the page
// makes and, allowed, loads here.
void WebKitWebEngine::windowRequested(const std::string& uri) {
    auto url = URL::create(uri);
    if (!url) return;
    URLRequest request(*url);
    std::weak_ptr<WebKitWebEngine*> weak = self_;
    client_.decidePolicy(request, WebNavigationType::Other,
                         std::make_shared<WebPolicyDecision>([weak, request](bool load) {
                             // There is no answer to give here, as onCreate has already told
                             // WebKit that no window is made; a refusal needs no action.
                             auto engine = weak.lock();
                             if (engine && load) (*engine)->load(request);
                         }));
}

void WebKitWebEngine::loadStarted() {
    failed_ = false;
    client_.didStart();
}

void WebKitWebEngine::loadFinished() {
    // WebKit reports a finish after a failure as well. The flag set in loadFailed swallows that
    // one, so the client hears either didFail or didFinish for a load.
    if (!std::exchange(failed_, false)) client_.didFinish();
}

// WebKit's own errors as the platform's: a stopped load is a cancelled
// URL load, a load taken over by a refused decision "frame load
// interrupted"; the rest keep WebKit's domain and code.
void WebKitWebEngine::loadFailed(const std::string& uri, Failure failure, const std::string& domain, int code) {
    // Set before the client is told, since the finish that follows must find it.
    failed_ = true;
    switch (failure) {
        case Failure::Cancelled: client_.didFail(*URLError::make(URLError::Cancelled, uri)); break;
        case Failure::InterruptedByPolicy: client_.didFail(Error(kWebKitFrameErrorDomain, code)); break;
        case Failure::Other: client_.didFail(Error(domain, code)); break;
    }
}

void WebKitWebEngine::titleChanged() { client_.titleChanged(); }

void WebKitWebEngine::pulled(double dy) {
    client_.pulled(dy, false);
    // A wheel gives no sign of its end, so the burst is closed by a timer, which reports a pull of
    // 0 with ended set.
    pullEnd_.schedule(kPullBurstEnd);
}

// Held for the next decide, which consumes it; a second submission before then replaces the first.
void WebKitWebEngine::formSubmitted(const std::string& fields) { submittedForm_ = fields; }

std::vector<std::string> WebKitWebEngine::selectionMenuItems() {
    std::vector<std::string> titles;
    // Titles alone cross to the page, and the chosen one comes back to runMenuItem as the key to
    // its item.
    for (const auto& item : MenuController::shared().menuItems()) titles.push_back(item.title);
    return titles;
}

void WebKitWebEngine::runMenuItem(const std::string& title) { MenuController::shared().runCustomItem(title); }

}  // namespace hv
