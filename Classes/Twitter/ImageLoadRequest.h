#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ImageLoadResult.h"
#include "ImageLoaderCallbackProtocol.h"
#include "Platform/Net/URLConnectionDelegate.h"

namespace hv {

// One fetch of a picture for whoever asked for it: the bytes at the link,
// made into a picture when they are one. A reply of 300 or more, a failed
// load or bytes that are no picture end without one. The asker is held
// weakly: one that has gone hears nothing. Main thread only.
class ImageLoadRequest : public ImageLoadResult,
                         public URLConnectionDelegate,
                         public std::enable_shared_from_this<ImageLoadRequest> {
public:
    // Told once, with the picture or nullptr.
    using Finished = std::function<void(ImageLoadRequest& request)>;

    ImageLoadRequest(URL link, std::weak_ptr<ImageLoaderCallbackProtocol> callback);
    ~ImageLoadRequest() override;

    std::shared_ptr<ImageLoaderCallbackProtocol> callback() const { return callback_.lock(); }
    std::string description() const override;

    // Starts the fetch on the main loop; false when the link cannot be fetched.
    bool start(Finished finished);
    // Stops the fetch for good: nothing is told.
    void cancel();

    void didReceiveResponse(URLConnection& connection, const URLResponse& response) override;
    void didReceiveData(URLConnection& connection, const std::vector<uint8_t>& data) override;
    void didFinishLoading(URLConnection& connection) override;
    void didFailWithError(URLConnection& connection, const ErrorPtr& error) override;

private:
    void finish();
    void fail(URLConnection& connection);

    std::weak_ptr<ImageLoaderCallbackProtocol> callback_;
    std::shared_ptr<URLConnection> connection_;
    std::vector<uint8_t> bytes_;
    Finished finished_;
};

}  // namespace hv
