#include "NavigationBar.h"

#include <algorithm>

#include "BarButtonItem.h"
#include "Font.h"
#include "Label.h"
#include "NavigationItem.h"
#include "Platform/Foundation/Selector.h"

namespace hv {

namespace {

constexpr double kItemMargin = 6;
// What a back button shows where the title of the screen below takes more
// than its share of the bar.
constexpr const char* kPlainBackTitle = "Back";

}  // namespace

NavigationBar::NavigationBar(const Rect& frame) : View(frame), titleLabel_(std::make_shared<Label>()) {
    setBackgroundColor(tint_);
    setAutoresizingMask(FlexibleWidth);
    titleLabel_->setFont(Font::boldSystemFontOfSize(20));
    titleLabel_->setTextColor(Color::whiteColor());
    titleLabel_->setTextAlignment(TextAlignment::Center);
    addSubview(titleLabel_);
}

// The buttons shown are made again: how they are drawn follows the bar's colour.
void NavigationBar::setTintColor(const Color& tint) {
    if (tint == tint_) return;
    tint_ = tint;
    setBackgroundColor(tint);
    rebuild();
}

void NavigationBar::showItem(NavigationItem* item, const std::string& backTitle, std::function<void()> back) {
    if (item_ && item_ != item) item_->setChangeHandler(nullptr);
    item_ = item;
    backTitle_ = backTitle;
    back_ = std::move(back);
    // The item may outlive the bar (a screen kept after its navigation
    // controller went): a change then reaches no bar.
    if (item_) item_->setChangeHandler([life = watch(this), this] {
        if (!life.isGone()) rebuild();
    });
    rebuild();
}

const std::string& NavigationBar::title() const { return titleLabel_->text(); }

bool NavigationBar::pressBack() {
    if (!backView_ || isHidden()) return false;
    // The call may take the bar's screen, and the bar, away.
    auto back = back_;
    back();
    return true;
}

std::shared_ptr<View> NavigationBar::viewForItem(const std::shared_ptr<BarButtonItem>& item) {
    if (!item) return nullptr;
    item->setChangeHandler([life = watch(this), this] {
        if (!life.isGone()) rebuild();
    });
    return item->makeView(tint_);
}

void NavigationBar::rebuild() {
    for (auto* side : {&left_, &right_}) {
        if (*side) (*side)->removeFromSuperview();
        side->reset();
    }
    if (titleView_) titleView_->removeFromSuperview();
    titleView_ = item_ ? item_->titleView() : nullptr;
    titleLabel_->setText(item_ && !titleView_ ? item_->title() : std::string());
    if (titleView_) addSubview(titleView_);
    if (item_) {
        left_ = viewForItem(item_->leftBarButtonItem());
        right_ = viewForItem(item_->rightBarButtonItem());
    }
    backView_.reset();
    plainBackView_.reset();
    if (!left_ && !backTitle_.empty() && back_) {
        auto action = [back = back_](BarButtonItem&) { back(); };
        backItem_ = BarButtonItem::backItem(backTitle_, this, action);
        plainBackItem_ = BarButtonItem::backItem(kPlainBackTitle, this, action);
        backView_ = backItem_->makeView(tint_);
        plainBackView_ = plainBackItem_->makeView(tint_);
        left_ = backView_;
    }
    for (auto* side : {&left_, &right_}) {
        if (*side) addSubview(*side);
    }
    setNeedsLayout();
}

// The title's width as it would be drawn whole.
double NavigationBar::titleWidth() const {
    if (titleView_) return titleView_->frame().width();
    return titleLabel_->text().empty() ? 0 : titleLabel_->sizeThatFits({}).width;
}

// The back button may take what the title, centred, leaves on its side;
// past that it shows the plain word.
void NavigationBar::chooseBackButton() {
    double share = (bounds().width() - titleWidth()) / 2 - 2 * kItemMargin;
    const std::shared_ptr<View>& shown = backView_->frame().width() <= share ? backView_ : plainBackView_;
    if (left_ == shown) return;
    left_->removeFromSuperview();
    left_ = shown;
    addSubview(left_);
}

// Centred in the bar where it fits between the side items; else as near the
// middle as the room between them allows, and no wider than that room.
Rect NavigationBar::titleFrame(Size size) const {
    double start = left_ ? left_->frame().maxX() + kItemMargin : kItemMargin;
    double end = (right_ ? right_->frame().minX() : bounds().width()) - kItemMargin;
    double width = std::clamp(end - start, 0.0, size.width);
    double x = std::max(start, std::min(bounds().width() / 2 - width / 2, end - width));
    return {x, (bounds().height() - size.height) / 2, width, size.height};
}

void NavigationBar::layoutSubviews() {
    Rect area = bounds();
    double middle = area.size.height / 2;
    if (backView_) chooseBackButton();
    if (left_) {
        Rect frame = left_->frame();
        left_->setFrame({kItemMargin, middle - frame.size.height / 2, frame.size.width, frame.size.height});
    }
    if (right_) {
        Rect frame = right_->frame();
        right_->setFrame({area.size.width - kItemMargin - frame.size.width, middle - frame.size.height / 2,
                          frame.size.width, frame.size.height});
    }
    if (titleView_) {
        Rect frame = titleFrame(titleView_->frame().size);
        frame.size.width = titleView_->frame().width();
        titleView_->setFrame(frame);
    }
    titleLabel_->setFrame(titleFrame({titleWidth(), area.size.height}));
}

}  // namespace hv
