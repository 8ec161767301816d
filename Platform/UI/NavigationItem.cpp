/*
 * Stores what a screen puts in the navigation bar and reports each change through one handler.
 * Every setter stores before it announces, so the handler reads the new value; setting an equal
 * value announces too.
 */
#include "NavigationItem.h"

namespace hv {

void NavigationItem::setTitle(std::string title) {
    title_ = std::move(title);
    announce();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    left_ = std::move(item);
    announce();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view) {
    titleView_ = std::move(view);
    announce();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    right_ = std::move(item);
    announce();
}

void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    back_ = std::move(item);
    announce();
}

void NavigationItem::announce() {
    // No handler is set until a bar shows the item.
    if (changed_) changed_();
}

}  // namespace hv
