#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/TimerEvent.h"
#include "Platform/Net/SocketStreamPair.h"

namespace hv {

// A TCP client on the platform's stream pair with a write queue: bytes that
// the socket does not take at once wait for its next space-available event.
// A refinement names the endpoint (getHost, getPort) and parses what arrives
// (readData, processData). A connection that has not opened 5.0 s after it
// was asked for, and one that the peer ended, is made again, until a
// requested disconnect cancels that. The run loop of the thread that made
// it carries every event and check; use it on that thread only.
class HVTCPStream : private SocketStreamPairDelegate {
public:
    enum State : int { StateIdle = 1, StateConnecting = 2, StateOpen = 3, StateClosed = 7 };
    static constexpr TimeInterval kReconnectDelay = 5.0;
    static constexpr size_t kReadChunk = 4096;

    HVTCPStream();
    ~HVTCPStream() override;
    HVTCPStream(const HVTCPStream&) = delete;
    HVTCPStream& operator=(const HVTCPStream&) = delete;

    // The endpoint, supplied by a refinement.
    virtual bool isReachable() { return true; }
    virtual std::string getHost() { return {}; }
    virtual int getPort() { return 0; }

    // Opens a new pair to the endpoint and arms the 5.0 s check; when the
    // endpoint cannot be reached, only the check is armed (false).
    bool connectStream();
    // Arms the 5.0 s check unless a disconnect was requested.
    void reconnectStream();
    void disconnectStream() { _disconnectStream(false); }
    // Closes the pair and cancels reconnection; with cancelChecks the pending
    // 5.0 s check goes too.
    void _disconnectStream(bool cancelChecks);

    // Queues the bytes (none: only drains the queue) and writes what the
    // socket takes now; true when at least one byte went out.
    bool writeData(std::span<const uint8_t> bytes = {});
    // Reads what waits; each refinement reads its own way.
    virtual void readData() = 0;
    // Parses the read buffer; a refinement's work.
    virtual bool processData() { return true; }
    // The peer ended its side: what is buffered is parsed, the pair closed,
    // and a new connection follows 5.0 s later.
    virtual void endEncounteredForStream();

    int sState() const { return sState_; }
    const std::vector<uint8_t>& dataWaiting() const { return dataWaiting_; }
    void setDataWaiting(std::vector<uint8_t> bytes) { dataWaiting_ = std::move(bytes); }
    bool isCancelled() const { return cancel_; }

protected:
    // Each of the two sides reports its opening here.
    virtual void streamOpenCompleted(StreamSide side, StreamStatus status);
    // The connection failed; the pair is already closed.
    virtual void streamErrorOccurred(StreamSide side, const ErrorPtr& error);
    void setState(int state) { sState_ = state; }
    void clearCancel() { cancel_ = false; }
    // Up to maxLength bytes from the input; 0 when nothing waits (or no pair).
    long readBytes(uint8_t* buffer, size_t maxLength);
    // The bytes read so far of the unit being received.
    std::vector<uint8_t> data_;

private:
    void handleEvent(SocketStreamPair& pair, StreamSide side, StreamEvent event) override;
    void closePair();
    void _doReconnect();

    std::unique_ptr<SocketStreamPair> pair_;
    int sState_ = StateIdle;
    std::vector<uint8_t> dataWaiting_;
    bool cancel_ = false;
    TimerEvent reconnectCheck_;
};

}  // namespace hv
