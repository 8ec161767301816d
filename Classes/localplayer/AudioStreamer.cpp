#include "Classes/localplayer/AudioStreamer.h"

#include <chrono>
#include <limits>
#include <string_view>

#include "Classes/localplayer/StreamFormat.h"
#include "Platform/Audio/AudioSession.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TextCase.h"
#include "Platform/Foundation/TimerEvent.h"
#include "Platform/Net/SocketReadStream.h"

namespace hv {

const char* const ASStatusChangedNotification = "ASStatusChangedNotification";

namespace {

constexpr TimeInterval kRunLoopSlice = 0.25;
constexpr TimeInterval kNoTimeLimit = std::numeric_limits<TimeInterval>::infinity();
// How long stop() waits for the streaming thread; it notices a stop within
// one run-loop slice, so this only bounds a thread that is stuck.
constexpr auto kStopWait = std::chrono::seconds(5);
// A response header longer than this is no audio server's.
constexpr size_t kMaxHeaderLength = 16384;

std::mutex& targetMutex() {
    static std::mutex mutex;
    return mutex;
}

AudioStreamer*& target() {
    static AudioStreamer* current = nullptr;
    return current;
}

// Both spellings of the metadata request become a refusal: the player
// cannot take metadata in the audio.
std::string withoutMetadataRequest(std::string request) {
    for (std::string_view from : {"icy-metadata:1", "icy-metadata: 1"}) {
        std::string lower = lowercased(request);
        size_t at = 0;
        while ((at = lower.find(from, at)) != std::string::npos) {
            request.replace(at, from.size(), "Icy-MetaData: 0");
            lower.replace(at, from.size(), "icy-metadata: 0");
            at += std::string_view("Icy-MetaData: 0").size();
        }
    }
    return request;
}

// The status of a response's first line ("HTTP/1.0 200 OK", "ICY 200 OK");
// 0 when it has none.
int responseStatus(const std::string& header) {
    size_t space = header.find(' ');
    if (space == std::string::npos || space + 4 > header.size()) return 0;
    int status = 0;
    for (size_t i = space + 1; i < space + 4; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(header[i]))) return 0;
        status = status * 10 + (header[i] - '0');
    }
    return status;
}

}  // namespace

AudioStreamer::AudioStreamer() = default;

AudioStreamer::AudioStreamer(std::string host, int port) : host_(std::move(host)), port_(port) {}

AudioStreamer::~AudioStreamer() {
    stop();
    if (internalThread_.joinable()) internalThread_.join();
    // Its expiry handler would find the streamer gone.
    endBackgroundTask();
    std::lock_guard lock(targetMutex());
    if (target() == this) target() = nullptr;
}

AudioStreamer* AudioStreamer::interruptionTarget() {
    std::lock_guard lock(targetMutex());
    return target();
}

int AudioStreamer::errorCode() const {
    std::lock_guard lock(lock_);
    return errorCode_;
}

void AudioStreamer::setErrorCode(int code) {
    std::lock_guard lock(lock_);
    errorCode_ = code;
}

void AudioStreamer::setReader(std::unique_ptr<StreamReader> reader) {
    std::lock_guard lock(lock_);
    reader_ = std::move(reader);
}

void AudioStreamer::createFileReader(std::span<const uint8_t> strmFrame) {
    std::lock_guard lock(lock_);
    // The running stream's reader is in use on the streaming thread.
    if (state_ != StreamerIdle) {
        HVLog("A running stream keeps its reader");
        return;
    }
    reader_ = StreamFormat::fromStrmFrame(strmFrame).createReader(fileTypeHint_);
}

std::string AudioStreamer::stringForErrorCode(int code) {
    static const char* const texts[] = {
        "No error.",
        "Network connection failed",
        "File stream get property failed.",
        "File stream seek failed.",
        "Parse bytes failed.",
        "Open audio file stream failed.",
        "Close audio file stream failed.",
        "No audio data found.",
        "Audio queue creation failed.",
        "Audio buffer allocation failed.",
        "Queueing of audio buffer failed.",
        "Audio queue add listener failed.",
        "Audio queue remove listener failed.",
        "Audio queue start failed.",
        "Audio queue dispose failed.",
        "Audio queue buffers don't match.",
        "Audio queue dispose failed.",
        "Audio queue stop failed.",
        "Audio queue flush failed.",
        "Audio playback failed",
        "Audio queue get current time failed.",
        "Audio packets are larger than kAQDefaultBufSize.",
        "Flac stream failed decoding.",
    };
    if (code < 0 || code > AS_FLAC_DECODING_FAILED) return "Audio playback failed";
    return texts[code];
}

