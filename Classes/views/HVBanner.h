#pragma once

#include <memory>
#include <string>

#include "Platform/Foundation/TimerEvent.h"
#include "Platform/UI/ViewController.h"

namespace hv {

// What the cache-progress and error banners share: a bar laid over a screen
// for a moment. Its maker places it just above the top; its owner shows it
// in a view of its own (showIn), where it slides down. The banner owns
// itself (a class-level keep) until 0.7 s after it began to slide away,
// when it removes its view and goes. Everything it schedules is a member,
// so a banner that has gone is never touched again. Main thread only.
class HVBanner : public ViewController {
public:
    ~HVBanner() override;
    // Widths follow the interface orientation.
    static double slideInWidth();
    static double slideOutWidth();
    void viewWillAppear(bool animated) override;
    // Banners turn with the device in every orientation.
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const override { return true; }
    // How many banners own themselves now.
    static size_t liveBannerCount();
    // Adds the bar to the host and slides it down to where its maker said.
    void showIn(View& host);

    static constexpr double kSlideDuration = 0.5;
    static constexpr double kReleaseDelay = 0.7;

protected:
    explicit HVBanner(std::string interfaceFileName);
    // Keeps the banner until it is released.
    static void keep(const std::shared_ptr<HVBanner>& banner);
    // Width for sliding in, y just above the top edge; shown, it slides
    // down to y = restingY.
    void placeAboveTop(double restingY);
    // Slides up out of sight (at the width given, when given) and releases
    // the banner 0.7 s later.
    void slideAway(double width = 0);

private:
    void release();

    double restingY_ = 0;
    TimerEvent releaseTimer_;
};

}  // namespace hv
