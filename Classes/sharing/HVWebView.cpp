/*
 * Adds pull-to-refresh and an address bar to a web view. Both views sit above the top of the page
 * inside its scroll view, and the top content inset decides whether they stay in sight.
 * ScrollNotices follows the finger: a drag sets dragging_, scrolling updates the label and arrow,
 * and letting go starts a refresh, leaves the bar open or closes the gap. refreshing_ is set from
 * startRefresh to stopRefresh and keeps a drag in between from starting another refresh.
 */
#include "HVWebView.h"

#include "Classes/appstate/StringTable.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/SearchBar.h"
#include "Platform/UI/TextField.h"

namespace hv {

namespace {

constexpr double kHeaderWidth = 320;
constexpr double kHeaderLabelHeight = 52;
constexpr double kAnimation = 0.3;
const Color kBarTint = Color::rgb255(145, 181, 225);

std::string hvWebViewLocalised(const char* english) { return StringTable::text(english, english); }

}  // namespace

HVWebView::HVWebView(const Rect& frame)
    : WebView(frame),
      textPull_(hvWebViewLocalised("Pull down to refresh...")),
      textRelease_(hvWebViewLocalised("Release to refresh...")),
      textLoading_(StringTable::text("LOADING", "Loading...")),
      notices_(std::make_shared<ScrollNotices>(*this)) {
    makeHeader();
    makeSearchBar();
    scrollView().setDelegate(notices_);
}

HVWebView::~HVWebView() = default;

void HVWebView::makeHeader() {
    // The negative y places the header above the page's first line, so it shows only while the
    // page is pulled down or the top inset is open.
    refreshHeaderView_ = std::make_shared<View>(Rect{0, -kHeaderHeight, kHeaderWidth, kHeaderLabelHeight});
    refreshHeaderView_->setBackgroundColor(Color::clear());
    refreshLabel_ = std::make_shared<Label>(Rect{0, 0, kHeaderWidth, kHeaderLabelHeight});
    refreshLabel_->setFont(Font::boldSystemFontOfSize(12));
    refreshLabel_->setTextAlignment(TextAlignment::Center);
    refreshLabel_->setBackgroundColor(Color::clear());
    refreshLabel_->setText(textPull_);
    refreshArrow_ = std::make_shared<ImageView>(DrawableImage::imageNamed("refresharrow.png"));
    refreshArrow_->setFrame({12.5, 4, 27, 44});
    refreshSpinner_ = std::make_shared<ActivityIndicatorView>();
    refreshSpinner_->setColor(Color::darkGray());
    refreshSpinner_->setFrame({16, 16, 20, 20});
    refreshSpinner_->setHidesWhenStopped(true);
    refreshHeaderView_->addSubview(refreshLabel_);
    refreshHeaderView_->addSubview(refreshArrow_);
    refreshHeaderView_->addSubview(refreshSpinner_);
    scrollView().addSubview(refreshHeaderView_);
}

void HVWebView::makeSearchBar() {
    searchBar_ = std::make_shared<SearchBar>(Rect{0, -kBarHeight, bounds().width(), kBarHeight});
    // The bar follows the view's width when that changes; the header keeps its fixed width.
    searchBar_->setAutoresizingMask(FlexibleWidth);
    searchBar_->setTintColor(kBarTint);
    searchBar_->setAutocorrectionType(TextAutocorrectionType::No);
    searchBar_->setPlaceholder("URL");
    searchBar_->setShowsBookmarkButton(true);
    searchBar_->setShowsSearchIcon(false);
    TextField& field = searchBar_->textField();
    field.setAutocapitalizationType(TextAutocapitalizationType::None);
    field.setKeyboardType(KeyboardType::URL);
    // The bar draws the field's rounded border itself.
    field.setReturnKeyType(ReturnKeyType::Go);
    scrollView().addSubview(searchBar_);
}

void HVWebView::setDelegate(const std::shared_ptr<HVWebViewDelegate>& delegate) {
    pageDelegate_ = delegate;
    // One object serves as delegate for page, web view and search bar. The WebView:: prefix is
    // needed, as a plain setDelegate would call this method again without end.
    WebView::setDelegate(delegate);
    searchBar_->setDelegate(delegate);
}

TextField& HVWebView::mySearchTextField() const { return searchBar_->textField(); }

void HVWebView::selectedText(ScriptResult result) { evaluateScript(kSelectionScript, std::move(result)); }

void HVWebView::setTopInset(double top) {
    // Reads the inset first so that the other three edges keep their values.
    EdgeInsets inset = scrollView().contentInset();
    inset.top = top;
    scrollView().setContentInset(inset);
}

void HVWebView::startRefresh() {
    // Set before the animation, so scroll notices that it causes are already handled as part of a
    // refresh.
    refreshing_ = true;
    Animator::animate(kAnimation, [this] {
        setTopInset(kHeaderHeight);
        refreshLabel_->setText(textLoading_);
        refreshArrow_->setHidden(true);
        refreshSpinner_->startAnimating();
    });
    if (auto delegate = pageDelegate_.lock()) delegate->refresh();
    // The header closes after a fixed time, whether or not the page has finished loading by then.
    delayed_.perform("stopRefresh", kRefreshShown, [this] { stopRefresh(); });
}

void HVWebView::stopRefresh() {
    refreshing_ = false;
    // When stopRefresh is called early, the timed call is still pending; cancelling it keeps it
    // from cutting a later refresh short.
    delayed_.cancel("stopRefresh");
    // The completion runs after the animation, when the view may be gone, so it tests this pointer
    // before touching a member. This needs the view to be owned by a shared_ptr; otherwise the
    // pointer is empty from the start and the label is not reset.
    std::weak_ptr<View> alive = weak_from_this();
    Animator::animate(
        kAnimation,
        [this] {
            setTopInset(0);
            refreshArrow_->setTransform(AffineTransform::identity());
        },
        [this, alive](bool) {
            if (alive.expired()) return;
            refreshLabel_->setText(textPull_);
            refreshArrow_->setHidden(false);
            refreshSpinner_->stopAnimating();
        });
}

void HVWebView::showSearchBar() {
    Animator::animate(kAnimation, [this] {
        // The inset keeps the bar's space open and the offset scrolls up to it, which matters when
        // the page is scrolled further down.
        setTopInset(kBarHeight);
        scrollView().setContentOffset({0, -kBarHeight});
    });
}

// The arrow turns half a turn once letting go would reload.
void HVWebView::showPullState(bool release) {
    Animator::animate(kAnimation, [this, release] {
        refreshLabel_->setText(release ? textRelease_ : textPull_);
        // Flipping both axes takes (x, y) to (-x, -y), the same as a turn by 180 degrees.
        refreshArrow_->setTransform(release ? AffineTransform::scale(-1, -1) : AffineTransform::identity());
    });
}

// A wide page scrolled sideways keeps the bar and header in place.
void HVWebView::followHorizontalOffset() {
    // Both frames are in the page's coordinates, which move with scrolling. At an offset of 100,
    // an x of 100 puts them back at the left edge of the screen.
    double x = scrollView().contentOffset().x;
    Rect bar = searchBar_->frame();
    bar.origin.x = x;
    searchBar_->setFrame(bar);
    Rect header = refreshHeaderView_->frame();
    header.origin.x = x;
    refreshHeaderView_->setFrame(header);
}

void HVWebView::ScrollNotices::scrollViewWillBeginDragging(ScrollView&) {
    if (!view_.refreshing_) view_.dragging_ = true;
}

void HVWebView::ScrollNotices::scrollViewDidScroll(ScrollView& scroll) {
    double y = scroll.contentOffset().y;
    if (view_.refreshing_) {
        // Pulled-down offsets are negative, so -y is the height of the gap: at y = -20 the inset
        // becomes 20. The header thus scrolls away with the page during a refresh.
        if (y < 0 && y > -kHeaderHeight) view_.setTopInset(-y);
    } else if (view_.dragging_ && y < 0) {
        view_.showPullState(y < -kHeaderHeight);
    }
    view_.followHorizontalOffset();
}

void HVWebView::ScrollNotices::scrollViewDidEndDragging(ScrollView& scroll, bool) {
    if (view_.refreshing_) return;
    view_.dragging_ = false;
    double y = scroll.contentOffset().y;
    // The deepest pull is tested first, so one that passes both limits refreshes. A shorter one
    // leaves the address bar open, and anything less closes it, even if it was open before.
    if (y <= -kHeaderHeight) {
        view_.startRefresh();
    } else if (y <= -kBarPull) {
        view_.setTopInset(kBarHeight);
    } else {
        view_.setTopInset(0);
    }
}

}  // namespace hv
