#pragma once

#include <optional>
#include <string>

namespace hv {

// The settings of a TLS start on a stream pair (the platform's SSL settings
// dictionary); each default is the platform's. Any thread.
struct TLSSettings {
    // Act as the server of the handshake (kCFStreamSSLIsServer); a server
    // needs a certificate.
    bool isServer = false;
    // Our own certificate chain and its private key, PEM files
    // (kCFStreamSSLCertificates).
    std::string certificateFile;
    std::string privateKeyFile;
    // The name the peer's certificate must carry (kCFStreamSSLPeerName): by
    // default the host connected to; an empty name is not checked.
    std::optional<std::string> peerName;
    // Check the peer's certificate chain at all
    // (kCFStreamSSLValidatesCertificateChain).
    bool validatesCertificateChain = true;
    // Accept a chain whose root is not a trusted one, such as a self-signed
    // certificate (kCFStreamSSLAllowsAnyRoot).
    bool allowsAnyRoot = false;
    // Accept certificates that have expired or are not valid yet
    // (kCFStreamSSLAllowsExpiredCertificates).
    bool allowsExpiredCertificates = false;
};

}  // namespace hv
