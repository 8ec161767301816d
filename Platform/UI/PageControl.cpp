/*
 * Draws a centred row of dots and turns one page per tap, with every page change passing through
 * the clamp in setCurrentPage.
 */
#include "PageControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "GraphicsContext.h"
#include "Touch.h"

namespace hv {

PageControl::PageControl(const Rect& frame) : Control(frame) {}

std::string PageControl::dumpedState() const {
    char text[40];
    std::snprintf(text, sizeof text, "page=%d/%d", currentPage_ + 1, numberOfPages_);
    return text;
}

void PageControl::setNumberOfPages(int pages) {
    numberOfPages_ = std::max(0, pages);
    // Setting the page again pulls it back within a smaller count and redraws.
    setCurrentPage(currentPage_);
}

void PageControl::setCurrentPage(int page) {
    // Without pages the upper bound is still 0, so the range stays valid.
    currentPage_ = std::clamp(page, 0, std::max(0, numberOfPages_ - 1));
    setNeedsDisplay();
}

double PageControl::dotCenterX(int page) const {
    // Three dots around a middle of 50 span 32, so they sit at 34, 50 and 66.
    double row = (numberOfPages_ - 1) * kDotSpacing;
    return bounds().midX() - row / 2 + page * kDotSpacing;
}

void PageControl::drawRect(GraphicsContext& context, const Rect&) {
    for (int page = 0; page < numberOfPages_; ++page) {
        context.setFillColor(page == currentPage_ ? Color::whiteColor() : Color::white(1, 0.35));
        context.beginPath();
        context.addArc({dotCenterX(page), bounds().midY()}, kDotSize / 2, 0, 2 * M_PI, false);
        context.fillPath();
    }
}

void PageControl::endTracking(const Touch& touch) {
    if (!touchInside(touch)) return;
    int before = currentPage_;
    setCurrentPage(currentPage_ + (touch.locationInView(this).x > dotCenterX(currentPage_) ? 1 : -1));
    // A tap past either end is clamped to the same page and sends nothing.
    if (currentPage_ != before) sendActionsForControlEvents(ValueChanged);
}

}  // namespace hv
