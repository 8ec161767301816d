/*
 * Shows one artwork image and reports a tap on it to a handler. popData takes the image's path
 * from a server reply, loadUrl starts the request, and finalizeArtworkUpdate shows the image or,
 * after a failure, starts the retry timer, which calls the same request again. In a popover the
 * content size is set anew once an image arrives.
 */
#include "HVSplashImage.h"

#include <algorithm>

#include "Classes/server/HVImageLoader.h"
#include "Classes/server/HVServer.h"
#include "HVImageControl.h"
#include "Platform/Image/Image.h"

namespace hv {

HVSplashImage::HVSplashImage()
    : sizing_([this] { setPopoverSizeForContent(); }), retry_([this] {
          if (imageRequest_) imageRequest_->call();
      }) {}

std::shared_ptr<HVSplashImage> HVSplashImage::create() { return std::shared_ptr<HVSplashImage>(new HVSplashImage); }

HVSplashImage::~HVSplashImage() {
    // The request reports to a bare this, so it is stopped before the object goes.
    if (imageRequest_) imageRequest_->cancel();
}

void HVSplashImage::loadView() {
    auto control = std::make_shared<HVImageControl>();
    control->setContentMode(ContentMode::ScaleAspectFit);
    control->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    control->addTarget(this, &HVSplashImage::dismissMe, TouchUpInside);
    control->setAccessibilityLabel("Artwork");
    setView(control);
    if (inPopover_) scheduleSizing();
}

HVImageControl& HVSplashImage::imageControl() { return static_cast<HVImageControl&>(view()); }

void HVSplashImage::scheduleSizing() { sizing_.schedule(); }

void HVSplashImage::popData(const Value& reply) {
    if (!reply.isDictionary()) return;
    Value data = reply["data"];
    if (!data.isDictionary()) return;
    Value url = data["artworkUrl"];
    // A string artworkUrl wins; without one, an artworkId of 42 loads /music/42/cover. With
    // neither, nothing is loaded.
    if (url.isString()) {
        loadUrl(url.stringValue());
    } else if (Value id = data["artworkId"]; !id.isNil()) {
        loadUrl("/music/" + id.stringValue() + "/cover");
    }
}

void HVSplashImage::loadUrl(const std::string& path) {
    if (imageRequest_) {
        imageRequest_->setPath(path);
    } else {
        imageRequest_ = HVImageLoader::create(HVServer::currentServer(), path, true);
        imageRequest_->setTarget(this, HV_SELECTOR(this, HVSplashImage, finalizeArtworkUpdate), nullptr);
    }
    imageRequest_->call();
}

void HVSplashImage::finalizeArtworkUpdate(const std::shared_ptr<Image>& image) {
    if (image) {
        failedBefore_ = 0;
        imageControl().setImage(std::make_shared<DrawableImage>(image));
        if (inPopover_) scheduleSizing();
        return;
    }
    // Counts failures since the last image that arrived; at kMaxRetries it gives up.
    if (failedBefore_ >= kMaxRetries) return;
    ++failedBefore_;
    retry_.schedule(kRetryDelay);
}

void HVSplashImage::setPopoverSizeForContent() {
    auto image = isViewLoaded() ? imageControl().image() : nullptr;
    if (!image) {
        setContentSizeForViewInPopover({kMinPopoverSide, kMinPopoverSide});
        return;
    }
    Size size = image->size();
    // Each side is limited by itself, so the popover may not have the image's proportions; the
    // aspect-fit mode keeps the picture undistorted.
    setContentSizeForViewInPopover({std::clamp(size.width, kMinPopoverSide, kMaxPopoverSide),
                                    std::clamp(size.height, kMinPopoverSide, kMaxPopoverSide)});
}

void HVSplashImage::dismissMe() {
    if (dismissHandler_) dismissHandler_();
}

}  // namespace hv
