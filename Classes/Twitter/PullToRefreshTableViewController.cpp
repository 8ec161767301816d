/*
 * Turns pulls on the table into loads: the scroll callbacks follow the drag, the release decides,
 * and startLoading opens an inset and calls refresh. While isLoading_ is set, the start and end of
 * a drag are ignored and scrolling only adjusts the insets. Each startLoading therefore needs a
 * later stopLoading, or no further pull is accepted. Header and footer are built in viewDidLoad,
 * and their labels and arrows are null before it.
 */
#include "PullToRefreshTableViewController.h"

#include <algorithm>
#include <numbers>

#include "Classes/appstate/StringTable.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"

namespace hv {

namespace {

constexpr double kPi = std::numbers::pi;
// The arrows' resting turns: the header's points down, the footer's up.
constexpr double kHeaderArrowRest = 2 * kPi;
constexpr double kFooterArrowRest = kPi;
// Arrow and spinner share the centre (26, 26): 12.5 + 27 / 2 and 16 + 20 / 2 across, 4 + 44 / 2
// and 16 + 20 / 2 down. That is half the strip's height of 52, so the spinner appears just where
// the arrow was.
const Rect kArrowFrame{12.5, 4, 27, 44};
const Rect kSpinnerFrame{16, 16, 20, 20};

std::string pullText(const char* english) { return StringTable::text(english, english); }

// The transform is replaced, not added to, so calling this again with the same angle changes
// nothing.
void turn(View& arrow, double angle) { arrow.setTransform(AffineTransform::rotation(angle)); }

}  // namespace

PullToRefreshTableViewController::PullToRefreshTableViewController(TableViewStyle style)
    : BVBase(style),
      textPull_(pullText("Pull down to refresh...")),
      textPullUp_(pullText("Pull up to load more...")),
      textRelease_(pullText("Release to refresh...")),
      textReleaseUp_(pullText("Release to load more...")),
      textLoading_(StringTable::text("LOADING", "Loading...")),
      baseRefreshEnd_([this] { stopLoading(); }) {}

void PullToRefreshTableViewController::viewDidLoad() {
    BVBase::viewDidLoad();
    addPullToRefreshHeader();
    addPullToRefreshFooter();
}

PullToRefreshTableViewController::PullParts PullToRefreshTableViewController::addPullParts(View& view) {
    PullParts parts;
    parts.label = std::make_shared<Label>(Rect{0, 0, kRefreshWidth, kRefreshHeaderHeight});
    parts.label->setBackgroundColor(Color::clear());
    parts.label->setFont(Font::boldSystemFontOfSize(12));
    parts.label->setTextAlignment(TextAlignment::Center);
    parts.arrow = std::make_shared<ImageView>(DrawableImage::imageNamed("refresharrow.png"));
    parts.arrow->setFrame(kArrowFrame);
    parts.spinner = std::make_shared<ActivityIndicatorView>();
    parts.spinner->setColor(Color::darkGray());
    parts.spinner->setFrame(kSpinnerFrame);
    // At rest the stopped spinner is hidden and leaves the place to the arrow.
    parts.spinner->setHidesWhenStopped(true);
    view.addSubview(parts.label);
    view.addSubview(parts.arrow);
    view.addSubview(parts.spinner);
    return parts;
}

void PullToRefreshTableViewController::addPullToRefreshHeader() {
    // The header lies from y = -52 to 0, above the first row, and so comes into view only when the
    // rows are pulled down.
    refreshHeaderView_ = std::make_shared<View>(Rect{0, -kRefreshHeaderHeight, kRefreshWidth, kRefreshHeaderHeight});
    refreshHeaderView_->setBackgroundColor(Color::clear());
    PullParts parts = addPullParts(*refreshHeaderView_);
    refreshLabel_ = parts.label;
    refreshLabel_->setText(textPull_);
    refreshArrow_ = parts.arrow;
    refreshSpinner_ = parts.spinner;
    tableView().addSubview(refreshHeaderView_);
}

// The footer hangs below a container of no height, so the rows' end is
// where the table's content ends and the footer shows only when pulled up.
void PullToRefreshTableViewController::addPullToRefreshFooter() {
    refreshFooterView_ = std::make_shared<View>(Rect{0, 0, kRefreshWidth, kRefreshHeaderHeight});
    refreshFooterView_->setBackgroundColor(Color::clear());
    PullParts parts = addPullParts(*refreshFooterView_);
    refreshFooterLabel_ = parts.label;
    refreshFooterLabel_->setText(textPullUp_);
    refreshFooterArrow_ = parts.arrow;
    turn(*refreshFooterArrow_, kFooterArrowRest);
    refreshFooterSpinner_ = parts.spinner;
    auto container = std::make_shared<View>(Rect{0, 0, kRefreshWidth, 0});
    container->setBackgroundColor(Color::clear());
    // With clipping on, a container of no height would cut the whole footer away.
    container->setClipsToBounds(false);
    container->addSubview(refreshFooterView_);
    tableView().setTableFooterView(container);
}

double PullToRefreshTableViewController::bottomOffset() {
    BVTableView& table = tableView();
    // Rows 1000 high in a table of 400 give 600; rows 300 high would give -100, which is raised to
    // 0.
    return std::max(0.0, table.contentSize().height - table.frame().height());
}

void PullToRefreshTableViewController::scrollViewWillBeginDragging(ScrollView&) {
    // A drag begun during a load stays unmarked: if the load ends before the finger lifts,
    // followPull still does not run for it.
    if (isLoading_) return;
    isDragging_ = true;
}

void PullToRefreshTableViewController::scrollViewDidScroll(ScrollView& scrollView) {
    if (isLoading_) return followPullWhileLoading(scrollView);
    if (isDragging_) followPull(scrollView);
}

// Pushed back up while the header loads, the inset shrinks with the rows,
// so the header scrolls away; a footer's inset stays while the rows stay
// at their bottom.
void PullToRefreshTableViewController::followPullWhileLoading(ScrollView& scrollView) {
    double y = scrollView.contentOffset().y;
    if (y < bottomOffset() && y > 0) {
        scrollView.setContentInset({});
    } else if (y >= -kRefreshHeaderHeight && y <= 0) {
        // At y = -30 the top inset becomes 30. Pulled further down than 52, or up to the bottom
        // and beyond, neither branch applies and the inset stays.
        scrollView.setContentInset({-y, 0, 0, 0});
    }
}

void PullToRefreshTableViewController::followPull(ScrollView& scrollView) {
    double y = scrollView.contentOffset().y;
    double bottom = bottomOffset();
    if (y < 0) {
        // The block refers to locals of this call, so it must have run by the time animate
        // returns.
        Animator::animate(kLoadingAnimationDuration, [&] {
            bool released = y < -kRefreshHeaderHeight;
            refreshLabel_->setText(released ? textRelease_ : textPull_);
            // Past the threshold the header's arrow goes from 2 pi to pi; the footer's goes from
            // pi to 2 pi, also half a turn.
            turn(*refreshArrow_, released ? kPi : kHeaderArrowRest);
        });
    } else if (y > bottom) {
        Animator::animate(kLoadingAnimationDuration, [&] {
            // With a bottom offset of 600 the footer offers the release once y is beyond 652.
            bool released = y > bottom + kRefreshHeaderHeight;
            refreshFooterLabel_->setText(released ? textReleaseUp_ : textPullUp_);
            turn(*refreshFooterArrow_, released ? 2 * kPi : kFooterArrowRest);
        });
    }
}

void PullToRefreshTableViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool) {
    if (isLoading_) return;
    isDragging_ = false;
    double y = scrollView.contentOffset().y;
    // The offset at the moment of release decides, not how far the pull went before: pulled to -70
    // and let back to -20, nothing loads.
    if (y <= -kRefreshHeaderHeight) {
        startLoading(false);
    } else if (y >= bottomOffset() + kRefreshHeaderHeight) {
        startLoading(true);
    }
}

