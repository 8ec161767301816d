/*
 * Drives one OpenSSL connection over a socket descriptor and turns what each call returns into a
 * Result. The constructor fixes the role and the name to check; handshake, read and write then
 * share one pattern: hold SIGPIPE back, empty the error queue, make the call and let outcome()
 * sort the answer. handshakeDone_, set by handshake(), decides whether a certificate verdict may
 * explain a failure and whether shutdown() sends anything.
 */
#include "Platform/Net/SslConnection.h"

#include <arpa/inet.h>
#include <csignal>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "Platform/Net/SslContext.h"
#include "Platform/Net/TLSStatus.h"

namespace hv {

namespace {

// OpenSSL writes to the socket with write(), which raises SIGPIPE once the
// peer has gone: on this thread the signal is held back for the call and
// dropped, and the failure comes back as an error instead.
class SigpipeHeldBack {
public:
    SigpipeHeldBack() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        // A SIGPIPE already pending here came from elsewhere, so the destructor must leave it in
        // place.
        wasPending_ = isPending();
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~SigpipeHeldBack() {
        if (!wasPending_ && isPending()) {
            // The zero timeout takes the signal without waiting. This has to come before the old
            // mask returns, or the signal would be delivered then.
            timespec now = {};
            sigtimedwait(&pipe_, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SigpipeHeldBack(const SigpipeHeldBack&) = delete;
    SigpipeHeldBack& operator=(const SigpipeHeldBack&) = delete;

private:
    static bool isPending() {
        sigset_t pending;
        sigpending(&pending);
        return sigismember(&pending, SIGPIPE) == 1;
    }

    sigset_t pipe_;
    sigset_t previous_;
    bool wasPending_;
};

bool isAddressLiteral(const std::string& name) {
    unsigned char address[16];
    return inet_pton(AF_INET, name.c_str(), address) == 1 || inet_pton(AF_INET6, name.c_str(), address) == 1;
}

}  // namespace

SslConnection::SslConnection(const SslContext& context, int fd, const std::string& peerName)
    : ssl_(SSL_new(context.get())) {
    if (!ssl_ || SSL_set_fd(ssl_, fd) != 1) return;
    if (context.settings().isServer) {
        SSL_set_accept_state(ssl_);
        return;
    }
    SSL_set_connect_state(ssl_);
    if (peerName.empty()) return;
    X509_VERIFY_PARAM* check = SSL_get0_param(ssl_);
    if (isAddressLiteral(peerName)) {
        X509_VERIFY_PARAM_set1_ip_asc(check, peerName.c_str());
    } else {
        SSL_set_tlsext_host_name(ssl_, peerName.c_str());
        X509_VERIFY_PARAM_set1_host(check, peerName.c_str(), 0);
    }
}

SslConnection::~SslConnection() { SSL_free(ssl_); }

SslConnection::Result SslConnection::handshake() {
    SigpipeHeldBack held;
    // SSL_get_error also looks at this thread's error queue, so an entry left by an earlier call
    // could make a plain WantRead look like a failure.
    ERR_clear_error();
    Result result = outcome(SSL_do_handshake(ssl_));
    // Set only after outcome() has run, so that a failure in this very call can still be put down
    // to the certificate.
    handshakeDone_ = result.status == Status::Done;
    return result;
}

SslConnection::Result SslConnection::read(uint8_t* buffer, size_t length, bool peek) {
    SigpipeHeldBack held;  // a read may answer the peer
    ERR_clear_error();
    size_t count = 0;
    int done = peek ? SSL_peek_ex(ssl_, buffer, length, &count) : SSL_read_ex(ssl_, buffer, length, &count);
    Result result = outcome(done);
    result.count = count;
    return result;
}

SslConnection::Result SslConnection::write(const uint8_t* bytes, size_t length) {
    SigpipeHeldBack held;
    ERR_clear_error();
    size_t count = 0;
    Result result = outcome(SSL_write_ex(ssl_, bytes, length, &count));
    // The context allows partial writes, so Done may come with less than length: of 40000 bytes,
    // 16384 may be taken, and the caller offers the other 23616 again.
    result.count = count;
    return result;
}

size_t SslConnection::pending() const { return size_t(SSL_pending(ssl_)); }

void SslConnection::shutdown() {
    // OpenSSL treats a shutdown during an unfinished handshake as an error.
    if (!handshakeDone_) return;
    SigpipeHeldBack held;
    ERR_clear_error();
    SSL_shutdown(ssl_);
}

// What an OpenSSL call's return value (1 for success) means for the caller.
SslConnection::Result SslConnection::outcome(int returned) {
    if (returned == 1) return {};
    int error = SSL_get_error(ssl_, returned);
    switch (error) {
    case SSL_ERROR_WANT_READ:
        return {Status::WantRead};
    case SSL_ERROR_WANT_WRITE:
        return {Status::WantWrite};
    case SSL_ERROR_ZERO_RETURN:
        return {Status::End};
    default:
        return {Status::Failed, 0, failureStatus(error)};
    }
}

int64_t SslConnection::failureStatus(int error) const {
    long verified = SSL_get_verify_result(ssl_);
    // After the handshake the verdict no longer counts: a certificate let through by the settings
    // can leave its error stored here, and it would hide the real cause.
    if (!handshakeDone_ && verified != X509_V_OK) return TLSStatus::fromVerifyResult(verified);
    // The socket failed under the connection (a reset).
    if (error == SSL_ERROR_SYSCALL) return TLSStatus::ClosedAbort;
    unsigned long reason = ERR_GET_REASON(ERR_peek_last_error());
    if (reason == SSL_R_UNEXPECTED_EOF_WHILE_READING) return TLSStatus::ClosedNoNotify;
    if (reason == SSL_R_NO_SHARED_CIPHER) return TLSStatus::Negotiation;
    // OpenSSL reports an alert received from the peer as this offset plus the alert's number: 1000
    // + 40 gives 1040 for a handshake failure.
    if (reason >= SSL_AD_REASON_OFFSET) return TLSStatus::FatalAlert;
    return TLSStatus::Protocol;
}

}  // namespace hv
