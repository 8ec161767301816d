#pragma once

#include <cstdint>
#include <span>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace hv {

// Owns one FFmpeg decoder context; the libavcodec calls and their error
// codes stay here. One thread at a time.
class AvCodecContext {
public:
    // An unopened context for the codec (an AVCodecID); null inside when the
    // codec is not built in.
    explicit AvCodecContext(int codecId);
    ~AvCodecContext();
    AvCodecContext(const AvCodecContext&) = delete;
    AvCodecContext& operator=(const AvCodecContext&) = delete;

    bool isValid() const { return context_ != nullptr; }
    AVCodecContext* get() const { return context_; }
    void setExtradata(std::span<const uint8_t> bytes);
    void setSampleRateAndChannels(int sampleRate, int channels);
    bool open();
    bool isOpen() const { return open_; }
    // Sends a packet (nullptr: the end) and takes back each frame it gave.
    bool send(const AVPacket* packet);
    // True with a frame; false when the decoder needs more input.
    bool receive(AVFrame* frame);
    void flush();

private:
    AVCodecContext* context_ = nullptr;
    bool open_ = false;
};

}  // namespace hv
