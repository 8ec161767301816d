/*
 * Turns a URL-loading code into an Error in NSURLErrorDomain. make() starts the userInfo with the
 * text that description() gives for the code, then adds the failing URL and the lower layer's
 * reason where there is one.
 */
#include "URLError.h"

namespace hv {

std::string URLError::description(Code code) {
    switch (code) {
    case Cancelled: return "cancelled";
    case BadURL: return "bad URL";
    case TimedOut: return "The request timed out.";
    case UnsupportedURL: return "unsupported URL";
    case CannotFindHost: return "A server with the specified hostname could not be found.";
    case CannotConnectToHost: return "Could not connect to the server.";
    case NetworkConnectionLost: return "The network connection was lost.";
    case HTTPTooManyRedirects: return "too many HTTP redirects";
    case BadServerResponse: return "The server returned a bad response.";
    case UserCancelledAuthentication: return "The authentication was cancelled.";
    case CannotDecodeRawData: return "cannot decode raw data";
    case DataLengthExceedsMaximum: return "resource exceeds maximum size";
    case SecureConnectionFailed: return "An SSL error has occurred and a secure connection to the server cannot be made.";
    case ServerCertificateUntrusted: return "The certificate for this server is invalid.";
    // Unknown and a number outside the enum, such as -1009, both end at the fallback text below.
    case Unknown: break;
    }
    return "unknown error";
}

ErrorPtr URLError::make(Code code, const std::string& failingURL, const std::string& reason) {
    Value info = Value::dictionary({{Error::kLocalizedDescriptionKey, description(code)}});
    // An empty URL or reason leaves its key out, so a reader finds no entry rather than an empty
    // text.
    if (!failingURL.empty()) info.setObject(failingURL, FailingURLStringKey);
    if (!reason.empty()) info.setObject(reason, Error::kLocalizedFailureReasonKey);
    return std::make_shared<Error>(Domain, code, info);
}

}  // namespace hv