// ----- State

int AudioStreamer::state() const {
    std::lock_guard lock(lock_);
    return state_;
}

void AudioStreamer::setState(int state) {
    std::lock_guard lock(lock_);
    if (state_ == state) return;
    state_ = state;
    if (state == StreamerStopping || state == StreamerStopped) signalBufferWaiters();
    if (state == StreamerIdle) {
        std::lock_guard idle(idleMutex_);
        idleReached_.notify_all();
    }
    NotificationCenter::defaultCenter().postOnMain(ASStatusChangedNotification, this,
                                                   Value::dictionary({{"state", Value(state)}, {"error", Value(errorCode_)}}));
}

bool AudioStreamer::isError() const {
    std::lock_guard lock(lock_);
    return (state_ == StreamerStopping || state_ == StreamerStopped) && stopReason_ == StopReasonError;
}

bool AudioStreamer::isPlayingOut() const {
    std::lock_guard lock(lock_);
    return state_ == StreamerStopping && stopReason_ == StopReasonEndOfStream;
}

bool AudioStreamer::isFinishing() const {
    std::lock_guard lock(lock_);
    bool finishing = (errorCode_ != AS_NO_ERROR && state_ != StreamerIdle) ||
                     ((state_ == StreamerStopping || state_ == StreamerStopped) && stopReason_ != StopReasonTemporary);
    if (finishing) HVLog("Think I am finishing");
    return finishing;
}

bool AudioStreamer::isWaiting() const {
    std::lock_guard lock(lock_);
    int state = state_;
    return isFinishing() || state == StreamerStarting || state == StreamerWaitingForData ||
           state == StreamerRebuffering || state == StreamerPrimed;
}

bool AudioStreamer::runLoopShouldExit() const {
    std::lock_guard lock(lock_);
    return errorCode_ != AS_NO_ERROR || (state_ == StreamerStopped && stopReason_ != StopReasonTemporary);
}

void AudioStreamer::failWithErrorCode(int code) {
    std::lock_guard lock(lock_);
    if (errorCode_ != AS_NO_ERROR) return;
    errorCode_ = code;
    if (err_ != 0) {
        HVLog("%s err: %c%c%c%c %d\n", stringForErrorCode(code).c_str(), char(err_ >> 24), char(err_ >> 16),
              char(err_ >> 8), char(err_), err_);
    } else {
        HVLog("%s", stringForErrorCode(code).c_str());
    }
    int state = state_;
    if (state == StreamerWaitingForData || state == StreamerPlaying || state == StreamerRebuffering ||
        state == StreamerPaused || state == StreamerPrimed) {
        stopReason_ = StopReasonError;
        setState(StreamerStopping);
        retireQueue();
    }
}

// ----- Control

void AudioStreamer::start() {
    if (errorCode() != AS_NO_ERROR) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::lock_guard lock(lock_);
    if (state_ != StreamerIdle) return;
    setState(StreamerStarting);
    HVLog("Starting internal thread... : %i", int(state_));
    startThread();
}

void AudioStreamer::startThread() {
    // The previous stream's thread has torn down (the state is idle); it
    // only has to return.
    if (internalThread_.joinable()) internalThread_.join();
    internalThread_ = std::thread([this] { startInternal(); });
}

void AudioStreamer::stop() {
    requestStop();
    std::unique_lock idle(idleMutex_);
    if (state_ == StreamerIdle) return;
    HVLog("Waiting for init");
    if (!idleReached_.wait_for(idle, kStopWait, [&] { return state_ == StreamerIdle; }))
        HVLog("The audio stream did not stop in time");
}

