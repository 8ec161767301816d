#pragma once

#include <cstddef>
#include <cstdint>

#include <FLAC/stream_decoder.h>

namespace hv {

// Owns one libFLAC stream decoder, set up for a stream read through its
// client (no seeking, no metadata). One thread at a time.
class FlacStreamDecoder {
public:
    enum class ReadStatus { Continue, EndOfStream, Abort };
    // One decoded frame: one array of blockSize samples per channel.
    struct Frame {
        uint32_t blockSize = 0;
        uint32_t sampleRate = 0;
        uint32_t channels = 0;
        uint32_t bitsPerSample = 0;
        const int32_t* const* samples = nullptr;
    };
    class Client {
    public:
        virtual ~Client() = default;
        // Fills up to `bytes` bytes and sets `bytes` to the count stored.
        virtual ReadStatus read(uint8_t* buffer, size_t& bytes) = 0;
        // False stops the decoder.
        virtual bool write(const Frame& frame) = 0;
        virtual void decodingFailed() = 0;
    };

    explicit FlacStreamDecoder(Client& client);
    ~FlacStreamDecoder();
    FlacStreamDecoder(const FlacStreamDecoder&) = delete;
    FlacStreamDecoder& operator=(const FlacStreamDecoder&) = delete;

    // False when the decoder could not be set up.
    bool isReady() const { return ready_; }
    // Decodes one metadata block or frame; false when the decoder can go no
    // further (the end of the stream, an abort or a fatal error).
    bool processSingle();
    // Whether the decoder has begun a frame it has not finished (asked from
    // inside a read, it tells a stream cut inside a frame from one that
    // ended between frames).
    bool isInsideFrame() const;
    // Drops what it holds and looks for the next frame (after a seek).
    void flush();

private:
    Client& client_;
    FLAC__StreamDecoder* decoder_;
    bool ready_ = false;
};

}  // namespace hv
