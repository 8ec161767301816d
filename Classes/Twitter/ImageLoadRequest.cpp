/*
 * Gathers the bytes of one reply through the connection's delegate calls and decodes them when the
 * load ends. The request must already be owned by a shared_ptr when start() is called, since it
 * hands shared_from_this() to the connection. A finished load, a refused status and a transport
 * error all end in finish(), so the callback is told from one place.
 */
#include "ImageLoadRequest.h"

#include <cstdio>

#include "Classes/server/HVImageLoader.h"
#include "Platform/Image/Image.h"
#include "Platform/Net/URLConnection.h"
#include "Platform/UI/DrawableImage.h"

namespace hv {

ImageLoadRequest::ImageLoadRequest(URL link, std::weak_ptr<ImageLoaderCallbackProtocol> callback)
    : ImageLoadResult(std::move(link), nullptr), callback_(std::move(callback)) {}

ImageLoadRequest::~ImageLoadRequest() { cancel(); }

std::string ImageLoadRequest::description() const {
    char callback[32];
    std::snprintf(callback, sizeof callback, "%p", static_cast<const void*>(callback_.lock().get()));
    return "{ImageLoadResult: " + describedFields() + ", callback= " + callback + "}";
}

bool ImageLoadRequest::start(Finished finished) {
    finished_ = std::move(finished);
    URLRequest request(link());
    // A picture is never as long as the largest image the server sends; a
    // reply without end must not fill the memory.
    request.setMaximumBodyLength(HVImageLoader::kLargestBody);
    connection_ = URLConnection::create(request, shared_from_this());
    return connection_ != nullptr;
}

void ImageLoadRequest::cancel() {
    // The member is emptied first, so a second cancel, or the destructor's after a finished load,
    // does nothing.
    if (auto connection = std::exchange(connection_, nullptr)) connection->cancel();
}

void ImageLoadRequest::didReceiveResponse(URLConnection& connection, const URLResponse& response) {
    if (response.statusCode() >= 300) fail(connection);
}

void ImageLoadRequest::didReceiveData(URLConnection&, const std::vector<uint8_t>& data) {
    bytes_.insert(bytes_.end(), data.begin(), data.end());
}

void ImageLoadRequest::didFinishLoading(URLConnection&) { finish(); }

void ImageLoadRequest::didFailWithError(URLConnection& connection, const ErrorPtr&) { fail(connection); }

void ImageLoadRequest::fail(URLConnection& connection) {
    connection.cancel();
    // The empty buffer tells finish() to decode nothing and leave the image null.
    bytes_.clear();
    finish();
}

void ImageLoadRequest::finish() {
    // The callback may let go of the last other owner; this reference keeps the request alive
    // until finish() returns.
    auto keep = shared_from_this();
    connection_.reset();
    std::shared_ptr<Image> decoded = bytes_.empty() ? nullptr : Image::imageWithData(bytes_);
    bytes_ = {};
    setImage(decoded ? std::make_shared<DrawableImage>(decoded) : nullptr);
    // Emptied before the call, so a second end has nobody left to tell.
    if (auto finished = std::exchange(finished_, nullptr)) finished(*this);
}

}  // namespace hv
