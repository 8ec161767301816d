/*
 * Lays the buttons out once, in the constructor, and takes the bar's own size from them, so
 * placeAt only moves it. A tap runs from a button through chosen to the owner's callback, which
 * learns the choice by its title alone.
 */
#include "EditMenuBar.h"

#include <algorithm>

#include "Button.h"
#include "Font.h"
#include "Label.h"

namespace hv {

namespace {

constexpr double kEditMenuPadding = 12;
// Room between the bar and the selection it points at.
constexpr double kEditMenuGap = 6;

}  // namespace

EditMenuBar::EditMenuBar(const std::vector<std::string>& titles, Choice choice)
    : titles_(titles), choice_(std::move(choice)) {
    setBackgroundColor(Color::rgb255(40, 40, 40, 0.92));
    layer().cornerRadius = 8;
    double x = 0;
    auto font = Font::boldSystemFontOfSize(14);
    for (const std::string& title : titles_) {
        auto button = std::make_shared<Button>();
        button->setTitle(title, StateNormal);
        button->setTitleColor(Color::white(1), StateNormal);
        button->setTitleColor(Color::white(0.6), StateHighlighted);
        button->titleLabel().setFont(font);
        button->setAccessibilityLabel(title);
        // Measured with practically unlimited width, so that a long title gets its full width,
        // then padded on both sides.
        double width = button->sizeThatFits({1e6, kHeight}).width + 2 * kEditMenuPadding;
        button->setFrame({x, 0, width, kHeight});
        button->addTarget(this, &EditMenuBar::chosen, TouchUpInside);
        addSubview(button);
        x += width;
    }
    setFrame({0, 0, x, kHeight});
}

void EditMenuBar::placeAt(const Rect& selection, const Rect& windowBounds) {
    double barWidth = frame().width();
    // The upper bound never falls below the lower, as std::clamp requires, so a bar wider than the
    // window starts at its left edge. In a window from 0 to 320, a bar 100 wide centred on 300
    // moves from 250 to 220.
    double x = std::clamp(selection.midX() - barWidth / 2, windowBounds.minX(),
                          std::max(windowBounds.minX(), windowBounds.maxX() - barWidth));
    // A selection at y 30 gives 30 - 6 - 36 = -12, above a window that starts at 0, so the bar
    // goes below it.
    double above = selection.minY() - kEditMenuGap - kHeight;
    double y = above >= windowBounds.minY() ? above : selection.maxY() + kEditMenuGap;
    setFrame({x, y, barWidth, kHeight});
}

void EditMenuBar::chosen(Control& button) {
    // The choice may take the bar away.
    auto keep = shared_from_this();
    choice_(static_cast<Button&>(button).currentTitle());
}

}  // namespace hv
