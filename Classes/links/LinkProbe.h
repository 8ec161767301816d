#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/links/LinkData.h"
#include "Platform/Net/URLConnection.h"
#include "Platform/Net/URLConnectionDelegate.h"

namespace hv {

// The HEAD probe of one link check: follows redirects with HEAD on every
// hop, stops at a redirecting address that passes the music-link test, and
// judges the last answer by its address and MIME type. It writes its
// findings into the record and says when it has ended. Cancelling (or
// destroying it) stops the connection: nothing is written or said after.
// The thread whose loop started it only.
class LinkProbe : public URLConnectionDelegate, public std::enable_shared_from_this<LinkProbe> {
public:
    // error: the transport failure that ended the probe; nullptr when an
    // answer did.
    using Ended = std::function<void(const ErrorPtr& error)>;

    LinkProbe(std::shared_ptr<LinkData> data, Ended ended);
    ~LinkProbe() override;
    LinkProbe(const LinkProbe&) = delete;
    LinkProbe& operator=(const LinkProbe&) = delete;

    // False when the link is no http or https address: nothing started.
    bool start(const std::string& url);
    void cancel();

    std::optional<URLRequest> willSendRequest(URLConnection& connection, const URLRequest& request,
                                              const URLResponse& redirectResponse) override;
    void didReceiveResponse(URLConnection& connection, const URLResponse& response) override;
    void didReceiveData(URLConnection& connection, const std::vector<uint8_t>& data) override;
    void didFinishLoading(URLConnection& connection) override;
    void didFailWithError(URLConnection& connection, const ErrorPtr& error) override;

private:
    void end(const ErrorPtr& error);
    // The answer's Content-Type without parameters, its case kept.
    static std::string rawMIMEType(const URLResponse& response);

    std::shared_ptr<LinkData> data_;
    Ended ended_;
    std::shared_ptr<URLConnection> connection_;
    std::optional<URLResponse> response_;
};

}  // namespace hv