void AudioStreamer::requestStop() {
    std::lock_guard lock(lock_);
    int state = state_;
    bool queueActive = state == StreamerPlaying || state == StreamerRebuffering || state == StreamerPaused ||
                       state == StreamerPrimed;
    if (audioQueue_ && queueActive) {
        bool running = audioQueue_->isRunning();
        HVLog("In the stop method- setting state to stopping - have queue");
        setState(StreamerStopping);
        stopReason_ = StopReasonRequested;
        if (running) {
            err_ = audioQueue_->stop(true);
            if (err_ != 0) failWithErrorCode(AS_AUDIO_QUEUE_STOP_FAILED);
        } else {
            setState(StreamerStopped);
        }
    } else if (state != StreamerIdle) {
        HVLog("In the stop method- setting state to stopping - do not have queue");
        setState(StreamerStopped);
        stopReason_ = StopReasonRequested;
    }
}

void AudioStreamer::pause() {
    std::lock_guard lock(lock_);
    bool underWay = state_ == StreamerPlaying || state_ == StreamerRebuffering || isPlayingOut();
    if (!underWay || !audioQueue_) return;
    err_ = audioQueue_->pause();
    if (err_ != 0) {
        failWithErrorCode(AS_AUDIO_QUEUE_PAUSE_FAILED);
        return;
    }
    setState(StreamerPaused);
}

void AudioStreamer::unpause(uint64_t hostTime) {
    std::lock_guard lock(lock_);
    if (state_ != StreamerPaused || !audioQueue_) return;
    err_ = audioQueue_->start(hostTime);
    if (err_ != 0) {
        failWithErrorCode(AS_AUDIO_QUEUE_PAUSE_FAILED);
        return;
    }
    setState(StreamerPlaying);
    if (endOfStream_) playOutTheRest();
}

// Only a primed stream starts: a client's start on a "Buffered" that came
// after its stop finds the streamer idle, and no stream starts again by
// itself (its reader is gone with it, so it would never play or end).
void AudioStreamer::playBufferWithTime(uint64_t hostTime) {
    std::lock_guard lock(lock_);
    if (state_ == StreamerPrimed && audioQueue_) {
        err_ = audioQueue_->start(hostTime == 0 ? AudioOutputQueue::hostTime() : hostTime);
        if (err_ != 0) failWithErrorCode(AS_AUDIO_QUEUE_START_FAILED);
    }
}

void AudioStreamer::handleInterruptionChangeToState(uint32_t state) {
    if (state == AudioSession::BeginInterruption) {
        bool wasPaused = isPaused();
        pause();
        pausedByInterruption_ = !wasPaused && isPaused();
    } else if (state == AudioSession::EndInterruption) {
        AudioSession::setActive(true);
        if (pausedByInterruption_) unpause();
        pausedByInterruption_ = false;
    }
}

double AudioStreamer::progress() {
    std::lock_guard lock(lock_);
    if (timeRuns()) takeQueueTime();
    return lastProgress_;
}

// Under the lock: the queue's time is the stream's while it plays, waits for
// more, is paused, or plays out the end of a stream that has all come.
bool AudioStreamer::timeRuns() const {
    int state = state_;
    bool counted =
        state == StreamerPlaying || state == StreamerRebuffering || state == StreamerPaused || isPlayingOut();
    return counted && sampleRate_ > 0 && audioQueue_ && errorCode_ == AS_NO_ERROR;
}

void AudioStreamer::takeQueueTime() {
    double sampleTime = 0;
    err_ = audioQueue_->currentTime(&sampleTime);
    if (err_ == AudioOutputQueue::Stopped) return;
    if (err_ != 0) {
        failWithErrorCode(AS_GET_AUDIO_TIME_FAILED);
        return;
    }
    lastProgress_ = std::max(0.0, seekTime_ + sampleTime / sampleRate_);
}

// ----- The streaming thread

