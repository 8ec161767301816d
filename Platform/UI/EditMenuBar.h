#pragma once

#include <functional>
#include <string>
#include <vector>

#include "View.h"

namespace hv {

// The edit menu as it shows: a small dark rounded bar of titled buttons
// side by side, placed above a selection. A tap on a button reports its
// title. Main thread only.
class Control;

class EditMenuBar : public View {
public:
    using Choice = std::function<void(const std::string& title)>;
    EditMenuBar(const std::vector<std::string>& titles, Choice choice);
    std::string className() const override { return "EditMenuBar"; }

    const std::vector<std::string>& titles() const { return titles_; }
    // Centred above the selection (window coordinates), below it when
    // there is no room above, and kept inside the window's bounds.
    void placeAt(const Rect& selection, const Rect& windowBounds);

    static constexpr double kHeight = 36;

private:
    void chosen(Control& button);

    std::vector<std::string> titles_;
    Choice choice_;
};

}  // namespace hv
