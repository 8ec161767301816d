#include "Classes/Twitter/Libraries/OADataFetcher.h"

#include <utility>

#include "Platform/Foundation/Log.h"
#include "Platform/Net/URLConnection.h"

namespace hv {

void OADataFetcher::fetchDataWithRequest(OAMutableURLRequest request, DidFinishSelector didFinish,
                                         DidFailSelector didFail) {
    response_.reset();
    responseData_.clear();
    error_ = nullptr;
    if (!request.consumer() || !request.consumer()->isUsable()) {
        request_ = std::make_shared<const OAMutableURLRequest>(std::move(request));
        error_ = refusalOfUnsignableRequest();
        didFail(OAServiceTicket(request_, std::nullopt, false), error_);
        return;
    }
    request.prepare();
    auto sent = std::make_shared<const OAMutableURLRequest>(std::move(request));
    request_ = sent;
    auto result = URLConnection::sendSynchronousRequest(*sent, sent->timeoutInterval());
    response_ = result.response;
    responseData_ = std::move(result.data);
    error_ = result.error;
    if (response_ && !error_) {
        didFinish(OAServiceTicket(sent, response_, response_->statusCode() < 400), responseData_);
    } else {
        didFail(OAServiceTicket(sent, response_, false), error_);
    }
}

// The address is logged without its query, which may carry a token.
ErrorPtr OADataFetcher::refusalOfUnsignableRequest() const {
    std::string address = OAMutableURLRequest::URLStringWithoutQueryFromURL(request_->url());
    HVLog("OAuth: nothing sent to %s: the consumer key or secret is empty", logSafe(address).c_str());
    return Error::make(ErrorDomain, MissingConsumerError, "The consumer key or secret is empty.");
}

}  // namespace hv
