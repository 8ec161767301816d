#pragma once

namespace hv {

class ViewController;

// What a view laid over the whole window stands for: a modal screen's
// backdrop, a popover's catcher, an alert, an action sheet. The keys that
// ask of what is in front (Escape, Alt+Left) reach the topmost layer, and
// nothing beneath it hears them. Main thread only.
class WindowLayer {
public:
    virtual ~WindowLayer() = default;
    // Escape: closes as its own Cancel, Skip Help, Done or a tap outside
    // would; does nothing where it has none of them.
    virtual void cancelLayer() = 0;
    // The screen it shows, which Alt+Left takes back a level; nullptr for none.
    virtual ViewController* layerContent() const = 0;
};

}  // namespace hv
