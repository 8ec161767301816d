#include "SocketStreamPair.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "Platform/Foundation/Log.h"
#include "Platform/Net/NetworkInterfaces.h"
#include "Platform/Net/SocketError.h"

namespace hv {

namespace {

bool wouldBlock(int errnum) { return errnum == EAGAIN || errnum == EWOULDBLOCK || errnum == EINTR; }

int pendingError(int fd) {
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
}

}  // namespace

SocketStreamPair::SocketStreamPair(std::string host, int port) : host_(std::move(host)), port_(port) {}

SocketStreamPair::SocketStreamPair(UniqueFd connected) : port_(0), socket_(std::move(connected)) {}

SocketStreamPair::~SocketStreamPair() {
    *alive_ = false;
    close();
}

void SocketStreamPair::open() {
    if (input_ != StreamStatus::NotOpen) return;
    loop_ = &RunLoop::current();
    input_ = output_ = StreamStatus::Opening;
    if (socket_) {
        watch_ = std::make_unique<FdWatch>(socket_.get(), 0, [this](short revents) { handle(revents); }, *loop_);
        auto alive = alive_;
        loop_->post([this, alive] {
            if (usable(alive)) connected();
        });
        return;
    }
    resolver_ = std::make_unique<HostResolver>(
        host_, port_,
        [this](const std::vector<SocketAddress>& addresses, const ErrorPtr& error) { resolved(addresses, error); },
        *loop_);
}

void SocketStreamPair::close() {
    resolver_.reset();
    stopSocket();
    input_ = output_ = StreamStatus::Closed;
}

void SocketStreamPair::stopSocket() {
    watch_.reset();
    socket_.reset();
    connecting_ = false;
    wantsRead_ = wantsWrite_ = false;
}

void SocketStreamPair::resolved(const std::vector<SocketAddress>& addresses, const ErrorPtr& error) {
    if (error) {
        fail(error);
        return;
    }
    candidates_ = addresses;
    nextCandidate_ = 0;
    connectNext();
}

void SocketStreamPair::connectNext() {
    while (nextCandidate_ < candidates_.size()) {
        const SocketAddress& address = candidates_[nextCandidate_++];
        if (NetworkInterfaces::loopbackOnly() && !address.isLoopback()) {
            HVLog("loopback only: not connecting to %s", address.host().c_str());
            lastErrno_ = ENETUNREACH;
            continue;
        }
        UniqueFd attempt(socket(address.family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!attempt) {
            lastErrno_ = errno;
            continue;
        }
        if (connect(attempt.get(), address.address(), address.length()) == 0 || errno == EINPROGRESS) {
            socket_ = std::move(attempt);
            connecting_ = true;
            watch_ = std::make_unique<FdWatch>(socket_.get(), POLLOUT, [this](short revents) { handle(revents); },
                                               *loop_);
            return;
        }
        // Taken before the failed socket closes, which may change it.
        lastErrno_ = errno;
    }
    fail(SocketError::posix(lastErrno_ ? lastErrno_ : EHOSTUNREACH));
}

void SocketStreamPair::handle(short revents) {
    if (connecting_) {
        int error = pendingError(socket_.get());
        if (error == 0 && (revents & POLLOUT) && !(revents & POLLERR)) {
            connecting_ = false;
            connected();
            return;
        }
        lastErrno_ = error ? error : ECONNREFUSED;
        stopSocket();
        connectNext();
        return;
    }
    auto alive = alive_;
    if (revents & POLLERR) {
        int error = pendingError(socket_.get());
        if (error != 0) {
            fail(SocketError::posix(error));
            return;
        }
    }
    if (wantsRead_ && (revents & (POLLIN | POLLHUP | POLLERR))) {
        readable();
        if (!usable(alive)) return;
    } else if ((revents & POLLHUP) && !wantsRead_) {
        // The peer is gone both ways; the next read meets the end. Until then
        // there is nothing to wait for.
        wantsWrite_ = false;
        updateWatch();
        return;
    }
    if (wantsWrite_ && (revents & POLLOUT)) {
        wantsWrite_ = false;
        updateWatch();
        notify(StreamSide::Output, StreamEvent::HasSpaceAvailable);
    }
}

void SocketStreamPair::connected() {
    auto alive = alive_;
    input_ = output_ = StreamStatus::Open;
    notify(StreamSide::Input, StreamEvent::OpenCompleted);
    if (!usable(alive)) return;
    notify(StreamSide::Output, StreamEvent::OpenCompleted);
    if (!usable(alive)) return;
    wantsRead_ = wantsWrite_ = true;
    updateWatch();
}

// Bytes, the end, or an error: a one-byte peek tells them apart, so that
// HasBytesAvailable always means there is something to read.
void SocketStreamPair::readable() {
    uint8_t byte;
    ssize_t peeked = recv(socket_.get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (peeked < 0) {
        if (!wouldBlock(errno)) fail(SocketError::posix(errno));
        return;
    }
    wantsRead_ = false;
    updateWatch();
    if (peeked == 0) {
        input_ = StreamStatus::AtEnd;
        notify(StreamSide::Input, StreamEvent::EndEncountered);
    } else {
        notify(StreamSide::Input, StreamEvent::HasBytesAvailable);
    }
}

long SocketStreamPair::read(uint8_t* buffer, size_t maxLength) {
    if (input_ == StreamStatus::AtEnd) return 0;
    if (!socket_ || input_ != StreamStatus::Open) return -1;
    ssize_t got = recv(socket_.get(), buffer, maxLength, MSG_DONTWAIT);
    if (got < 0 && !wouldBlock(errno)) {
        failLater(errno);
        return -1;
    }
    if (got == 0 && maxLength > 0) {
        input_ = StreamStatus::AtEnd;
        auto alive = alive_;
        loop_->post([this, alive] {
            if (*alive && input_ == StreamStatus::AtEnd) notify(StreamSide::Input, StreamEvent::EndEncountered);
        });
        return 0;
    }
    wantsRead_ = true;
    updateWatch();
    return got < 0 ? 0 : long(got);
}

long SocketStreamPair::write(const uint8_t* bytes, size_t length) {
    if (!socket_ || output_ != StreamStatus::Open) return -1;
    ssize_t sent = send(socket_.get(), bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && !wouldBlock(errno)) {
        failLater(errno);
        return -1;
    }
    wantsWrite_ = true;
    updateWatch();
    return sent < 0 ? 0 : long(sent);
}

bool SocketStreamPair::hasBytesAvailable() const {
    if (!socket_ || connecting_ || input_ != StreamStatus::Open) return false;
    uint8_t byte;
    return recv(socket_.get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

bool SocketStreamPair::hasSpaceAvailable() const {
    if (!socket_ || connecting_ || output_ != StreamStatus::Open) return false;
    pollfd probe = {socket_.get(), POLLOUT, 0};
    return poll(&probe, 1, 0) == 1 && (probe.revents & POLLOUT) && !(probe.revents & (POLLERR | POLLHUP));
}

void SocketStreamPair::updateWatch() {
    if (watch_) watch_->setEvents(short((wantsRead_ ? POLLIN : 0) | (wantsWrite_ ? POLLOUT : 0)));
}

void SocketStreamPair::fail(const ErrorPtr& error) {
    error_ = error;
    stopSocket();
    input_ = output_ = StreamStatus::Error;
    deliverFailure();
}

// A read or write failed inside the delegate's own call: the pair fails now,
// the delegate hears it on the next turn.
void SocketStreamPair::failLater(int errnum) {
    error_ = SocketError::posix(errnum);
    stopSocket();
    input_ = output_ = StreamStatus::Error;
    auto alive = alive_;
    loop_->post([this, alive] {
        if (*alive) deliverFailure();
    });
}

void SocketStreamPair::deliverFailure() {
    auto alive = alive_;
    if (input_ != StreamStatus::Error) return;
    notify(StreamSide::Input, StreamEvent::ErrorOccurred);
    if (!*alive || output_ != StreamStatus::Error) return;
    notify(StreamSide::Output, StreamEvent::ErrorOccurred);
}

void SocketStreamPair::notify(StreamSide side, StreamEvent event) {
    if (delegate_) delegate_->handleEvent(*this, side, event);
}

}  // namespace hv
