#pragma once

#include <functional>
#include <string>
#include <vector>

#include "View.h"

namespace hv {

// A column of titled buttons, one row each, as alerts and action sheets
// show them; a tap tells the index of the row. Main thread only.
class ButtonColumn : public View {
public:
    static constexpr double kRowHeight = 44;
    using Picked = std::function<void(int index)>;

    ButtonColumn(Point origin, double width, const std::vector<std::string>& titles, Picked picked);
    std::string className() const override { return "ButtonColumn"; }
    // Gives one row's title a colour of its own (a destructive button's red).
    void setTitleColor(int index, const Color& color);
};

}  // namespace hv
