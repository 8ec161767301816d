/*
 * Runs one socket pair at a time and turns its events into reads, queued writes and retries.
 * connectStream replaces the pair and arms the timer, whose _doReconnect connects again while the
 * state is still idle or connecting. A subclass must move the state to StateOpen through setState,
 * since nothing here does; otherwise the timer would replace a working pair after 5.0 s. The
 * cancel flag stays set after a disconnect until clearCancel, and holds back both the arming in
 * reconnectStream and the retry itself.
 */
#include "Classes/localplayer/HVTCPStream.h"

#include "Platform/Foundation/Log.h"

namespace hv {

HVTCPStream::HVTCPStream() : reconnectCheck_([this] { _doReconnect(); }) { dataWaiting_.reserve(4096); }

HVTCPStream::~HVTCPStream() = default;

bool HVTCPStream::connectStream() {
    closePair();
    if (!isReachable()) {
        reconnectStream();
        return false;
    }
    pair_ = std::make_unique<SocketStreamPair>(getHost(), getPort());
    pair_->setDelegate(this);
    pair_->open();
    sState_ = StateConnecting;
    reconnectCheck_.schedule(kReconnectDelay);
    return true;
}

void HVTCPStream::reconnectStream() {
    if (!cancel_) reconnectCheck_.schedule(kReconnectDelay);
}

// The streams did not open in time, or the connection ended: try again.
void HVTCPStream::_doReconnect() {
    if ((sState_ == StateIdle || sState_ == StateConnecting) && !cancel_) connectStream();
}

// Without cancelChecks an armed check still fires, but _doReconnect does nothing while the state
// is closed and the cancel flag set.
void HVTCPStream::_disconnectStream(bool cancelChecks) {
    closePair();
    cancel_ = true;
    sState_ = StateClosed;
    if (cancelChecks) reconnectCheck_.cancel();
}

void HVTCPStream::closePair() {
    if (!pair_) return;
    // Detached before closing, so the old pair has no delegate left to report to.
    pair_->setDelegate(nullptr);
    pair_->close();
    pair_.reset();
    data_.clear();
}

bool HVTCPStream::writeData(std::span<const uint8_t> bytes) {
    dataWaiting_.insert(dataWaiting_.end(), bytes.begin(), bytes.end());
    if (!pair_ || dataWaiting_.empty()) return false;
    long written = pair_->write(dataWaiting_.data(), dataWaiting_.size());
    if (written <= 0) return false;
    // A partial write keeps the tail: with 1000 bytes queued and 600 taken, 400 stay in front for
    // the next space-available event.
    dataWaiting_.erase(dataWaiting_.begin(), dataWaiting_.begin() + written);
    return true;
}

long HVTCPStream::readBytes(uint8_t* buffer, size_t maxLength) {
    if (!pair_) return 0;
    return std::max(0L, pair_->read(buffer, maxLength));
}

void HVTCPStream::endEncounteredForStream() {
    processData();
    closePair();
    sState_ = StateConnecting;
    reconnectStream();
}

void HVTCPStream::streamOpenCompleted(StreamSide, StreamStatus) {}

void HVTCPStream::streamErrorOccurred(StreamSide, const ErrorPtr&) {}

void HVTCPStream::handleEvent(SocketStreamPair& pair, StreamSide side, StreamEvent event) {
    if (&pair != pair_.get()) {
        pair.setDelegate(nullptr);
        pair.close();
        HVLog("Unknown Stream %p", static_cast<void*>(&pair));
        return;
    }
    switch (event) {
    case StreamEvent::OpenCompleted:
        streamOpenCompleted(side, pair.status(side));
        break;
    case StreamEvent::HasBytesAvailable:
        readData();
        break;
    case StreamEvent::HasSpaceAvailable:
        writeData();
        break;
    case StreamEvent::ErrorOccurred: {
        // The error is fetched first, because closePair destroys the object that pair refers to.
        ErrorPtr error = pair.streamError();
        HVLog("%s", error ? error->description().c_str() : "(no error)");
        closePair();
        // A connection that had opened is made again; one still opening
        // has its 5.0 s check pending already.
        if (sState_ == StateOpen) {
            sState_ = StateConnecting;
            reconnectStream();
        }
        streamErrorOccurred(side, error);
        break;
    }
    case StreamEvent::EndEncountered:
        endEncounteredForStream();
        break;
    }
}

}  // namespace hv
