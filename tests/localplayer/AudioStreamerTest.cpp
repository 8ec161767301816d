#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "AudioStreamerTestSupport.h"
#include "Classes/localplayer/DefaultReader.h"
#include "Classes/localplayer/PCMReader.h"
#include "Platform/Audio/AudioSession.h"
#include "Platform/Foundation/LoadableModule.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/BackgroundExecution.h"
#include "Platform/Net/ReadStream.h"
#include "tests/support/PendingConnectPort.h"

namespace hv {
namespace {

// Hands whole packets of a compressed format to the packet path, as many in
// one delivery as one buffer takes (two packets of 1152 frames last the
// queue's 40 ms): a buffer that fills exactly on its packet count.
class ExactPacketsReader final : public StreamReader {
public:
    bool needsFileReader() const override { return false; }
    void readFromStream(ReadStream& stream, size_t bufferSize, AudioStreamer& streamer) override {
        std::vector<uint8_t> bytes(bufferSize);
        stream.read(bytes.data(), bytes.size());
        if (delivered_) return;
        delivered_ = true;
        AudioStreamBasicDescription format;
        format.sampleRate = 44100;
        format.formatID = kAudioFormatMPEGLayer3;
        format.framesPerPacket = 1152;
        format.channelsPerFrame = 2;
        streamer.setAudioDescription(format);
        std::vector<AudioStreamPacketDescription> packets(2);
        for (size_t i = 0; i < packets.size(); ++i) {
            packets[i].startOffset = int64_t(i * 4);
            packets[i].dataByteSize = 4;
        }
        std::vector<uint8_t> data(packets.size() * 4, 0);
        streamer.handleAudioPackets(data.data(), uint32_t(data.size()), uint32_t(packets.size()), packets.data());
    }

