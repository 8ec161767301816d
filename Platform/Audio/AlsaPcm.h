#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

typedef struct _snd_pcm snd_pcm_t;

namespace hv {

// Owns one ALSA playback handle; the ALSA calls and their error codes stay
// here. The queue's thread only.
class AlsaPcm {
public:
    AlsaPcm() = default;
    ~AlsaPcm();
    AlsaPcm(const AlsaPcm&) = delete;
    AlsaPcm& operator=(const AlsaPcm&) = delete;

    // Opens the device for interleaved signed 16-bit frames; false (with one
    // log line) when it cannot.
    bool open(const std::string& device, int sampleRate, int channels);
    bool isOpen() const { return pcm_ != nullptr; }
    // Blocks until the device took every frame; recovers from an underrun.
    bool write(const int16_t* samples, size_t frames, int channels);
    void drain();
    void close();

private:
    snd_pcm_t* pcm_ = nullptr;
};

}  // namespace hv
