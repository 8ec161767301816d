#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "Classes/localplayer/StreamReader.h"
#include "Platform/Audio/AudioFileStream.h"
#include "Platform/Audio/AudioFormat.h"
#include "Platform/Audio/AudioOutputQueue.h"
#include "Platform/Foundation/BackgroundExecution.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Net/ReadStream.h"
#include "Platform/Net/SocketStreamPairDelegate.h"

namespace hv {

extern const char* const ASStatusChangedNotification;

// Plays one audio stream of the music server: on a thread of its own with
// its own run loop it connects to the host and port, sends the request the
// server prescribed, skips the response header and hands the audio bytes to
// its reader, whose packets fill a ring of 24 output buffers of an
// AudioOutputQueue. Once 23 are queued the queue is primed and "Buffered" is
// posted; the client then starts it, at once or at a host time. Every change
// of state is posted as "ASStatusChangedNotification" on the main thread
// (userInfo "state": the state it changed to; "error": the stream's error
// code, so that the idle state after a failure tells it from an end).
//
// Threads: control and queries on the main thread; the streaming thread runs
// the connection, the readers and the packet path; the queue's thread
// returns buffers and reports its running state. The state is guarded by a
// recursive lock; the ring by a mutex and a condition whose waits are
// bounded, and which every stop signals.
class AudioStreamer : private SocketStreamPairDelegate {
public:
    enum State : int {
        StreamerIdle = 0,
        StreamerStarting = 1,
        StreamerWaitingForData = 2,
        StreamerFlushing = 3,
        StreamerPlaying = 5,
        StreamerRebuffering = 6,
        StreamerStopping = 7,
        StreamerStopped = 8,
        StreamerPaused = 9,
        StreamerPrimed = 10,
    };
    enum StopReason : int {
        StopReasonNone = 0,
        StopReasonEndOfStream = 1,
        StopReasonRequested = 2,
        StopReasonError = 3,
        StopReasonTemporary = 4,
    };
    enum ErrorCode : int {
        AS_NO_ERROR = 0,
        AS_NETWORK_CONNECTION_FAILED = 1,
        AS_FILE_STREAM_GET_PROPERTY_FAILED = 2,
        AS_FILE_STREAM_SEEK_FAILED = 3,
        AS_FILE_STREAM_PARSE_BYTES_FAILED = 4,
        AS_FILE_STREAM_OPEN_FAILED = 5,
        AS_FILE_STREAM_CLOSE_FAILED = 6,
        AS_AUDIO_DATA_NOT_FOUND = 7,
        AS_AUDIO_QUEUE_CREATION_FAILED = 8,
        AS_AUDIO_QUEUE_BUFFER_ALLOCATION_FAILED = 9,
        AS_AUDIO_QUEUE_ENQUEUE_FAILED = 10,
        AS_AUDIO_QUEUE_ADD_LISTENER_FAILED = 11,
        AS_AUDIO_QUEUE_REMOVE_LISTENER_FAILED = 12,
        AS_AUDIO_QUEUE_START_FAILED = 13,
        AS_AUDIO_QUEUE_PAUSE_FAILED = 14,
        AS_AUDIO_QUEUE_BUFFER_MISMATCH = 15,
        AS_AUDIO_QUEUE_DISPOSE_FAILED = 16,
        AS_AUDIO_QUEUE_STOP_FAILED = 17,
        AS_AUDIO_QUEUE_FLUSH_FAILED = 18,
        AS_AUDIO_STREAMER_FAILED = 19,
        AS_GET_AUDIO_TIME_FAILED = 20,
        AS_AUDIO_BUFFER_TOO_SMALL = 21,
        AS_FLAC_DECODING_FAILED = 22,
    };
    static constexpr int kNumAQBufs = 24;
    static constexpr int kNumAQBufsToStart = 23;
    static constexpr int kAQMaxPacketDescs = 512;
    static constexpr uint32_t kAQDefaultBufSize = 2048;
    // What a reader takes from the connection at a time: whatever has come,
    // up to this, in one call.
    static constexpr size_t kNetworkReadSize = 65536;
    // How long the connect and the request's send may take, on
    // Clock::shared(): a host that has not taken the request by then is one
    // the stream cannot reach.
    static constexpr TimeInterval kRequestWait = 1.0;

    AudioStreamer();
    AudioStreamer(std::string host, int port);
    // Stops (waiting for the streaming thread) first.
    ~AudioStreamer() override;
    AudioStreamer(const AudioStreamer&) = delete;
    AudioStreamer& operator=(const AudioStreamer&) = delete;

