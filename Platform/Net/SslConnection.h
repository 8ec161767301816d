#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

typedef struct ssl_st SSL;

namespace hv {

class SslContext;

// Owns one OpenSSL connection (SSL) over a non-blocking socket it does not
// own: the handshake, reads and writes, each answering what it needs next.
// Failures carry the platform's TLS status (TLSStatus). The thread that uses
// the socket.
class SslConnection {
public:
    enum class Status { Done, WantRead, WantWrite, End, Failed };
    struct Result {
        Status status = Status::Done;
        size_t count = 0;
        int64_t tlsStatus = 0;  // with Failed
    };

    // peerName: the name the peer's certificate must carry (also sent as the
    // server name); empty: not checked.
    SslConnection(const SslContext& context, int fd, const std::string& peerName);
    ~SslConnection();
    SslConnection(const SslConnection&) = delete;
    SslConnection& operator=(const SslConnection&) = delete;

    // false when OpenSSL could not make the connection.
    bool isValid() const { return ssl_ != nullptr; }
    Result handshake();
    // peek leaves the bytes to the next read.
    Result read(uint8_t* buffer, size_t length, bool peek = false);
    Result write(const uint8_t* bytes, size_t length);
    // Bytes already decrypted and waiting for a read.
    size_t pending() const;
    // Tells the peer that we close (close_notify), without waiting for its answer.
    void shutdown();

private:
    Result outcome(int returned);
    int64_t failureStatus(int error) const;

    SSL* ssl_ = nullptr;
    bool handshakeDone_ = false;
};

}  // namespace hv
