#pragma once

#include <cstdio>
#include <string>

#include "Platform/Audio/AudioSink.h"

namespace hv {

// Writes what would be heard into a WAV file (16-bit PCM), as fast as the
// disk takes it; the header's sizes are completed at each drain and when the
// sink goes.
class WavFileSink final : public AudioSink {
public:
    explicit WavFileSink(std::string path);
    ~WavFileSink() override;
    WavFileSink(const WavFileSink&) = delete;
    WavFileSink& operator=(const WavFileSink&) = delete;

    bool open(const SinkFormat& format) override;
    size_t write(const int16_t* samples, size_t frames) override;
    bool failed() const override { return failed_; }
    std::string failure() const override { return failure_; }
    void drain() override;

private:
    void writeHeader();

    std::string path_;
    std::FILE* file_ = nullptr;
    SinkFormat format_;
    uint32_t dataBytes_ = 0;
    bool failed_ = false;
    std::string failure_;
};

}  // namespace hv