void AudioStreamer::startInternal() {
    bool opened = false;
    {
        std::lock_guard lock(lock_);
        {
            std::lock_guard buffers(queueBuffersMutex_);
            bufferSize_.fill(0);
            audioBufferSizeUsed_ = 0;
        }
        streamBytesReceived_ = 0;
        if (state_ != StreamerStarting) {
            if (state_ != StreamerStopping && state_ != StreamerStopped) {
                HVLog("### Not starting audio thread. State code is: %ld", long(state_));
            }
            // Stopped before it began: no time of the last stream stands.
            lastProgress_ = 0;
            setState(StreamerIdle);
            return;
        }
        AudioSession::initialize([](uint32_t interruption) {
            if (AudioStreamer* streamer = interruptionTarget()) streamer->handleInterruptionChangeToState(interruption);
        });
        AudioSession::setCategoryMediaPlayback();
        AudioSession::setActive(true);
        {
            std::lock_guard targetLock(targetMutex());
            target() = this;
        }
        opened = openReadStream();
    }
    opened = opened && sendRequest();
    {
        std::lock_guard lock(lock_);
        // A stream that never reached its server failed, unless it was
        // stopped meanwhile.
        if (!opened && (state_ == StreamerStarting || state_ == StreamerWaitingForData))
            failWithErrorCode(AS_NETWORK_CONNECTION_FAILED);
    }
    if (opened) {
        replayHeldEvents();
        runStreamingLoop();
    }
    teardown();
}

void AudioStreamer::runStreamingLoop() {
    RunLoop& loop = RunLoop::current();
    do {
        checkSeek();
        loop.runOnce(kRunLoopSlice);
        int used;
        {
            std::lock_guard buffers(queueBuffersMutex_);
            used = buffersUsed_;
        }
        std::lock_guard lock(lock_);
        if (used == 0 && state_ == StreamerPlaying && audioQueue_) {
            // Played everything it had: wait for enough buffers again.
            err_ = audioQueue_->pause();
            if (err_ != 0) {
                failWithErrorCode(AS_AUDIO_QUEUE_PAUSE_FAILED);
                break;
            }
            setState(StreamerRebuffering);
        }
    } while (!runLoopShouldExit());
}

void AudioStreamer::teardown() {
    std::unique_ptr<ReadStream> stream;
    std::unique_ptr<AudioOutputQueue> queue;
    std::vector<std::unique_ptr<AudioOutputQueue>> retired;
    {
        std::lock_guard lock(lock_);
        stream = std::move(stream_);
        if (stream) stream->close();
        audioFileStream_.reset();
        queue = std::move(audioQueue_);
        retired = std::move(retiredQueues_);
    }
    // The queues' threads report to this streamer under its lock: they are
    // joined outside it.
    if (queue) queue->stop(true);
    queue.reset();
    retired.clear();
    stream.reset();
    RunLoop::current().discardPending();
    std::lock_guard lock(lock_);
    // A stream that was replaced ends while its successor plays.
    if (interruptionTarget() == this) AudioSession::setActive(false);
    emptyRing();
    bytesReceived_ = 0;
    bool playedToItsEnd = stopReason_ == StopReasonEndOfStream && errorCode_ == AS_NO_ERROR;
    if (!playedToItsEnd) lastProgress_ = 0;
    sampleRate_ = 0;
    stopReason_ = StopReasonNone;
    reader_.reset();
    // Last: a stop that waits for the idle state finds the thread ending.
    setState(StreamerIdle);
    errorCode_ = AS_NO_ERROR;
}

// The connect only begins here; sendRequest waits for it.
bool AudioStreamer::openReadStream() {
    std::lock_guard lock(lock_);
    if (host_.empty() || port_ == 0 || request_.empty()) return false;
    auto connection = std::make_unique<SocketReadStream>(std::make_unique<SocketStreamPair>(host_, port_));
    SocketStreamPair& pair = connection->pair();
    pair.setReadAhead(kNetworkReadSize);
    stream_ = std::move(connection);
    pair.setDelegate(this);
    setState(StreamerWaitingForData);
    pair.open();
    headersParsed_ = false;
    headerBytes_.clear();
    sendingRequest_ = true;
    return true;
}

void AudioStreamer::readFrom(std::unique_ptr<ReadStream> stream) {
    std::lock_guard lock(lock_);
    stream_ = std::move(stream);
    setState(StreamerWaitingForData);
    headersParsed_ = true;
}

