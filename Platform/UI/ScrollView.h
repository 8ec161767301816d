#pragma once

#include "View.h"

namespace hv {

// The platform's scroll view: its bounds' origin is the content offset, kept
// between the content's edges (plus the inset); a drag or the mouse wheel
// moves it.
class ScrollView : public View {
public:
    explicit ScrollView(const Rect& frame = {});
    std::string className() const override { return "ScrollView"; }

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset);
    const EdgeInsets& contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& inset);
    // Scrolls as little as needed for the rectangle (content coordinates) to show.
    void scrollRectToVisible(const Rect& rect);
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }

    bool scrollWheel(double dx, double dy) override;
    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;

private:
    Point clamped(Point offset) const;

    Size contentSize_;
    EdgeInsets contentInset_;
    bool scrollEnabled_ = true;
};

}  // namespace hv
