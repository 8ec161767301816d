#pragma once

#include <memory>
#include <vector>

#include "Color.h"
#include "View.h"

namespace hv {

class BarButtonItem;

// The bar at the bottom of a navigation controller: the top screen's
// toolbar items from left to right, fixed spaces at their width and the
// flexible ones sharing the room the others leave. An item's change
// (enabled, title, style) redraws the bar. Main thread only.
class Toolbar : public View {
public:

    explicit Toolbar(const Rect& frame = {});
    std::string className() const override { return "Toolbar"; }

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items);
    // The view showing the item; nullptr when it is not on the bar.
    View* viewForItem(const BarButtonItem& item) const;
    void layoutSubviews() override;

private:
    void rebuild();

    std::vector<std::shared_ptr<BarButtonItem>> items_;
    std::vector<std::shared_ptr<View>> shown_;
};

}  // namespace hv
