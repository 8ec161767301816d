#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace hv {

class AudioStreamer;
class ReadStream;

// Takes the audio bytes of a stream from the connection and gives them to
// the streamer: to its stream parser (formats the platform parses) or, once
// decoded, to its packet path as PCM. Called on the streaming thread, with
// the bytes-available event of the connection. A reader serves one stream.
class StreamReader {
public:
    virtual ~StreamReader() = default;
    // True when the streamer must open its stream parser for this format.
    virtual bool needsFileReader() const = 0;
    virtual void readFromStream(ReadStream& stream, size_t bufferSize, AudioStreamer& streamer) = 0;
    // The connection has ended: a decoder hands on what it still holds.
    virtual void drainAtEnd(ReadStream&, AudioStreamer&) {}
    // The most frames one of its deliveries to the packet path holds, when
    // its decoder works in blocks (0: no bound of its own).
    virtual uint32_t largestDeliveryFrames() const { return 0; }
    // For the file player: the byte position in the file of the place to
    // read from to hear the audio from `seconds` on; 0 when there is none.
    virtual int64_t getSeekOffset(const std::string& path, int seconds) = 0;
    // For the file player after a seek: drops what the decoder holds, since
    // the next bytes come from another place.
    virtual void resetStream() {}
};

}  // namespace hv
