#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Selector.h"
#include "View.h"
#include "WindowLayer.h"

namespace hv {

class Window;

// The platform's alert: a title, a message and buttons (the cancel button
// first, index 0, then the others from 1) in a panel over the dimmed key
// window. A tap on a button closes it and tells the handler the button's
// index, unless the handler's target (watched, see TargetWatch) is gone;
// a will-dismiss handler hears the index before the alert leaves the
// window. Views added to the panel (a text field under the message) sit in
// the panel's coordinates. Escape is the cancel button's, where there is
// one. Main thread only.
class AlertView : public View, public WindowLayer {
public:
    using Clicked = std::function<void(AlertView&, int buttonIndex)>;

    AlertView(std::string title, std::string message, std::string cancelButton, std::vector<std::string> otherButtons);
    std::string className() const override { return "AlertView"; }

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    const std::vector<std::string>& buttonTitles() const { return buttons_; }
    template <class Target>
    void setClickedHandler(Target* target, Clicked handler) {
        clicked_ = Selector<void(AlertView&, int)>(std::move(handler), watch(target));
    }
    template <class Target>
    void setWillDismissHandler(Target* target, Clicked handler) {
        willDismiss_ = Selector<void(AlertView&, int)>(std::move(handler), watch(target));
    }
    void addSubviewToPanel(std::shared_ptr<View> view);
    void show();
    bool isVisible() const { return superview() != nullptr; }
    // Closes the alert as a tap on the button would.
    void dismissWithClickedButtonIndex(int index);

    void cancelLayer() override;
    ViewController* layerContent() const override { return nullptr; }

private:
    void build();

    std::string title_;
    std::string message_;
    std::vector<std::string> buttons_;
    bool hasCancelButton_ = false;
    Selector<void(AlertView&, int)> clicked_;
    Selector<void(AlertView&, int)> willDismiss_;
    std::vector<std::shared_ptr<View>> panelViews_;
    std::shared_ptr<View> panel_;
};

}  // namespace hv