void AudioStreamer::restartAt(double seconds) {
    std::unique_ptr<ReadStream> stream;
    std::unique_ptr<AudioOutputQueue> queue;
    {
        std::lock_guard lock(lock_);
        stream = std::move(stream_);
        if (stream) stream->close();
        queue = std::move(audioQueue_);
        // The parser starts afresh at the new place.
        audioFileStream_.reset();
        setState(StreamerWaitingForData);
    }
    // The old queue goes with what it holds, outside the lock its thread's
    // reports take; the next audio makes a new one, and the ring starts over.
    if (queue) queue->stop(true);
    queue.reset();
    std::lock_guard lock(lock_);
    emptyRing();
    stopReason_ = StopReasonNone;
    seekTime_ = seconds;
    lastProgress_ = seconds;
}

void AudioStreamer::replayHeldEvents() {
    std::vector<StreamEvent> held = std::move(heldEvents_);
    heldEvents_.clear();
    for (StreamEvent event : held) {
        if (stream_) handleInputEvent(event);
    }
}

// Without the lock: the connect and the request's send take as long as the
// host makes them, and the main thread's queries and stops must not wait
// for that. The whole request is written within kRequestWait of the clock,
// or not at all; a stop ends the wait at the loop's next turn. A file has
// no request to send. Events of a connection that fails before the request
// is out are dropped with it.
bool AudioStreamer::sendRequest() {
    if (!sendingRequest_) return true;
    SocketStreamPair& pair = static_cast<SocketReadStream&>(*stream_).pair();
    bool sent = writeRequest(pair);
    sendingRequest_ = false;
    if (sent) return true;
    std::lock_guard lock(lock_);
    stream_.reset();
    heldEvents_.clear();
    return false;
}

bool AudioStreamer::writeRequest(SocketStreamPair& pair) {
    std::string bytes = withoutMetadataRequest(request_);
    RunLoop& loop = RunLoop::current();
    bool timedOut = false;
    TimerEvent requestWait([&] { timedOut = true; }, loop);
    requestWait.schedule(kRequestWait);
    auto writable = [&] {
        StreamStatus status = pair.status(StreamSide::Output);
        return status != StreamStatus::Opening && (status != StreamStatus::Open || pair.hasSpaceAvailable());
    };
    size_t sent = 0;
    while (sent < bytes.size()) {
        loop.runUntil([&] { return writable() || timedOut || runLoopShouldExit(); }, kNoTimeLimit);
        // The turn that finds the wait over may have found the socket ready
        // too (a busy machine runs the thread late): ready, it was in time.
        if (!writable() || runLoopShouldExit() || pair.status(StreamSide::Output) != StreamStatus::Open) return false;
        long written = pair.write(reinterpret_cast<const uint8_t*>(bytes.data()) + sent, bytes.size() - sent);
        if (written < 0) return false;
        sent += size_t(written);
    }
    return true;
}

void AudioStreamer::handleEvent(SocketStreamPair& pair, StreamSide side, StreamEvent event) {
    auto* connection = dynamic_cast<SocketReadStream*>(stream_.get());
    if (!connection || &pair != &connection->pair()) return;
    if (sendingRequest_) {
        // Bytes or the end that come before the request is out are handled
        // once it is.
        if (side == StreamSide::Input && event != StreamEvent::ErrorOccurred) heldEvents_.push_back(event);
        return;
    }
    // Only the reading side's failure ends the audio.
    if (event == StreamEvent::ErrorOccurred && side != StreamSide::Input) return;
    handleInputEvent(event);
}

void AudioStreamer::handleInputEvent(StreamEvent event) {
    switch (event) {
    case StreamEvent::HasBytesAvailable:
        handleBytesAvailable();
        break;
    case StreamEvent::EndEncountered:
        handleEndOfStream();
        break;
    case StreamEvent::ErrorOccurred:
        failWithErrorCode(AS_AUDIO_DATA_NOT_FOUND);
        break;
    case StreamEvent::OpenCompleted:
    case StreamEvent::HasSpaceAvailable:
        break;
    }
}

void AudioStreamer::handleBytesAvailable() {
    if (!headersParsed_) {
        skipResponseHeader();
        return;
    }
    StreamReader* reader;
    {
        std::lock_guard lock(lock_);
        if (isFinishing() || !reader_) return;
        reader = reader_.get();
    }
    // A parser that cannot be opened fails the stream before any byte is read.
    if (reader->needsFileReader() && !openAudioFileStream()) return;
    reader->readFromStream(*stream_, readSize(), *this);
    countStreamBytes();
}

