#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/FdWatch.h"
#include "Platform/Foundation/LoopAttachment.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UniqueFd.h"
#include "Platform/Net/HostResolver.h"
#include "Platform/Net/ReadAheadBuffer.h"
#include "Platform/Net/SocketAddress.h"
#include "Platform/Net/SocketStreamPairDelegate.h"
#include "Platform/Net/SslConnection.h"
#include "Platform/Net/SslContext.h"
#include "Platform/Net/StreamError.h"
#include "Platform/Net/TLSSettings.h"

namespace hv {

// A TCP connection to host:port as a pair of streams on a run loop
// (CFStreamCreatePairWithSocketToHost). open() looks the host up without
// blocking the loop and connects (each address in turn, IPv4 first). Then:
//   OpenCompleted on Input, then on Output;
//   HasSpaceAvailable (Output) when a write can go out, once until the next write;
//   HasBytesAvailable (Input) when bytes wait, once until the next read;
//   EndEncountered (Input) when the peer has closed its side;
//   ErrorOccurred on Input, then on Output, when the connection fails
//   (streamError() says why: a POSIX error such as ECONNREFUSED, a host
//   lookup error or a TLS failure; errorCode() gives its domain and code).
// Nothing is called back from inside open, read, write, close, startTLS or
// moveToRunLoop. A pair is opened once; reconnecting takes a new pair.
// Used on the thread whose run loop opened it (or the one it was moved to);
// status() may be read from any.
class SocketStreamPair {
public:
    SocketStreamPair(std::string host, int port);
    // Streams on a socket that is already connected (an accepted one): open()
    // reports it open on the loop's next turn, without a lookup.
    explicit SocketStreamPair(UniqueFd connected);
    ~SocketStreamPair();
    SocketStreamPair(const SocketStreamPair&) = delete;
    SocketStreamPair& operator=(const SocketStreamPair&) = delete;

    // Not owned.
    void setDelegate(SocketStreamPairDelegate* delegate) { delegate_ = delegate; }
    SocketStreamPairDelegate* delegate() const { return delegate_; }

    // On the calling thread's run loop, where every event then comes.
    void open();
    // Both streams; no event follows.
    void close();

    // Safe to read from any thread.
    StreamStatus status(StreamSide side) const { return side == StreamSide::Input ? input_.load() : output_.load(); }
    // Why the pair failed; nullptr while it has not.
    ErrorPtr streamError() const { return error_; }
    // The same as a domain and a code; (None, 0) while it has not failed.
    StreamError errorCode() const { return errorCode_; }
    bool hasBytesAvailable() const;
    bool hasSpaceAvailable() const;

    // Up to maxLength bytes: the count read; 0 when nothing waits now or at
    // the end (status AtEnd); -1 on error or when not open.
    long read(uint8_t* buffer, size_t maxLength);
    // The count the socket accepted now (a partial write leaves the rest to
    // the caller; 0 when there is no space); -1 on error or when not open.
    long write(const uint8_t* bytes, size_t length);

    // From here on each readable turn receives up to `capacity` bytes at
    // once, which reads then take before they receive again: one system call
    // a turn where a peek and a read were two. Not with TLS, which a pair
    // with bytes read ahead refuses to start.
    void setReadAhead(size_t capacity);

    // From here on the bytes go through TLS with these settings, once the
    // handshake that starts on the next turn is done: it ends with
    // HasSpaceAvailable (and HasBytesAvailable when bytes wait), or fails
    // with an error in the SSL domain. Only on an open pair, once; false when
    // the settings cannot be used. With TLS, bytes may wait decrypted after a
    // read; hasBytesAvailable() says so, and an event tells it.
    bool startTLS(const TLSSettings& settings);
    bool isSecuring() const { return handshaking_; }

    // Carries the pair over to another thread's run loop: from now on every
    // call belongs to that loop's thread, where the pair takes up on the
    // loop's next turn what it was waiting for (a lookup starts again) and
    // tells the events still owed. Called on the pair's present thread.
    void moveToRunLoop(RunLoop& loop);

    // The connected socket, -1 before and after.
    int nativeSocket() const { return connecting_ ? -1 : socket_.get(); }
    // The address the connected socket reaches; nullopt before and after.
    std::optional<SocketAddress> peerAddress() const;
    const std::string& host() const { return host_; }
    int port() const { return port_; }

private:
    // One read or write, plain or through TLS.
    struct Transfer {
        enum Outcome { Done, Wait, End, Failed };
        Transfer(Outcome outcome, size_t count = 0, StreamError error = {})
            : outcome(outcome), count(count), error(error) {}
        Outcome outcome;
        size_t count;
        StreamError error;
    };

    void startLookup();
    void resolved(const std::vector<SocketAddress>& addresses, const ErrorPtr& error);
    void connectNext();
    void attach(bool lookingUp);
    void handle(short revents);
    void connected();
    void readable();
    Transfer probeInput();
    void noteBytesLeft();
    void continueHandshake();
    Transfer receive(uint8_t* buffer, size_t length, bool peek) const;
    Transfer send(const uint8_t* bytes, size_t length);
    static Transfer fromTLS(const SslConnection::Result& result);
    // error: the description, when the code alone does not give it.
    void fail(const StreamError& code, const ErrorPtr& error = nullptr);
    void failLater(const StreamError& code);
    void deliverFailure();
    void postPending();
    void deliverPending();
    void stopSocket();
    void makeWatch();
    void updateWatch();
    short wantedEvents() const;
    void notify(StreamSide side, StreamEvent event);
    bool usable(const LoopAttachment::Guard& guard) const { return guard.holds() && socket_.isValid(); }

    std::string host_;
    int port_;
    SocketStreamPairDelegate* delegate_ = nullptr;
    RunLoop* loop_ = nullptr;
    std::unique_ptr<HostResolver> resolver_;
    std::vector<SocketAddress> candidates_;
    size_t nextCandidate_ = 0;
    int lastErrno_ = 0;
    UniqueFd socket_;
    bool connecting_ = false;
    std::unique_ptr<FdWatch> watch_;
    bool wantsRead_ = false;
    bool wantsWrite_ = false;
    std::unique_ptr<ReadAheadBuffer> readAhead_;
    std::unique_ptr<SslContext> tlsContext_;
    std::unique_ptr<SslConnection> tls_;
    bool handshaking_ = false;
    short handshakeEvents_ = 0;
    // Events owed to the delegate on a later turn (never from inside a call).
    bool openPending_ = false;
    bool endPending_ = false;
    bool failurePending_ = false;
    bool bytesPending_ = false;
    std::atomic<StreamStatus> input_{StreamStatus::NotOpen};
    std::atomic<StreamStatus> output_{StreamStatus::NotOpen};
    ErrorPtr error_;
    StreamError errorCode_;
    // Ends when the pair is destroyed or moves, for the calls it queued.
    LoopAttachment attachment_;
};

}  // namespace hv