    const std::string& host() const { return host_; }
    void setHost(std::string host) { host_ = std::move(host); }
    int port() const { return port_; }
    void setPort(int port) { port_ = port; }
    const std::string& request() const { return request_; }
    void setRequest(std::string request) { request_ = std::move(request); }
    uint32_t fileTypeHint() const { return fileTypeHint_; }
    void setFileTypeHint(uint32_t hint) { fileTypeHint_ = hint; }
    int errorCode() const;
    void setErrorCode(int code);
    uint32_t bitRate() const { return bitRate_; }
    void setBitRate(uint32_t bitRate) { bitRate_ = bitRate; }
    // Header dictionaries offered to the client; the streamer itself leaves
    // both empty (the response header is skipped, not kept).
    using HeaderFields = std::map<std::string, std::string>;
    const HeaderFields& httpHeaders() const { return httpHeaders_; }
    const HeaderFields& serverHeaders() const { return serverHeaders_; }
    void setServerHeaders(HeaderFields headers) { serverHeaders_ = std::move(headers); }
    // The reader for the next stream (the teardown releases it).
    void setReader(std::unique_ptr<StreamReader> reader);
    // The reader (and file type hint) the format bytes of a stream command
    // choose, for the next stream.
    void createFileReader(std::span<const uint8_t> strmFrame);

    // Control, main thread.
    void start();
    // Returns when the streamer is idle again (within a bounded wait): for
    // the end of a streamer or of the program, never for a screen.
    void stop();
    // Asks the stream to end and returns at once: the streaming thread tears
    // it down, and the idle state is posted as every state is.
    void requestStop();
    // Holds the stream wherever it is, its last buffers after the end of the
    // connection included, until unpause().
    void pause();
    // At a host time of AudioOutputQueue::hostTime(); 0 is at once. A stream
    // whose connection has ended plays out its rest and ends.
    void unpause(uint64_t hostTime = 0);
    // Starts a primed stream at a host time of AudioOutputQueue::hostTime();
    // 0 is at once. In any other state it does nothing.
    void playBufferWithTime(uint64_t hostTime);
    void setVolume(int percent);
    // Drops what a playing queue holds and waits for data again (state 2);
    // the ring starts over from its first buffer.
    void resetBuffer();
    // Ends the background task a stopped stream began (see
    // handleRunningChange); the client calls it when it discards the streamer.
    void killTask();

    // Queries.
    int state() const;
    bool isPlaying() const { return state_ == StreamerPlaying; }
    bool isPaused() const { return state_ == StreamerPaused; }
    bool isStopped() const { return state_ == StreamerStopped; }
    bool isIdle() const { return state_ == StreamerIdle; }
    bool isError() const;
    // The connection has ended and the queue plays out what it holds.
    bool isPlayingOut() const;
    bool isFinishing() const;
    bool isWaiting() const;
    bool runLoopShouldExit() const;
    // Seconds played of the stream: the queue's time while it plays, pauses
    // or plays out the stream's end; once it has stopped, the time it
    // stopped at (a stream that played to its end keeps it until the next
    // stream plays; any other end clears it).
    double progress();
    static std::string stringForErrorCode(int code);
    int networkBufferSize() const;
    unsigned audioBufferSize() const;
    int networkBufferFillSize() const;
    unsigned audioBufferFillSize() const;
    unsigned bytesReceived() const;
    // The stream's bytes the connection has brought so far, its response
    // header aside; kept after the stream's end until the next one starts.
    uint64_t streamBytesReceived() const;
    double calculatedBitRate() const;
    double duration() const;

    // For the readers, on the streaming thread.
    void setAudioDescription(const AudioStreamBasicDescription& description);
    void handleAudioPackets(const uint8_t* data, uint32_t numberBytes, uint32_t numberPackets,
                            const AudioStreamPacketDescription* packetDescriptions);
    // Bytes for the stream parser of the type hint (opened for the first).
    void writeToAudioFileStream(const uint8_t* data, uint32_t length);
    void failWithErrorCode(int code);
    // The lock readers take around their reads of the connection.
    std::recursive_mutex& lock() const { return lock_; }

    // The process-wide receiver of audio-session interruptions: the most
    // recently started streamer, cleared when it goes.
    static AudioStreamer* interruptionTarget();
    void handleInterruptionChangeToState(uint32_t state);

protected:
    // On the streaming thread, under the lock: opens what the audio comes
    // from (a connection begins to connect, and its request is sent once
    // the lock is let go); false when it cannot.
    virtual bool openReadStream();
    // On the streaming thread, at every turn of its loop.
    virtual void checkSeek() {}
    // How much a reader takes from the stream at a time.
    virtual size_t readSize() const { return kNetworkReadSize; }
    // Reads the audio from a stream without a response header (a file),
    // whose events the refinement hands to handleInputEvent.
    void readFrom(std::unique_ptr<ReadStream> stream);
    void handleInputEvent(StreamEvent event);
    // For reading again from another place: the stream and the queue go
    // with what they hold, and the streamer waits for data again (state 2),
    // its progress counting from `seconds`. Not under the lock.
    void restartAt(double seconds);
    StreamReader* reader() const { return reader_.get(); }
    void setFileLength(int64_t length) { fileLength_ = length; }

private:
    void setState(int state);
    void startThread();
    void startInternal();
    bool sendRequest();
    bool writeRequest(SocketStreamPair& pair);
    void replayHeldEvents();
    void teardown();
    void runStreamingLoop();
    void handleEvent(SocketStreamPair& pair, StreamSide side, StreamEvent event) override;
    void handleBytesAvailable();
    bool skipResponseHeader();
    void handleEndOfStream();
    void playOutTheRest();
    void countStreamBytes();
    bool timeRuns() const;
    void takeQueueTime();

