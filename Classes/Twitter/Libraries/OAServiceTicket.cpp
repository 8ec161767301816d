/*
 * Stores the outcome as given: didSucceed is the caller's verdict, and request() needs a non-null
 * request.
 */
#include "Classes/Twitter/Libraries/OAServiceTicket.h"

#include <utility>

namespace hv {

OAServiceTicket::OAServiceTicket(std::shared_ptr<const OAMutableURLRequest> request,
                                 std::optional<URLResponse> response, bool didSucceed)
    : request_(std::move(request)), response_(std::move(response)), didSucceed_(didSucceed) {}

}  // namespace hv
