/*
 * Runs a TCP connection or a listening socket on a run loop and reports to a delegate. Reads and
 * writes wait in two queues with one current packet each; stream events, deferred calls and timers
 * move the current packets on. Starting TLS puts a marker into both queues, so requests made
 * earlier finish in plain form first. The flags record how far opening, TLS and disconnecting have
 * come. Delegate calls may close, move or destroy the socket, so code that goes on afterwards
 * generally checks a guard from attachment_ first.
 */
#include "Classes/localplayer/AsyncSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <netdb.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "Platform/Foundation/DeferEvent.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Net/NetworkInterfaces.h"
#include "Platform/Net/SocketError.h"

namespace hv {

namespace {

// The most a read asks for when the request itself sets no exact length; unreadData also drains
// the stream in pieces of this size.
constexpr size_t kReadChunk = 256;
// The most handed to the stream in one write: 10000 bytes go out as 4096, 4096 and 1808 if each is
// taken whole.
constexpr size_t kWriteChunk = 4096;

// The length of the longest beginning of the terminator that the bytes end with.
size_t terminatorPrefixAtEnd(std::span<const uint8_t> bytes, const AsyncSocket::Bytes& terminator) {
    // The terminator must not be empty, or the subtraction would wrap; readDataToData refuses such
    // a request. For the terminator CR LF CR LF and bytes ending in "x CR LF", length 3 does not
    // match and length 2 does, so the result is 2.
    for (size_t length = std::min(bytes.size(), terminator.size() - 1); length > 0; --length) {
        if (std::equal(terminator.begin(), terminator.begin() + long(length), bytes.end() - long(length))) return length;
    }
    return 0;
}

}  // namespace

// One queued read. The received bytes lie in buffer from startOffset on, bytesDone of them; what
// stands before the offset belongs to the caller and is left alone.
struct AsyncSocket::ReadPacket {
    ReadKind kind = ReadKind::Available;
    SharedBytes buffer;
    size_t startOffset = 0;
    size_t bytesDone = 0;
    // Negative means no limit.
    long maxLength = -1;
    // Negative means that no timer is started for the request.
    TimeInterval timeout = -1;
    // Set for ToLength reads only. Zero elsewhere, which progressOfRead takes as a total that is
    // not known.
    size_t readLength = 0;
    Bytes term;
    bool bufferOwner = true;
    // The size of the caller's buffer when the read was queued. The buffer may grow beyond it but
    // is not cut below it.
    size_t originalBufferLength = 0;
    long tag = 0;
    // Set only in the packet that stands for a TLS start in the read queue.
    std::shared_ptr<const TLSSettings> tls;

    // A view into the buffer, valid only until the buffer is resized. It needs a buffer even in a
    // TLS packet, because closeWithError calls it on whatever read is current.
    std::span<const uint8_t> done() const { return {buffer->data() + startOffset, bytesDone}; }
};

struct AsyncSocket::WritePacket {
    Bytes buffer;
    size_t bytesDone = 0;
    long tag = 0;
    TimeInterval timeout = -1;
    // Set only in the packet that stands for a TLS start in the write queue.
    std::shared_ptr<const TLSSettings> tls;
};

// The timers and deferred calls bound to one run loop. Their callbacks refer to the socket
// directly, so they must be cancelled or gone before the socket is. Moving to another loop
// replaces the whole set.
struct AsyncSocket::LoopEvents {
    LoopEvents(AsyncSocket& socket, RunLoop& loop)
        : connectTimer([&socket] { socket.closeWithError(makeError(ConnectTimeoutError)); }, loop),
          readTimer([&socket] { socket.readTimedOut(); }, loop),
          writeTimer([&socket] { socket.writeTimedOut(); }, loop),
          dequeueRead([&socket] { socket.maybeDequeueRead(); }, loop),
          dequeueWrite([&socket] { socket.maybeDequeueWrite(); }, loop),
          delayedDisconnect([&socket] { socket.disconnect(); }, loop) {}

    // Stops the deferred calls but leaves the time-outs running, which serveQueuesAnew relies on.
    void cancelCalls() {
        dequeueRead.cancel();
        dequeueWrite.cancel();
        delayedDisconnect.cancel();
    }
    void cancelAll() {
        cancelCalls();
        connectTimer.cancel();
        readTimer.cancel();
        writeTimer.cancel();
    }

