/*
 * Keeps images in memory under their link's absolute string and loads the missing ones, with one
 * pending request per link. A lookup with a callback returns a stored image at once; otherwise it
 * returns nullptr, and loadFinished later stores the image and hands it to the callback.
 */
#include "ImageCache.h"

#include "ImageLoadRequest.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/DrawableImage.h"

namespace hv {

// The completion handlers capture a bare this, so requests still pending are cancelled before the
// cache goes.
ImageCache::~ImageCache() {
    for (auto& [link, request] : pendingLinks_) request->cancel();
}

std::shared_ptr<DrawableImage> ImageCache::getImage(const URL& link) const {
    auto found = images_.find(link.absoluteString());
    return found == images_.end() ? nullptr : found->second;
}

void ImageCache::putImage(const URL& link, std::shared_ptr<DrawableImage> image) {
    images_[link.absoluteString()] = std::move(image);
}

bool ImageCache::checkPendingLink(const URL& link) const { return pendingLinks_.contains(link.absoluteString()); }

std::shared_ptr<DrawableImage> ImageCache::getImage(const URL& link,
                                                    std::weak_ptr<ImageLoaderCallbackProtocol> callback) {
    if (auto image = getImage(link)) return image;
    const std::string& text = link.absoluteString();
    if (checkPendingLink(link)) {
        HVLog("Image for link aleady being loaded: %s", logSafe(text).c_str());
        return nullptr;
    }
    HVLog("Loading image for link indeed: %s", logSafe(text).c_str());
    auto request = std::make_shared<ImageLoadRequest>(link, std::move(callback));
    // Entered before start, so the link already counts as pending while the load begins; a refused
    // start takes it out again.
    pendingLinks_[text] = request;
    if (!request->start([this](ImageLoadRequest& done) { loadFinished(done); })) {
        HVLog("Couldn't load image for link: %s", logSafe(text).c_str());
        pendingLinks_.erase(text);
    }
    return nullptr;
}

void ImageCache::loadFinished(ImageLoadRequest& request) {
    // The erase below may drop the last other owner, yet the request is still read afterwards.
    auto keep = request.shared_from_this();
    const URL& link = request.link();
    // Erased on failure too: the link is then neither stored nor pending, so the next lookup loads
    // it again.
    pendingLinks_.erase(link.absoluteString());
    if (!request.image()) {
        HVLog("Couldn't load image for link: %s", logSafe(link.absoluteString()).c_str());
        return;
    }
    HVLog("Loaded image for link: %s", logSafe(link.absoluteString()).c_str());
    // Stored before the callback runs, so a lookup made from inside it finds the image.
    putImage(link, request.image());
    if (auto callback = request.callback()) callback->getImageLoadResult(ImageLoadResult(link, request.image()));
}

}  // namespace hv
