/*
 * Defaults that let a delegate override only the callbacks it needs: a redirect goes on as
 * proposed, a challenge is handed back to the connection, and the response, data and end callbacks
 * do nothing.
 */
#include "URLConnectionDelegate.h"

#include "Platform/Net/URLConnection.h"

namespace hv {

std::optional<URLRequest> URLConnectionDelegate::willSendRequest(URLConnection&, const URLRequest& request,
                                                                 const URLResponse&) {
    return request;
}

void URLConnectionDelegate::didReceiveAuthenticationChallenge(
    URLConnection& connection, const std::shared_ptr<URLAuthenticationChallenge>& challenge) {
    // Answers within the callback, so the connection is re-entered before this returns.
    connection.performDefaultHandlingForAuthenticationChallenge(*challenge);
}

void URLConnectionDelegate::didReceiveResponse(URLConnection&, const URLResponse&) {}
void URLConnectionDelegate::didReceiveData(URLConnection&, const std::vector<uint8_t>&) {}
void URLConnectionDelegate::didFinishLoading(URLConnection&) {}
void URLConnectionDelegate::didFailWithError(URLConnection&, const ErrorPtr&) {}

}  // namespace hv
