#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "Platform/Audio/AudioFormat.h"
#include "Platform/Audio/AudioSink.h"
#include "Platform/Audio/PacketDecoder.h"

namespace hv {

// One buffer of an output queue: its bytes, how many of them hold audio, and
// the packets among them (none for PCM).
struct AudioQueueBuffer {
    std::vector<uint8_t> audioData;  // sized to the capacity at allocation
    uint32_t audioDataByteSize = 0;
    std::vector<AudioStreamPacketDescription> packetDescriptions;
};

// The platform's audio output queue: buffers are enqueued (with packet
// descriptions for compressed formats), played in order on the queue's own
// thread through a decoder into a sink (AudioSinkTable), and handed back
// through the output callback on that thread. The is-running listener hears
// each change of the running state on that thread too.
//
// Threads: every operation may be called from any thread; none waits for the
// queue's thread, so a caller may hold a lock its callbacks take. Destroying
// the queue (dispose) joins its thread and must not happen under such a lock.
class AudioOutputQueue {
public:
    using OutputCallback = std::function<void(AudioQueueBuffer*)>;
    using RunningListener = std::function<void()>;
    // Statuses, as the platform's OSStatus.
    enum Status : int {
        NoErr = 0,
        InvalidBuffer = -66687,
        UnsupportedFormat = fourCharCode("fmt?"),
        InvalidProperty = -66683,
        Stopped = fourCharCode("stop"),
        CannotStart = -66681,
    };

    // How much audio a buffer should hold: each buffer is one wake-up of the
    // queue's thread and one write to the sink, and 40 ms keeps both rare
    // while the 23 buffers a stream primes with still arrive within
    // milliseconds from a server that sends ahead of playback.
    static constexpr uint32_t kBufferMilliseconds = 40;

    // Nullptr with the status when the format cannot be played.
    static std::unique_ptr<AudioOutputQueue> create(const AudioStreamBasicDescription& format, OutputCallback callback,
                                                    int* status);
    ~AudioOutputQueue();
    AudioOutputQueue(const AudioOutputQueue&) = delete;
    AudioOutputQueue& operator=(const AudioOutputQueue&) = delete;

    int allocateBuffer(uint32_t capacity, AudioQueueBuffer** buffer);
    // The codec configuration of a compressed format, before the first packet.
    int setMagicCookie(std::span<const uint8_t> cookie);
    int addIsRunningListener(RunningListener listener);
    int enqueueBuffer(AudioQueueBuffer* buffer, std::span<const AudioStreamPacketDescription> packets);
    // Ready to play without delay once started.
    int prime();
    // At a host time (hostTime()), or at once for 0.
    int start(uint64_t hostTime = 0);
    int pause();
    // At once (queued buffers are dropped) or after what is queued played out.
    int stop(bool immediate);
    // Drops what is queued and hands every buffer back (the dropped ones on
    // the calling thread), keeps the running state.
    int reset();
    int flush();
    // 0 to 1.
    int setVolume(float volume);
    // Frames played since the start, in the format's sample rate, standing
    // still while paused and once the queue has played out after a stop;
    // Stopped while the queue does not run otherwise.
    int currentTime(double* sampleTime);
    bool isRunning() const;

    // Nanoseconds of the monotonic clock: the host time base of start().
    static uint64_t hostTime();

private:
    AudioOutputQueue(const AudioStreamBasicDescription& format, OutputCallback callback,
                     std::unique_ptr<PacketDecoder> decoder);
    void run();
    bool readyToPlay() const;
    void play(AudioQueueBuffer* buffer);
    void render(const AudioQueueBuffer* buffer);
    bool openSinkFor(const SinkFormat& format);
    void reportRunning(std::unique_lock<std::mutex>& lock);
    void interruptSink();

    AudioStreamBasicDescription format_;
    OutputCallback callback_;
    std::unique_ptr<PacketDecoder> decoder_;
    std::vector<std::unique_ptr<AudioQueueBuffer>> buffers_;
    std::vector<RunningListener> listeners_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<AudioQueueBuffer*> queued_;
    // A buffer is out of queued_ and being played; reset waits for it.
    bool playing_ = false;
    std::condition_variable played_;
    bool started_ = false;
    bool paused_ = false;
    bool stopAfterPlayout_ = false;
    // Stopped after playing out what it held: its time stands at the end.
    bool playedOut_ = false;
    bool running_ = false;
    bool runningReported_ = false;
    bool exit_ = false;
    uint64_t startAt_ = 0;
    float volume_ = 1.0f;
    double framesPlayed_ = 0;
    // What currentTime tells while paused.
    double pausedAt_ = 0;

    // Set on the queue's thread under the mutex; shared so that a stop can
    // interrupt it from another thread.
    std::shared_ptr<AudioSink> sink_;
    // The queue's thread only.
    SinkFormat sinkFormat_;
    std::vector<int16_t> pcm_;
    std::thread thread_;
};

}  // namespace hv
