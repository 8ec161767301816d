#pragma once

#include <memory>
#include <string>

#include "Classes/server/HVJSONRPCRequest.h"

namespace hv {

// A GET of an image on the server (a path or URL relative to the server's
// JSON-RPC URL); the action receives the decoded image. Main thread only, as
// every request.
class HVImageLoader : public HVJSONRPCRequest {
public:
    // The longest body read: an image is no larger, and a server that sends
    // without end must not fill the memory. Past it the load ends as no image.
    static constexpr uint64_t kLargestBody = 16 * 1024 * 1024;

    // The path's size placeholder is filled with the size the system shows.
    static std::shared_ptr<HVImageLoader> create(HVServer* server, const std::string& path, bool persistent);
    // Not persistent: the heap owns it.
    static HVImageLoader* ImageLoaderWithServer(HVServer* server, const std::string& path);

    // The error selector receives "[ERR]" alone (no request) when the data is
    // no image; without one the action receives nullptr.
    void setTarget(const void* target, HVImageSelector action, HVErrorSelector error);

    const std::string& path() const { return imagePath_; }
    // Stored as it stands, without filling a placeholder.
    void setPath(std::string path) { imagePath_ = std::move(path); }

    // "{resizeParams}", else "_0x0_f", replaced by the "_768x768_f" size.
    static std::string resizedPath(const std::string& path);

protected:
    HVImageLoader(HVServer* server, const std::string& path, bool persistent);

    std::optional<std::vector<uint8_t>> constructBody() override { return std::nullopt; }
    std::optional<URLRequest> constructRequest() override;
    const char* HTTPMethod() const override { return "GET"; }
    bool evaluatesUnstartedCall() const override { return false; }
    uint64_t largestReply() const override { return kLargestBody; }
    void didFailWithError(URLConnection& connection, const ErrorPtr& error) override;
    void connectionDidFinishLoading(URLConnection& connection) override;
    // Whether the connection failed for a body longer than kLargestBody.
    static bool failedForLength(const ErrorPtr& error);
    // Such a load ends as one whose bytes were no image.
    virtual void refuseLongBody(URLConnection& connection);

    HVImageSelector imageAction_;
    std::string imagePath_;
};

}  // namespace hv
