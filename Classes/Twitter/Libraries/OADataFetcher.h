#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Classes/Twitter/Libraries/OAMutableURLRequest.h"
#include "Classes/Twitter/Libraries/OAServiceTicket.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Selector.h"
#include "Platform/Net/URLResponse.h"

namespace hv {

// One signed fetch, sent synchronously: the calling thread waits (its run
// loop does not turn) until the reply is complete, the request's time-out
// passes or the connection fails, and exactly one of the two callbacks runs
// before the fetch returns. A reply of any status goes to didFinish, with a
// ticket that did not succeed from 400 on; no reply goes to didFail. A
// request without a usable consumer is not sent: it fails with
// MissingConsumerError and a log line. No secret, token or verifier is ever
// logged. One fetcher, one fetch, on one thread.
class OADataFetcher {
public:
    static constexpr const char* ErrorDomain = "OAuthErrorDomain";
    enum ErrorCode : int64_t { MissingConsumerError = 1 };

    using DidFinishSelector = Selector<void(const OAServiceTicket&, const std::vector<uint8_t>&)>;
    using DidFailSelector = Selector<void(const OAServiceTicket&, const ErrorPtr&)>;

    void fetchDataWithRequest(OAMutableURLRequest request, DidFinishSelector didFinish, DidFailSelector didFail);

    // What the last fetch sent and got.
    std::shared_ptr<const OAMutableURLRequest> request() const { return request_; }
    const std::optional<URLResponse>& response() const { return response_; }
    const ErrorPtr& error() const { return error_; }
    const std::vector<uint8_t>& responseData() const { return responseData_; }

private:
    // The transport's error, if any; the response and data are kept.
    ErrorPtr send();
    ErrorPtr refusalOfUnsignableRequest() const;

    std::shared_ptr<const OAMutableURLRequest> request_;
    std::optional<URLResponse> response_;
    ErrorPtr error_;
    std::vector<uint8_t> responseData_;
};

}  // namespace hv
