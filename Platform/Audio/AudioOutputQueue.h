#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "Platform/Audio/AudioFormat.h"
#include "Platform/Audio/AudioSink.h"
#include "Platform/Audio/PacketDecoder.h"
#include "Platform/Foundation/Registration.h"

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
// through the output callback on that thread once the sink has taken them.
// The is-running listener hears each change of the running state on that
// thread too.
//
// What is heard follows the device's volume (SystemVolume::heardGain) and
// the queue's own volume, together one gain on the samples; a pause is
// silent at once: the sink drops what it holds, and the start after it
// plays that again from the sample where the sound stopped. A change of
// level is heard at once the same way: what the sink holds is dropped and
// played again at the new level (at most every kLevelReplayInterval, each
// time rising or falling to it over a few milliseconds). A sink that fails
// is let go (closed off the queue's thread); one that had played is opened
// again at once, and one that fails before it plays, or cannot be opened,
// gives way to the null sink until the next start (an unpause among them),
// so that a stream always takes its time and no device is spun on.
//
// Threads: every operation may be called from any thread; none but reset
// waits for the queue's thread, so a caller may hold a lock its callbacks
// take. Destroying the queue (dispose) waits for its thread and must not
// happen under such a lock; a thread caught in a device call that does not
// return (a sound server that hangs) is let go after kLetGoWithin and ends
// on its own once the call returns, touching nothing of the queue.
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
    static constexpr auto kLevelReplayInterval = std::chrono::milliseconds(50);
    static constexpr auto kLetGoWithin = std::chrono::milliseconds(100);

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
    // Drops what is queued and what the sink holds, hands every buffer back
    // (the dropped ones on the calling thread), keeps the running state.
    int reset();
    int flush();
    // 0 to 1.
    int setVolume(float volume);
    // Frames played since the start, in the format's sample rate, standing
    // still while paused and once the queue has played out after a stop;
    // Stopped while the queue does not run otherwise. A frame counts once,
    // when first written: what a pause drops and the start plays again
    // counts no more.
    int currentTime(double* sampleTime);
    bool isRunning() const;

    // Nanoseconds of the monotonic clock: the host time base of start().
    static uint64_t hostTime();

private:
    using Clock = std::chrono::steady_clock;
    // What the queue's thread keeps past the queue's end, when the queue lets
    // it go inside a device call.
    struct ThreadLife {
        std::mutex mutex;
        std::condition_variable changed;
        bool returned = false;
        bool inDevice = false;
        bool abandoned = false;
        // The samples of the write under way: the device reads them.
        std::vector<int16_t> chunk;
    };

    AudioOutputQueue(const AudioStreamBasicDescription& format, OutputCallback callback,
                     std::unique_ptr<PacketDecoder> decoder);
    void letGoOfThread();
    void interruptSink();
    void levelChanged();

    // The queue's thread. Those that return a Boolean return false once the
    // queue has let go of the thread: nothing of it may be touched then.
    void run();
    template <typename Call>
    bool intoDevice(Call&& call);
    bool readyToPlay() const;
    void waitForWork(std::unique_lock<std::mutex>& lock);
    bool cancelHeldAudio(std::unique_lock<std::mutex>& lock);
    void reportRunning(std::unique_lock<std::mutex>& lock);
    bool takeNextBuffer(std::unique_lock<std::mutex>& lock);
    bool playedOut(std::unique_lock<std::mutex>& lock);
    void render(const AudioQueueBuffer* buffer);
    void handBack(std::unique_lock<std::mutex>& lock);
    bool writeSome(std::unique_lock<std::mutex>& lock);
    bool openDevice(std::unique_lock<std::mutex>& lock);
    bool closeDevice(std::unique_lock<std::mutex>& lock);
    bool deviceFailed(std::unique_lock<std::mutex>& lock);
    size_t pendingFrames() const;
    void scaleInto(std::vector<int16_t>& chunk, size_t frames, float target);
    void taken(size_t frames);
    void replayUnheard(size_t frames);
    void forgetHeldAudio();

    AudioStreamBasicDescription format_;
    OutputCallback callback_;
    std::unique_ptr<PacketDecoder> decoder_;
    std::vector<std::unique_ptr<AudioQueueBuffer>> buffers_;
    std::vector<RunningListener> listeners_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<AudioQueueBuffer*> queued_;
    // The buffer whose audio the thread writes; handed back once written.
    AudioQueueBuffer* inFlight_ = nullptr;
    std::condition_variable handedBack_;
    bool started_ = false;
    bool paused_ = false;
    bool stopAfterPlayout_ = false;
    // Stopped after playing out what it held: its time stands at the end.
    bool playedOut_ = false;
    bool running_ = false;
    bool runningReported_ = false;
    bool exit_ = false;
    // The sink is to drop what it holds (a pause, a stop, a reset), and
    // what the queue wrote with it is forgotten (a stop, a reset).
    bool cancelRequested_ = false;
    bool discardRequested_ = false;
    bool levelChanged_ = false;
    // The null sink stands in for a device that failed or did not open; a
    // start tries the device again.
    bool onStandIn_ = false;
    bool retryDevice_ = false;
    uint64_t startAt_ = 0;
    float volume_ = 1.0f;
    double framesPlayed_ = 0;
    // What currentTime tells while paused.
    double pausedAt_ = 0;

    // Set on the queue's thread under the mutex; shared so that a stop can
    // interrupt it from another thread.
    std::shared_ptr<AudioSink> sink_;
    // The queue's thread only: the format decoded, and the one the sink was
    // opened for.
    SinkFormat sinkFormat_;
    SinkFormat deviceFormat_;
    // Decoded frames (unscaled) still to be written, from pendingAt_ on; the
    // first uncounted_ of them were counted when first written.
    std::vector<int16_t> pending_;
    size_t pendingAt_ = 0;
    size_t uncounted_ = 0;
    // The last frames written (unscaled), for playing again what the sink
    // dropped unheard.
    std::vector<int16_t> written_;
    // The gain of the last frame written, and whether the sink has taken
    // anything since it was opened.
    float appliedGain_ = 1.0f;
    float rampTarget_ = 1.0f;
    bool deviceTook_ = false;
    Clock::time_point lastLevelReplay_;

    std::shared_ptr<ThreadLife> life_ = std::make_shared<ThreadLife>();
    bool threadStarted_ = false;
    Registration gainFollower_;
};

}  // namespace hv
