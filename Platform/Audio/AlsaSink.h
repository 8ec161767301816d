/*
 * Forwards the sink's calls to one AlsaPcm, which does the waiting and the recovery. open comes
 * before write, since it sets both the device and the format.
 */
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
    size_t write(const int16_t* samples, size_t frames) override;
    bool failed() const override { return pcm_.failed(); }
    std::string failure() const override { return pcm_.failure(); }
    void drain() override { pcm_.drain(); }
    size_t cancel() override { return pcm_.drop(); }
    // Unlike the other calls, this may come from another thread while a write or drain waits.
    void interrupt() override { pcm_.wake(); }

private:
    std::string device_;
    SinkFormat format_;
    AlsaPcm pcm_;
};

}  // namespace hv
