#pragma once

#include <cstdint>

namespace hv {

// The platform's TLS status codes: the codes of stream errors in the SSL
// domain, with their texts. Any thread.
namespace TLSStatus {

enum Code : int64_t {
    Protocol = -9800,
    Negotiation = -9801,
    FatalAlert = -9802,
    ClosedAbort = -9806,
    CertChainInvalid = -9807,
    UnknownRootCert = -9812,
    NoRootCert = -9813,
    CertExpired = -9814,
    CertNotYetValid = -9815,
    ClosedNoNotify = -9816,
    HostNameMismatch = -9843,
};

// The code for why OpenSSL refused the peer's certificate (an X509_V_ERR_ value).
Code fromVerifyResult(long verifyResult);
const char* text(int64_t code);

}  // namespace TLSStatus

}  // namespace hv
