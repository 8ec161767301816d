#pragma once

#include <memory>
#include <string>

#include "Classes/pickers/HVPickerDelegate.h"
#include "Platform/Foundation/TimerEvent.h"
#include "Platform/UI/ViewController.h"

namespace hv {

// A panel with a picker wheel and a Done button that slides up from the
// bottom of the key window. A picker owns itself: its maker hands out a
// weak reference only, and the picker lives until 0.5 s after dismissMe
// (its view leaves its superview with it). A picker never dismissed lives
// on. Main thread only.
class HVPicker : public ViewController {
public:
    static constexpr double kSlideDuration = 0.3;
    // From the picker's making to HVPickerDidShow.
    static constexpr double kShowDelay = 0.5;
    // From dismissMe to the release.
    static constexpr double kReleaseDelay = 0.5;
    // How far below the window's bottom edge the panel slides out.
    static constexpr double kHiddenGap = 10;

    ~HVPicker() override;

    std::weak_ptr<HVPickerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<HVPickerDelegate> delegate) { delegate_ = std::move(delegate); }
    // Puts the panel in the host, which shows it, and slides it up by its
    // own height to the bottom of the key window.
    void showIn(View& host);
    // Slides the panel out and ends the picker's life 0.5 s later; once only.
    void dismissMe();
    bool isDismissed() const { return dismissed_; }
    // The Done button's action.
    void doDone();

    Control::Action actionNamed(const std::string& name) override;

protected:
    explicit HVPicker(const std::string& interfaceFileName);
    // Makes the picker own itself; the makers call it once.
    template <class Picker>
    static std::weak_ptr<Picker> ownedBySelf(std::shared_ptr<Picker> picker) {
        picker->self_ = picker;
        return picker;
    }
    // Places the view just below the host's height, the host's width when
    // given, to slide in from there; HVPickerDidShow follows 0.5 s after.
    void placeBelow(Size host, bool fullWidth);
    // Where the panels slide: the key window, else the screen.
    static Size keyWindowSize();

private:
    void initDone();
    void release();

    std::shared_ptr<HVPicker> self_;
    std::weak_ptr<HVPickerDelegate> delegate_;
    bool dismissed_ = false;
    TimerEvent initDone_;
    TimerEvent release_;
};

}  // namespace hv
