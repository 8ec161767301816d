#include "Platform/Audio/AlsaPcm.h"

#include <alsa/asoundlib.h>

#include "Platform/Foundation/Log.h"

namespace hv {

AlsaPcm::~AlsaPcm() { close(); }

bool AlsaPcm::open(const std::string& device, int sampleRate, int channels) {
    close();
    int status = snd_pcm_open(&pcm_, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    if (status < 0) {
        HVLog("Cannot open audio device %s: %s", device.c_str(), snd_strerror(status));
        pcm_ = nullptr;
        return false;
    }
    // A quarter second of latency: smooth on a busy machine, quick to stop.
    status = snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(channels),
                                unsigned(sampleRate), 1, 250000);
    if (status < 0) {
        HVLog("Cannot set up audio device %s: %s", device.c_str(), snd_strerror(status));
        close();
        return false;
    }
    return true;
}

bool AlsaPcm::write(const int16_t* samples, size_t frames, int channels) {
    while (frames > 0 && pcm_) {
        snd_pcm_sframes_t written = snd_pcm_writei(pcm_, samples, frames);
        if (written < 0) {
            if (snd_pcm_recover(pcm_, int(written), 1) < 0) {
                HVLog("Audio device failed: %s", snd_strerror(int(written)));
                return false;
            }
            continue;
        }
        samples += size_t(written) * size_t(channels);
        frames -= size_t(written);
    }
    return pcm_ != nullptr;
}

void AlsaPcm::drain() {
    if (pcm_) snd_pcm_drain(pcm_);
}

void AlsaPcm::close() {
    if (pcm_) snd_pcm_close(pcm_);
    pcm_ = nullptr;
}

}  // namespace hv
