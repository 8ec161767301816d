#pragma once

#include <memory>

#include "Platform/Net/TLSSettings.h"

typedef struct ssl_ctx_st SSL_CTX;

namespace hv {

// Owns one OpenSSL context (SSL_CTX) made from a TLS start's settings: the
// role, our certificate and key, and how the peer's certificate is checked.
// Its connections keep the settings' exceptions to the checks (any root,
// expired certificates). Any thread; one at a time.
class SslContext {
public:
    // nullptr when the certificate or the key cannot be used.
    static std::unique_ptr<SslContext> create(const TLSSettings& settings);
    ~SslContext();
    SslContext(const SslContext&) = delete;
    SslContext& operator=(const SslContext&) = delete;

    SSL_CTX* get() const { return context_; }
    const TLSSettings& settings() const { return settings_; }

private:
    SslContext(SSL_CTX* context, TLSSettings settings);
    bool useCertificate();

    SSL_CTX* context_;
    TLSSettings settings_;
};

}  // namespace hv