    // The output half (AudioStreamer+Output.cpp).
    bool openAudioFileStream();
    void handlePropertyChange(AudioFileStream::Property property);
    void chooseFromFormatList();
    bool createQueue(uint32_t numberPackets, uint32_t numberBytes);
    uint32_t pcmBufferSize() const;
    uint32_t compressedBufferSize(uint32_t numberPackets, uint32_t numberBytes);
    void copyCompressedPackets(const uint8_t* data, uint32_t numberPackets,
                               const AudioStreamPacketDescription* packetDescriptions);
    void copyPcm(const uint8_t* data, uint32_t numberBytes);
    void enqueueBuffer();
    void startDecision();
    void primeQueue();
    void waitForFreeBuffer();
    void handleBufferComplete(AudioQueueBuffer* buffer);
    void handleRunningChange();
    void endBackgroundTask();
    void beginBackgroundTaskUntilNextStream();
    void signalBufferWaiters();
    void emptyRing();
    void retireQueue();

    std::string host_;
    int port_ = 0;
    std::string request_;
    uint32_t fileTypeHint_ = 0;
    std::unique_ptr<StreamReader> reader_;
    uint32_t bitRate_ = 0;
    HeaderFields httpHeaders_;
    HeaderFields serverHeaders_;

    mutable std::recursive_mutex lock_;
    std::atomic<int> state_{StreamerIdle};
    // Told when the state becomes idle, for stop() to wait on.
    std::mutex idleMutex_;
    std::condition_variable idleReached_;
    int stopReason_ = StopReasonNone;
    int errorCode_ = AS_NO_ERROR;
    int err_ = 0;
    std::thread internalThread_;
    std::unique_ptr<ReadStream> stream_;
    // The connection's request is still to be sent: its events wait. The
    // streaming thread's alone, as is the stream.
    bool sendingRequest_ = false;
    std::vector<StreamEvent> heldEvents_;
    bool headersParsed_ = false;
    std::string headerBytes_;
    uint64_t streamBytesReceived_ = 0;
    // The connection has ended while the queue waited for its start or was
    // paused: what it holds is the rest of the stream, played out once it runs.
    bool endOfStream_ = false;
    // Paused by an interruption, not by the user: only then does the
    // interruption's end resume. Main thread.
    bool pausedByInterruption_ = false;
    // Held from a stream's stop until the next stream plays, so that the
    // application goes on between two streams in the background.
    BackgroundExecution::TaskIdentifier bgTaskId_ = BackgroundExecution::InvalidTask;

    // The output half.
    std::unique_ptr<AudioFileStream> audioFileStream_;
    std::unique_ptr<AudioOutputQueue> audioQueue_;
    // Queues stopped by an error wait here for the teardown, which disposes
    // of them outside the lock their thread's reports take.
    std::vector<std::unique_ptr<AudioOutputQueue>> retiredQueues_;
    AudioStreamBasicDescription asbd_;
    std::array<AudioQueueBuffer*, kNumAQBufs> audioQueueBuffer_{};
    std::array<AudioStreamPacketDescription, kAQMaxPacketDescs> packetDescs_{};
    uint32_t fillBufferIndex_ = 0;
    uint32_t packetBufferSize_ = 0;
    uint32_t packetsPerBuffer_ = kAQMaxPacketDescs;
    uint32_t bytesFilled_ = 0;
    uint32_t packetsFilled_ = 0;
    uint32_t buffersQueued_ = 0;
    std::array<bool, kNumAQBufs> inuse_{};
    int buffersUsed_ = 0;
    bool discontinuous_ = false;
    mutable std::mutex queueBuffersMutex_;
    std::condition_variable queueBufferReadyCondition_;
    int64_t dataOffset_ = 0;
    int64_t fileLength_ = 0;
    uint64_t audioDataByteCount_ = 0;
    uint64_t processedPacketsCount_ = 0;
    uint64_t processedPacketsSizeTotal_ = 0;
    double seekTime_ = 0;
    double sampleRate_ = 0;
    double packetDuration_ = 0;
    double lastProgress_ = 0;
    // Under queueBuffersMutex_: the bytes each buffer held when it was
    // queued, and the sum of those the queue holds now (queued, not played).
    std::array<uint32_t, kNumAQBufs> bufferSize_{};
    uint32_t audioBufferSizeUsed_ = 0;
    uint32_t bytesReceived_ = 0;
    float currentVolume_ = -1.0f;
};

}  // namespace hv
