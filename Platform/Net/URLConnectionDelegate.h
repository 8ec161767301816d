#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/Foundation/Error.h"
#include "Platform/Net/URLAuthenticationChallenge.h"
#include "Platform/Net/URLRequest.h"
#include "Platform/Net/URLResponse.h"

namespace hv {

class URLConnection;

// What a URLConnection tells its delegate, on the run loop of the thread
// that started it. Every callback has a default; after didFinishLoading,
// didFailWithError or a cancel nothing more is called.
class URLConnectionDelegate {
public:
    virtual ~URLConnectionDelegate() = default;

    // A redirect (301, 302, 303, 307, 308 with a "Location"): returns the
    // request to send next (by default the proposed one, which already has
    // POST turned into GET where HTTP wants it), or nullopt to refuse it, in
    // which case the redirect response itself is delivered as the response.
    virtual std::optional<URLRequest> willSendRequest(URLConnection& connection, const URLRequest& request,
                                                      const URLResponse& redirectResponse);

    // A 401 or 407 with a Basic or Digest challenge. The delegate answers on
    // the challenge's sender, now or later. The default answers as the
    // platform does without a delegate method:
    // performDefaultHandlingForAuthenticationChallenge.
    virtual void didReceiveAuthenticationChallenge(URLConnection& connection,
                                                   const std::shared_ptr<URLAuthenticationChallenge>& challenge);

    virtual void didReceiveResponse(URLConnection& connection, const URLResponse& response);
    virtual void didReceiveData(URLConnection& connection, const std::vector<uint8_t>& data);
    virtual void didFinishLoading(URLConnection& connection);
    // error is in URLError::Domain; its code says what failed.
    virtual void didFailWithError(URLConnection& connection, const ErrorPtr& error);
};

}  // namespace hv
