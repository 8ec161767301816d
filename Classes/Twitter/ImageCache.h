#pragma once

#include <map>
#include <memory>
#include <string>

#include "ImageLoaderCallbackProtocol.h"
#include "Platform/Net/URL.h"

namespace hv {

class DrawableImage;
class ImageLoadRequest;

// The authors' pictures by link, kept for as long as the cache lives (no
// limit, nothing evicted: a timeline shows a few dozen authors), and the
// fetches that run for links not held yet: one per link at a time. A link
// whose fetch failed is fetched again the next time it is asked for.
// Fetches run on the main loop; destroying the cache stops them. Main
// thread only.
class ImageCache {
public:
    ImageCache() = default;
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // The picture held for the link; nullptr for none.
    std::shared_ptr<DrawableImage> getImage(const URL& link) const;
    void putImage(const URL& link, std::shared_ptr<DrawableImage> image);
    // A fetch of the link runs.
    bool checkPendingLink(const URL& link) const;

    // The picture held for the link; else nullptr, and unless one runs a
    // fetch starts whose picture the callback hears of, while it exists.
    std::shared_ptr<DrawableImage> getImage(const URL& link, std::weak_ptr<ImageLoaderCallbackProtocol> callback);

private:
    void loadFinished(ImageLoadRequest& request);

    std::map<std::string, std::shared_ptr<DrawableImage>> images_;
    std::map<std::string, std::shared_ptr<ImageLoadRequest>> pendingLinks_;
};

}  // namespace hv
