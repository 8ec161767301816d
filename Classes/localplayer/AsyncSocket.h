#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Classes/localplayer/AsyncSocketDelegate.h"
#include "Platform/Foundation/DeferEvent.h"
#include "Platform/Foundation/FdWatch.h"
#include "Platform/Foundation/TimerEvent.h"
#include "Platform/Foundation/UniqueFd.h"
#include "Platform/Net/SocketAddress.h"
#include "Platform/Net/SocketStreamPair.h"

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
// It belongs to the run loop of the thread that made it; every call and
// callback is on that thread.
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
    // single mode, so they change nothing else.
    const std::vector<std::string>& runLoopModes() const { return runLoopModes_; }
    bool setRunLoopModes(const std::vector<std::string>& modes);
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

    // Closes at once.
    void disconnect();
    void disconnectAfterReading();
    void disconnectAfterWriting();
    void disconnectAfterReadingAndWriting();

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

    // One line for logs: addresses, queues, current requests, streams.
    std::string description() const;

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

    void checkCanStart(const char* withoutDelegate, const char* whileBusy) const;
    bool attachPair(std::unique_ptr<SocketStreamPair> pair, ErrorPtr* error);
    void startConnectTimer(TimeInterval timeout);
    void handleEvent(SocketStreamPair& pair, StreamSide side, StreamEvent event) override;
    void doStreamOpen();
    static std::unique_ptr<ReadPacket> makeReadPacket(ReadKind kind, SharedBytes buffer, size_t offset,
                                                      TimeInterval timeout, long tag);
    void queueRead(std::unique_ptr<ReadPacket> packet);
    void scheduleDequeueRead();
    void scheduleDequeueWrite();
    void maybeDequeueRead();
    void maybeDequeueWrite();
    bool disconnectIfDone();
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
    void close();
    void acceptFrom(int listenFd);
    static ErrorPtr makeError(ErrorCode code);
    std::optional<SocketAddress> peerAddress() const;
    std::optional<SocketAddress> ownAddress() const;

    AsyncSocketDelegate* delegate_;
    long userData_;
    uint16_t flags_ = PreBuffering;
    std::vector<std::string> runLoopModes_{"kCFRunLoopDefaultMode"};
    std::unique_ptr<SocketStreamPair> pair_;
    std::vector<std::unique_ptr<Listener>> listeners_;
    int family_ = 0;
    std::deque<std::unique_ptr<ReadPacket>> readQueue_;
    std::unique_ptr<ReadPacket> currentRead_;
    std::deque<std::unique_ptr<WritePacket>> writeQueue_;
    std::unique_ptr<WritePacket> currentWrite_;
    Bytes partialReadBuffer_;
    TimerEvent connectTimer_;
    TimerEvent readTimer_;
    TimerEvent writeTimer_;
    DeferEvent dequeueRead_;
    DeferEvent dequeueWrite_;
    DeferEvent delayedDisconnect_;
    // False once destroyed, for the callers that may be destroyed by a callback.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace hv
