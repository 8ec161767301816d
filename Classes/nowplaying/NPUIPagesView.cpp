/*
 * Looks up the elements set for accessibility in both directions, by index and by pointer.
 */
#include "NPUIPagesView.h"

#include <algorithm>

namespace hv {

View* NPUIPagesView::accessibilityElementAtIndex(size_t index) const {
    return index < elements_.size() ? elements_[index].get() : nullptr;
}

std::optional<size_t> NPUIPagesView::indexOfAccessibilityElement(const View* element) const {
    // Compares addresses, so a null argument matches only a null entry.
    auto found = std::find_if(elements_.begin(), elements_.end(), [&](const auto& kept) { return kept.get() == element; });
    if (found == elements_.end()) return std::nullopt;
    return size_t(found - elements_.begin());
}

}  // namespace hv
