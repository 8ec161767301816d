#include "Platform/Audio/AudioOutputQueue.h"

#include <algorithm>
#include <chrono>

#include "Platform/Audio/AudioSinkTable.h"
#include "Platform/Audio/FFmpegModule.h"
#include "Platform/Audio/PcmConverter.h"
#include "Platform/Audio/SystemVolume.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/WorkerThreads.h"

namespace hv {

namespace {

// A second of what was written is kept for playing again: more than any
// sink holds (ALSA a quarter second, a sound server's latency besides).
constexpr int kKeptMilliseconds = 1000;
// A change of level rises or falls over this long, so that it does not
// click.
constexpr int kRampMilliseconds = 5;

}  // namespace

uint64_t AudioOutputQueue::hostTime() {
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

std::unique_ptr<AudioOutputQueue> AudioOutputQueue::create(const AudioStreamBasicDescription& format,
                                                           OutputCallback callback, int* status) {
    std::unique_ptr<PacketDecoder> decoder;
    if (PcmConverter::supports(format)) {
        decoder = std::make_unique<PcmConverter>(format);
    } else if (FFmpegModule* ffmpeg = format.isLinearPCM() ? nullptr : FFmpegModule::shared()) {
        decoder = ffmpeg->makeDecoder(format);
    }
    if (!decoder) {
        if (status) *status = UnsupportedFormat;
        return nullptr;
    }
    if (status) *status = NoErr;
    return std::unique_ptr<AudioOutputQueue>(new AudioOutputQueue(format, std::move(callback), std::move(decoder)));
}

// The thread is one of the program's workers: one the queue lets go of is
// still seen to its end by the program's own.
AudioOutputQueue::AudioOutputQueue(const AudioStreamBasicDescription& format, OutputCallback callback,
                                   std::unique_ptr<PacketDecoder> decoder)
    : format_(format), callback_(std::move(callback)), decoder_(std::move(decoder)) {
    gainFollower_ = SystemVolume::followHeardGain([this] { levelChanged(); });
    threadStarted_ = WorkerThreads::shared().start("audio output", [this, life = life_] {
        run();
        std::lock_guard lock(life->mutex);
        life->returned = true;
        life->changed.notify_all();
    });
}

AudioOutputQueue::~AudioOutputQueue() {
    gainFollower_.reset();
    {
        std::lock_guard lock(mutex_);
        exit_ = true;
        wake_.notify_all();
    }
    interruptSink();
    letGoOfThread();
}

// Waits for the thread's end, however long its own steps take; past the
// bound, one inside a device call is let go.
void AudioOutputQueue::letGoOfThread() {
    if (!threadStarted_) return;
    auto bound = Clock::now() + kLetGoWithin;
    std::unique_lock lock(life_->mutex);
    while (!life_->returned) {
        if (life_->inDevice && Clock::now() >= bound) {
            life_->abandoned = true;
            HVLog("The audio device has not let go within %lld ms; its output ends on its own",
                  static_cast<long long>(kLetGoWithin.count()));
            return;
        }
        if (life_->inDevice) {
            life_->changed.wait_until(lock, bound);
        } else {
            life_->changed.wait(lock);
        }
    }
}

int AudioOutputQueue::allocateBuffer(uint32_t capacity, AudioQueueBuffer** buffer) {
    if (capacity == 0) return InvalidBuffer;
    auto made = std::make_unique<AudioQueueBuffer>();
    made->audioData.resize(capacity);
    // Room for every packet a buffer can hold, so enqueueing never allocates.
    made->packetDescriptions.reserve(512);
    *buffer = made.get();
    std::lock_guard lock(mutex_);
    buffers_.push_back(std::move(made));
    return NoErr;
}

int AudioOutputQueue::setMagicCookie(std::span<const uint8_t> cookie) {
    std::lock_guard lock(mutex_);
    return decoder_->setMagicCookie(cookie) ? NoErr : InvalidProperty;
}

int AudioOutputQueue::addIsRunningListener(RunningListener listener) {
    std::lock_guard lock(mutex_);
    listeners_.push_back(std::move(listener));
    return NoErr;
}

int AudioOutputQueue::enqueueBuffer(AudioQueueBuffer* buffer, std::span<const AudioStreamPacketDescription> packets) {
    std::lock_guard lock(mutex_);
    bool ours = std::any_of(buffers_.begin(), buffers_.end(), [&](const auto& owned) { return owned.get() == buffer; });
    if (!ours || buffer->audioDataByteSize > buffer->audioData.size()) return InvalidBuffer;
    buffer->packetDescriptions.assign(packets.begin(), packets.end());
    queued_.push_back(buffer);
    wake_.notify_all();
    return NoErr;
}

int AudioOutputQueue::prime() { return NoErr; }

// A start (an unpause among them) is a command: a device that failed is
// tried again.
int AudioOutputQueue::start(uint64_t hostTime) {
    std::lock_guard lock(mutex_);
    started_ = true;
    paused_ = false;
    stopAfterPlayout_ = false;
    playedOut_ = false;
    startAt_ = hostTime;
    if (!running_) framesPlayed_ = 0;
    running_ = true;
    retryDevice_ = onStandIn_;
    wake_.notify_all();
    return NoErr;
}

// The time stands still from the pause on, as a device's does, and the sink
// drops what it holds: the start plays it.
int AudioOutputQueue::pause() {
    {
        std::lock_guard lock(mutex_);
        if (!paused_) pausedAt_ = framesPlayed_;
        paused_ = true;
        cancelRequested_ = true;
        wake_.notify_all();
    }
    interruptSink();
    return NoErr;
}

int AudioOutputQueue::stop(bool immediate) {
    {
        std::lock_guard lock(mutex_);
        if (!immediate && running_) {
            stopAfterPlayout_ = true;
            wake_.notify_all();
            return NoErr;
        }
        queued_.clear();
        started_ = false;
        stopAfterPlayout_ = false;
        playedOut_ = false;
        running_ = false;
        cancelRequested_ = discardRequested_ = true;
        wake_.notify_all();
    }
    interruptSink();
    return NoErr;
}

void AudioOutputQueue::interruptSink() {
    std::shared_ptr<AudioSink> sink;
    {
        std::lock_guard lock(mutex_);
        sink = sink_;
    }
    if (sink) sink->interrupt();
}

// Like stop, the buffers come back: the one being written once it is
// dropped, the dropped ones through the callback before reset returns, so
// whoever counts them sees every buffer free afterwards.
int AudioOutputQueue::reset() {
    std::deque<AudioQueueBuffer*> dropped;
    {
        std::unique_lock lock(mutex_);
        dropped.swap(queued_);
        cancelRequested_ = discardRequested_ = true;
        wake_.notify_all();
    }
    interruptSink();
    {
        std::unique_lock lock(mutex_);
        handedBack_.wait(lock, [&] { return (!inFlight_ && !cancelRequested_) || exit_ || !threadStarted_; });
    }
    for (AudioQueueBuffer* buffer : dropped) callback_(buffer);
    return NoErr;
}

int AudioOutputQueue::flush() { return NoErr; }

int AudioOutputQueue::setVolume(float volume) {
    {
        std::lock_guard lock(mutex_);
        float held = std::clamp(volume, 0.0f, 1.0f);
        if (held == volume_) return NoErr;
        volume_ = held;
    }
    levelChanged();
    return NoErr;
}

// From any thread (the device's volume may be set on any).
void AudioOutputQueue::levelChanged() {
    bool sounding;
    {
        std::lock_guard lock(mutex_);
        levelChanged_ = true;
        sounding = started_ && !paused_;
        wake_.notify_all();
    }
    if (sounding) interruptSink();
}

int AudioOutputQueue::currentTime(double* sampleTime) {
    std::lock_guard lock(mutex_);
    if (!running_ && !playedOut_) return Stopped;
    *sampleTime = paused_ ? pausedAt_ : framesPlayed_;
    return NoErr;
}

bool AudioOutputQueue::isRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

// ----- The queue's thread

template <typename Call>
bool AudioOutputQueue::intoDevice(Call&& call) {
    std::shared_ptr<ThreadLife> life = life_;
    {
        std::lock_guard lock(life->mutex);
        life->inDevice = true;
        life->changed.notify_all();
    }
    call();
    std::lock_guard lock(life->mutex);
    life->inDevice = false;
    life->changed.notify_all();
    return !life->abandoned;
}

bool AudioOutputQueue::readyToPlay() const {
    return started_ && !paused_ && hostTime() >= startAt_ &&
           (pendingFrames() > 0 || !queued_.empty() || stopAfterPlayout_);
}

size_t AudioOutputQueue::pendingFrames() const {
    return (pending_.size() - pendingAt_) / size_t(std::max(1, sinkFormat_.channels));
}

void AudioOutputQueue::run() {
    std::unique_lock lock(mutex_);
    while (!exit_) {
        if (cancelRequested_) {
            if (!cancelHeldAudio(lock)) return;
            continue;
        }
        if (running_ != runningReported_) {
            reportRunning(lock);
            continue;
        }
        if (levelChanged_ && sink_ && started_ && !paused_) {
            // Played again at the new level, as often as the interval lets.
            auto due = lastLevelReplay_ + kLevelReplayInterval;
            if (Clock::now() < due) {
                wake_.wait_until(lock, due);
                continue;
            }
            levelChanged_ = false;
            lastLevelReplay_ = Clock::now();
            cancelRequested_ = true;
            continue;
        }
        levelChanged_ = false;
        if (!readyToPlay()) {
            waitForWork(lock);
            continue;
        }
        if (pendingFrames() == 0) {
            if (!takeNextBuffer(lock)) return;
            continue;
        }
        if (!writeSome(lock)) return;
    }
    // The end: the device goes with what it holds.
    forgetHeldAudio();
    if (inFlight_) handBack(lock);
    if (sink_) closeDevice(lock);
}

void AudioOutputQueue::waitForWork(std::unique_lock<std::mutex>& lock) {
    if (started_ && startAt_ > hostTime()) {
        wake_.wait_for(lock, std::chrono::nanoseconds(startAt_ - hostTime()));
    } else {
        wake_.wait(lock);
    }
}

// The sink drops what it holds; a pause keeps it to play again, a stop or a
// reset forgets it with the rest of what was to be written.
bool AudioOutputQueue::cancelHeldAudio(std::unique_lock<std::mutex>& lock) {
    cancelRequested_ = false;
    bool discard = std::exchange(discardRequested_, false);
    std::shared_ptr<AudioSink> sink = sink_;
    size_t unheard = 0;
    if (sink) {
        lock.unlock();
        if (!intoDevice([&] { unheard = sink->cancel(); })) return false;
        lock.lock();
    }
    if (discard) {
        forgetHeldAudio();
        if (inFlight_) handBack(lock);
    } else {
        replayUnheard(unheard);
    }
    handedBack_.notify_all();
    return true;
}

void AudioOutputQueue::reportRunning(std::unique_lock<std::mutex>& lock) {
    runningReported_ = running_;
    std::vector<RunningListener> listeners = listeners_;
    lock.unlock();
    for (const auto& listener : listeners) listener();
    lock.lock();
}

bool AudioOutputQueue::takeNextBuffer(std::unique_lock<std::mutex>& lock) {
    if (queued_.empty()) return playedOut(lock);
    inFlight_ = queued_.front();
    queued_.pop_front();
    lock.unlock();
    render(inFlight_);
    lock.lock();
    if (pendingFrames() == 0) handBack(lock);
    return true;
}

// A stop after playing out: what the sink holds is heard before the queue
// says it no longer runs. A pause meanwhile drops it, to be played again
// at the unpause, and a change of level plays it again at once.
bool AudioOutputQueue::playedOut(std::unique_lock<std::mutex>& lock) {
    if (std::shared_ptr<AudioSink> sink = sink_) {
        lock.unlock();
        if (!intoDevice([&] { sink->drain(); })) return false;
        lock.lock();
    }
    if (cancelRequested_ || levelChanged_ || paused_ || !stopAfterPlayout_ || !queued_.empty() || pendingFrames() > 0)
        return true;
    stopAfterPlayout_ = false;
    started_ = false;
    playedOut_ = true;
    running_ = false;
    return true;
}

// Decodes the buffer's audio after what is still to be written.
void AudioOutputQueue::render(const AudioQueueBuffer* buffer) {
    if (pendingAt_ > 0) {
        pending_.erase(pending_.begin(), pending_.begin() + long(pendingAt_));
        pendingAt_ = 0;
    }
    SinkFormat format = sinkFormat_;
    std::span<const uint8_t> bytes(buffer->audioData.data(), buffer->audioDataByteSize);
    if (buffer->packetDescriptions.empty()) {
        decoder_->decode(bytes, pending_, format);
    } else {
        for (const AudioStreamPacketDescription& packet : buffer->packetDescriptions) {
            if (packet.startOffset < 0 || size_t(packet.startOffset) + packet.dataByteSize > bytes.size()) continue;
            decoder_->decode(bytes.subspan(size_t(packet.startOffset), packet.dataByteSize), pending_, format);
        }
    }
    if (format.sampleRate != sinkFormat_.sampleRate || format.channels != sinkFormat_.channels) {
        // A new format needs a device opened for it; what was written in the
        // old one cannot be played again in it.
        written_.clear();
        sinkFormat_ = format;
    }
}

void AudioOutputQueue::handBack(std::unique_lock<std::mutex>& lock) {
    AudioQueueBuffer* buffer = std::exchange(inFlight_, nullptr);
    lock.unlock();
    callback_(buffer);
    lock.lock();
    handedBack_.notify_all();
}

bool AudioOutputQueue::writeSome(std::unique_lock<std::mutex>& lock) {
    bool reopen = retryDevice_ || (sink_ && (sinkFormat_.sampleRate != deviceFormat_.sampleRate ||
                                             sinkFormat_.channels != deviceFormat_.channels));
    if (reopen && !closeDevice(lock)) return false;
    if (!sink_ && !openDevice(lock)) return false;
    if (cancelRequested_ || exit_) return true;
    size_t frames = pendingFrames();
    std::shared_ptr<ThreadLife> life = life_;
    scaleInto(life->chunk, frames, volume_ * SystemVolume::heardGain());
    std::shared_ptr<AudioSink> sink = sink_;
    size_t took = 0;
    lock.unlock();
    if (!intoDevice([&] { took = sink->write(life->chunk.data(), frames); })) return false;
    lock.lock();
    taken(took);
    if (sink->failed()) return deviceFailed(lock);
    if (pendingFrames() == 0 && inFlight_) handBack(lock);
    return true;
}

// The device for the frames to come, or the null sink in its place; opening
// may wait for a sound server, outside the lock.
bool AudioOutputQueue::openDevice(std::unique_lock<std::mutex>& lock) {
    SinkFormat format = sinkFormat_;
    std::shared_ptr<AudioSink> sink;
    bool standIn = false;
    lock.unlock();
    if (!intoDevice([&] { sink = AudioSinkTable::openSink(format, &standIn); })) return false;
    lock.lock();
    sink_ = std::move(sink);
    deviceFormat_ = format;
    onStandIn_ = standIn;
    retryDevice_ = false;
    deviceTook_ = false;
    return true;
}

// What the device holds goes with it (closing drops it).
bool AudioOutputQueue::closeDevice(std::unique_lock<std::mutex>& lock) {
    std::shared_ptr<AudioSink> sink = std::move(sink_);
    written_.clear();
    lock.unlock();
    bool alive = intoDevice([&] { sink.reset(); });
    if (alive) lock.lock();
    return alive;
}

// A device that failed after playing is opened again at once, once: a sound
// server that restarted is back. One that fails before it took anything
// waits for the next start or stream, the null sink standing in. Closing
// the failed one may wait long for its server: a worker of its own does it
// (at the program's end, this thread, as a device call), and the queue
// plays on.
bool AudioOutputQueue::deviceFailed(std::unique_lock<std::mutex>& lock) {
    std::shared_ptr<AudioSink> failed = std::move(sink_);
    bool openAgain = deviceTook_;
    HVLog("The audio output failed (%s); %s", failed->failure().c_str(),
          openAgain ? "opening it again" : "playing on to the null sink until the next track or command");
    written_.clear();
    lock.unlock();
    bool closing = !WorkerThreads::shared().ending() &&
                   WorkerThreads::shared().start("audio closing", [sink = std::move(failed)]() mutable { sink.reset(); });
    if (!closing && !intoDevice([&] { failed.reset(); })) return false;
    lock.lock();
    if (openAgain) return openDevice(lock);
    sink_ = AudioSinkTable::standIn(deviceFormat_);
    onStandIn_ = true;
    return true;
}

// The frames to write, at the gain heard, rising or falling to a new one
// where the sound goes on (a device that took nothing yet starts at it).
void AudioOutputQueue::scaleInto(std::vector<int16_t>& chunk, size_t frames, float target) {
    if (!deviceTook_) appliedGain_ = target;
    size_t channels = size_t(std::max(1, sinkFormat_.channels));
    const int16_t* from = pending_.data() + pendingAt_;
    chunk.resize(frames * channels);
    size_t ramp = size_t(std::max(1, sinkFormat_.sampleRate * kRampMilliseconds / 1000));
    float gain = appliedGain_;
    float step = (target - appliedGain_) / float(ramp);
    for (size_t frame = 0; frame < frames; ++frame) {
        gain = frame < ramp ? appliedGain_ + step * float(frame + 1) : target;
        for (size_t channel = 0; channel < channels; ++channel) {
            size_t at = frame * channels + channel;
            chunk[at] = gain >= 1.0f ? from[at] : int16_t(float(from[at]) * gain);
        }
    }
    rampTarget_ = target;
}

// The sink took the first frames of the chunk: they are written, kept for
// playing again, and counted unless they were counted before.
void AudioOutputQueue::taken(size_t frames) {
    if (frames == 0) return;
    size_t channels = size_t(std::max(1, sinkFormat_.channels));
    const int16_t* from = pending_.data() + pendingAt_;
    written_.insert(written_.end(), from, from + frames * channels);
    size_t kept = size_t(sinkFormat_.sampleRate) * kKeptMilliseconds / 1000 * channels;
    if (written_.size() > 2 * kept) written_.erase(written_.begin(), written_.end() - long(kept));
    pendingAt_ += frames * channels;
    size_t recounted = std::min(frames, uncounted_);
    uncounted_ -= recounted;
    framesPlayed_ += double(frames - recounted) * format_.sampleRate / sinkFormat_.sampleRate;
    size_t ramp = size_t(std::max(1, sinkFormat_.sampleRate * kRampMilliseconds / 1000));
    appliedGain_ = frames >= ramp ? rampTarget_
                                  : appliedGain_ + (rampTarget_ - appliedGain_) * float(frames) / float(ramp);
    deviceTook_ = true;
}

// What the sink dropped unheard is written again first.
void AudioOutputQueue::replayUnheard(size_t frames) {
    size_t channels = size_t(std::max(1, sinkFormat_.channels));
    size_t replay = std::min(frames, written_.size() / channels) * channels;
    if (replay == 0) return;
    std::vector<int16_t> again(written_.end() - long(replay), written_.end());
    written_.resize(written_.size() - replay);
    again.insert(again.end(), pending_.begin() + long(pendingAt_), pending_.end());
    pending_ = std::move(again);
    pendingAt_ = 0;
    uncounted_ += replay / channels;
}

void AudioOutputQueue::forgetHeldAudio() {
    pending_.clear();
    pendingAt_ = 0;
    uncounted_ = 0;
    written_.clear();
}

}  // namespace hv
