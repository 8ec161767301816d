/*
 * Takes one request from the consumer check to its callback. Signing comes before the request is
 * moved into a shared const object, which the ticket then carries as well. A null error together
 * with a response is what counts as a reply.
 */
#include "Classes/Twitter/Libraries/OADataFetcher.h"

#include <utility>

#include "Platform/Foundation/Log.h"
#include "Platform/Net/URLConnection.h"

namespace hv {

void OADataFetcher::fetchDataWithRequest(OAMutableURLRequest request, DidFinishSelector didFinish,
                                         DidFailSelector didFail) {
    bool signable = request.consumer() && request.consumer()->isUsable();
    if (signable) request.prepare();
    request_ = std::make_shared<const OAMutableURLRequest>(std::move(request));
    response_.reset();
    responseData_.clear();
    // Both branches read request_, so it is set before. The old response and data are cleared
    // above because a refusal writes neither, and its ticket would otherwise carry the previous
    // fetch's response.
    error_ = signable ? send() : refusalOfUnsignableRequest();
    // A response that comes with an error goes to didFail, its ticket still holding it.
    if (response_ && !error_) {
        didFinish(OAServiceTicket(request_, response_, response_->statusCode() < 400), responseData_);
    } else {
        didFail(OAServiceTicket(request_, response_, false), error_);
    }
}

ErrorPtr OADataFetcher::send() {
    auto result = URLConnection::sendSynchronousRequest(*request_, request_->timeoutInterval());
    response_ = std::move(result.response);
    responseData_ = std::move(result.data);
    return result.error;
}

// The address is logged without its query, which may carry a token.
ErrorPtr OADataFetcher::refusalOfUnsignableRequest() const {
    std::string address = OAMutableURLRequest::URLStringWithoutQueryFromURL(request_->url());
    HVLog("OAuth: nothing sent to %s: the consumer key or secret is empty", logSafe(address).c_str());
    return Error::make(ErrorDomain, MissingConsumerError, "The consumer key or secret is empty.");
}

}  // namespace hv
