/*
 * Translates OpenSSL's certificate verification results into the platform's TLS status codes, and
 * those codes into short texts. Both functions are plain lookups over constant data, independent
 * of each other, and each has a fallback for a value it does not list, so a caller gets a usable
 * answer for any input.
 */
#include "Platform/Net/TLSStatus.h"

#include <openssl/x509_vfy.h>

#include <utility>

namespace hv {

TLSStatus::Code TLSStatus::fromVerifyResult(long verifyResult) {
    switch (verifyResult) {
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return HostNameMismatch;
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return CertExpired;
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return CertNotYetValid;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return UnknownRootCert;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        return NoRootCert;
    // Any other refusal, such as a bad signature, becomes the general code. X509_V_OK would land
    // here too, so call this only after a verification has failed.
    default:
        return CertChainInvalid;
    }
}

const char* TLSStatus::text(int64_t code) {
    static const std::pair<int64_t, const char*> texts[] = {
        {Protocol, "SSL protocol error"},
        {Negotiation, "Cipher Suite negotiation failure"},
        {FatalAlert, "Fatal alert"},
        {ClosedAbort, "connection closed via error"},
        {CertChainInvalid, "invalid certificate chain"},
        {UnknownRootCert, "valid cert chain, untrusted root"},
        {NoRootCert, "cert chain not verified by root"},
        {CertExpired, "chain had an expired cert"},
        {CertNotYetValid, "chain had a cert not yet valid"},
        {ClosedNoNotify, "server closed session with no notification"},
        {HostNameMismatch, "peer host name mismatch"},
    };
    for (const auto& [known, text] : texts) {
        if (known == code) return text;
    }
    // Codes without a text of their own share this one; the pointer is to a literal in either case
    // and is not to be freed.
    return "SSL error";
}

}  // namespace hv
