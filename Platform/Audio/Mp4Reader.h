#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace hv {

// Cuts the audio packets out of an MP4 stream whose bytes are pushed a few
// at a time, as they arrive: the container is opened once its index (the
// moov box) is complete, and a packet is given once all its bytes are there.
// Nothing waits. Bytes are held until the index arrives (at the end of the
// file when moov comes last), at most kHeldLimit of them; after that only
// from the next packet on. One thread at a time.
class Mp4Reader {
public:
    static constexpr size_t kHeldLimit = 64 * 1024 * 1024;
    // No packet of AAC or Apple Lossless is larger (4096 frames of eight
    // 32-bit channels take 128 KiB); an index that declares one is refused,
    // as the player makes its buffers as large as the largest packet.
    static constexpr uint32_t kLargestPacket = 256 * 1024;

    // The first audio track.
    struct AudioTrack {
        uint32_t formatID = 0;  // kAudioFormatMPEG4AAC, kAudioFormatAppleLossless, or 0 for another codec
        int sampleRate = 0;
        int channels = 0;
        uint32_t framesPerPacket = 0;
        std::span<const uint8_t> codecConfig;  // valid while the reader is
    };

    virtual ~Mp4Reader() = default;
    // False when the stream cannot be parsed: not MP4, no audio track, a
    // packet larger than kLargestPacket, more than kHeldLimit bytes before
    // the index, or a packet that cannot be read; from then on it takes
    // nothing more.
    virtual bool push(std::span<const uint8_t> bytes) = 0;
    virtual bool isOpen() const = 0;
    virtual bool hasFailed() const = 0;
    // Valid once open.
    virtual AudioTrack audioTrack() const = 0;
    virtual uint32_t largestPacket() const = 0;
    // The next packet whose bytes have all arrived; empty otherwise. Valid
    // until the next call.
    virtual std::span<const uint8_t> nextPacket() = 0;
};

}  // namespace hv
