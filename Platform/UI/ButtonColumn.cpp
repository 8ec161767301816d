/*
 * Stacks one rounded button per title and reports a tap by calling picked with the row's index.
 * The buttons are added in title order, and setTitleColor relies on that to find a row among the
 * subviews.
 */
#include "ButtonColumn.h"

#include "Button.h"

namespace hv {

ButtonColumn::ButtonColumn(Point origin, double width, const std::vector<std::string>& titles, Picked picked)
    : View(Rect{origin.x, origin.y, width, kRowHeight * double(titles.size())}) {
    for (size_t index = 0; index < titles.size(); ++index) {
        // Four points stay free above and below: row 1 spans 44 to 88, its button 48 to 84.
        auto button = std::make_shared<Button>(Rect{0, kRowHeight * double(index) + 4, width, kRowHeight - 8},
                                               ButtonType::RoundedRect);
        button->setTitle(titles[index], StateNormal);
        button->setAccessibilityLabel(titles[index]);
        button->addTarget(this, [picked, index](Control&) { picked(int(index)); }, TouchUpInside);
        addSubview(button);
    }
}

void ButtonColumn::setTitleColor(int index, const Color& color) {
    if (index < 0 || size_t(index) >= subviews().size()) return;
    if (auto* button = dynamic_cast<Button*>(subviews()[size_t(index)].get())) button->setTitleColor(color, StateNormal);
}

}  // namespace hv
