/*
 * Forwards loads, history and scripts to one engine, chosen when the view is constructed, and
 * takes its reports back through client_, which records navigations and calls the delegate. The
 * geometry methods serve a native view that the toolkit does not draw: they give its place in the
 * window and tell whether anything would overlap it, while drawRect() paints the page's last
 * snapshot. Pulls reported by the engine move scrollView_, whose negative offset in turn shrinks
 * the page's rectangle.
 */
#include "WebView.h"

#include <cmath>

#include "CairoSurface.h"
#include "DrawableImage.h"
#include "GraphicsContext.h"
#include "MenuController.h"
#include "Pasteboard.h"
#include "Platform/Foundation/HookSlot.h"
#include "ScrollView.h"
#include "StandInWebEngine.h"
#include "WebEngine.h"

namespace hv {

namespace {

HookSlot<WebView::NativeEngineMaker>& webViewNativeEngineMaker() {
    // Built on first use, so a maker can be installed during another file's static initialisation,
    // whatever the order.
    static HookSlot<WebView::NativeEngineMaker> slot;
    return slot;
}

// Whether the view draws, untransformed and still, with everything that holds it.
bool webViewShownStill(const View& view) {
    for (const View* v = &view; v; v = v->superview()) {
        if (v->isHidden() || v->presentationAlpha() < 1 || !v->presentationTransform().isIdentity()) return false;
        // A finite end time counts as an animation still to finish; one such ancestor is enough to
        // refuse.
        if (std::isfinite(v->nextAnimationEnd())) return false;
    }
    return true;
}

// Whether a shown view drawn after the path from the view up to its root
// reaches into the rectangle (window coordinates).
bool webViewCoveredAt(const View& view, const Rect& windowRect) {
    // At each level only the siblings after v count, as they draw later. The view's own subviews
    // are not looked at, which is why nativeMayShow() goes through the scroll view's separately.
    for (const View* v = &view; v->superview(); v = v->superview()) {
        const auto& siblings = v->superview()->subviews();
        bool after = false;
        for (const auto& sibling : siblings) {
            if (sibling.get() == v) {
                after = true;
                continue;
            }
            if (!after || sibling->isHidden()) continue;
            Rect extent = v->superview()->convertRectTo(sibling->drawnExtentInSuperview(), nullptr);
            if (extent.intersects(windowRect)) return true;
        }
    }
    return false;
}

}  // namespace

void WebViewDelegate::shouldStartLoad(WebView&, const URLRequest&, WebNavigationType,
                                      const std::shared_ptr<WebPolicyDecision>& decision) {
    decision->use();
}

Registration WebView::setNativeEngineMaker(NativeEngineMaker maker) {
    return webViewNativeEngineMaker().install(std::move(maker));
}

WebView::WebView(const Rect& frame) : View(frame), scrollView_(std::make_shared<ScrollView>(bounds())) {
    scrollView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // The content is as large as the view, which leaves no scroll range; the bounce is what lets
    // the page be pulled.
    scrollView_->setAlwaysBounceVertical(true);
    scrollView_->setContentSize(bounds().size);
    addSubview(scrollView_);
    // Made last, as the maker is handed this view and may use the scroll view. engine_ is declared
    // after client_, so it is also destroyed before the client it reports to.
    engine_ = makeEngine();
}

// Defined here because unique_ptr must see the whole WebEngine type to delete it.
WebView::~WebView() = default;

std::unique_ptr<WebEngine> WebView::makeEngine() {
    if (const auto& maker = webViewNativeEngineMaker().get()) {
        if (auto engine = maker(*this)) return engine;
    }
    return std::make_unique<StandInWebEngine>(client_);
}

std::string WebView::dumpedState() const {
    auto shown = request();
    std::string state = "address=\"" + (shown ? shown->url().absoluteString() : std::string()) + "\"";
    state += " title=\"" + title() + "\"";
    if (isLoading()) state += " loading";
    return state;
}

void WebView::loadRequest(const URLRequest& request) { engine_->load(request); }

void WebView::reload() { engine_->reload(); }
void WebView::stopLoading() { engine_->stop(); }
bool WebView::isLoading() const { return engine_->isLoading(); }
bool WebView::canGoBack() const { return engine_->canGoBack(); }
bool WebView::canGoForward() const { return engine_->canGoForward(); }
void WebView::goBack() { engine_->goBack(); }
void WebView::goForward() { engine_->goForward(); }
std::optional<URLRequest> WebView::request() const { return engine_->request(); }
std::string WebView::title() const { return engine_->title(); }

std::string WebView::accessibilityLabel() const {
    std::string label = View::accessibilityLabel();
    return label.empty() ? title() : label;
}
int WebView::statusCode() const { return engine_->statusCode(); }

void WebView::evaluateScript(const std::string& script, ScriptResult result) {
    scripts_.push_back(script);
    engine_->evaluate(script, std::move(result));
}

void WebView::addDocumentStartScript(const std::string& script) {
    scripts_.push_back(script);
    engine_->addDocumentStartScript(script);
}

bool WebView::activateElement(const std::string& text) { return engine_->activateElement(text); }

bool WebView::selectText(const std::string& text) {
    // A failed search leaves the earlier selection_ as it was.
    if (!engine_->selectText(text)) return false;
    selection_ = text;
    return true;
}

std::vector<std::string> WebView::selectionMenuTitles() const {
    if (selection_.empty()) return {};
    std::vector<std::string> titles{MenuController::kCopyTitle};
    for (const auto& item : MenuController::shared().menuItems()) titles.push_back(item.title);
    return titles;
}

bool WebView::chooseSelectionMenuItem(const std::string& title) {
    if (selection_.empty()) return false;
    // Tested before the custom items, so one that has the same title does not run from here.
    if (title == MenuController::kCopyTitle) {
        copySelection();
        return true;
    }
    return MenuController::shared().runCustomItem(title);
}

void WebView::copySelection() { Pasteboard::general().setString(selection_); }

void WebView::openFromScript(const std::string& address) { engine_->openFromScript(address); }

bool WebView::isNative() const { return engine_->isNative(); }

Rect WebView::pageRectInView() const {
    Rect area = bounds();
    // Only a negative offset, a pull past the top, moves the page: at -40 a view 600 high has its
    // page 40 lower and 560 high. A positive offset leaves the full bounds, and a pull beyond the
    // height gives a height of 0.
    double pulled = std::max(0.0, -scrollView_->contentOffset().y);
    area.origin.y += pulled;
    area.size.height = std::max(0.0, area.size.height - pulled);
    return area;
}

Rect WebView::pageRectInWindow() const { return convertRectTo(pageRectInView(), nullptr); }

bool WebView::nativeMayShow() const {
    if (!window() || !webViewShownStill(*this)) return false;
    Rect page = pageRectInWindow();
    // Views added to the scroll view lie inside this one, where webViewCoveredAt() does not look.
    // A header above the content blocks the native view only if it reaches into the page, which
    // has already moved down by the pull.
    for (const auto& above : scrollView_->subviews()) {
        if (above->isHidden()) continue;
        if (scrollView_->convertRectTo(above->drawnExtentInSuperview(), nullptr).intersects(page)) return false;
    }
    return !webViewCoveredAt(*this, page);
}

void WebView::setSnapshot(std::shared_ptr<CairoSurface> snapshot) {
    snapshot_ = std::move(snapshot);
    setNeedsDisplay();
}

void WebView::drawRect(GraphicsContext& context, const Rect&) {
    Rect page = pageRectInView();
    context.setFillColor(Color::white(1.0));
    context.fillRect(page);
    // The width checks also keep the scale below from being zero or infinite.
    if (!snapshot_ || snapshot_->width() <= 0 || page.width() <= 0) return;
    // The snapshot holds the page at the window's pixels, as many a point as
    // the window shows.
    double pixelsPerPoint = snapshot_->width() / page.width();
    // The width sets the scale and the height follows: 800 pixels across a page 400 wide are 2 a
    // point, so 1200 pixels of height draw as 600, even if the page's height has changed since.
    Size drawn{page.width(), snapshot_->height() / pixelsPerPoint};
    context.drawImage(DrawableImage(snapshot_, pixelsPerPoint), {page.origin, drawn});
}

void WebView::layoutSubviews() { scrollView_->setContentSize(bounds().size); }

void WebView::Client::decidePolicy(const URLRequest& request, WebNavigationType type,
                                   std::shared_ptr<WebPolicyDecision> decision) {
    // Recorded before anyone answers, so refused navigations are listed too.
    view_.navigations_.push_back({request.url().absoluteString(), type});
    // The locked pointer keeps the delegate alive during the call; one that has expired counts as
    // none, and the load starts.
    if (auto delegate = view_.delegate()) {
        delegate->shouldStartLoad(view_, request, type, decision);
        return;
    }
    decision->use();
}

void WebView::Client::didStart() {
    // Cleared before the delegate hears of the start, so it finds no selection menu left from the
    // previous page.
    view_.selection_.clear();
    if (auto delegate = view_.delegate()) delegate->didStartLoad(view_);
}

void WebView::Client::didFinish() {
    view_.setNeedsDisplay();
    if (auto delegate = view_.delegate()) delegate->didFinishLoad(view_);
}

void WebView::Client::didFail(const Error& error) {
    if (auto delegate = view_.delegate()) delegate->didFailLoad(view_, error);
}

void WebView::Client::titleChanged() { view_.setNeedsDisplay(); }

void WebView::Client::pulled(double dy, bool ended) {
    // The end of a burst carries no distance: dy is ignored.
    if (ended) {
        view_.scrollView_->endPull();
        return;
    }
    view_.scrollView_->pull(dy);
}

}  // namespace hv