void PullToRefreshTableViewController::startLoading(bool up) {
    // Set first, so that a scroll callback raised by the inset change below is already treated as
    // one during a load.
    isLoading_ = true;
    BVTableView& table = tableView();
    Animator::animate(kLoadingAnimationDuration, [&] {
        if (up) {
            // Read before the next line overwrites the inset. With a bottom offset of 600 and no
            // earlier inset the table moves to 600 - 0 + 52 = 652, which brings the whole footer
            // into view.
            double previousBottom = table.contentInset().bottom;
            table.setContentInset({0, 0, kRefreshHeaderHeight, 0});
            table.setContentOffset({table.contentOffset().x, bottomOffset() - previousBottom + kRefreshHeaderHeight});
        } else {
            table.setContentInset({kRefreshHeaderHeight, 0, 0, 0});
        }
        (up ? refreshFooterLabel_ : refreshLabel_)->setText(textLoading_);
        (up ? refreshFooterArrow_ : refreshArrow_)->setHidden(true);
        (up ? refreshFooterSpinner_ : refreshSpinner_)->startAnimating();
    });
    // Called last, so a refinement that ends its load at once finds the loading state already
    // entered.
    refresh(up);
}

void PullToRefreshTableViewController::stopLoading() {
    isLoading_ = false;
    // Before the view is loaded there is nothing to close, and clearing the flag is enough.
    if (!refreshHeaderView_) return;
    std::weak_ptr<ViewController> self = weak_from_this();
    Animator::animate(
        kLoadingAnimationDuration,
        [this] {
            tableView().setContentInset({});
            turn(*refreshArrow_, kHeaderArrowRest);
            turn(*refreshFooterArrow_, kFooterArrowRest);
        },
        [this, self](bool) {
            // The completion can come after the page has gone, so the weak pointer is tested
            // before the page is touched.
            if (self.lock()) stopLoadingComplete();
        });
}

// Only once the insets have closed do the texts go back, so the closing
// header does not read "Pull down" while it still says it loads.
void PullToRefreshTableViewController::stopLoadingComplete() {
    refreshLabel_->setText(textPull_);
    refreshFooterLabel_->setText(textPullUp_);
    refreshArrow_->setHidden(false);
    refreshFooterArrow_->setHidden(false);
    refreshSpinner_->stopAnimating();
    refreshFooterSpinner_->stopAnimating();
}

// The timer's callback is stopLoading, which ends the base's loading state.
void PullToRefreshTableViewController::refresh(bool) { baseRefreshEnd_.schedule(kBaseRefreshDuration); }

}  // namespace hv
