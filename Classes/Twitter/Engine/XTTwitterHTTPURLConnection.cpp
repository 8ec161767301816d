/*
 * Carries one request's load between the platform's URLConnection and the engine. create makes the
 * object the delegate of a new connection and starts the load; received bytes then collect in the
 * object, while the other events are passed to the engine within the same call.
 */
#include "Classes/Twitter/Engine/XTTwitterHTTPURLConnection.h"

#include "Classes/Twitter/Engine/XTTwitterEngine.h"
#include "Classes/Twitter/Libraries/NSString_UUID.h"

namespace hv {

XTTwitterHTTPURLConnection::XTTwitterHTTPURLConnection(const hv::URL& url, XTTwitterEngine& engine,
                                                       XTRequestType requestType, XTResponseType responseType)
    : engine_(&engine),
      requestType_(requestType),
      responseType_(responseType),
      identifier_(stringWithNewUUID()),
      url_(url) {}

std::shared_ptr<XTTwitterHTTPURLConnection> XTTwitterHTTPURLConnection::create(const URLRequest& request,
                                                                               XTTwitterEngine& engine,
                                                                               XTRequestType requestType,
                                                                               XTResponseType responseType) {
    // The constructor is private, so make_shared cannot reach it. A shared_ptr has to own the
    // object before it is handed over as delegate, and shared_from_this in the event methods
    // relies on that ownership.
    std::shared_ptr<XTTwitterHTTPURLConnection> made(
        new XTTwitterHTTPURLConnection(request.url(), engine, requestType, responseType));
    // Stored before start, so a cancel during the load finds the connection to stop.
    made->connection_ = URLConnection::create(request, made, false);
    if (!made->connection_) return nullptr;
    made->connection_->start();
    return made;
}

void XTTwitterHTTPURLConnection::cancel() {
    if (connection_) connection_->cancel();
}

std::string XTTwitterHTTPURLConnection::description() const {
    // The request type prints as its enum number: a Search request reads "requestType = 33".
    return url_.absoluteString() + " (requestType = " + std::to_string(int(requestType_)) +
           ", identifier = " + identifier_ + ")";
}

// Each event keeps this connection alive until the engine is done with it:
// the engine drops it from its table in the middle of the call.
void XTTwitterHTTPURLConnection::didReceiveAuthenticationChallenge(
    URLConnection& connection, const std::shared_ptr<URLAuthenticationChallenge>& challenge) {
    auto keep = shared_from_this();
    // Passes on the URLConnection instead of this object, unlike the response, finish and failure
    // events.
    engine_->connectionDidReceiveAuthenticationChallenge(connection, *challenge);
}

void XTTwitterHTTPURLConnection::didReceiveResponse(URLConnection&, const URLResponse& response) {
    auto keep = shared_from_this();
    engine_->connectionDidReceiveResponse(*this, response);
}

// Needs no keep: the bytes are appended in order of arrival without calling the engine.
void XTTwitterHTTPURLConnection::didReceiveData(URLConnection&, const std::vector<uint8_t>& data) { appendData(data); }

void XTTwitterHTTPURLConnection::didFinishLoading(URLConnection&) {
    auto keep = shared_from_this();
    engine_->connectionDidFinishLoading(*this);
}

void XTTwitterHTTPURLConnection::didFailWithError(URLConnection&, const ErrorPtr& error) {
    auto keep = shared_from_this();
    engine_->connectionDidFailWithError(*this, error);
}

}  // namespace hv
