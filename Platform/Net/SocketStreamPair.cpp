/*
 * Runs one stream socket as an input and an output side, each with its own status, and tells a
 * delegate what happens from a run loop. Opening goes from the lookup through resolved() to
 * connectNext(), and from there handle() takes the poll results and drives the connect, the TLS
 * handshake and the transfers. wantsRead_ and wantsWrite_ say what the watch waits for. Events
 * that no poll would bring are kept as pending flags, and deliverPending() tells them on a later
 * turn.
 */
#include "SocketStreamPair.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "Platform/Foundation/Log.h"
#include "Platform/Net/NetworkInterfaces.h"
#include "Platform/Net/SocketError.h"
#include "Platform/Net/TLSStatus.h"

namespace hv {

namespace {

// An interrupted call counts as not ready, so it is tried again later instead of failing the pair.
bool wouldBlock(int errnum) { return errnum == EAGAIN || errnum == EWOULDBLOCK || errnum == EINTR; }

// Reading SO_ERROR also clears it, so handle() asks once per poll result and keeps the answer.
int pendingError(int fd) {
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
}

StreamError posixCode(int errnum) { return {StreamErrorDomain::POSIX, errnum}; }

// Any domain but SSL is read as an errno; resolved() hands fail() an error of its own, so its
// NetDB code does not come through here.
ErrorPtr errorFor(const StreamError& code) {
    return code.domain == StreamErrorDomain::SSL ? SocketError::tls(code.code) : SocketError::posix(int(code.code));
}

}  // namespace

SocketStreamPair::SocketStreamPair(std::string host, int port) : host_(std::move(host)), port_(port) {}

// With a socket in place from the start, open() skips both the lookup and the connect.
SocketStreamPair::SocketStreamPair(UniqueFd connected) : port_(0), socket_(std::move(connected)) {}

SocketStreamPair::~SocketStreamPair() {
    // Ended first, so that calls already posted to the loop find the pair gone.
    attachment_.end();
    close();
}

void SocketStreamPair::open() {
    // Only the first call does anything: close() leaves Closed, not NotOpen, so a closed pair
    // stays closed.
    if (input_ != StreamStatus::NotOpen) return;
    loop_ = &RunLoop::current();
    input_ = output_ = StreamStatus::Opening;
    if (socket_) {
        makeWatch();
        // The connection is ready, yet OpenCompleted is posted, so that the delegate does not hear
        // it from inside open().
        openPending_ = true;
        postPending();
        return;
    }
    startLookup();
}

void SocketStreamPair::startLookup() {
    resolver_ = std::make_unique<HostResolver>(
        host_, port_,
        [this](const std::vector<SocketAddress>& addresses, const ErrorPtr& error) { resolved(addresses, error); },
        *loop_);
}

void SocketStreamPair::close() {
    resolver_.reset();
    // TLS is shut down while its descriptor is still open.
    if (tls_) tls_->shutdown();
    stopSocket();
    // Pending flags may stay set here: deliverPending() tests the socket or the status again
    // before each event, so a closed pair tells none of them.
    input_ = output_ = StreamStatus::Closed;
}

// The watch goes first, while its descriptor is open, since the number can be reused as soon as
// the socket closes. The TLS connection goes before the context it was made from. The statuses are
// left to the caller, because handle() also comes here between two connect attempts, while the
// pair is still Opening.
void SocketStreamPair::stopSocket() {
    watch_.reset();
    tls_.reset();
    tlsContext_.reset();
    handshaking_ = false;
    socket_.reset();
    connecting_ = false;
    wantsRead_ = wantsWrite_ = false;
}

void SocketStreamPair::resolved(const std::vector<SocketAddress>& addresses, const ErrorPtr& error) {
    resolver_.reset();
    if (error) {
        // The status is 0 when the error is not one of a host lookup.
        int status = SocketError::addrInfoStatus(*error);
        fail({StreamErrorDomain::NetDB, status}, error);
        return;
    }
    candidates_ = addresses;
    nextCandidate_ = 0;
    connectNext();
}

// Starts a connect to the next candidate that does not fail at once; handle() learns how it ended
// and calls this again if it failed. nextCandidate_ is already past the address tried, so no
// address is tried twice. With three addresses, the first refused at once, the loop moves on to
// the second, and if that one fails later, the next call takes the third.
void SocketStreamPair::connectNext() {
    while (nextCandidate_ < candidates_.size()) {
        const SocketAddress& address = candidates_[nextCandidate_++];
        if (NetworkInterfaces::loopbackOnly() && !address.isLoopback()) {
            HVLog("loopback only: not connecting to %s", address.host().c_str());
            // A skipped address counts as a failed one, so a list with nothing but such addresses
            // ends in this error.
            lastErrno_ = ENETUNREACH;
            continue;
        }
        UniqueFd attempt(socket(address.family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!attempt) {
            lastErrno_ = errno;
            continue;
        }
        // A connect that succeeds at once takes the same path as one in progress: the watch
        // reports POLLOUT and handle() completes it.
        if (connect(attempt.get(), address.address(), address.length()) == 0 || errno == EINPROGRESS) {
            socket_ = std::move(attempt);
            connecting_ = true;
            makeWatch();
            return;
        }
        // Taken before the failed socket closes, which may change it.
        lastErrno_ = errno;
    }
    // lastErrno_ is still 0 when there was no address to try.
    int errnum = lastErrno_ ? lastErrno_ : EHOSTUNREACH;
    fail(posixCode(errnum));
}

std::optional<SocketAddress> SocketStreamPair::peerAddress() const {
    sockaddr_storage address = {};
    socklen_t length = sizeof address;
    int fd = nativeSocket();
    // A socket that is still connecting has no peer yet, so the call fails and gives nullopt.
    if (fd < 0 || getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return std::nullopt;
    return SocketAddress(reinterpret_cast<const sockaddr*>(&address), length);
}

void SocketStreamPair::moveToRunLoop(RunLoop& loop) {
    // Before open() there is no loop to leave; open() takes the current one.
    if (&loop == loop_ || !loop_) return;
    // Noted before the reset: a running lookup reports to the old loop, so it is dropped and
    // attach() starts a new one.
    bool lookingUp = resolver_ != nullptr;
    resolver_.reset();
    watch_.reset();
    // What this loop still holds for the pair finds it gone.
    attachment_.end();
    loop_ = &loop;
    loop.post([this, guard = attachment_.guard(), lookingUp] {
        if (guard.holds()) attach(lookingUp);
    });
}

// On the new loop's thread: wait there for what the pair waited for before.
void SocketStreamPair::attach(bool lookingUp) {
    if (lookingUp) {
        startLookup();
        return;
    }
    if (socket_) makeWatch();
    // moveToRunLoop() cut off what was posted on the old loop, but the flags remained, so the
    // events still owed are posted again here.
    if (openPending_ || endPending_ || failurePending_ || bytesPending_) postPending();
}

// What a poll result means depends on the phase, so the order of the tests matters: during a
// connect it is the connect's outcome, during a handshake it only says to go on, and after that it
// means input or room to write. Input is told first, and as the delegate may close the pair while
// hearing it, the output side follows only if the pair is still usable.
void SocketStreamPair::handle(short revents) {
    if (connecting_) {
        int error = pendingError(socket_.get());
        if (error == 0 && (revents & POLLOUT) && !(revents & POLLERR)) {
            connecting_ = false;
            connected();
            return;
        }
        // Without a pending error the attempt still counts as failed, under ECONNREFUSED.
        lastErrno_ = error ? error : ECONNREFUSED;
        stopSocket();
        connectNext();
        return;
    }
    auto guard = attachment_.guard();
    if (revents & POLLERR) {
        int error = pendingError(socket_.get());
        if (error != 0) {
            fail(posixCode(error));
            return;
        }
    }
    if (handshaking_) {
        continueHandshake();
        return;
    }
    if (wantsRead_ && (revents & (POLLIN | POLLHUP | POLLERR))) {
        readable();
        if (!usable(guard)) return;
    } else if ((revents & POLLHUP) && !wantsRead_) {
        // The peer is gone both ways; the next read meets the end. Until then
        // there is nothing to wait for.
        wantsWrite_ = false;
        updateWatch();
        return;
    }
    if (wantsWrite_ && (revents & POLLOUT)) {
        // An idle socket is nearly always writable and would wake the loop on every turn, so the
        // interest ends here until write() renews it. It is cleared before the event, because a
        // write made inside the event sets it again.
        wantsWrite_ = false;
        updateWatch();
        notify(StreamSide::Output, StreamEvent::HasSpaceAvailable);
    }
}

void SocketStreamPair::connected() {
    auto guard = attachment_.guard();
    input_ = output_ = StreamStatus::Open;
    notify(StreamSide::Input, StreamEvent::OpenCompleted);
    if (!usable(guard)) return;
    notify(StreamSide::Output, StreamEvent::OpenCompleted);
    if (!usable(guard)) return;
    // Set only after both sides were told of the opening, so that no poll brings bytes or space
    // before that.
    wantsRead_ = wantsWrite_ = true;
    updateWatch();
}

// Bytes, the end, or an error: a receive tells them apart, so that
// HasBytesAvailable always means there is something to read.
void SocketStreamPair::readable() {
    Transfer probed = probeInput();
    switch (probed.outcome) {
    case Transfer::Wait:
        return;
    case Transfer::Failed:
        fail(probed.error);
        return;
    case Transfer::End:
        // A socket at its end stays readable, so further interest would wake the loop again and
        // again.
        wantsRead_ = false;
        updateWatch();
        input_ = StreamStatus::AtEnd;
        notify(StreamSide::Input, StreamEvent::EndEncountered);
        return;
    case Transfer::Done:
        // Off until the delegate reads: read() turns it on again through noteBytesLeft(), so
        // unread bytes are not announced on every turn.
        wantsRead_ = false;
        updateWatch();
        notify(StreamSide::Input, StreamEvent::HasBytesAvailable);
        return;
    }
}

// Into the read-ahead buffer when there is one, else a one-byte peek that
// leaves the bytes to the reader.
SocketStreamPair::Transfer SocketStreamPair::probeInput() {
    if (!readAhead_ || tls_) {
        uint8_t byte;
        return receive(&byte, 1, true);
    }
    std::span<uint8_t> room = readAhead_->room();
    Transfer received = receive(room.data(), room.size(), false);
    if (received.outcome == Transfer::Done) readAhead_->filled(received.count);
    return received;
}

void SocketStreamPair::setReadAhead(size_t capacity) {
    // A block of 0 bytes would make recv return 0, which receive() takes for the end of the
    // stream.
    if (capacity > 0 && !tls_) readAhead_ = std::make_unique<ReadAheadBuffer>(capacity);
}

bool SocketStreamPair::startTLS(const TLSSettings& settings) {
    // TLS can start once per connection: tlsContext_ stays set until the socket stops and turns a
    // second call away.
    if (!socket_ || connecting_ || input_ != StreamStatus::Open || tlsContext_) return false;
    // Bytes read ahead would never reach the handshake.
    if (readAhead_ && !readAhead_->empty()) return false;
    tlsContext_ = SslContext::create(settings);
    if (!tlsContext_) return false;
    // A client uses the peer name of the settings, else the host it was opened with; a server
    // passes an empty name.
    tls_ = std::make_unique<SslConnection>(*tlsContext_, socket_.get(),
                                           settings.isServer ? std::string() : settings.peerName.value_or(host_));
    if (!tls_->isValid()) {
        tls_.reset();
        tlsContext_.reset();
        return false;
    }
    // The handshake begins on the next poll, where both directions are ready.
    handshaking_ = true;
    handshakeEvents_ = POLLIN | POLLOUT;
    updateWatch();
    return true;
}

// Takes the handshake one step further per poll, and then waits only for the direction TLS asked
// for. Waiting for both would wake the loop at once whenever the peer's bytes are missing, since
// the socket is usually writable.
void SocketStreamPair::continueHandshake() {
    SslConnection::Result result = tls_->handshake();
    switch (result.status) {
    case SslConnection::Status::WantRead:
        handshakeEvents_ = POLLIN;
        updateWatch();
        return;
    case SslConnection::Status::WantWrite:
        handshakeEvents_ = POLLOUT;
        updateWatch();
        return;
    case SslConnection::Status::Done:
        break;
    case SslConnection::Status::End:
    case SslConnection::Status::Failed: {
        // An end or a failure that brings no status of its own is reported as ClosedAbort.
        int64_t status = result.tlsStatus ? result.tlsStatus : TLSStatus::ClosedAbort;
        fail({StreamErrorDomain::SSL, status});
        return;
    }
    }
    handshaking_ = false;
    auto guard = attachment_.guard();
    // The handshake may have taken the peer's first data off the socket along with its own. No
    // poll would report those bytes, so they are announced below.
    bool bytesWaiting = tls_->pending() > 0;
    wantsRead_ = !bytesWaiting;
    wantsWrite_ = false;
    updateWatch();
    notify(StreamSide::Output, StreamEvent::HasSpaceAvailable);
    if (bytesWaiting && usable(guard)) notify(StreamSide::Input, StreamEvent::HasBytesAvailable);
}

SocketStreamPair::Transfer SocketStreamPair::fromTLS(const SslConnection::Result& result) {
    switch (result.status) {
    case SslConnection::Status::Done:
        return {Transfer::Done, result.count};
    case SslConnection::Status::WantRead:
    // A TLS read can need to write and a write to read, so either wish only means that nothing
    // moved yet.
    case SslConnection::Status::WantWrite:
        return {Transfer::Wait};
    case SslConnection::Status::End:
        return {Transfer::End};
    case SslConnection::Status::Failed:
        break;
    }
    return {Transfer::Failed, 0, {StreamErrorDomain::SSL, result.tlsStatus}};
}

SocketStreamPair::Transfer SocketStreamPair::receive(uint8_t* buffer, size_t length, bool peek) const {
    if (tls_) return fromTLS(tls_->read(buffer, length, peek));
    ssize_t got = recv(socket_.get(), buffer, length, MSG_DONTWAIT | (peek ? MSG_PEEK : 0));
    if (got > 0) return {Transfer::Done, size_t(got)};
    // A recv of 0 bytes also returns 0, so length must not be 0 here.
    if (got == 0) return {Transfer::End};
    if (wouldBlock(errno)) return {Transfer::Wait};
    return {Transfer::Failed, 0, posixCode(errno)};
}

SocketStreamPair::Transfer SocketStreamPair::send(const uint8_t* bytes, size_t length) {
    if (tls_) return fromTLS(tls_->write(bytes, length));
    // MSG_NOSIGNAL makes a write to a peer that is gone fail with EPIPE, where SIGPIPE could end
    // the process.
    ssize_t sent = ::send(socket_.get(), bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent >= 0) return {Transfer::Done, size_t(sent)};
    if (wouldBlock(errno)) return {Transfer::Wait};
    return {Transfer::Failed, 0, posixCode(errno)};
}

// Returns the count read, 0 when nothing waits or the stream has ended, and -1 when the side is
// not open or the read fails. An end or failure met here is posted, so that the delegate is not
// called back from inside its own read.
long SocketStreamPair::read(uint8_t* buffer, size_t maxLength) {
    if (input_ == StreamStatus::AtEnd) return 0;
    if (!socket_ || input_ != StreamStatus::Open) return -1;
    if (handshaking_ || maxLength == 0) return 0;
    // These bytes left the socket before those still in it, so they go first. With 10 bytes held
    // and a maxLength of 4, the call returns 4 and the other 6 are announced on a later turn.
    if (readAhead_ && !readAhead_->empty()) {
        size_t count = readAhead_->take(buffer, maxLength);
        noteBytesLeft();
        return long(count);
    }
    Transfer got = receive(buffer, maxLength, false);
    if (got.outcome == Transfer::Failed) {
        failLater(got.error);
        return -1;
    }
    if (got.outcome == Transfer::End) {
        // Told once, on the next turn: the socket's readiness no more.
        input_ = StreamStatus::AtEnd;
        wantsRead_ = false;
        updateWatch();
        endPending_ = true;
        postPending();
        return 0;
    }
    noteBytesLeft();
    return long(got.count);
}

// Bytes read ahead or decrypted that wait wake no poll: they are told on the
// next turn.
void SocketStreamPair::noteBytesLeft() {
    bytesPending_ = (tls_ && tls_->pending() > 0) || (readAhead_ && !readAhead_->empty());
    if (bytesPending_) postPending();
    // POLLIN stays off while such bytes wait; otherwise readable() would receive into the
    // read-ahead buffer again and overwrite them.
    wantsRead_ = !bytesPending_;
    updateWatch();
}

long SocketStreamPair::write(const uint8_t* bytes, size_t length) {
    if (!socket_ || output_ != StreamStatus::Open) return -1;
    if (handshaking_) return 0;
    Transfer sent = send(bytes, length);
    if (sent.outcome == Transfer::Failed) {
        failLater(sent.error);
        return -1;
    }
    // Renewed after a partial write too: when 60 of 100 bytes were taken, the next
    // HasSpaceAvailable tells the caller to send the other 40.
    wantsWrite_ = true;
    updateWatch();
    return long(sent.count);
}

bool SocketStreamPair::hasBytesAvailable() const {
    if (!socket_ || connecting_ || handshaking_ || input_ != StreamStatus::Open) return false;
    if ((tls_ && tls_->pending() > 0) || (readAhead_ && !readAhead_->empty())) return true;
    uint8_t byte;
    // The peek takes nothing. An end or an error only counts as no bytes here and changes no
    // status.
    return receive(&byte, 1, true).outcome == Transfer::Done;
}

bool SocketStreamPair::hasSpaceAvailable() const {
    if (!socket_ || connecting_ || handshaking_ || output_ != StreamStatus::Open) return false;
    pollfd probe = {socket_.get(), POLLOUT, 0};
    // A timeout of 0 asks for the state now and never waits.
    return poll(&probe, 1, 0) == 1 && (probe.revents & POLLOUT) && !(probe.revents & (POLLERR | POLLHUP));
}

void SocketStreamPair::makeWatch() {
    watch_ = std::make_unique<FdWatch>(socket_.get(), wantedEvents(), [this](short revents) { handle(revents); },
                                       *loop_);
}

void SocketStreamPair::updateWatch() {
    if (watch_) watch_->setEvents(wantedEvents());
}

short SocketStreamPair::wantedEvents() const {
    if (connecting_) return POLLOUT;
    if (handshaking_) return handshakeEvents_;
    return short((wantsRead_ ? POLLIN : 0) | (wantsWrite_ ? POLLOUT : 0));
}

// The error, its code and both statuses are in place before the delegate is told, and the socket
// is already closed by then.
void SocketStreamPair::fail(const StreamError& code, const ErrorPtr& error) {
    error_ = error ? error : errorFor(code);
    errorCode_ = code;
    stopSocket();
    input_ = output_ = StreamStatus::Error;
    deliverFailure();
}

// A read or write failed inside the delegate's own call: the pair fails now,
// the delegate hears it on the next turn.
void SocketStreamPair::failLater(const StreamError& code) {
    errorCode_ = code;
    error_ = errorFor(code);
    stopSocket();
    input_ = output_ = StreamStatus::Error;
    failurePending_ = true;
    postPending();
}

void SocketStreamPair::deliverFailure() {
    auto guard = attachment_.guard();
    if (input_ != StreamStatus::Error) return;
    notify(StreamSide::Input, StreamEvent::ErrorOccurred);
    // The delegate may have closed or destroyed the pair in the first event, and then the second
    // is not sent.
    if (!guard.holds() || output_ != StreamStatus::Error) return;
    notify(StreamSide::Output, StreamEvent::ErrorOccurred);
}

void SocketStreamPair::postPending() {
    // Several posts can be queued at once: the first to run tells the events and clears their
    // flags, and the later ones find nothing owed.
    loop_->post([this, guard = attachment_.guard()] {
        if (guard.holds()) deliverPending();
    });
}

// The events owed, in the order they arose; each is told once.
void SocketStreamPair::deliverPending() {
    auto guard = attachment_.guard();
    if (std::exchange(openPending_, false) && socket_) {
        connected();
        if (!guard.holds()) return;
    }
    // The flag is cleared before the event, because a read made inside it may leave bytes again
    // and set it for the next turn.
    if (std::exchange(bytesPending_, false) && input_ == StreamStatus::Open) {
        notify(StreamSide::Input, StreamEvent::HasBytesAvailable);
        if (!guard.holds()) return;
    }
    if (std::exchange(endPending_, false) && input_ == StreamStatus::AtEnd) {
        notify(StreamSide::Input, StreamEvent::EndEncountered);
        if (!guard.holds()) return;
    }
    if (std::exchange(failurePending_, false)) deliverFailure();
}

void SocketStreamPair::notify(StreamSide side, StreamEvent event) {
    if (delegate_) delegate_->handleEvent(*this, side, event);
}

}  // namespace hv
