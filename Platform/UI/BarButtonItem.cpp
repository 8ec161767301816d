#include "BarButtonItem.h"

namespace hv {

BarButtonItem::BarButtonItem(BarButtonSystemItem item, Selector<void(BarButtonItem&)> action)
    : title_(item == BarButtonSystemItem::Done ? "Done" : "Cancel"),
      style_(item == BarButtonSystemItem::Done ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered),
      action_(std::move(action)) {}

BarButtonItem::BarButtonItem(std::string title, BarButtonItemStyle style, Selector<void(BarButtonItem&)> action)
    : title_(std::move(title)), style_(style), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(std::shared_ptr<View> customView) : customView_(std::move(customView)) {}

void BarButtonItem::trigger() {
    if (action_) action_(*this);
}

}  // namespace hv
