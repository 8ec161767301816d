#pragma once

#include <memory>
#include <string>

#include "HVBanner.h"
#include "Platform/Foundation/TimerEvent.h"

namespace hv {

class Label;

// A bar with one error text that slides down at the top of a screen and
// slides away by itself 15 s later, narrowing as it goes. Its views come
// from the interface file "Error".
class HVError : public HVBanner {
public:
    // Slides in once shown; the banner keeps itself from now on, and its
    // 15 s run from now.
    static std::shared_ptr<HVError> initWithErrorString(const std::string& text);
    static constexpr const char* kInterfaceFile = "Error";
    static constexpr double kShowDuration = 15.0;

    void dismissMe();
    Label* label() const { return label_.get(); }
    bool isTimerPending() const { return timer_.isPending(); }

    void connectOutlet(const std::string& name, const std::shared_ptr<View>& view) override;

private:
    HVError();

    std::shared_ptr<Label> label_;
    TimerEvent timer_;
};

}  // namespace hv
