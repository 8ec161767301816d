#pragma once

namespace hv {

class SocketStreamPair;

// The two streams of a socket pair (the reading and the writing one), their
// events and their states, as the platform's streams name them.
enum class StreamSide { Input, Output };
enum class StreamEvent { OpenCompleted, HasBytesAvailable, HasSpaceAvailable, ErrorOccurred, EndEncountered };
enum class StreamStatus { NotOpen, Opening, Open, AtEnd, Closed, Error };

// Hears a SocketStreamPair's events on the run loop it was opened on
// (stream:handleEvent:). The delegate may read, write, close or destroy the
// pair from inside the callback. It is called only on that loop's thread.
class SocketStreamPairDelegate {
public:
    virtual ~SocketStreamPairDelegate() = default;
    virtual void handleEvent(SocketStreamPair& pair, StreamSide side, StreamEvent event) = 0;
};

}  // namespace hv
