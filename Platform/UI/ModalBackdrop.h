#pragma once

#include <memory>

#include "View.h"
#include "WindowLayer.h"

namespace hv {

// What covers the window under a modal screen (dimmed under a sheet), so
// that nothing beneath takes touches. As the window's layer it stands for
// the screen: Escape does what the screen's own Cancel does. Main thread
// only.
class ModalBackdrop : public View, public WindowLayer {
public:
    ModalBackdrop(const Rect& frame, std::weak_ptr<ViewController> presented);
    std::string className() const override { return "ModalBackdrop"; }

    void cancelLayer() override;
    // The screen while it is presented; nullptr once it is on its way out.
    ViewController* layerContent() const override;

private:
    std::weak_ptr<ViewController> presented_;
};

}  // namespace hv