    TimerEvent connectTimer;
    TimerEvent readTimer;
    TimerEvent writeTimer;
    DeferEvent dequeueRead;
    DeferEvent dequeueWrite;
    DeferEvent delayedDisconnect;
};

// A listening descriptor and its watch. Members are destroyed in reverse order, so the watch goes
// before the descriptor is closed.
struct AsyncSocket::Listener {
    UniqueFd fd;
    std::unique_ptr<FdWatch> watch;
};

// Binds the socket to the run loop of the constructing thread. events_ is built from runLoop_, so
// runLoop_ has to be declared before it.
AsyncSocket::AsyncSocket(AsyncSocketDelegate* delegate, long userData)
    : delegate_(delegate),
      userData_(userData),
      runLoop_(&RunLoop::current()),
      events_(std::make_shared<LoopEvents>(*this, *runLoop_)) {}

AsyncSocket::~AsyncSocket() {
    // Ended first, so that guards still on the stack and calls posted to a loop see that the
    // socket is gone. With the delegate cleared as well, close reports nothing.
    attachment_.end();
    delegate_ = nullptr;
    close();
}

ErrorPtr AsyncSocket::makeError(ErrorCode code) {
    static const std::pair<ErrorCode, const char*> texts[] = {
        {CFSocketError, "General CFSocket error"},
        {CanceledError, "Connection canceled"},
        {ConnectTimeoutError, "Attempt to connect to host timed out"},
        {ReadMaxedOutError, "Read operation reached set maximum length"},
        {ReadTimeoutError, "Read operation timed out"},
        {WriteTimeoutError, "Write operation timed out"},
    };
    for (const auto& [known, text] : texts) {
        if (known == code) return Error::make(ErrorDomain, code, text);
    }
    // A code that is not in the table still gives an error, only without text.
    return Error::make(ErrorDomain, code, "");
}

// Turns a stream's error into an Error with a domain name. POSIX and TLS codes go through
// SocketError, name look-up codes get the text of gai_strerror, and the rest carry only their
// domain and code. No error gives nullptr.
ErrorPtr AsyncSocket::errorFromStreamError(const StreamError& error) {
    if (!error.isError()) return nullptr;
    static const std::pair<StreamErrorDomain, const char*> domains[] = {
        {StreamErrorDomain::OSStatus, "NSOSStatusErrorDomain"},
        {StreamErrorDomain::Mach, "NSMachErrorDomain"},
        {StreamErrorDomain::NetServices, "kCFStreamErrorDomainNetServices"},
        {StreamErrorDomain::SOCKS, "kCFStreamErrorDomainSOCKS"},
        {StreamErrorDomain::SystemConfiguration, "kCFStreamErrorDomainSystemConfiguration"},
    };
    switch (error.domain) {
    case StreamErrorDomain::POSIX:
        return SocketError::posix(int(error.code));
    case StreamErrorDomain::SSL:
        return SocketError::tls(error.code);
    case StreamErrorDomain::NetDB:
        return Error::make("kCFStreamErrorDomainNetDB", error.code, gai_strerror(int(error.code)));
    default:
        break;
    }
    for (const auto& [domain, name] : domains) {
        if (domain == error.domain) return std::make_shared<Error>(name, error.code);
    }
    return std::make_shared<Error>("CFStreamError (unlisted domain)", error.code);
}

// The connection's error: the streams share one.
ErrorPtr AsyncSocket::getStreamError() const { return pair_ ? errorFromStreamError(pair_->errorCode()) : nullptr; }

const AsyncSocket::Bytes& AsyncSocket::CRLFData() {
    static const Bytes bytes{'\r', '\n'};
    return bytes;
}
const AsyncSocket::Bytes& AsyncSocket::CRData() {
    static const Bytes bytes{'\r'};
    return bytes;
}
const AsyncSocket::Bytes& AsyncSocket::LFData() {
    static const Bytes bytes{'\n'};
    return bytes;
}
const AsyncSocket::Bytes& AsyncSocket::ZeroData() {
    static const Bytes bytes{0};
    return bytes;
}

// True while no request is queued or current, so no outstanding answer would go to a different
// delegate.
bool AsyncSocket::canSafelySetDelegate() const {
    return readQueue_.empty() && writeQueue_.empty() && !currentRead_ && !currentWrite_;
}

// An empty list is refused, and an unchanged one succeeds without touching anything. Otherwise the
// deferred calls are scheduled afresh while running time-outs keep their deadlines.
bool AsyncSocket::setRunLoopModes(const std::vector<std::string>& modes) {
    if (modes.empty()) return false;
    if (modes == runLoopModes_) return true;
    runLoopModes_ = modes;
    serveQueuesAnew();
    return true;
}

// Hands the socket over in two steps: this call takes everything off the old loop, and
// attachToRunLoop sets it up again on the new one. A null loop is refused; the present loop
// succeeds at once.
bool AsyncSocket::moveToRunLoop(RunLoop* loop) {
    if (!loop) return false;
    if (loop == runLoop_) return true;
    auto deadline = [](const TimerEvent& timer) {
        return timer.isPending() ? std::optional<TimeInterval>(timer.deadline()) : std::nullopt;
    };
    // Deadlines are kept as points in time, not as remaining spans, so the move itself uses up
    // time: a 30-second time-out moved after 10 seconds still has 20 to go, less the time the move
    // takes. Read before cancelAll, which would clear them.
    movedTimers_ = {deadline(events_->connectTimer), deadline(events_->readTimer), deadline(events_->writeTimer)};
    events_->cancelAll();
    // This very call may come from one of the old events: they go on their
    // own loop's next turn.
    runLoop_->post([old = std::move(events_)] {});
    // Guards taken before the move stop holding, so a method that is still on the old thread's
    // stack leaves the socket alone when it gets control back. The guard taken below belongs to
    // the new attachment.
    attachment_.end();
    // Only the watches go; the descriptors stay open, so clients can still queue up in the kernel
    // until the new loop watches again.
    for (auto& listener : listeners_) listener->watch.reset();
    runLoop_ = loop;
    events_ = std::make_shared<LoopEvents>(*this, *loop);
    // From here on the other thread may be at work on the socket.
    auto guard = attachment_.guard();
    if (pair_) pair_->moveToRunLoop(*loop);
    loop->post([this, guard] {
        if (guard.holds()) attachToRunLoop();
    });
    return true;
}

// On the new loop's thread: the time-outs run on, listeners listen, and the
// queues and a requested disconnect are served there.
void AsyncSocket::attachToRunLoop() {
    auto rearm = [](TimerEvent& timer, std::optional<TimeInterval> deadline) {
        if (deadline) timer.scheduleAt(*deadline);
    };
    rearm(events_->connectTimer, movedTimers_.connect);
    rearm(events_->readTimer, movedTimers_.read);
    rearm(events_->writeTimer, movedTimers_.write);
    movedTimers_ = {};
    for (auto& listener : listeners_) watchListener(*listener);
    serveQueuesAnew();
}

// Schedules whatever may be due. Calling it with nothing to do is harmless: the dequeue calls
// return early when a packet is current or no connection exists.
void AsyncSocket::serveQueuesAnew() {
    events_->cancelCalls();
    scheduleDequeueRead();
    scheduleDequeueWrite();
    scheduleDisconnectIfDone();
}

// ----- Connecting and listening

void AsyncSocket::checkCanStart(const char* withoutDelegate, const char* whileBusy) const {
    // Wrong use throws, while failures at run time come back as false with an error. A listening
    // socket counts as busy too.
    if (!delegate_) throw AsyncSocketException(withoutDelegate);
    if (!isDisconnected()) throw AsyncSocketException(whileBusy);
}

bool AsyncSocket::connectToHost(const std::string& host, uint16_t port, ErrorPtr* error) {
    return connectToHost(host, port, -1, error);
}

// A negative timeout means no limit. True says only that opening has begun; success is reported by
// onSocketDidConnectToHost and later failure by the disconnect callbacks.
bool AsyncSocket::connectToHost(const std::string& host, uint16_t port, TimeInterval timeout, ErrorPtr* error) {
    checkCanStart("Attempting to connect without a delegate. Set a delegate first.",
                  "Attempting to connect while connected or accepting connections. Disconnect first.");
    if (!attachPair(std::make_unique<SocketStreamPair>(host, port), error)) return false;
    startConnectTimer(timeout);
    return true;
}

bool AsyncSocket::connectToAddress(const SocketAddress& address, TimeInterval timeout, ErrorPtr* error) {
    checkCanStart("Attempting to connect without a delegate. Set a delegate first.",
                  "Attempting to connect while connected or accepting connections. Disconnect first.");
    // Only IPv4 and IPv6 addresses can be given to the stream pair as host and port.
    if (!address.isValid() || (address.family() != AF_INET && address.family() != AF_INET6)) {
        if (error) *error = makeError(CFSocketError);
        return false;
    }
    if (!attachPair(std::make_unique<SocketStreamPair>(address.host(), address.port()), error)) return false;
    startConnectTimer(timeout);
    return true;
}

// Steps shared by every way of connecting: ask the delegate, then open.
bool AsyncSocket::attachPair(std::unique_ptr<SocketStreamPair> pair, ErrorPtr* error) {
    pair_ = std::move(pair);
    // Set before open, so that no event of the opening is missed.
    pair_->setDelegate(this);
    if (delegate_ && !delegate_->onSocketWillConnect(*this)) {
        // A refusal undoes the attachment. For an outgoing connection DidStartDelegate is not yet
        // set, so the delegate hears of the refusal only through the returned error.
        close();
        if (error) *error = makeError(CanceledError);
        return false;
    }
    pair_->open();
    return true;
}

void AsyncSocket::startConnectTimer(TimeInterval timeout) {
    if (timeout >= 0) events_->connectTimer.schedule(timeout);
    // From here on the delegate is told when the connection ends. closeWithError and close both
    // look at this flag.
    flags_ |= DidStartDelegate;
}

bool AsyncSocket::acceptOnPort(uint16_t port, ErrorPtr* error) { return acceptOnInterface("", port, error); }

// An empty interface means all IPv4 interfaces, or loopback when NetworkInterfaces asks for that;
// the two loopback names give IPv4 loopback; other text must be a numeric address.
bool AsyncSocket::acceptOnInterface(const std::string& interface, uint16_t port, ErrorPtr* error) {
    checkCanStart("Attempting to accept without a delegate. Set a delegate first.",
                  "Attempting to accept while connected or accepting connections. Disconnect first.");
    std::optional<SocketAddress> address;
    if (interface.empty()) {
        address = SocketAddress::ipv4(htonl(NetworkInterfaces::loopbackOnly() ? INADDR_LOOPBACK : INADDR_ANY), port);
    } else if (interface == "localhost" || interface == "loopback") {
        address = SocketAddress::ipv4(htonl(INADDR_LOOPBACK), port);
    } else {
        address = SocketAddress::fromNumericHost(interface, port);
    }
    auto listener = std::make_unique<Listener>();
    if (address) listener->fd = UniqueFd(socket(address->family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    int reuse = 1;
    // Without a valid address there is no descriptor, and the first test then ends the chain
    // before bind would use the address. SO_REUSEADDR lets a restarted listener bind while old
    // connections on the port are still in TIME_WAIT.
    if (!listener->fd || setsockopt(listener->fd.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0 ||
        bind(listener->fd.get(), address->address(), address->length()) != 0 || listen(listener->fd.get(), 16) != 0) {
        if (error) *error = makeError(CFSocketError);
        return false;
    }
    watchListener(*listener);
    family_ = address->family();
    listeners_.push_back(std::move(listener));
    flags_ |= DidStartDelegate;
    return true;
}

// Watches on the current runLoop_, which is why a move has to drop the watch and build it again.
void AsyncSocket::watchListener(Listener& listener) {
    int fd = listener.fd.get();
    listener.watch = std::make_unique<FdWatch>(fd, POLLIN, [this, fd](short) { acceptFrom(fd); }, *runLoop_);
}

// Takes one waiting connection and wraps it in a socket of its own with the same delegate, user
// data and modes. accept4 sets the non-blocking and close-on-exec flags itself, because Linux does
// not pass them on from the listening descriptor.
void AsyncSocket::acceptFrom(int listenFd) {
    UniqueFd accepted(accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    // The client may have gone before the accept; then there is nothing to do.
    if (!accepted) return;
    auto socket = std::make_unique<AsyncSocket>(delegate_, userData_);
    socket->runLoopModes_ = runLoopModes_;
    // Set before attachPair, unlike in an outgoing connection, so a new socket that the delegate
    // refuses still reports onSocketDidDisconnect.
    socket->flags_ |= DidStartDelegate;
    if (!socket->attachPair(std::make_unique<SocketStreamPair>(std::move(accepted)), nullptr)) return;
    if (!delegate_) return;
    auto guard = attachment_.guard();
    // Moved before ownership is handed over. If the delegate names no loop, moveToRunLoop returns
    // false and the new socket stays on this one.
    socket->moveToRunLoop(delegate_->onSocketWantsRunLoopForNewSocket(*this, *socket));
    if (guard.holds() && delegate_) delegate_->onSocketDidAcceptNewSocket(*this, std::move(socket));
}

// ----- Stream events

void AsyncSocket::handleEvent(SocketStreamPair& pair, StreamSide side, StreamEvent event) {
    // Ignores events from a pair that has since been replaced or closed.
    if (&pair != pair_.get()) return;
    switch (event) {
    case StreamEvent::OpenCompleted:
        flags_ |= side == StreamSide::Input ? DidCompleteOpenForRead : DidCompleteOpenForWrite;
        doStreamOpen();
        break;
    case StreamEvent::HasBytesAvailable:
        // Remembered even when no read is current, so that the next request dequeued knows to try
        // the stream at once.
        flags_ |= SocketHasBytesAvailable;
        if (flags_ & StartingReadTLS) {
            finishTLS();
        } else {
            doBytesAvailable();
        }
        break;
    case StreamEvent::HasSpaceAvailable:
        flags_ |= SocketCanAcceptBytes;
        if (flags_ & StartingWriteTLS) {
            finishTLS();
        } else {
            doSendBytes();
        }
        break;
    case StreamEvent::ErrorOccurred:
    case StreamEvent::EndEncountered:
        // An orderly end by the peer has no stream error, so the delegate gets nullptr then.
        // Requests still waiting are dropped.
        closeWithError(getStreamError());
        break;
    }
}

void AsyncSocket::doStreamOpen() {
    // Each direction reports its own opening; the connection counts as made only at the second
    // report.
    if (!(flags_ & DidCompleteOpenForRead) || !(flags_ & DidCompleteOpenForWrite)) return;
    std::optional<SocketAddress> peer = peerAddress();
    if (!peer) {
        HVLog("AsyncSocket couldn't determine IP version of socket");
        HVLog("AsyncSocket %p couldn't get socket from streams, %s. Disconnecting.", static_cast<void*>(this),
              "General CFSocket error");
        closeWithError(makeError(CFSocketError));
        return;
    }
    // Kept so that isIPv4 and isIPv6 need not ask the system again.
    family_ = peer->family();
    events_->connectTimer.cancel();
    auto guard = attachment_.guard();
    if (delegate_) delegate_->onSocketDidConnectToHost(*this, peer->host(), uint16_t(peer->port()));
    if (!guard.holds()) return;
    // Requests queued before there was a connection are taken up here. Either dequeue can carry
    // out a requested disconnect and let the delegate destroy the socket, hence the check between
    // them.
    maybeDequeueRead();
    if (!guard.holds()) return;
    maybeDequeueWrite();
}

// ----- Queues

void AsyncSocket::queueRead(std::unique_ptr<ReadPacket> packet) {
    // Once a disconnect has been requested, a new read is dropped without any callback.
    if (flags_ & ForbidReadsWrites) return;
    readQueue_.push_back(std::move(packet));
    scheduleDequeueRead();
}

void AsyncSocket::readDataToLength(size_t length, TimeInterval timeout, long tag) {
    readDataToLength(length, timeout, nullptr, 0, tag);
}

void AsyncSocket::readDataToLength(size_t length, TimeInterval timeout, SharedBytes buffer, size_t offset, long tag) {
    // A read of no bytes is ignored and gives no callback.
    if (length == 0) return;
    auto packet = makeReadPacket(ReadKind::ToLength, std::move(buffer), offset, timeout, tag);
    if (!packet) return;
    packet->readLength = length;
    queueRead(std::move(packet));
}

void AsyncSocket::readDataToData(const Bytes& terminator, TimeInterval timeout, long tag, long maxLength) {
    readDataToData(terminator, timeout, nullptr, 0, maxLength, tag);
}

void AsyncSocket::readDataToData(const Bytes& terminator, TimeInterval timeout, SharedBytes buffer, size_t offset,
                                 long maxLength, long tag) {
    // A limit shorter than the terminator could never be met: with CR LF, a maxLength of 1 is
    // refused and 2 accepted.
    if (terminator.empty() || (maxLength >= 0 && size_t(maxLength) < terminator.size())) return;
    auto packet = makeReadPacket(ReadKind::ToTerminator, std::move(buffer), offset, timeout, tag);
    if (!packet) return;
    packet->term = terminator;
    packet->maxLength = maxLength;
    queueRead(std::move(packet));
}

void AsyncSocket::readDataWithTimeout(TimeInterval timeout, long tag) {
    readDataWithTimeout(timeout, nullptr, 0, -1, tag);
}

void AsyncSocket::readDataWithTimeout(TimeInterval timeout, SharedBytes buffer, size_t offset, long maxLength,
                                      long tag) {
    auto packet = makeReadPacket(ReadKind::Available, std::move(buffer), offset, timeout, tag);
    if (!packet) return;
    packet->maxLength = maxLength;
    queueRead(std::move(packet));
}

// A read into the caller's buffer at the offset, or into a buffer of its
// own; nullptr when the offset lies beyond the caller's buffer.
std::unique_ptr<AsyncSocket::ReadPacket> AsyncSocket::makeReadPacket(ReadKind kind, SharedBytes buffer, size_t offset,
                                                                     TimeInterval timeout, long tag) {
    // An offset equal to the buffer's size is allowed and appends to it.
    if (buffer && offset > buffer->size()) return nullptr;
    auto packet = std::make_unique<ReadPacket>();
    packet->kind = kind;
    packet->timeout = timeout;
    packet->tag = tag;
    // Has to be decided before the next line moves the buffer away.
    packet->bufferOwner = !buffer;
    packet->buffer = buffer ? std::move(buffer) : std::make_shared<Bytes>();
    packet->startOffset = offset;
    packet->originalBufferLength = packet->buffer->size();
    return packet;
}

void AsyncSocket::writeData(Bytes data, TimeInterval timeout, long tag) {
    // Empty data is dropped without a callback. This also means progressOfWrite does not divide by
    // zero.
    if (data.empty() || (flags_ & ForbidReadsWrites)) return;
    auto packet = std::make_unique<WritePacket>();
    packet->buffer = std::move(data);
    packet->timeout = timeout;
    packet->tag = tag;
    // Counts what is queued or still to go of the current write; doSendBytes takes off each part
    // as it is sent.
    unsentBytes_ += packet->buffer.size();
    writeQueue_.push_back(std::move(packet));
    scheduleDequeueWrite();
}

void AsyncSocket::startTLS(const TLSSettings& settings) {
    if (flags_ & ForbidReadsWrites) return;
    // One copy shared by both markers, so the caller's settings need not outlive this call.
    auto shared = std::make_shared<const TLSSettings>(settings);
    auto read = std::make_unique<ReadPacket>();
    // An empty buffer, because done() looks into it if the connection closes during the handshake.
    read->buffer = std::make_shared<Bytes>();
    read->tls = shared;
    readQueue_.push_back(std::move(read));
    auto write = std::make_unique<WritePacket>();
    write->tls = shared;
    writeQueue_.push_back(std::move(write));
    scheduleDequeueRead();
    scheduleDequeueWrite();
}

// A deferred call that is already pending is not scheduled twice.
void AsyncSocket::scheduleDequeueRead() { events_->dequeueRead.schedule(); }

void AsyncSocket::scheduleDequeueWrite() { events_->dequeueWrite.schedule(); }

// Makes the next queued read current and starts its timer. An empty queue is the moment at which a
// requested disconnect may fall due. Without a connection the requests simply stay queued.
void AsyncSocket::maybeDequeueRead() {
    if (currentRead_ || !pair_) return;
    if (readQueue_.empty()) {
        disconnectIfDone();
        return;
    }
    currentRead_ = std::move(readQueue_.front());
    readQueue_.pop_front();
    if (currentRead_->tls) {
        flags_ |= StartingReadTLS;
        maybeStartTLS();
        return;
    }
    // The time-out runs from when the request becomes current, not from when it was queued.
    if (currentRead_->timeout >= 0) events_->readTimer.schedule(currentRead_->timeout);
    // Tried at once, because data may already lie in partialReadBuffer_ or in the stream, and no
    // further event need come for it.
    doBytesAvailable();
}

// The counterpart of maybeDequeueRead for writes, with the same rules for TLS markers, time-outs
// and a requested disconnect.
void AsyncSocket::maybeDequeueWrite() {
    if (currentWrite_ || !pair_) return;
    if (writeQueue_.empty()) {
        disconnectIfDone();
        return;
    }
    currentWrite_ = std::move(writeQueue_.front());
    writeQueue_.pop_front();
    if (currentWrite_->tls) {
        flags_ |= StartingWriteTLS;
        maybeStartTLS();
        return;
    }
    if (currentWrite_->timeout >= 0) events_->writeTimer.schedule(currentWrite_->timeout);
    doSendBytes();
}

// A disconnect after the reads or writes was asked for, and the named
// queues are done.
bool AsyncSocket::requestedDisconnectIsDue() const {
    bool readsDone = readQueue_.empty() && !currentRead_;
    bool writesDone = writeQueue_.empty() && !currentWrite_;
    bool afterReads = flags_ & DisconnectAfterReads;
    bool afterWrites = flags_ & DisconnectAfterWrites;
    // Each side counts only if it was asked for. After disconnectAfterReadingAndWriting, an empty
    // read queue with a write still current gives false; after disconnectAfterReading the same
    // state gives true.
    return (afterReads || afterWrites) && (!afterReads || readsDone) && (!afterWrites || writesDone);
}

bool AsyncSocket::disconnectIfDone() {
    if (!requestedDisconnectIsDue()) return false;
    disconnect();
    return true;
}

// Deferred, so the request to disconnect returns before the delegate hears of the end.
void AsyncSocket::scheduleDisconnectIfDone() {
    if (requestedDisconnectIsDue()) events_->delayedDisconnect.schedule();
}

// ----- TLS

// Once the TLS start is current in both queues, the streams take it up.
void AsyncSocket::maybeStartTLS() {
    // Called once from each queue. The first call returns here, since the other direction may
    // still be carrying plain data; the second starts the handshake.
    if (!(flags_ & StartingReadTLS) || !(flags_ & StartingWriteTLS)) return;
    if (!pair_ || !pair_->startTLS(*currentRead_->tls)) closeWithError(makeError(CFSocketError));
}

// The first event after the handshake: the requests queued after the TLS
// start go on.
void AsyncSocket::finishTLS() {
    // Events also come before both markers are current or while the handshake runs, and these
    // change nothing. The flag for bytes or space was set by handleEvent already, so nothing is
    // lost.
    if (!(flags_ & StartingReadTLS) || !(flags_ & StartingWriteTLS) || !pair_ || pair_->isSecuring()) return;
    flags_ &= uint16_t(~(StartingReadTLS | StartingWriteTLS));
    auto guard = attachment_.guard();
    if (delegate_) delegate_->onSocketDidSecure(*this);
    if (!guard.holds()) return;
    // The markers have stayed current until now, which kept later requests from going out before
    // the connection was secured.
    endCurrentRead();
    endCurrentWrite();
    scheduleDequeueRead();
    scheduleDequeueWrite();
}

// ----- Reading

size_t AsyncSocket::readLengthForCurrent() const {
    const ReadPacket& read = *currentRead_;
    size_t wanted = kReadChunk;
    // Asks for exactly the rest, so bytes of the following request stay in the stream.
    if (read.kind == ReadKind::ToLength) return read.readLength - read.bytesDone;
    // With bytes read ahead, or without pre-buffering, a read must not run past the terminator.
    // For CR LF CR LF with CR LF already at the end, at least 2 more bytes are needed, so 2 is the
    // most that can be asked for. With pre-buffering and nothing read ahead, a whole chunk is
    // taken instead.
    if (read.kind == ReadKind::ToTerminator && (!partialReadBuffer_.empty() || !(flags_ & PreBuffering))) {
        wanted = read.term.size() - terminatorPrefixAtEnd(read.done(), read.term);
    }
    if (read.maxLength > 0) wanted = std::min(wanted, size_t(read.maxLength) - read.bytesDone);
    // Fills the space the caller provided before growing the buffer: a buffer of 100 bytes with
    // offset 90 is asked for 10 first. Once that is full the room is 0 and the buffer may grow.
    if (!read.bufferOwner && read.buffer->size() == read.originalBufferLength) {
        size_t room = read.originalBufferLength - read.startOffset - read.bytesDone;
        if (room > 0) wanted = std::min(wanted, room);
    }
    return wanted;
}

bool AsyncSocket::readAvailable() const {
    // Bytes read ahead count too. They would otherwise wait for a stream event that may not come.
    return (flags_ & SocketHasBytesAvailable) || !partialReadBuffer_.empty() || (pair_ && pair_->hasBytesAvailable());
}

// Reads until the request is complete, the limit is reached, the stream fails or nothing is left.
// Data is delivered before any failure is reported, so a complete answer followed by an error is
// not lost.
void AsyncSocket::doBytesAvailable() {
    if (!currentRead_ || currentRead_->tls || !pair_) return;
    bool done = false, maxedOut = false, failed = false;
    size_t passTotal = 0;
    while (!failed && !maxedOut && !done && readAvailable()) {
        failed = !readStep(done, maxedOut, passTotal);
    }
    // This kind of read is content with whatever has come, once there is at least one byte.
    if (!done && currentRead_->kind == ReadKind::Available && currentRead_->bytesDone > 0) done = true;
    if (done) {
        auto guard = attachment_.guard();
        completeCurrentRead();
        if (!guard.holds()) return;
        // Deferred instead of called directly, so a long queue of short reads does not nest ever
        // deeper.
        if (!failed) scheduleDequeueRead();
    } else if (passTotal > 0 && delegate_) {
        auto guard = attachment_.guard();
        delegate_->onSocketDidReadPartialDataOfLength(*this, passTotal, currentRead_->tag);
        if (!guard.holds()) return;
    }
    if (failed) {
        closeWithError(getStreamError());
    } else if (maxedOut) {
        closeWithError(makeError(ReadMaxedOutError));
    }
}

// One read into the current request; false on a stream error.
bool AsyncSocket::readStep(bool& done, bool& maxedOut, size_t& passTotal) {
    ReadPacket& read = *currentRead_;
    size_t wanted = readLengthForCurrent();
    size_t end = read.startOffset + read.bytesDone;
    // Grown to the full wish before reading, since the stream writes directly into the buffer.
    if (read.buffer->size() < end + wanted) read.buffer->resize(end + wanted);
    long got;
    // Bytes read ahead are older than those in the stream and must be used up first.
    if (!partialReadBuffer_.empty()) {
        got = long(std::min(wanted, partialReadBuffer_.size()));
        std::copy_n(partialReadBuffer_.begin(), got, read.buffer->begin() + long(end));
        partialReadBuffer_.erase(partialReadBuffer_.begin(), partialReadBuffer_.begin() + got);
    } else {
        // Cleared before reading: one event vouches for one read. Further rounds depend on the
        // pair saying that it has more.
        flags_ &= uint16_t(~SocketHasBytesAvailable);
        got = pair_->read(read.buffer->data() + end, wanted);
        if (got < 0) return false;
    }
    // Only what arrived stays in the buffer; a caller's keeps its own length.
    size_t filled = end + size_t(got);
    read.buffer->resize(read.bufferOwner ? filled : std::max(filled, read.originalBufferLength));
    // Nothing came, but this is no error; the loop in doBytesAvailable asks again whether anything
    // is available.
    if (got == 0) return true;
    read.bytesDone += size_t(got);
    passTotal += size_t(got);
    switch (read.kind) {
    case ReadKind::ToLength:
        done = read.bytesDone == read.readLength;
        break;
    case ReadKind::ToTerminator: {
        std::span<const uint8_t> bytes = read.done();
        // Searches all the bytes of the request again, because the terminator may begin in one
        // read and end in the next.
        auto found = std::search(bytes.begin(), bytes.end(), read.term.begin(), read.term.end());
        if (found != bytes.end()) {
            size_t used = size_t(found - bytes.begin()) + read.term.size();
            // What was read ahead beyond the terminator stays for the next read.
            partialReadBuffer_.insert(partialReadBuffer_.end(), bytes.begin() + long(used), bytes.end());
            read.bytesDone = used;
            done = true;
        } else if (read.maxLength >= 0 && read.bytesDone >= size_t(read.maxLength)) {
            maxedOut = true;
        }
        break;
    }
    case ReadKind::Available:
        done = read.maxLength >= 0 && read.bytesDone >= size_t(read.maxLength);
        break;
    }
    return true;
}

void AsyncSocket::completeCurrentRead() {
    ReadPacket& read = *currentRead_;
    if (read.bufferOwner) {
        read.buffer->resize(read.startOffset + read.bytesDone);
    } else {
        read.buffer->resize(std::max(read.startOffset + read.bytesDone, read.originalBufferLength));
    }
    ReadPacket* completed = currentRead_.get();
    // Holds the bytes while the delegate looks at them: a disconnect inside the callback destroys
    // the packet and its share of the buffer.
    SharedBytes keep = read.buffer;
    // The request is still current during the call, so a read queued by the delegate waits its
    // turn.
    if (delegate_) delegate_->onSocketDidReadData(*this, completed->done(), completed->tag);
    if (currentRead_.get() == completed) endCurrentRead();
}

// The timer goes with its request. Left running, it would time out the next one.
void AsyncSocket::endCurrentRead() {
    events_->readTimer.cancel();
    currentRead_.reset();
}

// ----- Writing

void AsyncSocket::doSendBytes() {
    if (!currentWrite_ || currentWrite_->tls || !pair_) return;
    WritePacket& write = *currentWrite_;
    bool failed = false;
    size_t passTotal = 0;
    while (!failed && write.bytesDone < write.buffer.size() &&
           ((flags_ & SocketCanAcceptBytes) || pair_->hasSpaceAvailable())) {
        size_t length = std::min(write.buffer.size() - write.bytesDone, kWriteChunk);
        // As with reading, one event vouches for one write; after that the pair is asked.
        flags_ &= uint16_t(~SocketCanAcceptBytes);
        long sent = pair_->write(write.buffer.data() + write.bytesDone, length);
        if (sent < 0) {
            failed = true;
        } else {
            write.bytesDone += size_t(sent);
            passTotal += size_t(sent);
            unsentBytes_ -= size_t(sent);
            // The stream took nothing, so the loop stops instead of spinning until space is
            // reported.
            if (sent == 0) break;
        }
    }
    if (failed) {
        closeWithError(getStreamError());
    } else if (write.bytesDone == write.buffer.size()) {
        completeCurrentWrite();
    } else if (delegate_) {
        delegate_->onSocketDidWritePartialDataOfLength(*this, passTotal, write.tag);
    }
}

void AsyncSocket::completeCurrentWrite() {
    WritePacket* completed = currentWrite_.get();
    auto guard = attachment_.guard();
    if (delegate_) delegate_->onSocketDidWriteDataWithTag(*this, completed->tag);
    if (!guard.holds()) return;
    // If the delegate disconnected, the write has been ended already and must not be ended twice.
    if (currentWrite_.get() == completed) endCurrentWrite();
    scheduleDequeueWrite();
}

void AsyncSocket::endCurrentWrite() {
    events_->writeTimer.cancel();
    currentWrite_.reset();
}

// ----- Time-outs

void AsyncSocket::readTimedOut() {
    if (!currentRead_) return;
    auto guard = attachment_.guard();
    TimeInterval more = delegate_ ? delegate_->onSocketShouldTimeoutRead(*this, currentRead_->tag, currentRead_->timeout,
                                                                         currentRead_->bytesDone)
                                  : 0;
    // The delegate may have destroyed or moved the socket in the callback; neither the request nor
    // the timer may be touched then.
    if (!guard.holds()) return;
    extendOrClose(more, currentRead_ ? &currentRead_->timeout : nullptr, events_->readTimer, ReadTimeoutError);
}

void AsyncSocket::writeTimedOut() {
    if (!currentWrite_) return;
    auto guard = attachment_.guard();
    TimeInterval more = delegate_ ? delegate_->onSocketShouldTimeoutWrite(*this, currentWrite_->tag,
                                                                          currentWrite_->timeout,
                                                                          currentWrite_->bytesDone)
                                  : 0;
    if (!guard.holds()) return;
    extendOrClose(more, currentWrite_ ? &currentWrite_->timeout : nullptr, events_->writeTimer, WriteTimeoutError);
}

// The delegate's answer to a time-out: more time for the request, or the end.
void AsyncSocket::extendOrClose(TimeInterval more, TimeInterval* timeout, TimerEvent& timer, ErrorCode code) {
    // The total grows while the timer gets only the addition: 30 seconds extended by 10 makes a
    // timeout of 40 and fires again in 10. The delegate sees the 40 next time and can limit the
    // extensions. Zero or a negative answer closes the connection.
    if (more > 0 && timeout) {
        *timeout += more;
        timer.schedule(more);
        return;
    }
    closeWithError(makeError(code));
}

// ----- Closing

void AsyncSocket::closeWithError(const ErrorPtr& error) {
    flags_ |= ClosingWithError;
    if (flags_ & DidStartDelegate) {
        if (currentRead_) {
            std::span<const uint8_t> received = currentRead_->done();
            // Put in front, because the current read's bytes arrived before those read ahead.
            partialReadBuffer_.insert(partialReadBuffer_.begin(), received.begin(), received.end());
        }
        readQueue_.clear();
        writeQueue_.clear();
        // Only the rest of the current write counts now: 10000 bytes with 4096 sent leave 5904.
        // The queued writes are gone.
        unsentBytes_ = currentWrite_ ? currentWrite_->buffer.size() - currentWrite_->bytesDone : 0;
        auto guard = attachment_.guard();
        if (delegate_) delegate_->onSocketWillDisconnectWithError(*this, error);
        if (!guard.holds()) return;
    }
    close();
}

// Gives bytes only between closeWithError setting its flag and close clearing it, in practice
// inside onSocketWillDisconnectWithError. It empties the stream into the buffer, so a second call
// in that time returns the same bytes again, with any that have come since.
std::optional<AsyncSocket::Bytes> AsyncSocket::unreadData() {
    if (!(flags_ & ClosingWithError) || !pair_) return std::nullopt;
    uint8_t chunk[kReadChunk];
    long got;
    while ((got = pair_->read(chunk, sizeof chunk)) > 0) partialReadBuffer_.insert(partialReadBuffer_.end(), chunk, chunk + got);
    return partialReadBuffer_;
}

void AsyncSocket::disconnect() { close(); }

// The end of every connection and listener, also used when nothing is open. It brings the socket
// back to its starting state, so that it can connect or accept again.
void AsyncSocket::close() {
    endCurrentRead();
    endCurrentWrite();
    readQueue_.clear();
    writeQueue_.clear();
    unsentBytes_ = 0;
    events_->cancelCalls();
    partialReadBuffer_.clear();
    events_->connectTimer.cancel();
    if (pair_) {
        // Detached before closing, so that the pair cannot report back into a socket that is being
        // cleared.
        pair_->setDelegate(nullptr);
        pair_->close();
        pair_.reset();
    }
    listeners_.clear();
    family_ = 0;
    // Read before the next line, which clears all flags but the setting for pre-buffering.
    bool started = flags_ & DidStartDelegate;
    flags_ &= PreBuffering;
    // Comes last: the state is clean by now, so the delegate may start a new connection from the
    // callback, or destroy the socket.
    if (started && delegate_) delegate_->onSocketDidDisconnect(*this);
}

// Lets the queued reads finish, then disconnects. New requests of both kinds are refused from now
// on, so the queues can only shrink; writes still waiting when the reads are done are dropped.
void AsyncSocket::disconnectAfterReading() {
    flags_ |= ForbidReadsWrites | DisconnectAfterReads;
    scheduleDisconnectIfDone();
}

void AsyncSocket::disconnectAfterWriting() {
    flags_ |= ForbidReadsWrites | DisconnectAfterWrites;
    scheduleDisconnectIfDone();
}

void AsyncSocket::disconnectAfterReadingAndWriting() {
    flags_ |= ForbidReadsWrites | DisconnectAfterReads | DisconnectAfterWrites;
    scheduleDisconnectIfDone();
}

// ----- Queries

bool AsyncSocket::isConnected() const {
    if (!pair_) return false;
    // A stream with an error still counts as connected until the close has been carried out.
    auto usable = [](StreamStatus status) { return status == StreamStatus::Open || status == StreamStatus::Error; };
    return usable(pair_->status(StreamSide::Input)) && usable(pair_->status(StreamSide::Output)) &&
           pair_->nativeSocket() >= 0;
}

bool AsyncSocket::isDisconnected() const { return !pair_ && listeners_.empty(); }

// Sets TCP_NODELAY, so that small writes are not held back to be joined with later ones. False
// without an open connection.
bool AsyncSocket::sendWritesAtOnce() {
    int fd = pair_ ? pair_->nativeSocket() : -1;
    int on = 1;
    return fd >= 0 && setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0;
}

bool AsyncSocket::isIPv4() const { return family_ == AF_INET; }

bool AsyncSocket::isIPv6() const { return family_ == AF_INET6; }

std::optional<SocketAddress> AsyncSocket::peerAddress() const {
    if (!pair_ || pair_->nativeSocket() < 0) return std::nullopt;
    sockaddr_storage storage = {};
    socklen_t length = sizeof storage;
    // Fails while the connection is not yet made, which doStreamOpen treats as an error.
    if (getpeername(pair_->nativeSocket(), reinterpret_cast<sockaddr*>(&storage), &length) != 0) return std::nullopt;
    return SocketAddress(reinterpret_cast<sockaddr*>(&storage), length);
}

std::optional<SocketAddress> AsyncSocket::ownAddress() const {
    // A listening socket answers with its listener's address. After acceptOnPort(0) this is how
    // localPort finds the port the system chose.
    int fd = pair_ ? pair_->nativeSocket() : (listeners_.empty() ? -1 : listeners_.front()->fd.get());
    if (fd < 0) return std::nullopt;
    sockaddr_storage storage = {};
    socklen_t length = sizeof storage;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0) return std::nullopt;
    return SocketAddress(reinterpret_cast<sockaddr*>(&storage), length);
}

std::string AsyncSocket::connectedHost() const {
    auto address = peerAddress();
    return address ? address->host() : std::string();
}

uint16_t AsyncSocket::connectedPort() const {
    auto address = peerAddress();
    return address ? uint16_t(address->port()) : 0;
}

std::string AsyncSocket::localHost() const {
    auto address = ownAddress();
    return address ? address->host() : std::string();
}

uint16_t AsyncSocket::localPort() const {
    auto address = ownAddress();
    return address ? uint16_t(address->port()) : 0;
}

// Gives the fraction done: 50 of 200 bytes is 0.25. NaN means that no read is current or that the
// current one is a TLS marker, and the out parameters are left untouched then.
float AsyncSocket::progressOfRead(long* tag, size_t* done, size_t* total) const {
    if (!currentRead_ || currentRead_->tls) return std::nanf("");
    if (tag) *tag = currentRead_->tag;
    if (done) *done = currentRead_->bytesDone;
    if (total) *total = currentRead_->readLength;
    // Reads up to a terminator or of whatever is available have no known total and report 1.
    if (currentRead_->readLength == 0) return 1.0f;
    return float(currentRead_->bytesDone) / float(currentRead_->readLength);
}

float AsyncSocket::progressOfWrite(long* tag, size_t* done, size_t* total) const {
    if (!currentWrite_ || currentWrite_->tls) return std::nanf("");
    if (tag) *tag = currentWrite_->tag;
    if (done) *done = currentWrite_->bytesDone;
    if (total) *total = currentWrite_->buffer.size();
    return float(currentWrite_->bytesDone) / float(currentWrite_->buffer.size());
}

// ----- Description

namespace {

const char* textOf(StreamStatus status) {
    switch (status) {
    case StreamStatus::NotOpen:
        return "not open";
    case StreamStatus::Opening:
        return "opening";
    case StreamStatus::Open:
        return "open";
    case StreamStatus::AtEnd:
        return "at end";
    case StreamStatus::Closed:
        return "closed";
    case StreamStatus::Error:
        return "has error";
    }
    return "";
}

// A TLS start in progress has no fraction done.
int percentOf(float fraction) { return std::isnan(fraction) ? 0 : int(fraction * 100); }

// Without a host the port is left out as well.
std::string placeOf(const std::string& host, uint16_t port) {
    return host.empty() ? "nowhere" : host + " " + std::to_string(port);
}

// Cuts the text at 127 characters. The description therefore formats its short pieces one by one
// and adds host names outside this function.
std::string printed(const char* format, auto... values) {
    char text[128];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

}  // namespace

// Meant for logs and changes nothing. Without a connection or listener both places read "nowhere",
// both streams "not open", and the text ends in ", not connected>".
std::string AsyncSocket::description() const {
    std::string text = printed("<AsyncSocket %p", static_cast<const void*>(this));
    text += " local " + placeOf(localHost(), localPort()) + " remote " + placeOf(connectedHost(), connectedPort()) + " ";
    text += printed("has queued %u reads %u writes, ", unsigned(readQueue_.size()), unsigned(writeQueue_.size()));
    text += currentRead_ ? printed("currently read %u bytes (%d%% done), ", unsigned(currentRead_->bytesDone),
                                   percentOf(progressOfRead()))
                         : "no current read, ";
    text += currentWrite_ ? printed("currently written %u (%d%%), ", unsigned(currentWrite_->bytesDone),
                                    percentOf(progressOfWrite()))
                          : "no current write, ";
    // One object carries both directions of the connection.
    const void* stream = pair_.get();
    StreamStatus input = pair_ ? pair_->status(StreamSide::Input) : StreamStatus::NotOpen;
    StreamStatus output = pair_ ? pair_->status(StreamSide::Output) : StreamStatus::NotOpen;
    text += printed("read stream %p %s, ", stream, textOf(input));
    text += printed("write stream %p %s", stream, textOf(output));
    bool afterReads = flags_ & DisconnectAfterReads;
    bool afterWrites = flags_ & DisconnectAfterWrites;
    if (afterReads && afterWrites) {
        text += ", will disconnect after reads & writes";
    } else if (afterReads) {
        text += ", will disconnect after reads";
    } else if (afterWrites) {
        text += ", will disconnect after writes";
    }
    if (!isConnected()) text += ", not connected";
    return text + ">";
}

}  // namespace hv