void AudioStreamer::countStreamBytes() {
    std::lock_guard lock(lock_);
    if (auto* connection = dynamic_cast<SocketReadStream*>(stream_.get()))
        streamBytesReceived_ = connection->bytesRead() - headerBytes_.size();
}

// Reads the response header byte by byte up to its blank line, so that the
// first audio byte is left for the reader. A refusal (a status other than
// 2xx) or a header no server sends is an error, not audio.
bool AudioStreamer::skipResponseHeader() {
    uint8_t byte;
    long got;
    while ((got = stream_->read(&byte, 1)) == 1) {
        headerBytes_.push_back(char(byte));
        if (headerBytes_.size() > kMaxHeaderLength) {
            failWithErrorCode(AS_AUDIO_DATA_NOT_FOUND);
            return false;
        }
        if (headerBytes_.ends_with("\r\n\r\n")) {
            int status = responseStatus(headerBytes_);
            if (status < 200 || status > 299) {
                HVLog("The audio stream was refused: %s",
                      logSafe(headerBytes_.substr(0, headerBytes_.find('\r'))).c_str());
                failWithErrorCode(AS_AUDIO_DATA_NOT_FOUND);
                return false;
            }
            headersParsed_ = true;
            return true;
        }
    }
    if (got < 0) failWithErrorCode(AS_AUDIO_DATA_NOT_FOUND);
    return false;
}

void AudioStreamer::handleEndOfStream() {
    StreamReader* reader;
    {
        std::lock_guard lock(lock_);
        reader = isFinishing() ? nullptr : reader_.get();
    }
    if (reader) reader->drainAtEnd(*stream_, *this);
    countStreamBytes();
    bool pending;
    {
        std::lock_guard lock(lock_);
        if (isFinishing()) return;
        pending = bytesFilled_ > 0;
        // Audio that was queued (the last buffer filled exactly) counts as
        // much as audio still pending.
        if (state_ == StreamerWaitingForData && (pending || buffersQueued_ > 0)) setState(StreamerFlushing);
        if (!pending && state_ == StreamerFlushing) primeQueue();
    }
    if (pending) enqueueBuffer();
    std::lock_guard lock(lock_);
    if (state_ == StreamerWaitingForData) {
        failWithErrorCode(AS_AUDIO_DATA_NOT_FOUND);
        return;
    }
    if (isFinishing()) return;
    if (!audioQueue_) {
        setState(StreamerStopped);
        stopReason_ = StopReasonEndOfStream;
        return;
    }
    bool running = audioQueue_->isRunning();
    err_ = audioQueue_->flush();
    if (err_ != 0) {
        failWithErrorCode(AS_AUDIO_QUEUE_FLUSH_FAILED);
        return;
    }
    HVLog("Think I have queue, stopping /EOF");
    HVLog("my state is %i", int(state_));
    HVLog("Running state is : %i", int(running));
    endOfStream_ = true;
    stopReason_ = StopReasonEndOfStream;
    if (state_ == StreamerPrimed || state_ == StreamerPaused) {
        // A short stream waiting for its start, or a paused one (whose queue
        // still counts as running): the rest plays out once the queue runs.
        reader_.reset();
        return;
    }
    if (state_ == StreamerRebuffering) {
        // What is queued is all there will be: play it out.
        audioQueue_->start();
        running = true;
    }
    setState(running ? StreamerStopping : StreamerStopped);
    err_ = audioQueue_->stop(false);
    if (err_ != 0) {
        failWithErrorCode(AS_AUDIO_QUEUE_FLUSH_FAILED);
        return;
    }
    reader_.reset();
}

// The connection has ended and the queue runs: it plays out what it holds
// and then stops, which ends the stream as every stream ends.
void AudioStreamer::playOutTheRest() {
    stopReason_ = StopReasonEndOfStream;
    setState(StreamerStopping);
    err_ = audioQueue_->stop(false);
    if (err_ != 0) failWithErrorCode(AS_AUDIO_QUEUE_FLUSH_FAILED);
}

}  // namespace hv
