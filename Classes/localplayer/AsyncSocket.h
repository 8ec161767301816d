#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Classes/localplayer/AsyncSocketDelegate.h"
#include "Platform/Foundation/FdWatch.h"
#include "Platform/Foundation/LoopAttachment.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TimerEvent.h"
#include "Platform/Foundation/UniqueFd.h"
#include "Platform/Net/SocketAddress.h"
#include "Platform/Net/SocketStreamPair.h"
#include "Platform/Net/StreamError.h"
#include "Platform/Net/TLSSettings.h"

namespace hv {

// Misuse of a socket by the calling code: connecting or listening without a
// delegate or while not disconnected.
class AsyncSocketException : public std::logic_error {
public:
    using std::logic_error::logic_error;
    static const char* name() { return "AsyncSocketException"; }
};

// A TCP socket driven by its run loop: it connects (or listens and accepts),
// keeps a queue of reads and one of writes, works on them whenever the
// connection is readable or writable, and tells its delegate of every
// completed request and of the end. Nothing blocks, and no work happens
// inside a request call: queues are served on a later turn, so a delegate
// may queue, disconnect or destroy the socket from inside any callback.
// It belongs to the run loop of the thread that made it, or the one it was
// moved to; every call and callback is on that loop's thread.
class AsyncSocket : private SocketStreamPairDelegate {
public:
    static constexpr const char* ErrorDomain = "AsyncSocketErrorDomain";
    enum ErrorCode : int64_t {
        CFSocketError = -1,
        CanceledError = 1,
        ConnectTimeoutError = 2,
        ReadMaxedOutError = 3,
        ReadTimeoutError = 4,
        WriteTimeoutError = 5,
    };
    using Bytes = std::vector<uint8_t>;
    using SharedBytes = std::shared_ptr<Bytes>;

    explicit AsyncSocket(AsyncSocketDelegate* delegate = nullptr, long userData = 0);
    ~AsyncSocket() override;
    AsyncSocket(const AsyncSocket&) = delete;
    AsyncSocket& operator=(const AsyncSocket&) = delete;

    AsyncSocketDelegate* delegate() const { return delegate_; }
    void setDelegate(AsyncSocketDelegate* delegate) { delegate_ = delegate; }
    bool canSafelySetDelegate() const;
    long userData() const { return userData_; }
    void setUserData(long userData) { userData_ = userData; }
    // Mode names are kept for the callers that set them; our run loops have a
    // single mode, so a new list only serves the queues anew. An empty list
    // answers false.
    const std::vector<std::string>& runLoopModes() const { return runLoopModes_; }
    bool setRunLoopModes(const std::vector<std::string>& modes);
    // Hands the socket, in whatever state, to another thread's run loop:
    // called on the socket's present thread, after which the socket belongs
    // to that loop's thread alone (calls, callbacks, destruction). Its
    // connection, time-outs and queues carry on there from the loop's next
    // turn. No loop answers false; its own loop answers true.
    bool moveToRunLoop(RunLoop* loop);
    RunLoop* runLoop() const { return runLoop_; }
    void enablePreBuffering() { flags_ |= PreBuffering; }

    // A negative time-out means none. Raises AsyncSocketException on misuse;
    // answers false with the error when the connect cannot start.
    bool connectToHost(const std::string& host, uint16_t port, ErrorPtr* error = nullptr);
    bool connectToHost(const std::string& host, uint16_t port, TimeInterval timeout, ErrorPtr* error);
    bool connectToAddress(const SocketAddress& address, TimeInterval timeout, ErrorPtr* error);
    // Listens on every address ("" or no interface), on loopback ("localhost",
    // "loopback") or on the given numeric address.
    bool acceptOnPort(uint16_t port, ErrorPtr* error = nullptr);
    bool acceptOnInterface(const std::string& interface, uint16_t port, ErrorPtr* error = nullptr);

    // Reads. A maximum length below 0 means none; a caller's buffer receives
    // the bytes at the offset and grows as needed.
    void readDataToLength(size_t length, TimeInterval timeout, long tag);
    void readDataToLength(size_t length, TimeInterval timeout, SharedBytes buffer, size_t offset, long tag);
    void readDataToData(const Bytes& terminator, TimeInterval timeout, long tag, long maxLength = -1);
    void readDataToData(const Bytes& terminator, TimeInterval timeout, SharedBytes buffer, size_t offset,
                        long maxLength, long tag);
    void readDataWithTimeout(TimeInterval timeout, long tag);
    void readDataWithTimeout(TimeInterval timeout, SharedBytes buffer, size_t offset, long maxLength, long tag);
    void writeData(Bytes data, TimeInterval timeout, long tag);
    // Secures the connection once the reads and writes queued before it are
    // done; onSocketDidSecure follows the handshake, and the requests queued
    // after it wait for it. A failed handshake closes with the SSL domain's
    // error; settings that cannot be used close with error -1.
    void startTLS(const TLSSettings& settings = {});

    // Closes at once.
    void disconnect();
    void disconnectAfterReading();
    void disconnectAfterWriting();
    void disconnectAfterReadingAndWriting();

