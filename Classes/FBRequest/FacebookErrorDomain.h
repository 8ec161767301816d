#pragma once

namespace hv {

// The domain of the errors the Facebook client makes itself: a dialog's
// cancel redirect with an error code, an API reply that reports one.
inline constexpr const char* kFacebookErrorDomain = "facebookErrDomain";
// The code of an API reply that says it failed without a code of its own.
inline constexpr int kFacebookGeneralErrorCode = 10000;

}  // namespace hv
