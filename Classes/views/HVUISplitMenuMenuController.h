#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Platform/UI/ViewController.h"

namespace hv {

class HVUINoTabBarController;
class HVUISplitMenuRow;
class ScrollView;
class View;

// The menu column of the tab container: a scrolling list of one row of 40
// points per tab, with the tab's icon and title; a tap selects the tab.
// Main thread only.
class HVUISplitMenuMenuController : public ViewController {
public:
    static constexpr double kRowHeight = 40;
    static constexpr int kNoRow = -1;

    explicit HVUISplitMenuMenuController(HVUINoTabBarController* container) : delegate_(container) {}

    HVUINoTabBarController* delegate() const { return delegate_; }
    void loadView() override;
    void viewDidLoad() override;
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration) override;
    // Rows for the container's current tabs.
    void reloadData();
    // A row beyond the list does nothing; a row not wholly in sight is
    // scrolled to the middle of the column, unless the user clicked it.
    void setSelectionForRow(int row);
    void deselectRow();
    int selectedRow() const { return selectedRow_; }

private:
    ScrollView& list();
    // Highlights the row alone; false for a row beyond the list.
    bool markRow(int row);
    void click(size_t index);
    void scrollToMiddleIfHidden(const View& row);

    HVUINoTabBarController* delegate_;
    std::vector<std::shared_ptr<HVUISplitMenuRow>> rows_;
    int selectedRow_ = kNoRow;
    // Where the column's last scroll to a selected row comes to rest.
    std::optional<double> scrollTarget_;
    bool clicking_ = false;
};

}  // namespace hv