    // Sends each write at once instead of holding a small one until the peer
    // has acknowledged the one before (TCP_NODELAY); false without a
    // connection.
    bool sendWritesAtOnce();

    bool isConnected() const;
    bool isDisconnected() const;
    bool isIPv4() const;
    bool isIPv6() const;
    std::string connectedHost() const;
    uint16_t connectedPort() const;
    std::string localHost() const;
    uint16_t localPort() const;
    // While closing with an error: the bytes received and not yet read.
    std::optional<Bytes> unreadData();
    // Fraction of the current request done; NaN when there is none.
    float progressOfRead(long* tag = nullptr, size_t* done = nullptr, size_t* total = nullptr) const;
    float progressOfWrite(long* tag = nullptr, size_t* done = nullptr, size_t* total = nullptr) const;
    // The bytes given to writeData that the connection has not taken yet.
    size_t unsentByteCount() const { return unsentBytes_; }

    // One line for logs: addresses, queues, current requests, streams.
    std::string description() const;

    // A stream's error as the socket reports it: none for (None, 0), else the
    // code in its domain's error domain, with the resolver's text for a
    // name-resolution failure.
    static ErrorPtr errorFromStreamError(const StreamError& error);

    static const Bytes& CRLFData();
    static const Bytes& CRData();
    static const Bytes& LFData();
    static const Bytes& ZeroData();

private:
    enum Flag : uint16_t {
        PreBuffering = 0x1,
        DidStartDelegate = 0x2,
        DidCompleteOpenForRead = 0x4,
        DidCompleteOpenForWrite = 0x8,
        StartingReadTLS = 0x10,
        StartingWriteTLS = 0x20,
        ForbidReadsWrites = 0x40,
        DisconnectAfterReads = 0x80,
        DisconnectAfterWrites = 0x100,
        ClosingWithError = 0x200,
        SocketCanAcceptBytes = 0x1000,
        SocketHasBytesAvailable = 0x2000,
    };
    enum class ReadKind { ToLength, ToTerminator, Available };
    struct ReadPacket;
    struct WritePacket;
    struct Listener;
    struct LoopEvents;
    struct TimerDeadlines {
        std::optional<TimeInterval> connect, read, write;
    };

    void checkCanStart(const char* withoutDelegate, const char* whileBusy) const;
    bool attachPair(std::unique_ptr<SocketStreamPair> pair, ErrorPtr* error);
    void startConnectTimer(TimeInterval timeout);
    void watchListener(Listener& listener);
    void attachToRunLoop();
    void serveQueuesAnew();
    void handleEvent(SocketStreamPair& pair, StreamSide side, StreamEvent event) override;
    void doStreamOpen();
    static std::unique_ptr<ReadPacket> makeReadPacket(ReadKind kind, SharedBytes buffer, size_t offset,
                                                      TimeInterval timeout, long tag);
    void queueRead(std::unique_ptr<ReadPacket> packet);
    void scheduleDequeueRead();
    void scheduleDequeueWrite();
    void maybeDequeueRead();
    void maybeDequeueWrite();
    bool requestedDisconnectIsDue() const;
    bool disconnectIfDone();
    void scheduleDisconnectIfDone();
    void maybeStartTLS();
    void finishTLS();
    size_t readLengthForCurrent() const;
    bool readAvailable() const;
    void doBytesAvailable();
    bool readStep(bool& done, bool& maxedOut, size_t& passTotal);
    void completeCurrentRead();
    void endCurrentRead();
    void doSendBytes();
    void completeCurrentWrite();
    void endCurrentWrite();
    void readTimedOut();
    void writeTimedOut();
    void extendOrClose(TimeInterval more, TimeInterval* timeout, TimerEvent& timer, ErrorCode code);
    void closeWithError(const ErrorPtr& error);
    ErrorPtr getStreamError() const;
    void close();
    void acceptFrom(int listenFd);
    static ErrorPtr makeError(ErrorCode code);
    std::optional<SocketAddress> peerAddress() const;
    std::optional<SocketAddress> ownAddress() const;

    AsyncSocketDelegate* delegate_;
    long userData_;
    RunLoop* runLoop_;
    uint16_t flags_ = PreBuffering;
    std::vector<std::string> runLoopModes_{"kCFRunLoopDefaultMode"};
    std::unique_ptr<SocketStreamPair> pair_;
    std::vector<std::unique_ptr<Listener>> listeners_;
    int family_ = 0;
    std::deque<std::unique_ptr<ReadPacket>> readQueue_;
    std::unique_ptr<ReadPacket> currentRead_;
    std::deque<std::unique_ptr<WritePacket>> writeQueue_;
    std::unique_ptr<WritePacket> currentWrite_;
    size_t unsentBytes_ = 0;
    Bytes partialReadBuffer_;
    // On runLoop_; shared with the old loop for a moment when the socket moves.
    std::shared_ptr<LoopEvents> events_;
    // The time-outs running when the socket moved, re-armed on the new loop.
    TimerDeadlines movedTimers_;
    // Ends when the socket is destroyed or moves, for the code after a
    // callback (which may do either) and the calls queued on the old loop.
    LoopAttachment attachment_;
};

}  // namespace hv
