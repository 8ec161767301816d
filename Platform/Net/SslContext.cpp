/*
 * Builds an OpenSSL context from TLS settings and decides which certificate failures to forgive.
 * The constructor stores the object's own address in the context, and checkCertificate follows it
 * back from the connection being verified to read the settings. The object must therefore outlive
 * the handshakes of its connections.
 */
#include "Platform/Net/SslContext.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

namespace hv {

namespace {

// A failed check the settings allow does not fail the handshake.
int checkCertificate(int preverified, X509_STORE_CTX* store) {
    if (preverified) return 1;
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* context = static_cast<const SslContext*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
    const TLSSettings& settings = context->settings();
    // OpenSSL reports each failure separately, so a certificate both expired and self-signed
    // passes only with both flags set. Other failures, such as a host name mismatch, are refused.
    switch (X509_STORE_CTX_get_error(store)) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return settings.allowsAnyRoot;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return settings.allowsExpiredCertificates;
    default:
        return 0;
    }
}

}  // namespace

std::unique_ptr<SslContext> SslContext::create(const TLSSettings& settings) {
    SSL_CTX* context = SSL_CTX_new(settings.isServer ? TLS_server_method() : TLS_client_method());
    if (!context) return nullptr;
    // From here the object owns the context, so the early returns below free it.
    std::unique_ptr<SslContext> made(new SslContext(context, settings));
    if (!settings.certificateFile.empty() && !made->useCertificate()) return nullptr;
    if (settings.isServer && settings.certificateFile.empty()) return nullptr;
    return made;
}

SslContext::SslContext(SSL_CTX* context, TLSSettings settings) : context_(context), settings_(std::move(settings)) {
    SSL_CTX_set_app_data(context_, this);
    // The stream writes what the socket takes and offers the rest again.
    SSL_CTX_set_mode(context_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // Only a validating client loads the default roots and installs the callback; otherwise the
    // settings' exceptions are not consulted.
    if (!settings_.isServer && settings_.validatesCertificateChain) {
        SSL_CTX_set_default_verify_paths(context_);
        SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, checkCertificate);
    } else {
        SSL_CTX_set_verify(context_, SSL_VERIFY_NONE, nullptr);
    }
}

SslContext::~SslContext() { SSL_CTX_free(context_); }

bool SslContext::useCertificate() {
    // Without a key file of its own, the key is read from the certificate's file, so one PEM file
    // can hold both.
    const std::string& keyFile = settings_.privateKeyFile.empty() ? settings_.certificateFile : settings_.privateKeyFile;
    return SSL_CTX_use_certificate_chain_file(context_, settings_.certificateFile.c_str()) == 1 &&
           SSL_CTX_use_PrivateKey_file(context_, keyFile.c_str(), SSL_FILETYPE_PEM) == 1 &&
           SSL_CTX_check_private_key(context_) == 1;
}

}  // namespace hv
