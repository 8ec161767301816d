/*
 * Shows an error text in a banner and dismisses it when its own timer fires or when dismissMe is
 * called earlier.
 */
#include "HVError.h"

#include "ShellInterfaceFiles.h"
#include "Platform/UI/Label.h"

namespace hv {

HVError::HVError() : HVBanner(kInterfaceFile), timer_([this] { dismissMe(); }) { ShellInterfaceFiles::registerAll(); }

std::shared_ptr<HVError> HVError::initWithErrorString(const std::string& text) {
    std::shared_ptr<HVError> banner(new HVError);
    keep(banner);
    banner->placeAboveTop(0);
    if (banner->label_) banner->label_->setText(text);
    banner->timer_.schedule(kShowDuration);
    return banner;
}

void HVError::dismissMe() {
    // Dismissed by hand, the banner must not be dismissed again by its timer.
    timer_.cancel();
    slideAway(slideOutWidth());
}

void HVError::connectOutlet(const std::string& name, const std::shared_ptr<View>& view) {
    if (name == "label") label_ = std::dynamic_pointer_cast<Label>(view);
    else HVBanner::connectOutlet(name, view);
}

}  // namespace hv
