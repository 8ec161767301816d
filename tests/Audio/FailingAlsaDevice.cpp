// An ALSA device for the tests, loaded by ALSA as a plugin ("type
// hovrafail"): it takes the first `fail_after` frames at once, and then
// fails as PipeWire's own plugin does once its server has gone: every
// pointer is an underrun, and the recovery's prepare succeeds, so that a
// writer that only recovers writes, fails and recovers for ever.

#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <new>
#include <string_view>

namespace {

struct FailingDevice {
    snd_pcm_ioplug_t io{};
    long failAfter = 0;
    long taken = 0;
    snd_pcm_uframes_t position = 0;
};

FailingDevice* deviceOf(snd_pcm_ioplug_t* io) { return static_cast<FailingDevice*>(io->private_data); }

int noOp(snd_pcm_ioplug_t*) { return 0; }

snd_pcm_sframes_t pointer(snd_pcm_ioplug_t* io) {
    FailingDevice* device = deviceOf(io);
    if (device->taken >= device->failAfter) return -EPIPE;
    return snd_pcm_sframes_t(device->position);
}

// Taken at once, as if played: the writer never waits for room.
snd_pcm_sframes_t transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t*, snd_pcm_uframes_t,
                           snd_pcm_uframes_t size) {
    FailingDevice* device = deviceOf(io);
    device->taken += long(size);
    device->position = (device->position + size) % io->buffer_size;
    return snd_pcm_sframes_t(size);
}

int prepare(snd_pcm_ioplug_t* io) {
    deviceOf(io)->position = 0;
    return 0;
}

int close(snd_pcm_ioplug_t* io) {
    FailingDevice* device = deviceOf(io);
    ::close(io->poll_fd);
    delete device;
    return 0;
}

const snd_pcm_ioplug_callback_t kCallbacks = {
    .start = noOp,
    .stop = noOp,
    .pointer = pointer,
    .transfer = transfer,
    .close = close,
    .prepare = prepare,
};

}  // namespace

extern "C" SND_PCM_PLUGIN_DEFINE_FUNC(hovrafail) {
    (void)root;
    long failAfter = 0;
    snd_config_iterator_t i, next;
    snd_config_for_each(i, next, conf) {
        snd_config_t* entry = snd_config_iterator_entry(i);
        const char* id = nullptr;
        if (snd_config_get_id(entry, &id) < 0) continue;
        if (std::string_view(id) == "fail_after") snd_config_get_integer(entry, &failAfter);
    }
    auto* device = new (std::nothrow) FailingDevice;
    if (!device) return -ENOMEM;
    device->failAfter = failAfter;
    device->io.version = SND_PCM_IOPLUG_VERSION;
    device->io.name = "Hovra's failing device";
    device->io.callback = &kCallbacks;
    device->io.private_data = device;
    // Always ready: the device never makes the writer wait.
    device->io.poll_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    device->io.poll_events = POLLOUT;
    int status = snd_pcm_ioplug_create(&device->io, name, stream, mode);
    if (status < 0) {
        ::close(device->io.poll_fd);
        delete device;
        return status;
    }
    static const unsigned int access[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
    static const unsigned int formats[] = {SND_PCM_FORMAT_S16};
    snd_pcm_ioplug_set_param_list(&device->io, SND_PCM_IOPLUG_HW_ACCESS, 1, access);
    snd_pcm_ioplug_set_param_list(&device->io, SND_PCM_IOPLUG_HW_FORMAT, 1, formats);
    snd_pcm_ioplug_set_param_minmax(&device->io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 8);
    snd_pcm_ioplug_set_param_minmax(&device->io, SND_PCM_IOPLUG_HW_RATE, 8000, 192000);
    snd_pcm_ioplug_set_param_minmax(&device->io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 1 << 20);
    snd_pcm_ioplug_set_param_minmax(&device->io, SND_PCM_IOPLUG_HW_PERIODS, 2, 64);
    *pcmp = device->io.pcm;
    return 0;
}

SND_PCM_PLUGIN_SYMBOL(hovrafail);
