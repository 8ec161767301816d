#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Twitter/Engine/XTTwitterRequestKinds.h"
#include "Platform/Net/URLConnection.h"
#include "Platform/Net/URLConnectionDelegate.h"

namespace hv {

class XTTwitterEngine;

// One request of the REST client on its own asynchronous connection, named
// by a fresh identifier, collecting the reply's bytes and handing every
// event to its engine. The engine cancels it before it goes, so the engine
// it points at is always there when it calls. Main thread only.
class XTTwitterHTTPURLConnection : public URLConnectionDelegate,
                                   public std::enable_shared_from_this<XTTwitterHTTPURLConnection> {
public:
    // Starts loading at once; nullptr when no connection can be made.
    static std::shared_ptr<XTTwitterHTTPURLConnection> create(const URLRequest& request, XTTwitterEngine& engine,
                                                              XTRequestType requestType, XTResponseType responseType);

    const std::string& identifier() const { return identifier_; }
    const std::vector<uint8_t>& data() const { return data_; }
    const hv::URL& url() const { return url_; }
    XTRequestType requestType() const { return requestType_; }
    XTResponseType responseType() const { return responseType_; }
    void resetDataLength() { data_.clear(); }
    void appendData(const std::vector<uint8_t>& data) { data_.insert(data_.end(), data.begin(), data.end()); }
    // Stops the load; nothing more is heard of it.
    void cancel();
    std::string description() const;

    void didReceiveAuthenticationChallenge(URLConnection& connection,
                                           const std::shared_ptr<URLAuthenticationChallenge>& challenge) override;
    void didReceiveResponse(URLConnection& connection, const URLResponse& response) override;
    void didReceiveData(URLConnection& connection, const std::vector<uint8_t>& data) override;
    void didFinishLoading(URLConnection& connection) override;
    void didFailWithError(URLConnection& connection, const ErrorPtr& error) override;

private:
    XTTwitterHTTPURLConnection(const hv::URL& url, XTTwitterEngine& engine, XTRequestType requestType,
                               XTResponseType responseType);

    XTTwitterEngine* engine_;
    std::shared_ptr<URLConnection> connection_;
    std::vector<uint8_t> data_;
    XTRequestType requestType_;
    XTResponseType responseType_;
    std::string identifier_;
    hv::URL url_;
};

}  // namespace hv
