#include "Platform/Audio/AudioOutputQueue.h"

#include <algorithm>
#include <chrono>

#include "Platform/Audio/AudioSinkTable.h"
#include "Platform/Audio/FFmpegModule.h"
#include "Platform/Audio/PcmConverter.h"
#include "Platform/Foundation/Log.h"

namespace hv {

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

AudioOutputQueue::AudioOutputQueue(const AudioStreamBasicDescription& format, OutputCallback callback,
                                   std::unique_ptr<PacketDecoder> decoder)
    : format_(format), callback_(std::move(callback)), decoder_(std::move(decoder)) {
    thread_ = std::thread([this] { run(); });
}

AudioOutputQueue::~AudioOutputQueue() {
    {
        std::lock_guard lock(mutex_);
        exit_ = true;
        wake_.notify_all();
    }
    interruptSink();
    thread_.join();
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

int AudioOutputQueue::start(uint64_t hostTime) {
    std::lock_guard lock(mutex_);
    started_ = true;
    paused_ = false;
    stopAfterPlayout_ = false;
    playedOut_ = false;
    startAt_ = hostTime;
    if (!running_) framesPlayed_ = 0;
    running_ = true;
    wake_.notify_all();
    return NoErr;
}

// The time stands still from the pause on, as a device's does: a buffer the
// queue's thread is writing meanwhile still goes to the sink, and its frames
// count once the queue starts again.
int AudioOutputQueue::pause() {
    std::lock_guard lock(mutex_);
    if (!paused_) pausedAt_ = framesPlayed_;
    paused_ = true;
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

// Like stop, the buffers come back: the one being played once it is done,
// the dropped ones through the callback before reset returns, so whoever
// counts them sees every buffer free afterwards.
int AudioOutputQueue::reset() {
    std::deque<AudioQueueBuffer*> dropped;
    {
        std::unique_lock lock(mutex_);
        dropped.swap(queued_);
        played_.wait(lock, [&] { return !playing_; });
    }
    for (AudioQueueBuffer* buffer : dropped) callback_(buffer);
    return NoErr;
}

int AudioOutputQueue::flush() { return NoErr; }

int AudioOutputQueue::setVolume(float volume) {
    std::lock_guard lock(mutex_);
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    return NoErr;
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

bool AudioOutputQueue::readyToPlay() const {
    return started_ && !paused_ && hostTime() >= startAt_ && (!queued_.empty() || stopAfterPlayout_);
}

void AudioOutputQueue::run() {
    std::unique_lock lock(mutex_);
    while (!exit_) {
        if (running_ != runningReported_) {
            reportRunning(lock);
            continue;
        }
        if (!readyToPlay()) {
            if (started_ && startAt_ > hostTime()) {
                wake_.wait_for(lock, std::chrono::nanoseconds(startAt_ - hostTime()));
            } else {
                wake_.wait(lock);
            }
            continue;
        }
        if (queued_.empty()) {
            // Played out after a stop: the queue no longer runs.
            stopAfterPlayout_ = false;
            started_ = false;
            playedOut_ = true;
            running_ = false;
            continue;
        }
        AudioQueueBuffer* buffer = queued_.front();
        queued_.pop_front();
        playing_ = true;
        lock.unlock();
        play(buffer);
        lock.lock();
        playing_ = false;
        played_.notify_all();
    }
}

void AudioOutputQueue::reportRunning(std::unique_lock<std::mutex>& lock) {
    runningReported_ = running_;
    std::vector<RunningListener> listeners = listeners_;
    lock.unlock();
    if (sink_ && !runningReported_) sink_->drain();
    for (const auto& listener : listeners) listener();
    lock.lock();
}

void AudioOutputQueue::play(AudioQueueBuffer* buffer) {
    render(buffer);
    callback_(buffer);
}

void AudioOutputQueue::render(const AudioQueueBuffer* buffer) {
    pcm_.clear();
    SinkFormat format;
    std::span<const uint8_t> bytes(buffer->audioData.data(), buffer->audioDataByteSize);
    if (buffer->packetDescriptions.empty()) {
        decoder_->decode(bytes, pcm_, format);
    } else {
        for (const AudioStreamPacketDescription& packet : buffer->packetDescriptions) {
            if (packet.startOffset < 0 || size_t(packet.startOffset) + packet.dataByteSize > bytes.size()) continue;
            decoder_->decode(bytes.subspan(size_t(packet.startOffset), packet.dataByteSize), pcm_, format);
        }
    }
    if (pcm_.empty() || !openSinkFor(format)) return;
    float volume;
    {
        // A stop from here on finds the sink and interrupts it; one that
        // came while it was being opened is seen now.
        std::lock_guard lock(mutex_);
        if (exit_ || !started_) return;
        volume = volume_;
    }
    if (volume < 1.0f) {
        for (int16_t& sample : pcm_) sample = int16_t(float(sample) * volume);
    }
    size_t frames = pcm_.size() / size_t(format.channels);
    bool written = sink_->write(pcm_.data(), frames);
    std::lock_guard lock(mutex_);
    if (!written) sink_.reset();
    framesPlayed_ += double(frames) * format_.sampleRate / format.sampleRate;
}

bool AudioOutputQueue::openSinkFor(const SinkFormat& format) {
    if (sink_ && sinkFormat_.sampleRate == format.sampleRate && sinkFormat_.channels == format.channels) return true;
    std::shared_ptr<AudioSink> sink = AudioSinkTable::openSink(format);
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
    sinkFormat_ = format;
    return sink_ != nullptr;
}

}  // namespace hv
