#include "NavigationBar.h"

#include "BarButtonItem.h"
#include "Font.h"
#include "Label.h"
#include "NavigationItem.h"
#include "Platform/Foundation/Selector.h"

namespace hv {

namespace {

constexpr double kItemMargin = 6;
constexpr double kTitleWidth = 400;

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
    if (!left_ && !backTitle_.empty() && back_) {
        backItem_ = BarButtonItem::backItem(backTitle_, this, [back = back_](BarButtonItem&) { back(); });
        left_ = backItem_->makeView(tint_);
    }
    for (auto* side : {&left_, &right_}) {
        if (*side) addSubview(*side);
    }
    setNeedsLayout();
}

void NavigationBar::layoutSubviews() {
    Rect area = bounds();
    titleLabel_->setFrame({area.size.width / 2 - kTitleWidth / 2, 0, kTitleWidth, area.size.height});
    double middle = area.size.height / 2;
    if (titleView_) {
        Size size = titleView_->frame().size;
        titleView_->setFrame({area.size.width / 2 - size.width / 2, middle - size.height / 2, size.width, size.height});
    }
    if (left_) {
        Rect frame = left_->frame();
        left_->setFrame({kItemMargin, middle - frame.size.height / 2, frame.size.width, frame.size.height});
    }
    if (right_) {
        Rect frame = right_->frame();
        right_->setFrame({area.size.width - kItemMargin - frame.size.width, middle - frame.size.height / 2,
                          frame.size.width, frame.size.height});
    }
}

}  // namespace hv
