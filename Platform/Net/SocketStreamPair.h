#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/FdWatch.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UniqueFd.h"
#include "Platform/Net/HostResolver.h"
#include "Platform/Net/SocketAddress.h"
#include "Platform/Net/SocketStreamPairDelegate.h"

namespace hv {

// A TCP connection to host:port as a pair of streams on a run loop
// (CFStreamCreatePairWithSocketToHost). open() looks the host up without
// blocking the loop and connects (each address in turn, IPv4 first). Then:
//   OpenCompleted on Input, then on Output;
//   HasSpaceAvailable (Output) when a write can go out, once until the next write;
//   HasBytesAvailable (Input) when bytes wait, once until the next read;
//   EndEncountered (Input) when the peer has closed its side;
//   ErrorOccurred on Input, then on Output, when the connection fails
//   (streamError() says why: a POSIX error such as ECONNREFUSED, or a host
//   lookup error).
// Nothing is called back from inside open, read, write or close. A pair is
// opened once; reconnecting takes a new pair.
// Used on the thread whose run loop opened it; status() may be read from any.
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
    bool hasBytesAvailable() const;
    bool hasSpaceAvailable() const;

    // Up to maxLength bytes: the count read; 0 when nothing waits now or at
    // the end (status AtEnd); -1 on error or when not open.
    long read(uint8_t* buffer, size_t maxLength);
    // The count the socket accepted now (a partial write leaves the rest to
    // the caller; 0 when there is no space); -1 on error or when not open.
    long write(const uint8_t* bytes, size_t length);

    // The connected socket, -1 before and after.
    int nativeSocket() const { return connecting_ ? -1 : socket_.get(); }
    const std::string& host() const { return host_; }
    int port() const { return port_; }

private:
    void resolved(const std::vector<SocketAddress>& addresses, const ErrorPtr& error);
    void connectNext();
    void handle(short revents);
    void connected();
    void readable();
    void fail(const ErrorPtr& error);
    void failLater(int errnum);
    void deliverFailure();
    void stopSocket();
    void updateWatch();
    void notify(StreamSide side, StreamEvent event);
    bool usable(const std::shared_ptr<bool>& alive) const { return *alive && socket_.isValid(); }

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
    std::atomic<StreamStatus> input_{StreamStatus::NotOpen};
    std::atomic<StreamStatus> output_{StreamStatus::NotOpen};
    ErrorPtr error_;
    // False once destroyed, for callbacks that may outlive the pair.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace hv
