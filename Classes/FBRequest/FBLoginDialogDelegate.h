#pragma once

#include <optional>
#include <string>

#include "Platform/Foundation/Clock.h"

namespace hv {

// The platform's most distant date (4001-01-01 UTC, seconds since 1970):
// the expiry of a token that never expires.
inline constexpr TimeInterval kFacebookDistantFuture = 64092211200.0;

// What the log-in dialog hands over: the access token with its expiry (a
// date of Clock::date(); none when the reply gave none), or the failure.
class FBLoginDialogDelegate {
public:
    virtual ~FBLoginDialogDelegate() = default;
    virtual void fbDialogLogin(const std::string& token, std::optional<TimeInterval> expirationDate) = 0;
    virtual void fbDialogNotLogin(bool cancelled) = 0;
};

}  // namespace hv
