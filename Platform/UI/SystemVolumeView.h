#pragma once

#include <memory>

#include "Platform/Foundation/Registration.h"
#include "View.h"

namespace hv {

class Control;
class Slider;

// The platform's system volume view: a slider (its one subview, range 0 to
// 1) over SystemVolume. Moving it sets the system volume; any change of
// the system volume, whoever made it, moves the slider. Main thread only.
class SystemVolumeView : public View {
public:
    explicit SystemVolumeView(const Rect& frame = {});
    std::string className() const override { return "SystemVolumeView"; }

    Slider& slider() const { return *slider_; }
    void layoutSubviews() override;

private:
    void sliderMoved(Control& sender);

    std::shared_ptr<Slider> slider_;
    Registration volumeObserver_;
};

}  // namespace hv
