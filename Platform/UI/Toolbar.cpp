/*
 * Shows bar button items in a row. Setting the items makes one view for each, and the list of
 * views matches the list of items index for index, which the lookup and the layout both rely on. A
 * change in an item makes all the views again.
 */
#include "Toolbar.h"

#include <algorithm>

#include "BarButtonItem.h"
#include "NavigationBar.h"
#include "Platform/Foundation/Selector.h"

namespace hv {

namespace {

constexpr double kToolbarMargin = 6;

}  // namespace

Toolbar::Toolbar(const Rect& frame) : View(frame) {
    setBackgroundColor(NavigationBar::defaultTintColor());
    setAccessibilityLabel("Toolbar");
}

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
    // An item dropped from the bar may live on; its changes must no longer rebuild it.
    for (auto& item : items_) item->setChangeHandler(nullptr);
    items_ = std::move(items);
    // An item may outlive the bar: a change then reaches no bar.
    for (auto& item : items_) item->setChangeHandler([life = watch(this), this] {
        if (!life.isGone()) rebuild();
    });
    rebuild();
}

View* Toolbar::viewForItem(const BarButtonItem& item) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == &item) return shown_[i].get();
    }
    return nullptr;
}

void Toolbar::rebuild() {
    for (auto& view : shown_) view->removeFromSuperview();
    shown_.clear();
    for (auto& item : items_) {
        shown_.push_back(item->makeView(backgroundColor()));
        addSubview(shown_.back());
    }
    setNeedsLayout();
}

void Toolbar::layoutSubviews() {
    Rect area = bounds();
    double used = 2 * kToolbarMargin;
    int flexible = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->isFlexibleSpace()) ++flexible;
        else used += shown_[i]->frame().size.width;
    }
    // Example: in a bar 320 wide with fixed views of 60 and 48, used is 12 + 108 = 120, so two
    // flexible spaces get 100 each. An overfull bar gives them 0.
    double share = flexible ? std::max(area.size.width - used, 0.0) / flexible : 0;
    double x = kToolbarMargin;
    for (size_t i = 0; i < items_.size(); ++i) {
        Size size = shown_[i]->frame().size;
        double width = items_[i]->isFlexibleSpace() ? share : size.width;
        shown_[i]->setFrame({x, (area.size.height - size.height) / 2, width, size.height});
        x += width;
    }
}

}  // namespace hv
