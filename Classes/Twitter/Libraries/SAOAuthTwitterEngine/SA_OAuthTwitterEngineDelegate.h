#pragma once

#include <optional>
#include <string>

#include "Classes/Twitter/Engine/XTTwitterEngineDelegate.h"
#include "Platform/Foundation/Error.h"

namespace hv {

// The REST client's delegate, and the keeper of the log-in: the text of
// the access-token reply, stored so that a later start needs no page.
// Every call is optional. Main thread only.
class SA_OAuthTwitterEngineDelegate : public XTTwitterEngineDelegate {
public:
    // The stored text, or none.
    virtual std::optional<std::string> cachedTwitterOAuthDataForUsername(const std::string& /*username*/) {
        return std::nullopt;
    }
    // The empty text clears what is stored.
    virtual void storeCachedTwitterOAuthData(const std::string& /*data*/, const std::string& /*username*/) {}
    // A token exchange got no reply, or could not be sent.
    virtual void twitterOAuthConnectionFailedWithData(const ErrorPtr& /*error*/) {}
};

}  // namespace hv
