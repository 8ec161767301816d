#pragma once

namespace hv {

class ImageLoadResult;

// Who asked for a picture hears here, on the main thread, once it has come.
class ImageLoaderCallbackProtocol {
public:
    virtual ~ImageLoaderCallbackProtocol() = default;
    virtual void getImageLoadResult(const ImageLoadResult& result) = 0;
};

}  // namespace hv
