#include "ScrollView.h"

#include <algorithm>

#include "Touch.h"

namespace hv {

ScrollView::ScrollView(const Rect& frame) : View(frame) { setClipsToBounds(true); }

void ScrollView::setContentSize(Size size) {
    contentSize_ = size;
    setContentOffset(contentOffset());
}

void ScrollView::setContentInset(const EdgeInsets& inset) {
    contentInset_ = inset;
    setContentOffset(contentOffset());
}

Point ScrollView::clamped(Point offset) const {
    Size visible = bounds().size;
    double maxX = std::max(-contentInset_.left, contentSize_.width + contentInset_.right - visible.width);
    double maxY = std::max(-contentInset_.top, contentSize_.height + contentInset_.bottom - visible.height);
    return {std::clamp(offset.x, -contentInset_.left, maxX), std::clamp(offset.y, -contentInset_.top, maxY)};
}

void ScrollView::setContentOffset(Point offset) {
    Rect b = bounds();
    b.origin = clamped(offset);
    if (b.origin == bounds().origin) return;
    setBounds(b);
}

void ScrollView::scrollRectToVisible(const Rect& rect) {
    Rect visible = bounds();
    Point offset = visible.origin;
    if (rect.maxX() > visible.maxX()) offset.x = rect.maxX() - visible.width();
    if (rect.minX() < offset.x) offset.x = rect.minX();
    if (rect.maxY() > visible.maxY()) offset.y = rect.maxY() - visible.height();
    if (rect.minY() < offset.y) offset.y = rect.minY();
    setContentOffset(offset);
}

bool ScrollView::scrollWheel(double dx, double dy) {
    if (!scrollEnabled_) return false;
    setContentOffset({contentOffset().x + dx, contentOffset().y + dy});
    return true;
}

void ScrollView::touchesBegan(const TouchList&) {}

void ScrollView::touchesMoved(const TouchList& touches) {
    if (!scrollEnabled_) return;
    const Touch& touch = *touches.front();
    double dx = touch.locationInWindow.x - touch.previousLocationInWindow.x;
    double dy = touch.locationInWindow.y - touch.previousLocationInWindow.y;
    setContentOffset({contentOffset().x - dx, contentOffset().y - dy});
}

}  // namespace hv
