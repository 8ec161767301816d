#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Selector.h"
#include "View.h"
#include "WindowLayer.h"

namespace hv {

class ButtonColumn;

// The platform's action sheet: a title over a column of choices. Indices
// follow the platform: the destructive button first (when there is one),
// then the others, the cancel button last. Shown from a rectangle it sits
// next to it as in a popover, without its cancel button: a tap outside is
// the cancel button's. Shown in a view it rises from the bottom of the
// window with every button. Either way the handler hears the index once
// (unless its target, watched, is gone), and the sheet closes. Escape is a
// tap outside. Main thread only.
class ActionSheet : public View, public WindowLayer {
public:
    using Clicked = std::function<void(ActionSheet&, int buttonIndex)>;

    ActionSheet(std::string title, std::string cancelButton, std::string destructiveButton,
                std::vector<std::string> otherButtons);
    std::string className() const override { return "ActionSheet"; }

    const std::string& title() const { return title_; }
    const std::vector<std::string>& buttonTitles() const { return buttons_; }
    // -1 when the sheet has none.
    int cancelButtonIndex() const { return cancelIndex_; }
    int destructiveButtonIndex() const { return destructiveIndex_; }
    template <class Target>
    void setClickedHandler(Target* target, Clicked handler) {
        clicked_ = Selector<void(ActionSheet&, int)>(std::move(handler), watch(target));
    }

    void showFromRect(const Rect& rect, View& inView, bool animated);
    void showInView(View& view, bool animated);
    bool isVisible() const { return superview() != nullptr; }
    // Closes the sheet as a tap on the button would.
    void dismissWithClickedButtonIndex(int index, bool animated);

    void cancelLayer() override { dismissWithClickedButtonIndex(cancelIndex_, true); }
    ViewController* layerContent() const override { return nullptr; }

private:
    // Covers the window; the panel holds the title and the shown buttons.
    bool cover(View& someView);
    void buildPanel(bool withCancel, double y, double preferredX);

    std::string title_;
    std::vector<std::string> buttons_;
    int cancelIndex_ = -1;
    int destructiveIndex_ = -1;
    Selector<void(ActionSheet&, int)> clicked_;
};

}  // namespace hv
