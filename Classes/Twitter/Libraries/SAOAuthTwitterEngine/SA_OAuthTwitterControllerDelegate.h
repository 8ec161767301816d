#pragma once

#include <string>

namespace hv {

class SA_OAuthTwitterController;

// How the log-in page ended; each call is optional. Main thread only.
class SA_OAuthTwitterControllerDelegate {
public:
    virtual ~SA_OAuthTwitterControllerDelegate() = default;
    // The access token arrived with key and secret; the name the service gave.
    virtual void OAuthTwitterControllerAuthenticatedWithUsername(SA_OAuthTwitterController& /*controller*/,
                                                                 const std::string& /*username*/) {}
    // The user refused on the service's page, or the PIN bought no access token.
    virtual void OAuthTwitterControllerFailed(SA_OAuthTwitterController& /*controller*/) {}
    virtual void OAuthTwitterControllerCanceled(SA_OAuthTwitterController& /*controller*/) {}
};

}  // namespace hv