    int64_t getSeekOffset(const std::string&, int) override { return 0; }

private:
    bool delivered_ = false;
};

TEST_F(AudioStreamerTest, APcmStreamPlaysSampleForSampleWithItsStatesOnTheMainThread) {
    std::string pcm = fixture("tone.raw");
    server.setReply(replyWith(pcm));
    startStream(std::make_unique<PCMReader>(kStereo16));
    ASSERT_TRUE(runUntilIdleAgain());
    EXPECT_EQ(states, kPlayedThrough);
    EXPECT_TRUE(onMainThread());
    EXPECT_EQ(buffered, 1);
    EXPECT_EQ(RecordingSink::tape().samples(), samplesOf(pcm));
    EXPECT_EQ(RecordingSink::tape().format().sampleRate, 44100);
}

struct CompressedStream {
    const char* name;
    const char* file;
    uint32_t typeHint;
    std::vector<int> states;
};

void PrintTo(const CompressedStream& row, std::ostream* out) { *out << row.name; }

class AudioStreamerCompressedTest : public AudioStreamerTest, public testing::WithParamInterface<CompressedStream> {};

// The same decoder as ffmpeg's, so the same samples, sample for sample.
TEST_P(AudioStreamerCompressedTest, AParsedStreamPlaysWhatFfmpegDecodesFromTheSameFile) {
    const CompressedStream& stream = GetParam();
    server.setReply(replyWith(fixture(stream.file), 1000));
    startStream(std::make_unique<DefaultReader>(), stream.typeHint);
    ASSERT_TRUE(runUntilIdleAgain());
    EXPECT_EQ(states, stream.states);
    std::vector<int16_t> expected = samplesOf(fixture(std::string(stream.file) + ".raw"));
    std::vector<int16_t> played = RecordingSink::tape().samples();
    ASSERT_EQ(played.size(), expected.size());
    EXPECT_TRUE(played == expected);
}

// The MP4 files hold their index first (AAC) and last (Apple Lossless,
// whose packets all come at the end).
INSTANTIATE_TEST_SUITE_P(
    Formats, AudioStreamerCompressedTest,
    testing::Values(CompressedStream{"MP3", "tone.mp3", AudioFileStream::MP3Type, kPlayedThrough},
                    CompressedStream{"ADTS", "tone.aac", AudioFileStream::AACADTSType, kPlayedThrough},
                    CompressedStream{"AacInMp4", "tone-aac.m4a", AudioFileStream::M4AType, kPlayedThrough},
                    CompressedStream{"AppleLosslessInMp4", "tone-alac.m4a", AudioFileStream::M4AType, kPlayedThrough}),
    [](const auto& info) { return std::string(info.param.name); });

// The same bytes in every run.
std::string noiseOf(size_t length, std::mt19937& generator) {
    std::string bytes(length, '\0');
    for (char& byte : bytes) byte = char(generator() & 0xFF);
    return bytes;
}

// Noise that now and then looks like an MP3 frame.
std::string noise() {
    std::mt19937 generator(20);
    return noiseOf(512 * 1024, generator);
}

// Noise in ADTS frames (AAC LC, 44.1 kHz, stereo) of 100 to 3000 bytes, so
// that frames lie across the reader's buffers.
std::string noiseInAdtsFrames() {
    std::mt19937 generator(20);
    std::string bytes;
    while (bytes.size() < 512 * 1024) {
        size_t length = 100 + generator() % 2900;
        bytes += {'\xFF', '\xF1', '\x50', char(0x80 | length >> 11), char(length >> 3 & 0xFF),
                  char((length & 7) << 5 | 0x1F), '\xFC'};
        bytes += noiseOf(length - 7, generator);
    }
    return bytes;
}

struct NoiseStream {
    const char* name;
    std::function<std::string()> bytes;
    uint32_t typeHint;
};

void PrintTo(const NoiseStream& row, std::ostream* out) { *out << row.name; }

class AudioStreamerNoiseTest : public AudioStreamerTest, public testing::WithParamInterface<NoiseStream> {};

// The parser takes the reader's buffer as it is filled, as many bytes at a
// time as have come: it never reads past the bytes it was given (the
// sanitizer build tells), and the stream ends.
TEST_P(AudioStreamerNoiseTest, NoiseAnnouncedAsAParsedFormatEndsWithoutReadingPastItsBuffers) {
    server.setReply(replyWith(GetParam().bytes()));
    startStream(std::make_unique<DefaultReader>(), GetParam().typeHint);
    ASSERT_TRUE(runUntilIdleAgain());
    EXPECT_EQ(streamer->state(), AudioStreamer::StreamerIdle);
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioStreamerNoiseTest,
                         testing::Values(NoiseStream{"MP3", noise, AudioFileStream::MP3Type},
                                         NoiseStream{"ADTS", noiseInAdtsFrames, AudioFileStream::AACADTSType}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioStreamerTest, TheMetadataRequestIsRefusedInEverySpellingAndTheRestIsSentUnchanged) {
    request = "GET /s HTTP/1.0\r\nicy-metadata:1\r\nX-A: ICY-METADATA: 1\r\nIcy-MetaData:1\r\n\r\n";
    server.setReply(replyWith(rampOf(4 * kBlock)));
    startStream(std::make_unique<PCMReader>(kStereo16));
    ASSERT_TRUE(runUntilIdleAgain());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0],
              "GET /s HTTP/1.0\r\nIcy-MetaData: 0\r\nX-A: Icy-MetaData: 0\r\nIcy-MetaData: 0\r\n\r\n");
    EXPECT_EQ(streamer->request(), request);
}

TEST_F(AudioStreamerTest, PrimingPostsBufferedAtThe23rdBufferAndTheProducerWaitsForPlayback) {
    startOnBuffered = false;
    std::string pcm = rampOf(60 * kBlock);
    server.setReply(replyWith(pcm));
    startStream(std::make_unique<PCMReader>(kStereo16));
    ASSERT_TRUE(runUntil([&] { return buffered == 1; }));
    EXPECT_EQ(streamer->state(), AudioStreamer::StreamerPrimed);
    // The 24th buffer is filled and queued, then every buffer is in use.
    unsigned ring = AudioStreamer::kNumAQBufs * unsigned(streamer->networkBufferSize());
    ASSERT_TRUE(runUntil([&] { return streamer->bytesReceived() == ring; }));
    RunLoop::main().runOnce(0.05);
    EXPECT_EQ(streamer->bytesReceived(), ring);
    EXPECT_TRUE(RecordingSink::tape().samples().empty());
    streamer->playBufferWithTime(0);
    ASSERT_TRUE(runUntilIdleAgain());
    EXPECT_EQ(RecordingSink::tape().samples(), samplesOf(pcm));
}

TEST_F(AudioStreamerTest, AResetWhilePlayingDropsTheQueuedAudioAndTheStreamGoesOn) {
    std::string pcm = rampOf(120 * kBlock);
    server.setReply(replyWith(pcm));
    startStream(std::make_unique<PCMReader>(kStereo16));
    ASSERT_TRUE(runUntilState(AudioStreamer::StreamerPlaying));
    streamer->resetBuffer();
    ASSERT_TRUE(runUntilIdleAgain());
    // Waiting for data again after the reset, then playing on to the end.
    EXPECT_EQ(std::count(states.begin(), states.end(), AudioStreamer::StreamerWaitingForData), 2);
    EXPECT_LT(RecordingSink::tape().samples().size(), samplesOf(pcm).size());
}

struct ShortStream {
    const char* name;
    size_t bytes;
};

void PrintTo(const ShortStream& row, std::ostream* out) { *out << row.name; }

class AudioStreamerShortTest : public AudioStreamerTest, public testing::WithParamInterface<ShortStream> {};

// Fewer buffers than priming needs: the end of the connection primes the
// queue, and the stream plays out once started instead of being dropped.
TEST_P(AudioStreamerShortTest, AShortStreamIsPlayedOutOnceStarted) {
    std::string pcm = rampOf(GetParam().bytes);
    server.setReply(replyWith(pcm));
    startStream(std::make_unique<PCMReader>(kStereo16));
    ASSERT_TRUE(runUntilIdleAgain());
    EXPECT_EQ(states, kShortPlayedThrough);
    EXPECT_EQ(RecordingSink::tape().samples(), samplesOf(pcm));
}

INSTANTIATE_TEST_SUITE_P(Lengths, AudioStreamerShortTest,
                         testing::Values(ShortStream{"TenBlocks", 10 * kBlock},
                                         ShortStream{"TenBlocksAndSomeBytes", 10 * kBlock + 1000},
                                         ShortStream{"OneFrame", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioStreamerTest, PcmBuffersHoldWholeFramesOnly) {
    // Writes of an odd size cut frames between deliveries.
    std::string pcm = rampOf(30 * kBlock);
    server.setReply(replyWith(pcm, 1001));
    startStream(std::make_unique<PCMReader>(kStereo16));
    ASSERT_TRUE(runUntilIdleAgain());
    EXPECT_EQ(RecordingSink::tape().samples(), samplesOf(pcm));
}

TEST_F(AudioStreamerTest, AStreamEndingWithAnExactlyFilledBufferIsNotReportedAsNoAudio) {
    server.setReply(replyWith(rampOf(kBlock)));
    startStream(std::make_unique<ExactPacketsReader>());
    ASSERT_TRUE(runUntilIdleAgain());
    EXPECT_EQ(states, kShortPlayedThrough);
}

TEST_F(AudioStreamerTest, ARefusedStreamIsAnErrorNotAudio) {
    AudioReply refusal = replyWith(rampOf(40 * kBlock));
    refusal.status = 404;
    refusal.reason = "Not Found";
    server.setReply(refusal);
    startStream(std::make_unique<PCMReader>(kStereo16));
    ASSERT_TRUE(runUntilIdleAgain());
    EXPECT_EQ(states, (std::vector<int>{1, 2, 7, 0}));
    EXPECT_TRUE(RecordingSink::tape().samples().empty());
}

// FFmpeg's module missing, a compressed stream is one the player cannot
// open, as one of a type it has no parser for, and says why once; PCM, which
// needs no module, plays on.
TEST_F(AudioStreamerTest, WithoutTheFFmpegModuleACompressedStreamCannotBeOpenedAndTheLogSaysWhyOnce) {
    char folder[] = "/tmp/hovra-no-modules-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    setenv(LoadableModule::kDirectoryVariable, folder, 1);
    LogCapture log;
    for (auto [file, typeHint] : {std::pair{"tone.mp3", AudioFileStream::MP3Type},
                                  std::pair{"tone-aac.m4a", AudioFileStream::M4AType}}) {
        SCOPED_TRACE(file);
        states.clear();
        streamer = std::make_unique<AudioStreamer>();
        server.setReply(replyWith(fixture(file), 1000));
        startStream(std::make_unique<DefaultReader>(), typeHint);
        ASSERT_TRUE(runUntilIdleAgain());
        EXPECT_EQ(endError, AudioStreamer::AS_FILE_STREAM_OPEN_FAILED);
    }
    EXPECT_TRUE(RecordingSink::tape().samples().empty());
    EXPECT_EQ(log.count("The module ffmpeg could not be loaded: hovra-ffmpeg.so: not found"), 1u);

    std::string pcm = rampOf(40 * kBlock);
    states.clear();
    streamer = std::make_unique<AudioStreamer>();
    server.setReply(replyWith(pcm));
    startStream(std::make_unique<PCMReader>(kStereo16));
    ASSERT_TRUE(runUntilIdleAgain());
    EXPECT_EQ(RecordingSink::tape().samples(), samplesOf(pcm));
    unsetenv(LoadableModule::kDirectoryVariable);
    std::filesystem::remove(folder);
}

struct ModuleLoad {
    const char* name;
    std::function<std::unique_ptr<StreamReader>()> reader;
    uint32_t typeHint;
    int error;  // once the module has failed to load
};

void PrintTo(const ModuleLoad& row, std::ostream* out) { *out << row.name; }

class AudioStreamerModuleLoadTest : public AudioStreamerTest, public testing::WithParamInterface<ModuleLoad> {};

// FFmpeg's module loads on the streaming thread when a compressed stream
// needs it first (to open the parser, or to make the queue's decoder): the
// lock the main thread's queries take stays free meanwhile. The module here
// is a pipe, whose loading lasts until the test closes its writing end
// without a byte, which fails it.
TEST_P(AudioStreamerModuleLoadTest, TheStreamersLockIsFreeWhileFFmpegsModuleLoads) {
    const ModuleLoad& row = GetParam();
    char folder[] = "/tmp/hovra-slow-module-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string module = std::string(folder) + "/hovra-ffmpeg.so";
    ASSERT_EQ(mkfifo(module.c_str(), 0600), 0);
    setenv(LoadableModule::kDirectoryVariable, folder, 1);
    server.setReply(replyWith(fixture("tone.mp3"), 1000));
    startStream(row.reader(), row.typeHint);
    // The pipe opens for writing once the loader holds it open for reading.
    int writer = -1;
    ASSERT_TRUE(runUntil([&] { return (writer = open(module.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }));
    {
        std::unique_lock held(streamer->lock(), std::try_to_lock);
        EXPECT_TRUE(held.owns_lock());
    }
    close(writer);
    ASSERT_TRUE(runUntilIdleAgain());
    EXPECT_EQ(endError, row.error);
    unsetenv(LoadableModule::kDirectoryVariable);
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Needs, AudioStreamerModuleLoadTest,
    testing::Values(ModuleLoad{"Parser", [] { return std::make_unique<DefaultReader>(); }, AudioFileStream::MP3Type,
                               AudioStreamer::AS_FILE_STREAM_OPEN_FAILED},
                    ModuleLoad{"Decoder", [] { return std::make_unique<ExactPacketsReader>(); }, 0,
                               AudioStreamer::AS_AUDIO_QUEUE_CREATION_FAILED}),
    [](const auto& info) { return std::string(info.param.name); });

struct HeaderCase {
    const char* name;
    const char* header;
    std::vector<int> states;
};

void PrintTo(const HeaderCase& row, std::ostream* out) { *out << row.name; }

class AudioStreamerHeaderTest : public AudioStreamerTest, public testing::WithParamInterface<HeaderCase> {};

TEST_P(AudioStreamerHeaderTest, OnlyASuccessfulResponseCarriesAudio) {
    AudioReply reply = replyWith(rampOf(30 * kBlock));
    reply.headerForm = GetParam().header;
    server.setReply(reply);
    startStream(std::make_unique<PCMReader>(kStereo16));
    ASSERT_TRUE(runUntilIdleAgain());
    EXPECT_EQ(states, GetParam().states);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, AudioStreamerHeaderTest,
    testing::Values(HeaderCase{"Icy", "ICY 200 OK\r\nicy-name: Radio\r\n\r\n", kPlayedThrough},
                    HeaderCase{"StatusLineOnly", "HTTP/1.1 200 OK\r\n\r\n", kPlayedThrough},
                    HeaderCase{"Redirect", "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\n\r\n", {1, 2, 7, 0}},
                    HeaderCase{"NoStatus", "audio\r\n\r\n", {1, 2, 7, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioStreamerTest, AConnectionClosedEarlyPlaysWhatArrived) {
    std::string pcm = rampOf(40 * kBlock);
    AudioReply reply = replyWith(pcm);
    reply.closeAfter = 30 * kBlock;
    server.setReply(reply);
    startStream(std::make_unique<PCMReader>(kStereo16));
    ASSERT_TRUE(runUntilIdleAgain());
    EXPECT_EQ(states, kPlayedThrough);
    EXPECT_EQ(RecordingSink::tape().samples(), samplesOf(pcm.substr(0, 30 * kBlock)));
}

TEST_F(AudioStreamerTest, AConnectionThatEndsWithoutAudioIsNoAudio) {
    server.setReply(replyWith(""));
    startStream(std::make_unique<PCMReader>(kStereo16));
    ASSERT_TRUE(runUntilIdleAgain());
    EXPECT_EQ(states, (std::vector<int>{1, 2, 7, 0}));
}

TEST_F(AudioStreamerTest, AServerThatCannotBeReachedIsAFailure) {
    streamer->setHost("127.0.0.1");
    streamer->setPort(1);
    streamer->setRequest(request);
    streamer->setReader(std::make_unique<PCMReader>(kStereo16));
    streamer->start();
    ASSERT_TRUE(runUntilIdleAgain());
    EXPECT_EQ(states, (std::vector<int>{1, 2, 7, 0}));
    EXPECT_EQ(endError, AudioStreamer::AS_NETWORK_CONNECTION_FAILED);
}

// The streamer on a clock the test moves.
class AudioStreamerClockTest : public AudioStreamerTest {
protected:
    void SetUp() override {
        AudioStreamerTest::SetUp();
        Clock::install(clock);
    }
    void TearDown() override {
        AudioStreamerTest::TearDown();
        Clock::install(nullptr);
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

// The host takes the connection while the stream's thread is held up (here
// by the streamer's lock, as a busy machine holds it up), and meanwhile the
// request's wait runs out. The loop's turn that finds the wait over looks at
// the socket first and finds the connection made: it was made in time, and
// the request goes out.
TEST_F(AudioStreamerClockTest, AConnectionMadeBeforeTheWaitRanOutGetsTheRequest) {
    test::PendingConnectPort host;
    streamer->setHost("127.0.0.1");
    streamer->setPort(host.port());
    streamer->setRequest(request);
    streamer->setReader(std::make_unique<PCMReader>(kStereo16));
    streamer->start();
    // The connect pends, and the thread sleeps until the wait's end.
    ASSERT_TRUE(runUntil([&] { return clock->waiters() == 1; }));
    {
        // Woken, the thread stops at the lock before its next turn.
        std::unique_lock held(streamer->lock());
        RunLoop::wakeAll();
        ASSERT_TRUE(runUntil([&] { return clock->waiters() == 0; }));
        ASSERT_TRUE(host.answer());
        clock->advance(AudioStreamer::kRequestWait);
    }
    EXPECT_EQ(host.request(), request);
    EXPECT_EQ(streamer->state(), AudioStreamer::StreamerWaitingForData);
}

struct StopCase {
    const char* name;
    size_t stallAfter;  // blocks of the body sent before the server stalls
    bool play;
    bool hold;
    bool pause;
    int stateAtStop;
};

void PrintTo(const StopCase& row, std::ostream* out) { *out << row.name; }

class AudioStreamerStopTest : public AudioStreamerTest, public testing::WithParamInterface<StopCase> {};

TEST_P(AudioStreamerStopTest, StopReturnsPromptlyFromEveryStateWhileTheServerStalls) {
    const StopCase& stopCase = GetParam();
    startOnBuffered = stopCase.play;
    // A held tape keeps the queue busy with its first buffer, so playing
    // lasts until the stop.
    if (stopCase.hold) RecordingSink::tape().hold();
    server.setReply(replyWith(rampOf(60 * kBlock), 0, stopCase.stallAfter * kBlock));
    startStream(std::make_unique<PCMReader>(kStereo16));
    if (stopCase.pause) {
        ASSERT_TRUE(runUntilState(AudioStreamer::StreamerPlaying));
        streamer->pause();
    }
    ASSERT_TRUE(runUntilState(stopCase.stateAtStop));
    ASSERT_TRUE(runUntil([&] { return server.isStalled(); }));
    // A stop that waited for the stalled server would give up at its bound
    // with the stream still running.
    streamer->stop();
    EXPECT_TRUE(streamer->isIdle());
}

INSTANTIATE_TEST_SUITE_P(States, AudioStreamerStopTest,
                         testing::Values(StopCase{"WaitingForData", 0, false, false, false, 2},
                                         StopCase{"Primed", 30, false, false, false, 10},
                                         StopCase{"Playing", 30, true, true, false, 5},
                                         StopCase{"Rebuffering", 30, true, false, false, 6},
                                         StopCase{"Paused", 30, true, true, true, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioStreamerTest, StopRightAfterStartEndsTheStreamAtOnce) {
    server.setReply(replyWith(rampOf(60 * kBlock)));
    startStream(std::make_unique<PCMReader>(kStereo16));
    streamer->stop();
    EXPECT_TRUE(streamer->isIdle());
    ASSERT_TRUE(runUntilIdleAgain());
    EXPECT_TRUE(RecordingSink::tape().samples().empty());
}

// The stream was primed, its "Buffered" still on its way to the main loop,
// when the client stopped it: the notice finds the streamer idle, and the
// start the client asks for then (the fixture plays on "Buffered") starts
// nothing. A stream that began again after its stop would be heard.
TEST_F(AudioStreamerTest, AStartAskedForOnTheBufferedOfAStoppedStreamStartsNothing) {
    server.setReply(replyWith(rampOf(60 * kBlock)));
    startStream(std::make_unique<PCMReader>(kStereo16));
    // The main loop does not turn meanwhile: the notice waits there.
    auto patience = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
    while (streamer->state() != AudioStreamer::StreamerPrimed && std::chrono::steady_clock::now() < patience)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(streamer->state(), AudioStreamer::StreamerPrimed);
    streamer->stop();
    ASSERT_TRUE(runUntil([&] { return buffered == 1; }));
    RunLoop::main().drain();
    EXPECT_TRUE(streamer->isIdle());
    EXPECT_TRUE(RecordingSink::tape().samples().empty());
}

TEST_F(AudioStreamerTest, StopOnAnIdleStreamerChangesNothing) {
    streamer->stop();
    RunLoop::main().drain();
    EXPECT_TRUE(streamer->isIdle());
    EXPECT_TRUE(states.empty());
}

struct InterruptionCase {
    const char* name;
    bool pausedByUser;
    int stateAfter;
};

void PrintTo(const InterruptionCase& row, std::ostream* out) { *out << row.name; }

class AudioStreamerInterruptionTest : public AudioStreamerTest,
                                      public testing::WithParamInterface<InterruptionCase> {};

TEST_P(AudioStreamerInterruptionTest, TheEndOfAnInterruptionResumesOnlyWhatItPaused) {
    RecordingSink::tape().hold();
    server.setReply(replyWith(rampOf(60 * kBlock), 0, 30 * kBlock));
    startStream(std::make_unique<PCMReader>(kStereo16));
    ASSERT_TRUE(runUntilState(AudioStreamer::StreamerPlaying));
    if (GetParam().pausedByUser) streamer->pause();
    AudioSession::raiseInterruption(AudioSession::BeginInterruption);
    RunLoop::main().drain();
    EXPECT_EQ(streamer->state(), AudioStreamer::StreamerPaused);
    AudioSession::raiseInterruption(AudioSession::EndInterruption);
    RunLoop::main().drain();
    EXPECT_EQ(streamer->state(), GetParam().stateAfter);
}

INSTANTIATE_TEST_SUITE_P(Pauses, AudioStreamerInterruptionTest,
                         testing::Values(InterruptionCase{"PlayingBefore", false, 5},
                                         InterruptionCase{"PausedByTheUser", true, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

// A short track is all in the player once its connection has ended: an
// interruption while it plays holds it, and its end plays the rest, every
// sample once, to the track's usual end.
TEST_F(AudioStreamerTest, AnInterruptionAfterTheConnectionEndedHoldsAndItsEndPlaysTheRest) {
    RecordingSink::tape().hold();
    std::string pcm = rampOf(10 * kBlock);
    server.setReply(replyWith(pcm));
    startStream(std::make_unique<PCMReader>(kStereo16));
    ASSERT_TRUE(runUntilState(AudioStreamer::StreamerStopping));
    AudioSession::raiseInterruption(AudioSession::BeginInterruption);
    RunLoop::main().drain();
    EXPECT_EQ(streamer->state(), AudioStreamer::StreamerPaused);
    RecordingSink::tape().release();
    AudioSession::raiseInterruption(AudioSession::EndInterruption);
    ASSERT_TRUE(runUntilIdleAgain());
    EXPECT_EQ(states, (std::vector<int>{1, 2, 3, 10, 5, 7, 9, 5, 7, 8, 0}));
    EXPECT_EQ(RecordingSink::tape().samples(), samplesOf(pcm));
}

TEST_F(AudioStreamerTest, TheInterruptionTargetIsClearedWhenItsStreamerGoes) {
    server.setReply(replyWith(rampOf(4 * kBlock)));
    startStream(std::make_unique<PCMReader>(kStereo16));
    ASSERT_TRUE(runUntil([&] { return AudioStreamer::interruptionTarget() == streamer.get(); }));
    streamer.reset();
    EXPECT_EQ(AudioStreamer::interruptionTarget(), nullptr);
    AudioSession::raiseInterruption(AudioSession::BeginInterruption);
    RunLoop::main().drain();
}

// From a stream's stop until the next stream plays the application holds a
// background task; playing turns the remote-control events on.
TEST_F(AudioStreamerTest, ABackgroundTaskIsHeldFromAStreamsStopUntilTheNextPlays) {
    std::string pcm = fixture("tone.raw");
    server.setReply(replyWith(pcm));
    startStream(std::make_unique<PCMReader>(kStereo16));
    ASSERT_TRUE(runUntilIdleAgain());
    EXPECT_TRUE(BackgroundExecution::isReceivingRemoteControlEvents());
    EXPECT_EQ(BackgroundExecution::runningTaskCount(), 1u);
    // The platform's time runs out: the streamer's handler ends its task.
    BackgroundExecution::expire();
    RunLoop::main().drain();
    EXPECT_EQ(BackgroundExecution::runningTaskCount(), 0u);

    states.clear();
    startStream(std::make_unique<PCMReader>(kStereo16));
    ASSERT_TRUE(runUntilIdleAgain());
    EXPECT_EQ(BackgroundExecution::runningTaskCount(), 1u);
    streamer->killTask();
    EXPECT_EQ(BackgroundExecution::runningTaskCount(), 0u);
    streamer->killTask();  // nothing left to end
}

TEST_F(AudioStreamerTest, AStreamerThatGoesEndsItsBackgroundTask) {
    server.setReply(replyWith(fixture("tone.raw")));
    startStream(std::make_unique<PCMReader>(kStereo16));
    ASSERT_TRUE(runUntilIdleAgain());
    ASSERT_EQ(BackgroundExecution::runningTaskCount(), 1u);
    streamer.reset();
    EXPECT_EQ(BackgroundExecution::runningTaskCount(), 0u);
    BackgroundExecution::expire();
    RunLoop::main().drain();  // no handler of the streamer that went
}

TEST_F(AudioStreamerTest, ATimedStartIsHeardNoEarlierThanItsHostTime) {
    startOnBuffered = false;
    server.setReply(replyWith(rampOf(30 * kBlock)));
    startStream(std::make_unique<PCMReader>(kStereo16));
    ASSERT_TRUE(runUntil([&] { return buffered == 1; }));
    uint64_t startAt = AudioOutputQueue::hostTime() + 200'000'000;
    streamer->playBufferWithTime(startAt);
    ASSERT_TRUE(runUntilIdleAgain());
    EXPECT_GE(RecordingSink::tape().firstWriteHostTime(), startAt);
    EXPECT_EQ(states, kPlayedThrough);
}

TEST_F(AudioStreamerTest, ProgressCountsTheSecondsHeard) {
    server.setReply(replyWith(rampOf(120 * kBlock)));
    startStream(std::make_unique<PCMReader>(kStereo16));
    EXPECT_EQ(streamer->progress(), 0.0);
    ASSERT_TRUE(runUntil([&] { return streamer->progress() >= 0.2; }));
    // 120 blocks of 512 frames at 44.1 kHz: under 1.4 s in all.
    EXPECT_LT(streamer->progress(), 1.4);
    ASSERT_TRUE(runUntilIdleAgain());
}

// A stream shorter than the ring has all come before it plays: its time
// follows what the queue plays out to the end and then stands where the
// stream ended, its bytes still counted. A stream stopped on the way keeps
// no time.
TEST_F(AudioStreamerTest, TheTimeFollowsThePlayOutAndStandsWhereTheStreamEnded) {
    std::string pcm = rampOf(20 * kBlock);
    server.setReply(replyWith(pcm));
    startStream(std::make_unique<PCMReader>(kStereo16));
    ASSERT_TRUE(runUntil([&] { return streamer->isPlayingOut(); }));
    double early = streamer->progress();
    ASSERT_TRUE(runUntil([&] { return streamer->progress() >= early + 0.2; }));
    ASSERT_TRUE(runUntilIdleAgain());
    EXPECT_EQ(states, kShortPlayedThrough);
    EXPECT_NEAR(streamer->progress(), 20 * AudioOutputQueue::kBufferMilliseconds / 1000.0, 1e-6);
    EXPECT_EQ(streamer->streamBytesReceived(), pcm.size());

    server.setReply(replyWith(rampOf(60 * kBlock)));
    startStream(std::make_unique<PCMReader>(kStereo16));
    streamer->stop();
    EXPECT_EQ(streamer->progress(), 0.0) << "stopped before its thread ran";
    startStream(std::make_unique<PCMReader>(kStereo16));
    ASSERT_TRUE(runUntilState(AudioStreamer::StreamerPlaying));
    streamer->stop();
    EXPECT_EQ(streamer->progress(), 0.0);
    EXPECT_GT(streamer->streamBytesReceived(), 0u);
    EXPECT_LT(streamer->streamBytesReceived(), 60 * kBlock);
}

// Held in its play-out (the stream has all come, the queue still plays it),
// the time rises with every buffer the sink takes, and each reading is what
// the sink has taken by then, give or take a buffer under way.
TEST_F(AudioStreamerTest, TheTimeRisesThroughThePlayOutWithWhatTheSinkHasTaken) {
    RecordingSink::tape().hold();
    server.setReply(replyWith(rampOf(20 * kBlock)));
    startStream(std::make_unique<PCMReader>(kStereo16));
    auto waitingAtTheSink = [&] { return RecordingSink::tape().heldWrites() == 1 || !streamer->isPlayingOut(); };
    ASSERT_TRUE(runUntil([&] { return streamer->isPlayingOut() && RecordingSink::tape().heldWrites() == 1; }));
    std::vector<double> times;
    while (streamer->isPlayingOut()) {
        double taken = double(RecordingSink::tape().samples().size()) / kStereo16.channelsPerFrame / kStereo16.sampleRate;
        double time = streamer->progress();
        EXPECT_NEAR(time, taken, 0.3);
        if (!times.empty()) {
            EXPECT_GT(time, times.back());
        }
        times.push_back(time);
        size_t writes = RecordingSink::tape().writes();
        RecordingSink::tape().pass(1);
        ASSERT_TRUE(runUntil([&] { return RecordingSink::tape().writes() > writes && waitingAtTheSink(); }));
    }
    EXPECT_GE(times.size(), 10u) << testing::PrintToString(times);
}

// A pause is silent at once, also while a buffer is on its way into the
// sink (here the held tape): that write ends without taking it, nothing
// more is heard and the time stands still; the unpause writes the buffer
// whole, and every block is heard once, in order.
TEST_F(AudioStreamerTest, APauseHoldsTheBufferOnItsWayIntoTheSinkAndTheTimeStandsStill) {
    RecordingSink::tape().hold();
    std::string pcm = rampOf(30 * kBlock);
    server.setReply(replyWith(pcm));
    startStream(std::make_unique<PCMReader>(kStereo16));
    ASSERT_TRUE(runUntil([&] { return RecordingSink::tape().heldWrites() == 1; }));
    streamer->pause();
    double paused = streamer->progress();
    ASSERT_TRUE(runUntil([&] { return RecordingSink::tape().heldWrites() == 0; }));
    RecordingSink::tape().release();
    EXPECT_TRUE(RecordingSink::tape().samples().empty());
    EXPECT_EQ(streamer->progress(), paused);
    streamer->unpause();
    ASSERT_TRUE(runUntilIdleAgain());
    EXPECT_EQ(RecordingSink::tape().samples(), samplesOf(pcm));
}

TEST_F(AudioStreamerTest, TheVolumeScalesWhatIsHeard) {
    std::string pcm = rampOf(30 * kBlock);
    server.setReply(replyWith(pcm));
    streamer->setVolume(50);
    startStream(std::make_unique<PCMReader>(kStereo16));
    ASSERT_TRUE(runUntilIdleAgain());
    std::vector<int16_t> expected = samplesOf(pcm);
    for (int16_t& sample : expected) sample = int16_t(float(sample) * 0.5f);
    EXPECT_EQ(RecordingSink::tape().samples(), expected);
}

TEST(AudioStreamerErrorTexts, EachCodeHasItsTextAndOthersAreAFailure) {
    struct Text {
        int code;
        const char* text;
    };
    for (const Text& entry : {Text{0, "No error."}, Text{7, "No audio data found."},
                              Text{14, "Audio queue dispose failed."}, Text{16, "Audio queue dispose failed."},
                              Text{21, "Audio packets are larger than kAQDefaultBufSize."},
                              Text{22, "Flac stream failed decoding."}, Text{19, "Audio playback failed"},
                              Text{23, "Audio playback failed"}, Text{-1, "Audio playback failed"}}) {
        EXPECT_EQ(AudioStreamer::stringForErrorCode(entry.code), entry.text) << entry.code;
    }
}

}  // namespace
}  // namespace hv
