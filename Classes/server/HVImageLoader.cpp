/*
 * Fetches an image with a GET and hands the decoded result to the target's action. The inherited
 * call asks constructRequest for the URL and gathers the reply in replyBody_, which
 * connectionDidFinishLoading decodes. A body over the length limit takes that same ending with its
 * bytes dropped, while other failures go to the base class.
 */
#include "HVImageLoader.h"

#include "Classes/server/HVServer.h"
#include "Platform/Image/Image.h"
#include "Platform/Net/URLConnection.h"
#include "Platform/Net/URLError.h"

namespace hv {

namespace {

std::string replacingAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement containing the pattern cannot
    // loop; the pattern must not be empty.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string sizeText(int width, int height, const std::string& suffix) {
    return "_" + std::to_string(width) + "x" + std::to_string(height) + "_f" + suffix;
}

}  // namespace

std::shared_ptr<HVImageLoader> HVImageLoader::create(HVServer* server, const std::string& path, bool persistent) {
    return enter(std::shared_ptr<HVImageLoader>(new HVImageLoader(server, path, persistent)));
}

HVImageLoader* HVImageLoader::ImageLoaderWithServer(HVServer* server, const std::string& path) {
    return create(server, path, false).get();
}

HVImageLoader::HVImageLoader(HVServer* server, const std::string& path, bool persistent)
    : HVJSONRPCRequest(server, nullptr, persistent), imagePath_(resizedPath(path)) {}

std::string HVImageLoader::resizedPath(const std::string& path) {
    std::string size = sizeText(768, 768, "");
    // This placeholder wins: a path holding both keeps its "_0x0_f". Otherwise "a_0x0_f.png"
    // becomes "a_768x768_f.png".
    if (path.find("{resizeParams}") != std::string::npos) return replacingAll(path, "{resizeParams}", size);
    if (path.find("_0x0_f") != std::string::npos) return replacingAll(path, "_0x0_f", size);
    return path;
}

void HVImageLoader::setTarget(const void* target, HVImageSelector action, HVErrorSelector error) {
    target_ = target;
    imageAction_ = std::move(action);
    errorAction_ = std::move(error);
}

std::optional<URLRequest> HVImageLoader::constructRequest() {
    // A queued load may run after its server is gone, when server_ would dangle; nullopt makes
    // call report that it cannot connect.
    HVServer* server = liveServer();
    if (!server) return std::nullopt;
    std::optional<URL> url = URL::create(imagePath_, server->url());
    if (!url) return std::nullopt;
    return URLRequest(*url);
}

void HVImageLoader::didFailWithError(URLConnection& connection, const ErrorPtr& error) {
    if (failedForLength(error)) {
        refuseLongBody(connection);
        return;
    }
    HVJSONRPCRequest::didFailWithError(connection, error);
}

bool HVImageLoader::failedForLength(const ErrorPtr& error) {
    return error && error->domain() == URLError::Domain && error->code() == URLError::DataLengthExceedsMaximum;
}

void HVImageLoader::refuseLongBody(URLConnection& connection) {
    // Without the partial bytes, decoding gets empty data and yields no image.
    replyBody_.reset();
    connectionDidFinishLoading(connection);
}

void HVImageLoader::connectionDidFinishLoading(URLConnection&) {
    std::shared_ptr<Image> image = Image::imageWithData(replyBody_ ? *replyBody_ : std::vector<uint8_t>());
    replyBody_.reset();
    // Without an error selector, a null image falls through to the action.
    if (!image && reportsErrors()) {
        errorAction_("[ERR]", nullptr);
        collect();
        return;
    }
    // Collecting first matters: cleanup drops connection_, which would end a new load started by
    // the action.
    collect();
    if (imageAction_ && !cancelled_) imageAction_(image);
}

}  // namespace hv
