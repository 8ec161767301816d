#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Geometry.h"
#include "Platform/Foundation/Selector.h"

namespace hv {

class EditMenuBar;
class TextView;

// The shared edit menu: the small bar of commands shown above a selection
// in a text view, "Copy" first, then the custom items a screen has set.
// Choosing an item runs it and hides the bar. A custom item's action
// answers nothing once its target (watched, see TargetWatch) is gone, so a
// screen that forgot to take its items off never gets called. Main thread
// only.
class MenuController {
public:
    struct Item {
        template <class Target>
        Item(std::string title, Target* target, std::function<void()> action)
            : title(std::move(title)), action(std::move(action), watch(target)) {}

        std::string title;
        Selector<void()> action;
    };

    static MenuController& shared();

    // The desktop's menu always takes a screen's items; screens still ask,
    // as a menu that did not would need another way to offer them.
    bool acceptsCustomItems() const { return true; }
    const std::vector<Item>& menuItems() const { return items_; }
    // Replaces the custom items (an empty list removes them); a bar shown
    // now is shown again with the new items.
    void setMenuItems(std::vector<Item> items);

    // Shows the bar above the text view's selection (hides it when the
    // view has none or is not in a window).
    void showMenu(TextView& view);
    void hideMenu();
    // Hides the bar when it shows for that view (one leaving its window).
    void hideMenuFor(const TextView& view);
    bool isMenuVisible() const;
    // The titles the bar shows now: "Copy", then the custom items' titles;
    // none while hidden.
    std::vector<std::string> shownTitles() const;
    // Runs the shown item with the title, as a tap on it would; false when
    // the bar is hidden or has no such item.
    bool chooseItem(const std::string& title);
    // Runs the custom item with the title, as a page's own selection menu
    // offers it; false when there is none.
    bool runCustomItem(const std::string& title);

    static constexpr const char* kCopyTitle = "Copy";

private:
    MenuController() = default;
    std::vector<std::string> titles() const;
    std::shared_ptr<EditMenuBar> shownBar() const;

    std::vector<Item> items_;
    std::weak_ptr<TextView> target_;
    // Owned by the window showing it: gone with that window.
    std::weak_ptr<EditMenuBar> bar_;
};

}  // namespace hv
