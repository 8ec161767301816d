/*
 * Runs a single edit menu, tied to the text view whose selection it serves. showMenu builds a
 * fresh bar from the current titles and adds it to the view's window, keeping only weak pointers
 * to bar and view. A tap returns through chooseItem, which hides the bar before acting. Whether
 * the menu is visible is not stored but worked out from the bar itself.
 */
#include "MenuController.h"

#include <algorithm>

#include "EditMenuBar.h"
#include "TextView.h"
#include "Window.h"

namespace hv {

MenuController& MenuController::shared() {
    static MenuController controller;
    return controller;
}

void MenuController::setMenuItems(std::vector<Item> items) {
    items_ = std::move(items);
    // The items are stored before this, as showMenu reads its titles from them. The locked target
    // keeps the view alive while showMenu clears target_.
    if (auto target = target_.lock(); target && shownBar()) showMenu(*target);
}

std::vector<std::string> MenuController::titles() const {
    std::vector<std::string> titles{kCopyTitle};
    for (const Item& item : items_) titles.push_back(item.title);
    return titles;
}

void MenuController::showMenu(TextView& view) {
    // The old bar goes before the checks, so that a view with no selection or window does not
    // leave it standing.
    hideMenu();
    Window* window = view.window();
    Rect selection = view.selectionRect();
    if (!window || selection.isEmpty()) return;
    target_ = std::static_pointer_cast<TextView>(view.shared_from_this());
    auto bar = std::make_shared<EditMenuBar>(titles(), [](const std::string& title) { shared().chooseItem(title); });
    // The bar becomes a child of the window, not of the text view, so the selection's rectangle is
    // converted first.
    bar->placeAt(view.convertRectTo(selection, nullptr), window->bounds());
    window->addSubview(bar);
    bar_ = bar;
}

void MenuController::hideMenu() {
    if (auto bar = bar_.lock()) bar->removeFromSuperview();
    bar_.reset();
    target_.reset();
}

std::shared_ptr<EditMenuBar> MenuController::shownBar() const {
    auto bar = bar_.lock();
    // A bar that something still holds after it left its window counts as hidden.
    return bar && bar->window() ? bar : nullptr;
}

void MenuController::hideMenuFor(const TextView& view) {
    if (target_.lock().get() == &view) hideMenu();
}

bool MenuController::isMenuVisible() const { return shownBar() != nullptr; }

std::vector<std::string> MenuController::shownTitles() const {
    auto bar = shownBar();
    return bar ? bar->titles() : std::vector<std::string>{};
}

// The item runs after the bar is gone: an action may set other items or
// take the text view away.
bool MenuController::chooseItem(const std::string& title) {
    auto bar = shownBar();
    if (!bar) return false;
    std::shared_ptr<TextView> target = target_.lock();
    // Target and titles are taken before hideMenu, which lets go of both.
    std::vector<std::string> shown = bar->titles();
    hideMenu();
    if (!target || std::find(shown.begin(), shown.end(), title) == shown.end()) return false;
    if (title == kCopyTitle) {
        target->copy();
        return true;
    }
    return runCustomItem(title);
}

bool MenuController::runCustomItem(const std::string& title) {
    // Where two items share a title, the first one runs.
    for (const Item& item : items_) {
        if (item.title != title) continue;
        // The action may replace the items.
        Selector<void()> action = item.action;
        action();
        return true;
    }
    return false;
}

}  // namespace hv
