/*
 * Makes a progress banner, fills it and dismisses it, either by call or from its interface file
 * through the action named dismissMe; the sliding and the ownership are the base class's.
 */
#include "HVCacheProgress.h"

#include "ShellInterfaceFiles.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ProgressView.h"

namespace hv {

HVCacheProgress::HVCacheProgress() : HVBanner(kInterfaceFile) { ShellInterfaceFiles::registerAll(); }

std::shared_ptr<HVCacheProgress> HVCacheProgress::initWithStringAndOffsetPosition(
    const std::optional<std::string>& text, double y) {
    std::shared_ptr<HVCacheProgress> banner(new HVCacheProgress);
    keep(banner);
    banner->placeAboveTop(y);
    banner->setProgressValue(0);
    if (banner->label_) banner->label_->setText(text.value_or(kDefaultText));
    return banner;
}

void HVCacheProgress::setProgressValue(double value) {
    // Asking for the view loads the interface file, which connects progress_ before it is tested.
    view();
    if (progress_) progress_->setProgress(value);
}

// The delegate is a plain pointer, so it must outlive the banner or be set to null first.
void HVCacheProgress::dismissMe() {
    if (delegate_) delegate_->HVCacheProgressWillDismiss(this);
    slideAway();
}

void HVCacheProgress::connectOutlet(const std::string& name, const std::shared_ptr<View>& view) {
    if (name == "label") label_ = std::dynamic_pointer_cast<Label>(view);
    else if (name == "progress") progress_ = std::dynamic_pointer_cast<ProgressView>(view);
    else HVBanner::connectOutlet(name, view);
}

Control::Action HVCacheProgress::actionNamed(const std::string& name) {
    if (name != "dismissMe") return {};
    // Held weakly, so the action neither keeps the banner alive nor runs on one that has gone.
    std::weak_ptr<ViewController> weak = weak_from_this();
    return [weak](Control&) {
        if (auto self = std::static_pointer_cast<HVCacheProgress>(weak.lock())) self->dismissMe();
    };
}

}  // namespace hv
