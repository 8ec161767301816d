#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Platform/Foundation/DeferEvent.h"
#include "Platform/Foundation/TimerEvent.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/ViewController.h"

namespace hv {

class HVImageControl;
class HVImageLoader;
class Image;

// The artwork view: one cover image, loaded from the current server when
// needed, that closes on a tap. Data that is no image is asked for again,
// 2 s later, five times at most in a row. Main thread only.
class HVSplashImage : public ViewController {
public:
    static std::shared_ptr<HVSplashImage> create();
    ~HVSplashImage() override;

    // The reply of an artwork item's command: its "data"'s "artworkUrl", else
    // "/music/<artworkId>/cover"; nothing without either.
    void popData(const Value& reply);
    // Loads the server path through the one image request it keeps.
    void loadUrl(const std::string& path);
    // The image arrived (nullptr: the data was no image).
    void finalizeArtworkUpdate(const std::shared_ptr<Image>& image);
    // A tap on the image: the presenter closes the view.
    void dismissMe();
    // The popover's content size: the image's, kept between 320 and 1100.
    void setPopoverSizeForContent();

    // Set by whoever shows the view in a popover wrapper: the popover is
    // sized to the image on the next turn.
    void setInPopoverWrapper(bool inPopover) { inPopover_ = inPopover; }
    // Set by the presenter: closes the view.
    void setDismissHandler(std::function<void()> handler) { dismissHandler_ = std::move(handler); }
    HVImageControl& imageControl();
    int failedBefore() const { return failedBefore_; }

    void loadView() override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const override { return true; }

    static constexpr int kMaxRetries = 5;
    static constexpr double kRetryDelay = 2.0;
    static constexpr double kMinPopoverSide = 320;
    static constexpr double kMaxPopoverSide = 1100;

private:
    HVSplashImage();
    void scheduleSizing();

    std::shared_ptr<HVImageLoader> imageRequest_;
    int failedBefore_ = 0;
    bool inPopover_ = false;
    std::function<void()> dismissHandler_;
    DeferEvent sizing_;
    TimerEvent retry_;
};

}  // namespace hv
