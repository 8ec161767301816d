/*
 * Couples a slider and the system volume both ways: moving the slider sets the volume, and the
 * change notification sets the slider.
 */
#include "SystemVolumeView.h"

#include "Platform/Audio/SystemVolume.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Slider.h"

namespace hv {

SystemVolumeView::SystemVolumeView(const Rect& frame) : View(frame), slider_(std::make_shared<Slider>(bounds())) {
    // The notification tells only of later changes, so the present volume is read once here.
    slider_->setValue(SystemVolume::volume());
    addSubview(slider_);
    slider_->addTarget(slider_.get(), [this](Control& sender) { sliderMoved(sender); }, ValueChanged);
    volumeObserver_ = NotificationCenter::defaultCenter().addObserver(
        this, SystemVolume::kDidChangeNotification, nullptr,
        [slider = slider_.get()](const Notification&) { slider->setValue(SystemVolume::volume()); });
}

// The slider always fills the view.
void SystemVolumeView::layoutSubviews() { slider_->setFrame(bounds()); }

void SystemVolumeView::sliderMoved(Control&) { SystemVolume::setVolume(float(slider_->value())); }

}  // namespace hv
