// The output half of AudioStreamer: the stream parser's properties, the
// packet path into the ring of output buffers, priming, the queue's buffer
// returns and running reports, volume and the counters of the status reports.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

#include "Classes/localplayer/AudioStreamer.h"
#include "Classes/localplayer/UIDeviceHardware.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"

namespace hv {

namespace {

constexpr auto kBufferWait = std::chrono::seconds(15);
// The producer refills the ring in batches: a full ring wakes it once this
// many buffers are free again (they come back in order), not once per
// buffer played.
constexpr int kRefillBatch = 8;
constexpr uint64_t kBitRateSampleLimit = 5000;
constexpr uint64_t kBitRateMinimumPackets = 50;

}  // namespace

void AudioStreamer::setAudioDescription(const AudioStreamBasicDescription& description) {
    std::lock_guard lock(lock_);
    asbd_ = description;
}

// The parser calls back into the packet path, which takes the lock and may
// wait for a free buffer: it runs outside the lock, and only its failure is
// recorded under it.
void AudioStreamer::writeToAudioFileStream(const uint8_t* data, uint32_t length) {
    if (!openAudioFileStream()) return;
    int status = audioFileStream_->parseBytes({data, length}, discontinuous_);
    if (status == 0) return;
    std::lock_guard lock(lock_);
    err_ = status;
    failWithErrorCode(AS_FILE_STREAM_PARSE_BYTES_FAILED);
}

// The parser of the type hint, opened before the first bytes of a stream (or
// of a new place in it) are written to it. Opening it may load FFmpeg's
// module (the first compressed stream of a run may come before the client's
// early load has ended): it runs without the lock, which the main thread's
// queries take. The parser is the streaming thread's alone.
bool AudioStreamer::openAudioFileStream() {
    if (audioFileStream_) return true;
    int status = 0;
    audioFileStream_ = AudioFileStream::open(
        fileTypeHint_, [this](AudioFileStream::Property property) { handlePropertyChange(property); },
        [this](uint32_t bytes, uint32_t packets, const uint8_t* data, const AudioStreamPacketDescription* descriptions) {
            handleAudioPackets(data, bytes, packets, descriptions);
        },
        &status);
    if (audioFileStream_) return true;
    std::lock_guard lock(lock_);
    err_ = status;
    failWithErrorCode(AS_FILE_STREAM_OPEN_FAILED);
    return false;
}

// ----- Parser properties

void AudioStreamer::handlePropertyChange(AudioFileStream::Property property) {
    std::lock_guard lock(lock_);
    if (isFinishing()) return;
    switch (property) {
    case AudioFileStream::ReadyToProducePackets:
        discontinuous_ = true;
        break;
    case AudioFileStream::AudioDataByteCount:
        err_ = audioFileStream_->audioDataByteCount(&audioDataByteCount_);
        if (err_ != 0) failWithErrorCode(AS_FILE_STREAM_GET_PROPERTY_FAILED);
        fileLength_ = dataOffset_ + int64_t(audioDataByteCount_);
        break;
    case AudioFileStream::DataFormat:
        err_ = audioFileStream_->dataFormat(&asbd_);
        if (err_ != 0) failWithErrorCode(AS_FILE_STREAM_GET_PROPERTY_FAILED);
        break;
    case AudioFileStream::DataOffset:
        err_ = audioFileStream_->dataOffset(&dataOffset_);
        if (err_ != 0) failWithErrorCode(AS_FILE_STREAM_GET_PROPERTY_FAILED);
        if (audioDataByteCount_ != 0) fileLength_ = dataOffset_ + int64_t(audioDataByteCount_);
        break;
    case AudioFileStream::FormatList:
        chooseFromFormatList();
        break;
    default:
        break;
    }
}

// HE-AAC is taken at once; HE-AAC v2 only on a device with armv7.
void AudioStreamer::chooseFromFormatList() {
    std::vector<AudioFormatListItem> list;
    err_ = audioFileStream_->formatList(&list);
    if (err_ != 0) {
        failWithErrorCode(AS_FILE_STREAM_GET_PROPERTY_FAILED);
        return;
    }
    for (const AudioFormatListItem& item : list) {
        bool take = item.format.formatID == kAudioFormatMPEG4AAC_HE ||
                    (item.format.formatID == kAudioFormatMPEG4AAC_HE_V2 &&
                     UIDeviceHardware::platformHasCapability(UIDeviceHardware::CapabilityArmv7));
        if (take) {
            asbd_ = item.format;
            return;
        }
    }
}

// ----- The packet path

void AudioStreamer::handleAudioPackets(const uint8_t* data, uint32_t numberBytes, uint32_t numberPackets,
                                       const AudioStreamPacketDescription* packetDescriptions) {
    bool needsQueue;
    {
        std::lock_guard lock(lock_);
        if (isFinishing()) return;
        discontinuous_ = false;
        needsQueue = !audioQueue_;
    }
    if (needsQueue && !createQueue(numberPackets, numberBytes)) return;
    if (packetDescriptions) {
        copyCompressedPackets(data, numberPackets, packetDescriptions);
    } else {
        copyPcm(data, numberBytes);
    }
}

void AudioStreamer::copyCompressedPackets(const uint8_t* data, uint32_t numberPackets,
                                          const AudioStreamPacketDescription* packetDescriptions) {
    for (uint32_t i = 0; i < numberPackets; ++i) {
        const AudioStreamPacketDescription& packet = packetDescriptions[i];
        uint32_t size = packet.dataByteSize;
        uint32_t offset = uint32_t(packet.startOffset);
        bool needsNewBuffer;
        {
            std::lock_guard lock(lock_);
            if (processedPacketsCount_ < kBitRateSampleLimit) {
                processedPacketsSizeTotal_ += size;
                ++processedPacketsCount_;
            }
            if (isFinishing()) return;
            if (size > packetBufferSize_) failWithErrorCode(AS_AUDIO_BUFFER_TOO_SMALL);
            needsNewBuffer = size > packetBufferSize_ - bytesFilled_;
        }
        if (needsNewBuffer) enqueueBuffer();
        bool full;
        {
            std::lock_guard lock(lock_);
            if (isFinishing() || uint64_t(bytesFilled_) + size > packetBufferSize_) return;
            std::memcpy(audioQueueBuffer_[fillBufferIndex_]->audioData.data() + bytesFilled_, data + offset, size);
            AudioStreamPacketDescription& description = packetDescs_[packetsFilled_];
            description = packet;
            description.startOffset = bytesFilled_;
            ++packetsFilled_;
            bytesFilled_ += size;
            full = packetsFilled_ == packetsPerBuffer_;
        }
        if (full) enqueueBuffer();
    }
}

// PCM goes into the buffers in whole frames, so that no frame is split
// between two buffers (each buffer is played on its own). A buffer is queued
// once full, however many deliveries filled it.
void AudioStreamer::copyPcm(const uint8_t* data, uint32_t numberBytes) {
    uint32_t frame = std::max<uint32_t>(1, asbd_.bytesPerFrame);
    numberBytes -= numberBytes % frame;
    while (numberBytes > 0) {
        bool needsNewBuffer;
        {
            std::lock_guard lock(lock_);
            needsNewBuffer = bytesFilled_ > 0 && packetBufferSize_ - bytesFilled_ < frame;
        }
        if (needsNewBuffer) enqueueBuffer();
        std::lock_guard lock(lock_);
        if (isFinishing()) return;
        uint32_t room = (packetBufferSize_ - bytesFilled_) / frame * frame;
        if (room == 0) {
            failWithErrorCode(AS_AUDIO_BUFFER_TOO_SMALL);
            return;
        }
        uint32_t copy = std::min(numberBytes, room);
        std::memcpy(audioQueueBuffer_[fillBufferIndex_]->audioData.data() + bytesFilled_, data, copy);
        bytesFilled_ += copy;
        packetsFilled_ = 0;
        data += copy;
        numberBytes -= copy;
    }
}

// Making the queue may load FFmpeg's module and opens its decoder: that runs
// without the lock, which the main thread's queries take; the queue made is
// handed over under it. False when the stream goes no further.
bool AudioStreamer::createQueue(uint32_t numberPackets, uint32_t numberBytes) {
    AudioStreamBasicDescription format;
    {
        std::lock_guard lock(lock_);
        format = asbd_;
    }
    int status = 0;
    std::unique_ptr<AudioOutputQueue> queue = AudioOutputQueue::create(
        format, [this](AudioQueueBuffer* buffer) { handleBufferComplete(buffer); }, &status);
    std::vector<uint8_t> cookie;
    if (queue && audioFileStream_ && audioFileStream_->magicCookie(&cookie) == 0) queue->setMagicCookie(cookie);
    std::lock_guard lock(lock_);
    err_ = status;
    if (!queue) {
        failWithErrorCode(AS_AUDIO_QUEUE_CREATION_FAILED);
        return false;
    }
    // Stopped meanwhile, the stream's teardown disposes of it.
    audioQueue_ = std::move(queue);
    if (isFinishing()) return false;
    sampleRate_ = format.sampleRate;
    packetDuration_ = format.sampleRate > 0 ? format.framesPerPacket / format.sampleRate : 0;
    err_ = audioQueue_->addIsRunningListener([this] { handleRunningChange(); });
    if (err_ != 0) {
        failWithErrorCode(AS_AUDIO_QUEUE_ADD_LISTENER_FAILED);
        return false;
    }
    packetBufferSize_ = format.isLinearPCM() ? pcmBufferSize() : compressedBufferSize(numberPackets, numberBytes);
    for (int i = 0; i < kNumAQBufs; ++i) {
        err_ = audioQueue_->allocateBuffer(packetBufferSize_, &audioQueueBuffer_[size_t(i)]);
        if (err_ != 0) {
            failWithErrorCode(AS_AUDIO_QUEUE_BUFFER_ALLOCATION_FAILED);
            return false;
        }
    }
    return true;
}

// A buffer holds the queue's write duration in whole frames, or one block of
// the reader's decoder when that is longer, so that a block is never cut.
// The first delivery says nothing of the rest: Tremor's first is 128 frames.
uint32_t AudioStreamer::pcmBufferSize() const {
    uint32_t frame = std::max<uint32_t>(1, asbd_.bytesPerFrame);
    uint32_t frames = uint32_t(std::ceil(asbd_.sampleRate * AudioOutputQueue::kBufferMilliseconds / 1000));
    if (reader_) frames = std::max(frames, reader_->largestDeliveryFrames());
    return std::max<uint32_t>(1, frames) * frame;
}

// As many packets of the largest size as last the queue's write duration
// (and at least one); a buffer is queued once it holds that many.
uint32_t AudioStreamer::compressedBufferSize(uint32_t numberPackets, uint32_t numberBytes) {
    uint32_t size = audioFileStream_ ? 0 : asbd_.bytesPerPacket;
    if (audioFileStream_ && audioFileStream_->packetSizeUpperBound(&size) != 0) size = 0;
    if (audioFileStream_ && size == 0 && audioFileStream_->maximumPacketSize(&size) != 0) size = 0;
    if (size < numberBytes && size > 0 && numberBytes / size == numberPackets) size = numberBytes;
    if (size == 0) size = kAQDefaultBufSize;
    packetsPerBuffer_ = 1;
    if (packetDuration_ > 0) {
        packetsPerBuffer_ = uint32_t(std::clamp(std::ceil(AudioOutputQueue::kBufferMilliseconds / 1000.0 / packetDuration_),
                                                1.0, double(kAQMaxPacketDescs)));
    }
    return size * packetsPerBuffer_;
}

void AudioStreamer::enqueueBuffer() {
    {
        std::lock_guard lock(lock_);
        if (isFinishing() || !stream_ || !audioQueue_) return;
        AudioQueueBuffer* buffer = audioQueueBuffer_[fillBufferIndex_];
        {
            std::lock_guard buffers(queueBuffersMutex_);
            inuse_[fillBufferIndex_] = true;
            ++buffersUsed_;
            bufferSize_[fillBufferIndex_] = bytesFilled_;
            audioBufferSizeUsed_ += bytesFilled_;
        }
        bytesReceived_ += bytesFilled_;
        buffer->audioDataByteSize = bytesFilled_;
        if (currentVolume_ >= 0 && audioQueue_->setVolume(currentVolume_) != 0) HVLog("Couldnt set volume??");
        err_ = audioQueue_->enqueueBuffer(buffer, std::span(packetDescs_.data(), packetsFilled_));
        if (err_ != 0) {
            failWithErrorCode(AS_AUDIO_QUEUE_ENQUEUE_FAILED);
            return;
        }
        ++buffersQueued_;
        startDecision();
        if (isFinishing()) return;
        fillBufferIndex_ = (fillBufferIndex_ + 1) % kNumAQBufs;
        bytesFilled_ = 0;
        packetsFilled_ = 0;
    }
    waitForFreeBuffer();
}

// Under the lock: primes the queue once 23 buffers wait (or at the end of
// the connection), or restarts a rebuffering one.
void AudioStreamer::startDecision() {
    int used;
    {
        std::lock_guard buffers(queueBuffersMutex_);
        used = buffersUsed_;
    }
    int state = state_;
    bool enough = used >= kNumAQBufsToStart;
    bool go = state == StreamerFlushing ||
              ((state == StreamerWaitingForData || state == StreamerRebuffering) && enough) ||
              (state == StreamerStopped && stopReason_ == StopReasonTemporary && enough);
    if (!go) return;
    if (state == StreamerRebuffering) {
        err_ = audioQueue_->start(AudioOutputQueue::hostTime());
        if (err_ != 0) {
            failWithErrorCode(AS_AUDIO_QUEUE_START_FAILED);
            return;
        }
        setState(StreamerPlaying);
        return;
    }
    primeQueue();
}

void AudioStreamer::primeQueue() {
    if (audioQueue_ && audioQueue_->isRunning()) {
        // It kept running through a reset: it plays what is queued, and no
        // start (hence no running report) will come to leave the primed state.
        setState(StreamerPlaying);
        return;
    }
    err_ = audioQueue_ ? audioQueue_->prime() : AudioOutputQueue::CannotStart;
    if (err_ != 0) {
        failWithErrorCode(AS_AUDIO_QUEUE_START_FAILED);
        return;
    }
    setState(StreamerPrimed);
    RunLoop::main().post([this] { NotificationCenter::defaultCenter().post("Buffered", this); });
}

// The ring is full: wait until playback frees a batch of buffers, the next
// one first, or the streamer stops (every stop signals; each wait is
// bounded besides).
void AudioStreamer::waitForFreeBuffer() {
    std::unique_lock buffers(queueBuffersMutex_);
    while (inuse_[fillBufferIndex_]) {
        int state = state_;
        if (state == StreamerStopping || state == StreamerStopped) break;
        queueBufferReadyCondition_.wait_for(buffers, kBufferWait);
    }
}

void AudioStreamer::signalBufferWaiters() {
    std::lock_guard buffers(queueBuffersMutex_);
    queueBufferReadyCondition_.notify_all();
}

// ----- The queue's thread

// The ring starts over only when the queue holds none of its buffers (after
// the reset, or before any was queued): a buffer the queue still plays is
// never filled again, and buffersUsed keeps counting the buffers in use.
void AudioStreamer::resetBuffer() {
    std::lock_guard lock(lock_);
    if (state_ == StreamerPlaying && audioQueue_) {
        err_ = audioQueue_->reset();
        if (err_ != 0) {
            failWithErrorCode(AS_AUDIO_QUEUE_STOP_FAILED);
            return;
        }
        setState(StreamerWaitingForData);
    }
    std::lock_guard buffers(queueBuffersMutex_);
    if (buffersUsed_ != 0) return;
    fillBufferIndex_ = 0;
    bytesFilled_ = 0;
    packetsFilled_ = 0;
}

void AudioStreamer::handleBufferComplete(AudioQueueBuffer* buffer) {
    std::unique_lock buffers(queueBuffersMutex_);
    auto found = std::find(audioQueueBuffer_.begin(), audioQueueBuffer_.end(), buffer);
    if (found != audioQueueBuffer_.end()) {
        size_t index = size_t(found - audioQueueBuffer_.begin());
        inuse_[index] = false;
        --buffersUsed_;
        audioBufferSizeUsed_ -= bufferSize_[index];
        if (buffersUsed_ <= kNumAQBufs - kRefillBatch) queueBufferReadyCondition_.notify_all();
        return;
    }
    buffers.unlock();
    failWithErrorCode(AS_AUDIO_QUEUE_BUFFER_MISMATCH);
    signalBufferWaiters();
}

void AudioStreamer::handleRunningChange() {
    std::lock_guard lock(lock_);
    if (state_ == StreamerPrimed) {
        HVLog("Ending bg task - playing");
        endBackgroundTask();
        BackgroundExecution::beginReceivingRemoteControlEvents();
        setState(StreamerPlaying);
        if (endOfStream_ && audioQueue_) playOutTheRest();
    } else if (state_ == StreamerStopping || (state_ == StreamerPaused && endOfStream_)) {
        // (Paused: the pause came as the last buffer was played.) A stream
        // played to its end stands at the time it ended.
        if (timeRuns()) takeQueueTime();
        beginBackgroundTaskUntilNextStream();
        setState(StreamerStopped);
    } else {
        HVLog("AudioQueue changed state in unexpected way.");
    }
}

void AudioStreamer::beginBackgroundTaskUntilNextStream() {
    HVLog("Stopping - About to stop existing background task");
    endBackgroundTask();
    HVLog("And then start another one");
    // The platform's time ran out: the task ends, and nothing else changes.
    bgTaskId_ = BackgroundExecution::beginTask([this] { endBackgroundTask(); });
}

void AudioStreamer::endBackgroundTask() {
    std::lock_guard lock(lock_);
    BackgroundExecution::endTask(std::exchange(bgTaskId_, BackgroundExecution::InvalidTask));
}

void AudioStreamer::killTask() {
    HVLog("Releasing and killing bg task");
    endBackgroundTask();
}

// Under the lock, with the queue gone: no buffer is in use, the ring starts
// over from its first buffer, and the stream's end is still to come.
void AudioStreamer::emptyRing() {
    {
        std::lock_guard buffers(queueBuffersMutex_);
        audioQueueBuffer_.fill(nullptr);
        inuse_.fill(false);
        buffersUsed_ = 0;
        bufferSize_.fill(0);
        audioBufferSizeUsed_ = 0;
    }
    fillBufferIndex_ = bytesFilled_ = packetsFilled_ = packetBufferSize_ = 0;
    buffersQueued_ = 0;
    endOfStream_ = false;
}

void AudioStreamer::retireQueue() {
    if (!audioQueue_) return;
    audioQueue_->stop(true);
    retiredQueues_.push_back(std::move(audioQueue_));
}

// ----- Volume and counters

void AudioStreamer::setVolume(int percent) {
    float volume = float(percent) / 100.0f;
    std::lock_guard lock(lock_);
    if (volume == currentVolume_) return;
    currentVolume_ = volume;
    if ((state_ == StreamerPlaying || state_ == StreamerPaused) && audioQueue_ && volume >= 0 &&
        audioQueue_->setVolume(volume) != 0) {
        HVLog("Couldnt set volume??");
    }
}

int AudioStreamer::networkBufferSize() const {
    std::lock_guard lock(lock_);
    return packetBufferSize_ ? int(packetBufferSize_) : int(kAQDefaultBufSize);
}

unsigned AudioStreamer::audioBufferSize() const { return unsigned(kNumAQBufs * networkBufferSize()); }

int AudioStreamer::networkBufferFillSize() const {
    std::lock_guard lock(lock_);
    return int(bytesFilled_);
}

// What the ring holds now: the buffers the queue has not played yet, and the
// one being filled.
unsigned AudioStreamer::audioBufferFillSize() const {
    std::lock_guard lock(lock_);
    std::lock_guard buffers(queueBuffersMutex_);
    return audioBufferSizeUsed_ + bytesFilled_;
}

unsigned AudioStreamer::bytesReceived() const {
    std::lock_guard lock(lock_);
    return bytesReceived_;
}

uint64_t AudioStreamer::streamBytesReceived() const {
    std::lock_guard lock(lock_);
    return streamBytesReceived_;
}

double AudioStreamer::calculatedBitRate() const {
    std::lock_guard lock(lock_);
    if (packetDuration_ != 0 && processedPacketsCount_ > kBitRateMinimumPackets) {
        double averagePacketSize = double(processedPacketsSizeTotal_ / processedPacketsCount_);
        return averagePacketSize * 8 / packetDuration_;
    }
    return bitRate_;
}

double AudioStreamer::duration() const {
    double rate = calculatedBitRate();
    std::lock_guard lock(lock_);
    if (rate == 0 || fileLength_ == 0) return 0;
    return double(fileLength_ - dataOffset_) / (rate / 8);
}

}  // namespace hv
