#pragma once

struct AVFrame;

namespace hv {

// Owns one FFmpeg frame (decoded audio). One thread at a time.
class AvFrame {
public:
    AvFrame();
    ~AvFrame();
    AvFrame(const AvFrame&) = delete;
    AvFrame& operator=(const AvFrame&) = delete;

    AVFrame* get() const { return frame_; }

private:
    AVFrame* frame_;
};

}  // namespace hv
