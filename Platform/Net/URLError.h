#pragma once

#include <cstdint>
#include <string>

#include "Platform/Foundation/Error.h"

namespace hv {

// The URL-loading errors of the platform (NSURLErrorDomain): what failed is
// in the code, the URL that failed in the userInfo. Any thread.
struct URLError {
    static constexpr const char* Domain = "NSURLErrorDomain";
    static constexpr const char* FailingURLStringKey = "NSErrorFailingURLStringKey";

    enum Code : int64_t {
        Unknown = -1,
        Cancelled = -999,
        BadURL = -1000,
        TimedOut = -1001,
        UnsupportedURL = -1002,
        CannotFindHost = -1003,
        CannotConnectToHost = -1004,
        NetworkConnectionLost = -1005,
        HTTPTooManyRedirects = -1007,
        BadServerResponse = -1011,
        UserCancelledAuthentication = -1012,
        CannotDecodeRawData = -1015,
        DataLengthExceedsMaximum = -1103,
        SecureConnectionFailed = -1200,
        ServerCertificateUntrusted = -1202,
    };

    // reason, when given, is the lower layer's own text (NSLocalizedFailureReason).
    static ErrorPtr make(Code code, const std::string& failingURL, const std::string& reason = "");
    static std::string description(Code code);
};

}  // namespace hv
