#pragma once

#include <functional>
#include <memory>
#include <string>

namespace hv {

class BarButtonItem;
class View;

// What a screen shows in the navigation bar while it is on top: its title
// (or a view in its place) and the left, right and back items. The bar that shows it hears every
// change. Main thread only.
class NavigationItem {
public:
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    // Shown in the middle instead of the title.
    const std::shared_ptr<View>& titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<View> view);
    const std::shared_ptr<BarButtonItem>& leftBarButtonItem() const { return left_; }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item);
    const std::shared_ptr<BarButtonItem>& rightBarButtonItem() const { return right_; }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item);
    // The item the next screen's back button shows; the title when none.
    const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item);

    // Called by the bar showing the item.
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

private:
    void announce();

    std::string title_;
    std::shared_ptr<View> titleView_;
    std::shared_ptr<BarButtonItem> left_;
    std::shared_ptr<BarButtonItem> right_;
    std::shared_ptr<BarButtonItem> back_;
    std::function<void()> changed_;
};

}  // namespace hv
