#pragma once

#include <cstdint>
#include <vector>

struct AVFrame;
struct SwrContext;

namespace hv {

// Owns one libswresample context that turns decoded frames of any sample
// format into interleaved signed 16-bit samples of the same rate and
// channels. Made anew when the frames' layout changes. One thread at a time.
class SwrResampler {
public:
    SwrResampler() = default;
    ~SwrResampler();
    SwrResampler(const SwrResampler&) = delete;
    SwrResampler& operator=(const SwrResampler&) = delete;

    // Appends the frame's samples to out; false when they cannot be converted.
    bool convert(const AVFrame* frame, std::vector<int16_t>& out);

private:
    bool configureFor(const AVFrame* frame);

    SwrContext* context_ = nullptr;
    int sampleFormat_ = -1;
    int sampleRate_ = 0;
    int channels_ = 0;
};

}  // namespace hv
