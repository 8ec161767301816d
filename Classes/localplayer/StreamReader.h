#pragma once

#include <cstddef>

namespace hv {

class AudioStreamer;
class SocketStreamPair;

// Takes the audio bytes of a stream from the connection and gives them to
// the streamer: to its stream parser (formats the platform parses) or, once
// decoded, to its packet path as PCM. Called on the streaming thread, with
// the bytes-available event of the connection. A reader serves one stream.
class StreamReader {
public:
    virtual ~StreamReader() = default;
    // True when the streamer must open its stream parser for this format.
    virtual bool needsFileReader() const = 0;
    virtual void readFromStream(SocketStreamPair& stream, size_t bufferSize, AudioStreamer& streamer) = 0;
    // The connection has ended: a decoder hands on what it still holds.
    virtual void drainAtEnd(SocketStreamPair&, AudioStreamer&) {}
};

}  // namespace hv
