/*
 * Slides a bar in from above a host view and out again, and keeps it alive meanwhile. A subclass
 * keeps the banner in a shared list and places it above the top edge; showIn then animates it
 * down, and slideAway moves it up and starts the timer whose release drops the list's reference.
 */
#include "HVBanner.h"

#include <algorithm>
#include <vector>

#include "Platform/Foundation/DeferredRelease.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/View.h"

namespace hv {

namespace {

std::vector<std::shared_ptr<HVBanner>>& liveBanners() {
    static std::vector<std::shared_ptr<HVBanner>> banners;
    return banners;
}

}  // namespace

HVBanner::HVBanner(std::string interfaceFileName)
    : ViewController(std::move(interfaceFileName)), releaseTimer_([this] { release(); }) {}

HVBanner::~HVBanner() {
    // Without the check, view() would load the interface just to take it away again.
    if (isViewLoaded()) view().removeFromSuperview();
}

double HVBanner::slideInWidth() { return Screen::mainScreen().isLandscape() ? 784 : 528; }
double HVBanner::slideOutWidth() { return Screen::mainScreen().isLandscape() ? 480 : 320; }
size_t HVBanner::liveBannerCount() { return liveBanners().size(); }

void HVBanner::keep(const std::shared_ptr<HVBanner>& banner) { liveBanners().push_back(banner); }

void HVBanner::viewWillAppear(bool) {
    Rect frame = view().frame();
    frame.size.width = Screen::mainScreen().isLandscape() ? 783 : 527;
    view().setFrame(frame);
}

void HVBanner::placeAboveTop(double restingY) {
    restingY_ = restingY;
    Rect frame = view().frame();
    frame.size.width = slideInWidth();
    frame.origin.y = -frame.height();
    view().setFrame(frame);
}

// In its host first: out of a window the bar would not slide.
void HVBanner::showIn(View& host) {
    host.addSubview(viewPointer());
    Animator::animate(kSlideDuration, AnimationCurve::EaseInOut, [&] {
        Rect frame = view().frame();
        frame.origin.y = restingY_;
        view().setFrame(frame);
        view().setAutoresizingMask(FlexibleWidth);
    });
}

// A width of 0 keeps the present one. A bar 60 high ends at y = -70, 10 clear of the edge. The
// release delay of 0.7 s outlasts the 0.5 s slide, so the view is still there when the slide ends.
void HVBanner::slideAway(double width) {
    Animator::animate(kSlideDuration, AnimationCurve::EaseInOut, [&] {
        Rect frame = view().frame();
        if (width > 0) frame.size.width = width;
        frame.origin.y = -10 - frame.height();
        view().setFrame(frame);
    });
    releaseTimer_.schedule(kReleaseDelay);
}

void HVBanner::release() {
    view().removeFromSuperview();
    auto& banners = liveBanners();
    auto at = std::find_if(banners.begin(), banners.end(), [this](auto& b) { return b.get() == this; });
    if (at == banners.end()) return;
    // Goes once this timer's call has returned.
    DeferredRelease::onMainLoop().keep(std::move(*at));
    // The move has emptied this entry; erasing it keeps liveBannerCount right.
    banners.erase(at);
}

}  // namespace hv
