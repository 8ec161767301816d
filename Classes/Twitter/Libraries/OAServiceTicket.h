#pragma once

#include <memory>
#include <optional>

#include "Classes/Twitter/Libraries/OAMutableURLRequest.h"
#include "Platform/Net/URLResponse.h"

namespace hv {

// The outcome of one fetch: the request sent, the response if one arrived,
// and whether the service accepted it (a status below 400). Any thread.
class OAServiceTicket {
public:
    OAServiceTicket(std::shared_ptr<const OAMutableURLRequest> request, std::optional<URLResponse> response,
                    bool didSucceed);

    const OAMutableURLRequest& request() const { return *request_; }
    const std::optional<URLResponse>& response() const { return response_; }
    bool didSucceed() const { return didSucceed_; }

private:
    std::shared_ptr<const OAMutableURLRequest> request_;
    std::optional<URLResponse> response_;
    bool didSucceed_;
};

}  // namespace hv
