#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Platform/UI/ScrollView.h"

namespace hv {

class NPUIPagesViewDelegate;

// The scroll view holding a now-playing screen's pages side by side. It is
// an accessibility container: the elements it speaks are the ones set
// (none unless a screen sets them). Main thread only.
class NPUIPagesView : public ScrollView {
public:
    using ScrollView::ScrollView;
    std::string className() const override { return "NPUIPagesView"; }

    void setPagesDelegate(std::weak_ptr<NPUIPagesViewDelegate> delegate) { pagesDelegate_ = std::move(delegate); }
    std::shared_ptr<NPUIPagesViewDelegate> pagesDelegate() const { return pagesDelegate_.lock(); }

    const std::vector<std::shared_ptr<View>>& accessibleElements() const { return elements_; }
    void setAccessibleElements(std::vector<std::shared_ptr<View>> elements) { elements_ = std::move(elements); }
    size_t accessibilityElementCount() const { return elements_.size(); }
    // nullptr past the end.
    View* accessibilityElementAtIndex(size_t index) const;
    std::optional<size_t> indexOfAccessibilityElement(const View* element) const;

private:
    std::weak_ptr<NPUIPagesViewDelegate> pagesDelegate_;
    std::vector<std::shared_ptr<View>> elements_;
};

}  // namespace hv
