#pragma once

#include <string>

#include "Platform/Audio/AlsaPcm.h"
#include "Platform/Audio/AudioSink.h"

namespace hv {

// Plays through an ALSA device ("default" unless named).
class AlsaSink final : public AudioSink {
public:
    explicit AlsaSink(std::string device) : device_(std::move(device)) {}

    bool open(const SinkFormat& format) override;
    bool write(const int16_t* samples, size_t frames) override;
    void drain() override { pcm_.drain(); }

private:
    std::string device_;
    SinkFormat format_;
    AlsaPcm pcm_;
};

}  // namespace hv
