#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace hv {

// Cuts a byte stream of MPEG audio, or of AAC in ADTS frames, into whole
// frames. One thread at a time.
class PacketFramer {
public:
    // What the frames say of the stream: MPEG audio's headers give all three
    // (0 until a frame was cut); ADTS leaves them to the decoder, 0.
    struct StreamParameters {
        int sampleRate = 0;
        int channels = 0;
        int frameSize = 0;
    };

    virtual ~PacketFramer() = default;
    // Takes bytes from the front of input; returns how many it took and sets
    // packet to a whole frame when one is complete (empty otherwise). The
    // frame is valid until the next call.
    virtual size_t cut(std::span<const uint8_t> input, std::span<const uint8_t>& packet) = 0;
    virtual StreamParameters parameters() const = 0;
};

}  // namespace hv
