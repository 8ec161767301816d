#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Classes/localplayer/AudioStreamer.h"
#include "Classes/localplayer/CAHostTimeBase.h"
#include "Classes/localplayer/NetworkUtilities.h"
#include "Classes/localplayer/SqueezeController.h"
#include "Classes/server/HVSqueezeNetwork.h"
#include "Platform/Audio/RecordingSink.h"
#include "Platform/Audio/SystemVolume.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TimerEvent.h"
#include "Platform/UI/FirstFrame.h"
#include "tests/localplayer/AudioStreamerTestSupport.h"
#include "tests/support/FakeSlimServer.h"
#include "tests/support/MappedLibraries.h"
#include "tests/support/PendingConnectPort.h"
#include "tests/support/PlayerPortOnTwoHosts.h"
#include "tests/support/TestData.h"

namespace hv {
namespace {

constexpr char kPlayerMacText[] = "00:04:20:12:34:56";
constexpr uint64_t kNanosPerMillisecond = 1000000;

std::string bytesOf(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values) bytes += char(value);
    return bytes;
}

// The 16 bytes of the device's identifier, as the HELO carries them.
std::string uuidBytes() {
    NetworkUtilities::DeviceUUID uuid;
    NetworkUtilities::getUUIDforDevicetoOutput(uuid);
    return std::string(uuid.begin(), uuid.end());
}

// The player joined to the fake SlimProto server, with a manual clock for
// its status timer and the recording sink for its sound.
class SqueezeControllerTest : public testing::Test {
protected:
    void SetUp() override {
        Clock::install(clock);
        setenv("HOVRA_AUDIO_OUT", "record", 1);
        RecordingSink::tape().clear();
        // The device at full volume: each sample is heard as it came.
        SystemVolume::setVolume(1.0f);
        SystemVolume::setMuted(false);
        SqueezeController::setSlimProtoPort(slim.port());
        slim.setGreets(false);
        NetworkUtilities::setConfiguredMacAddress(NetworkUtilities::parseMacAddress(kPlayerMacText));
        auto& center = NotificationCenter::defaultCenter();
        connectedToken_ = center.addObserver(this, "PLAYERCONNECTED", nullptr, [this](const Notification&) {
            ++playerConnected;
        });
        disconnectedToken_ = center.addObserver(this, "PLAYERDISCONNECTED", nullptr, [this](const Notification&) {
            ++playerDisconnected;
        });
        moveFailedToken_ = center.addObserver(this, SqueezeController::kMoveFailedNotification, nullptr,
                                              [this](const Notification& note) {
                                                  failedMoves.push_back(note.userInfo["server"].stringValue());
                                              });
    }
    void TearDown() override {
        controller.finishStreams();
        NetworkUtilities::setConfiguredMacAddress(std::nullopt);
        RecordingSink::tape().release();
        RunLoop::main().drain();
        RunLoop::main().discardPending();
        Clock::install(nullptr);
        unsetenv("HOVRA_AUDIO_OUT");
        unsetenv("HOVRA_DEVICE_MODEL");
    }

    // Starts the player and waits for its HELO.
    void join(bool lossless = true) {
        size_t before = slim.helos().size();
        ASSERT_TRUE(controller.initSingleton("127.0.0.1", lossless));
        ASSERT_TRUE(runUntil([&] { return slim.helos().size() == before + 1; }));
    }
    // Joins, then the server's first command starts a stream with that reply.
    void startStream(const AudioReply& reply, char autostart) {
        audio.setReply(reply);
        join();
        slim.clearRecords();
        slim.sendStrm(start(audio, autostart));
    }
    bool runUntil(const std::function<bool()>& condition, TimeInterval timeout = kPatience) {
        return RunLoop::main().runUntil(condition, timeout);
    }
    // The STATs so far, without the answers to sync().
    std::vector<std::string> events() const {
        std::vector<std::string> all = slim.statEvents();
        all.erase(std::remove(all.begin(), all.end(), "sync"), all.end());
        return all;
    }
    size_t countOf(const std::string& event) const {
        std::vector<std::string> all = events();
        return size_t(std::count(all.begin(), all.end(), event));
    }
    bool waitForEvent(const std::string& event, size_t times = 1) {
        return runUntil([&] { return countOf(event) >= times; });
    }
    // Waits until the player has answered a frame sent now: whatever it
    // sent before has arrived by then.
    void sync() {
        size_t before = slim.statEvents().size();
        slim.sendFrame("sync", "");
        ASSERT_TRUE(runUntil([&] {
            std::vector<std::string> all = slim.statEvents();
            return all.size() > before && std::find(all.begin() + long(before), all.end(), "sync") != all.end();
        }));
    }
    // How long the main loop may sleep before a timer wakes it.
    TimeInterval secondsToNextTimer() const { return RunLoop::main().nextTimerDeadline() - clock->now(); }
    // One turn of the status timer, and what it sent.
    void tick() {
        clock->advance(1.0);
        RunLoop::main().drain();
        sync();
    }
    StrmCommand start(const FakeAudioServer& from, char autostart) const {
        StrmCommand command;
        command.autostart = autostart;
        command.serverPort = uint16_t(from.port());
        command.httpHeader = std::string("GET /stream.pcm?player=") + kPlayerMacText + " HTTP/1.0\r\n\r\n";
        return command;
    }
    static StrmCommand command(char which, uint32_t value = 0) {
        StrmCommand command;
        command.command = which;
        command.replayGain = value;
        return command;
    }
    // The nth STAT (from 1) that names this event.
    SlimStat nthStat(const std::string& event, size_t n) const {
        size_t seen = 0;
        for (const SlimStat& stat : slim.stats())
            if (stat.event == event && ++seen == n) return stat;
        ADD_FAILURE() << "no STAT " << event << " number " << n;
        return {};
    }
    // Until the server's playlist has ended: the status timer turns now and
    // then, for the STMu that ends it.
    bool playToTheEnd() {
        auto patience = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
        while (std::chrono::steady_clock::now() < patience) {
            if (runUntil([&] { return !slim.playlistUnderWay(); }, 0.25)) return true;
            tick();
        }
        return false;
    }
    // Whole output buffers heard so far.
    static size_t heardBlocks() { return RecordingSink::tape().samples().size() * sizeof(int16_t) / kBlock; }
    // The player clock's reading now.
    uint32_t jiffiesNow() const {
        return uint32_t((CAHostTimeBase::GetCurrentTimeInNanos() - controller.connectionDate()) /
                        kNanosPerMillisecond);
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Held on 127.0.0.2 (where a connect is refused) unless a case lets it go.
    test::PlayerPortOnTwoHosts playerPort;
    FakeSlimServer slim{playerPort.release(test::PlayerPortOnTwoHosts::kFirstHost)};
    FakeAudioServer audio;
    SqueezeController& controller = SqueezeController::sharedSqueezeController();
    int playerConnected = 0;
    int playerDisconnected = 0;
    // The server of each hand-over that could not be followed.
    std::vector<std::string> failedMoves;

private:
    Registration connectedToken_;
    Registration disconnectedToken_;
    Registration moveFailedToken_;
};

// ----- Frames

struct HeloCase {
    const char* name;
    bool lossless;
    const char* model;  // HOVRA_DEVICE_MODEL
    const char* capabilities;
};

// Cases print by name in test listings.
void PrintTo(const HeloCase& row, std::ostream* out) { *out << row.name; }

class SqueezeControllerHeloTest : public SqueezeControllerTest, public testing::WithParamInterface<HeloCase> {};

TEST_P(SqueezeControllerHeloTest, TheHeloIsTheGoldenFrame) {
    const HeloCase& row = GetParam();
    setenv("HOVRA_DEVICE_MODEL", row.model, 1);
    join(row.lossless);
    std::string expected = bytesOf({12, 0, 0x00, 0x04, 0x20, 0x12, 0x34, 0x56}) + uuidBytes() +
                           bytesOf({0x1F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}) + "EN" + row.capabilities;
    std::vector<SlimClientFrame> frames = slim.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].opcode, "HELO");
    EXPECT_EQ(frames[0].payload, expected);
    EXPECT_EQ(frames[0].payload.size(), row.lossless ? 75u : 63u);
    std::vector<SlimHelo> helos = slim.helos();
    EXPECT_EQ(helos[0].mac, kPlayerMacText);
    EXPECT_FALSE(helos[0].reconnect);
    EXPECT_TRUE(controller.connected());
}

INSTANTIATE_TEST_SUITE_P(
    Devices, SqueezeControllerHeloTest,
    testing::Values(HeloCase{"Lossless", true, "iPad", "alc,aac,ogg,flc,mp3,pcm,Model=HovraiPad"},
                    HeloCase{"Lossy", false, "iPad", "aac,ogg,mp3,Model=HovraiPad"},
                    HeloCase{"NotAnIPad", true, "iPod touch", "alc,aac,ogg,flc,mp3,pcm,Model=HovraiPod"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqueezeControllerTest, EveryServerFrameIsAnsweredByOneStatNamingIt) {
    join();
    slim.clearRecords();
    slim.sendAudg(0x10000, 0x10000, 1, 255, 0x8000, 0x8000, 1);
    for (const char* opcode : {"aude", "serv", "vers", "\x01\x02\x03\x04"}) slim.sendFrame(opcode, "xy");
    slim.sendStrm(command('a', 77));
    slim.sendStrm(command('x'));
    sync();
    EXPECT_EQ(events(),
              (std::vector<std::string>{"audg", "aude", "serv", "vers", "\x01\x02\x03\x04", "strm", "strm"}));
    RunLoop::main().drain();
    EXPECT_EQ(playerConnected, 1) << "with the first strm of the connection only";
}

// A joined player may be sent a compressed stream at any moment: FFmpeg's
// module loads as it joins, not on the stream's first bytes; a join before
// the window's first frame loads it once that frame is drawn.
TEST_F(SqueezeControllerTest, JoiningLoadsFFmpegsModuleBeforeAnyStreamButAfterTheFirstFrame) {
    if (ranAloneWhereLoadedBefore("hovra-ffmpeg.so")) return;
    EXPECT_FALSE(mapsLibrary("hovra-ffmpeg.so"));
    FirstFrame::awaited();
    join();
    RunLoop::main().drain();
    EXPECT_FALSE(mapsLibrary("hovra-ffmpeg.so")) << "before the window's first frame";
    FirstFrame::drawn();
    controller.finishStreams();  // which waits for the loading
    EXPECT_TRUE(mapsLibrary("hovra-ffmpeg.so"));
}

TEST_F(SqueezeControllerTest, TheStatHasItsLayout) {
    join();
    slim.clearRecords();
    slim.sendFrame("vers", "7.9");
    ASSERT_TRUE(waitForEvent("vers"));
    SlimClientFrame frame = slim.frames().front();
    ASSERT_EQ(frame.payload.size(), 53u);
    EXPECT_EQ(frame.payload.substr(4, 3), std::string(3, '\0'));
    std::optional<SlimStat> stat = SlimStat::parse(frame);
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->signalStrength, 0xFFFF);
    EXPECT_EQ(stat->bytesReceived, 0u);
    EXPECT_EQ(stat->voltage, 0);
    EXPECT_EQ(stat->serverTimestamp, 0u);
    EXPECT_EQ(stat->errorCode, std::optional<uint16_t>(0));
    EXPECT_EQ(stat->decodeSize, stat->outputSize);
    EXPECT_EQ(stat->decodeFull, stat->outputFull);
    EXPECT_LE(stat->jiffies, jiffiesNow());
}

TEST_F(SqueezeControllerTest, AStatusRequestEchoesItsTimestamp) {
    join();
    slim.clearRecords();
    slim.sendStrm(command('t', 0x12345678));
    ASSERT_TRUE(waitForEvent("strm"));
    std::vector<SlimStat> stats = slim.stats();
    ASSERT_EQ(stats.size(), 2u);
    EXPECT_EQ(stats[0].event, "STMt");
    EXPECT_EQ(stats[0].serverTimestamp, 0x12345678u);
    EXPECT_EQ(stats[1].event, "strm");
    EXPECT_EQ(stats[1].serverTimestamp, 0u);
}

// What each command answers while no stream runs, in order.
TEST_F(SqueezeControllerTest, EachCommandIsAnsweredWithItsStats) {
    struct Row {
        char command;
        std::vector<std::string> events;
    };
    join();
    for (const Row& row : {Row{'p', {"STMp", "strm"}}, Row{'u', {"STMr", "strm"}}, Row{'q', {"STMf", "strm"}},
                           Row{'f', {"STMf", "STMp", "strm"}}, Row{'t', {"STMt", "strm"}}, Row{'a', {"strm"}}}) {
        slim.clearRecords();
        slim.sendStrm(command(row.command));
        sync();
        EXPECT_EQ(events(), row.events) << row.command;
        EXPECT_TRUE(controller.streamer()->isIdle()) << row.command;
    }
}

// The player clock counts milliseconds since the start in 32 bits.
TEST_F(SqueezeControllerTest, ThePlayerClockWrapsAfter32BitsOfMilliseconds) {
    join();
    for (uint64_t elapsed : {uint64_t(5000), (uint64_t(1) << 32) + 1500}) {
        slim.clearRecords();
        controller.setConnectionDate(CAHostTimeBase::GetCurrentTimeInNanos() - elapsed * kNanosPerMillisecond);
        slim.sendFrame("vers", "");
        ASSERT_TRUE(waitForEvent("vers"));
        uint32_t expected = uint32_t(elapsed);
        EXPECT_GE(slim.stats()[0].jiffies, expected);
        EXPECT_LT(slim.stats()[0].jiffies, expected + 5000);
    }
}

struct BadInput {
    const char* name;
    std::string bytes;
    std::vector<std::string> events;  // the STATs that answer it
    const char* logged;
};

void PrintTo(const BadInput& row, std::ostream* out) { *out << row.name; }

class SqueezeControllerBadInputTest : public SqueezeControllerTest, public testing::WithParamInterface<BadInput> {};

// Whatever comes, the reading stays in step: the next frame is answered.
TEST_P(SqueezeControllerBadInputTest, BadFramesAreToldAndTheNextFrameIsRead) {
    const BadInput& row = GetParam();
    join();
    slim.clearRecords();
    LogCapture log;
    slim.sendRaw(row.bytes);
    slim.sendFrame("vers", "");
    ASSERT_TRUE(waitForEvent("vers"));
    std::vector<std::string> expected = row.events;
    expected.push_back("vers");
    EXPECT_EQ(events(), expected);
    EXPECT_TRUE(log.contains(row.logged)) << testing::PrintToString(log.lines());
    EXPECT_TRUE(controller.connected());
    EXPECT_TRUE(controller.streamer()->isIdle());
}

INSTANTIATE_TEST_SUITE_P(
    Frames, SqueezeControllerBadInputTest,
    testing::Values(BadInput{"ZeroLength", bytesOf({0, 0}), {}, "empty frame"},
                    BadInput{"ShorterThanAnOpcode", bytesOf({0, 2}) + "st", {}, "has no opcode"},
                    BadInput{"StrmWithoutItsFixedPart", bytesOf({0, 5}) + "strms", {"strm"}, "shorter than its"},
                    BadInput{"StrmWithAnUnknownCommand", bytesOf({0, 28}) + "strmx" + std::string(23, '0'),
                             {"strm"}, "Confused"}),
    [](const auto& info) { return std::string(info.param.name); });

// ----- Sessions

TEST_F(SqueezeControllerTest, AStartWithAutostartPlaysTheTrackThroughItsEnd) {
    std::string pcm = rampOf(30 * kBlock);
    startStream(replyWith(pcm), '1');
    ASSERT_TRUE(waitForEvent("STMd"));
    EXPECT_EQ(events(), (std::vector<std::string>{"STMc", "STMf", "STMh", "STMt", "strm", "STMl", "STMe", "STMs",
                                                  "STMd"}));
    tick();
    EXPECT_EQ(events().back(), "STMu");
    tick();
    EXPECT_EQ(countOf("STMu"), 1u);
    EXPECT_EQ(RecordingSink::tape().samples(), samplesOf(pcm));
    ASSERT_EQ(audio.requests().size(), 1u);
    EXPECT_EQ(audio.requests()[0], start(audio, '1').httpHeader);
    RunLoop::main().drain();
    EXPECT_EQ(playerConnected, 1);
}

TEST_F(SqueezeControllerTest, AStartWithoutAutostartWaitsForTheUnpause) {
    std::string pcm = rampOf(30 * kBlock);
    startStream(replyWith(pcm), '0');
    ASSERT_TRUE(waitForEvent("STMl"));
    tick();
    EXPECT_EQ(events(), (std::vector<std::string>{"STMc", "STMf", "STMh", "strm", "STMl"}));
    EXPECT_EQ(controller.streamer()->state(), AudioStreamer::StreamerPrimed);
    slim.sendStrm(command('u'));
    ASSERT_TRUE(waitForEvent("STMd"));
    EXPECT_EQ(events(), (std::vector<std::string>{"STMc", "STMf", "STMh", "strm", "STMl", "STMr", "strm", "STMe",
                                                  "STMs", "STMd"}));
    EXPECT_EQ(RecordingSink::tape().samples(), samplesOf(pcm));
}

// The player clock has run ten seconds: a start counted from anything else
// misses by as much, while the bound leaves a loaded machine's output
// thread its lateness.
TEST_F(SqueezeControllerTest, ATimedUnpauseStartsAtTheRequestedPlayerTime) {
    startStream(replyWith(rampOf(30 * kBlock)), '0');
    ASSERT_TRUE(waitForEvent("STMl"));
    controller.setConnectionDate(CAHostTimeBase::GetCurrentTimeInNanos() - 10000 * kNanosPerMillisecond);
    uint32_t at = jiffiesNow() + 300;
    slim.sendStrm(command('u', at));
    ASSERT_TRUE(waitForEvent("STMd"));
    uint64_t expected = CAHostTimeBase::ConvertFromNanos(controller.connectionDate() + at * kNanosPerMillisecond);
    uint64_t heard = RecordingSink::tape().firstWriteHostTime();
    EXPECT_GE(heard, expected);
    EXPECT_LT(heard, expected + 5000 * kNanosPerMillisecond);
}

TEST_F(SqueezeControllerTest, PauseAndUnpauseKeepEverySample) {
    std::string pcm = rampOf(120 * kBlock);
    startStream(replyWith(pcm), '1');
    ASSERT_TRUE(waitForEvent("STMs"));
    slim.clearRecords();
    slim.sendStrm(command('p'));
    ASSERT_TRUE(waitForEvent("strm"));
    EXPECT_EQ(events(), (std::vector<std::string>{"STMp", "strm"}));
    EXPECT_TRUE(controller.streamer()->isPaused());
    tick();
    EXPECT_EQ(events().back(), "STMp") << "the status timer tells the pause";
    EXPECT_FALSE(controller.isPlaying());
    slim.sendStrm(command('u'));
    ASSERT_TRUE(waitForEvent("STMd"));
    EXPECT_EQ(RecordingSink::tape().samples(), samplesOf(pcm));
}

TEST_F(SqueezeControllerTest, ATimedUnpauseResumesAPausedStream) {
    std::string pcm = rampOf(120 * kBlock);
    startStream(replyWith(pcm), '1');
    ASSERT_TRUE(waitForEvent("STMs"));
    slim.sendStrm(command('p'));
    ASSERT_TRUE(waitForEvent("STMp"));
    slim.sendStrm(command('u', jiffiesNow() + 100));
    ASSERT_TRUE(waitForEvent("STMr"));
    ASSERT_TRUE(waitForEvent("STMd"));
    EXPECT_EQ(RecordingSink::tape().samples(), samplesOf(pcm));
}

TEST_F(SqueezeControllerTest, QuitStopsTheStream) {
    std::string pcm = rampOf(120 * kBlock);
    startStream(replyWith(pcm, 0, 40 * kBlock), '1');
    ASSERT_TRUE(waitForEvent("STMs"));
    tick();
    EXPECT_EQ(events().back(), "STMt") << "the status timer tells the play";
    slim.clearRecords();
    slim.sendStrm(command('q'));
    ASSERT_TRUE(waitForEvent("STMd"));
    EXPECT_EQ(events(), (std::vector<std::string>{"STMf", "strm", "STMd"}));
    EXPECT_TRUE(controller.streamer()->isIdle());
    tick();
    EXPECT_EQ(events().back(), "STMu");
    EXPECT_GT(secondsToNextTimer(), 5.0) << "with STMu told, the status timer stops";
}

struct StopCommand {
    char command;
    std::vector<std::string> events;  // what the server hears, in order
};

void PrintTo(const StopCommand& row, std::ostream* out) { *out << row.command; }

class SqueezeControllerStopTest : public SqueezeControllerTest, public testing::WithParamInterface<StopCommand> {};

// The stream ends on its own thread while the main loop goes on: a timer due
// meanwhile fires on time. The server hears the command's STATs, the frame's
// answer and the idle state in the order of a stop that returned at once,
// and only then the answer to a frame it sent after the command.
TEST_P(SqueezeControllerStopTest, AStopLeavesTheMainLoopRunningAndTellsTheServerInOrder) {
    startStream(replyWith(rampOf(120 * kBlock), 0, 40 * kBlock), '1');
    ASSERT_TRUE(waitForEvent("STMs"));
    AudioStreamer* streamer = controller.streamer();
    LogCapture log;
    bool fired = false;
    bool waitedAtFire = true;
    {
        // While this thread holds the streamer's lock its stream cannot end.
        std::unique_lock held(streamer->lock());
        slim.clearRecords();
        slim.sendStrm(command(GetParam().command));
        slim.sendFrame("vers", "");
        ASSERT_TRUE(runUntil([&] { return streamer->state() == AudioStreamer::StreamerStopping; }));
        TimerEvent timer(
            [&] {
                fired = true;
                waitedAtFire = log.contains("Waiting for init") || log.contains("did not stop in time");
            },
            RunLoop::main());
        timer.schedule(0.5);
        clock->advance(0.5);
        ASSERT_TRUE(runUntil([&] { return fired; }));
        EXPECT_FALSE(streamer->isIdle());
    }
    EXPECT_FALSE(waitedAtFire) << testing::PrintToString(log.lines());
    ASSERT_TRUE(waitForEvent("vers"));
    std::vector<std::string> expected = GetParam().events;
    expected.push_back("vers");
    EXPECT_EQ(events(), expected);
}

INSTANTIATE_TEST_SUITE_P(Commands, SqueezeControllerStopTest,
                         testing::Values(StopCommand{'q', {"STMf", "strm", "STMd"}},
                                         StopCommand{'f', {"STMf", "STMp", "strm", "STMd"}}),
                         [](const auto& info) { return std::string(1, info.param.command); });

// Leaving the server does not wait for the stream's end either, which
// follows on the stream's own thread.
TEST_F(SqueezeControllerTest, DisconnectDoesNotWaitForTheStreamsEnd) {
    startStream(replyWith(rampOf(120 * kBlock), 0, 40 * kBlock), '1');
    ASSERT_TRUE(waitForEvent("STMs"));
    AudioStreamer* streamer = controller.streamer();
    LogCapture log;
    {
        std::unique_lock held(streamer->lock());
        controller.disconnect();
        EXPECT_FALSE(streamer->isIdle());
    }
    EXPECT_EQ(controller.streamer(), nullptr);
    EXPECT_EQ(log.count("Waiting for init"), 0u);
}

// A track played out leaves its streamer idle, its thread returned. The
// program's end, which no turn of the main loop follows, lets go of it
// there and then, joining that thread: nothing of it is left for the
// statics' teardown.
TEST_F(SqueezeControllerTest, TheEndLetsGoOfTheStreamerOfATrackPlayedOut) {
    startStream(replyWith(rampOf(30 * kBlock)), '1');
    ASSERT_TRUE(waitForEvent("STMd"));
    tick();
    ASSERT_EQ(events().back(), "STMu");
    ASSERT_TRUE(controller.streamer()->isIdle());
    ASSERT_EQ(AudioStreamer::interruptionTarget(), controller.streamer());
    controller.finishStreams();
    EXPECT_EQ(AudioStreamer::interruptionTarget(), nullptr) << "the streamer outlived the end";
}

struct EndPause {
    const char* name;
    size_t blocks;                     // the track
    std::optional<size_t> stallAfter;  // blocks sent before the server holds the rest back
};

void PrintTo(const EndPause& row, std::ostream* out) { *out << row.name; }

class SqueezeControllerEndPauseTest : public SqueezeControllerTest, public testing::WithParamInterface<EndPause> {};

// Paused after the connection has ended (a short track is then all in the
// player), or just before its end, which then comes while paused: the pause
// holds until the unpause, which plays the rest, and the track ends as any
// track ends, every sample heard once.
TEST_P(SqueezeControllerEndPauseTest, APauseNearTheEndHoldsAndTheUnpausePlaysTheRest) {
    const EndPause& row = GetParam();
    std::string pcm = rampOf(row.blocks * kBlock);
    LogCapture log;
    // Nothing of the short track is heard before the pause.
    if (!row.stallAfter) RecordingSink::tape().hold();
    std::optional<size_t> stall;
    if (row.stallAfter) stall = *row.stallAfter * kBlock;
    startStream(replyWith(pcm, 0, stall), '1');
    ASSERT_TRUE(waitForEvent("STMs"));
    if (row.stallAfter) {
        // Enough is heard that the rest fits beside what the buffers hold,
        // with room to spare: a full ring would hold the end back until
        // playback frees a batch of buffers, which a pause never does.
        ASSERT_TRUE(runUntil([&] {
            return audio.isStalled() && heardBlocks() + AudioStreamer::kNumAQBufsToStart >= row.blocks + 4;
        }));
        RecordingSink::tape().hold();
    }
    slim.clearRecords();
    slim.sendStrm(command('p'));
    ASSERT_TRUE(waitForEvent("strm"));
    EXPECT_TRUE(controller.streamer()->isPaused());
    RecordingSink::tape().release();
    if (row.stallAfter) {
        audio.resume();
        ASSERT_TRUE(runUntil([&] { return log.contains("Running state is"); })) << "the end, taken in while paused";
    }
    tick();
    EXPECT_TRUE(controller.streamer()->isPaused());
    slim.sendStrm(command('u'));
    ASSERT_TRUE(waitForEvent("STMd"));
    tick();
    EXPECT_EQ(events(),
              (std::vector<std::string>{"STMp", "strm", "STMp", "STMr", "strm", "STMe", "STMs", "STMd", "STMu"}));
    EXPECT_EQ(RecordingSink::tape().samples(), samplesOf(pcm));
}

INSTANTIATE_TEST_SUITE_P(Moments, SqueezeControllerEndPauseTest,
                         testing::Values(EndPause{"AfterTheConnectionEnded", 10, std::nullopt},
                                         EndPause{"JustBeforeTheConnectionEnds", 46, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

// While the server holds the stream back the player plays what its buffers
// hold: the fullness each STAT reports falls.
TEST_F(SqueezeControllerTest, TheFullnessReportedFallsWhileTheServerHoldsTheStreamBack) {
    startStream(replyWith(rampOf(120 * kBlock), 0, 40 * kBlock), '1');
    ASSERT_TRUE(waitForEvent("STMs"));
    // All that came is in the player: the last block waits in the buffer being filled.
    ASSERT_TRUE(runUntil([&] { return audio.isStalled() && controller.streamer()->bytesReceived() >= 39 * kBlock; }));
    std::vector<SlimStat> stats;
    for (int stat = 0; stat < 3; ++stat) {
        // Nothing is heard while the status is taken.
        RecordingSink::tape().hold();
        slim.clearRecords();
        tick();
        stats.push_back(nthStat("STMt", 1));
        size_t heard = heardBlocks();
        RecordingSink::tape().release();
        ASSERT_TRUE(runUntil([&] { return heardBlocks() >= heard + 2; }));
    }
    for (size_t later = 1; later < stats.size(); ++later) {
        EXPECT_LT(stats[later].decodeFull, stats[later - 1].decodeFull);
        EXPECT_EQ(stats[later].outputFull, stats[later].decodeFull);
    }
    EXPECT_LE(stats[0].decodeFull, AudioStreamer::kNumAQBufs * kBlock);
}

// ----- The time told

// A track shorter than the ring has all come when it starts, and plays out
// from its start: the status timer tells it as a playing track, and its
// end tells the time it ended at, which then stands.
TEST_F(SqueezeControllerTest, TheStatusTimerTellsAPlayOutAndTheEndTellsWhereTheTrackEnded) {
    // Nothing is heard until the timer's turn.
    RecordingSink::tape().hold();
    startStream(replyWith(rampOf(20 * kBlock)), '1');
    ASSERT_TRUE(runUntil([&] { return controller.streamer()->isPlayingOut(); }));
    tick();
    EXPECT_EQ(countOf("STMt"), 2u) << "the start's, and the timer's";
    RecordingSink::tape().release();
    ASSERT_TRUE(waitForEvent("STMd"));
    tick();
    uint32_t length = 20 * AudioOutputQueue::kBufferMilliseconds;
    EXPECT_NEAR(nthStat("STMd", 1).elapsedMilliseconds, length, 1);
    EXPECT_EQ(nthStat("STMu", 1).elapsedMilliseconds, nthStat("STMd", 1).elapsedMilliseconds);
}

struct TimedTrack {
    std::string body;
    char format;
    uint32_t milliseconds;
    std::optional<size_t> stallAfter;  // bytes sent before the rest waits until the track plays
};

// The server plays a playlist to the paced null output, as on a machine
// without sound, asking for the status now and then while the status timer
// turns: each track's STATs, from its STMs through the STMd that ends it,
// tell a time that never falls and that ends within 0.7 s of the track's
// length. Two tracks have all come when they start; the last one's stream
// is still arriving while it plays.
TEST_F(SqueezeControllerTest, EachTracksTimeRisesToItsLengthOnThePacedNullOutput) {
    setenv("HOVRA_AUDIO_OUT", "null", 1);
    std::vector<TimedTrack> tracks = {{rampOf(25 * kBlock), 'p', 1000, std::nullopt},
                                      {fixture("tone16.flac"), 'f', 2000, std::nullopt},
                                      {rampOf(75 * kBlock), 'p', 3000, 40 * kBlock}};
    std::vector<std::unique_ptr<FakeAudioServer>> servers;
    std::vector<StrmCommand> playlist;
    for (const TimedTrack& track : tracks) {
        servers.push_back(std::make_unique<FakeAudioServer>(replyWith(track.body, 0, track.stallAfter)));
        playlist.push_back(start(*servers.back(), '1'));
        playlist.back().format = track.format;
    }
    join();
    slim.clearRecords();
    slim.askStatusEvery(std::chrono::milliseconds(150));
    slim.playPlaylist(playlist);
    auto patience = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
    while (slim.playlistUnderWay() && std::chrono::steady_clock::now() < patience) {
        if (countOf("STMs") == tracks.size()) servers.back()->resume();
        runUntil([&] { return !slim.playlistUnderWay(); }, 0.25);
        clock->advance(1.0);
    }
    ASSERT_FALSE(slim.playlistUnderWay());
    EXPECT_EQ(slim.trackStarts(), (std::vector<int>{1, 1, 1}));
    std::vector<std::vector<SlimStat>> told = slim.statsByTrack();
    ASSERT_EQ(told.size(), tracks.size());
    for (size_t track = 0; track < tracks.size(); ++track) {
        std::vector<uint32_t> elapsed;
        for (const SlimStat& stat : told[track]) elapsed.push_back(stat.elapsedMilliseconds);
        SCOPED_TRACE(testing::Message() << "track " << track << ": " << testing::PrintToString(elapsed));
        EXPECT_GE(elapsed.size(), 4u);
        EXPECT_TRUE(std::is_sorted(elapsed.begin(), elapsed.end()));
        EXPECT_EQ(told[track].back().event, "STMd");
        EXPECT_GE(elapsed.back() + 700, tracks[track].milliseconds);
        EXPECT_LE(elapsed.back(), tracks[track].milliseconds + 1);
    }
}

// A device named that cannot be opened gives way to the null sink for each
// track, told in one line each, not one a buffer: the tracks take the time
// they take to hear, and the playlist goes on.
TEST_F(SqueezeControllerTest, TracksOnANamedDeviceThatCannotBeOpenedTakeTheirTime) {
    setenv("HOVRA_AUDIO_OUT", "alsa:hovra-no-such-device", 1);
    LogCapture log;
    std::vector<std::unique_ptr<FakeAudioServer>> servers;
    std::vector<StrmCommand> playlist;
    for (int track = 0; track < 2; ++track) {
        servers.push_back(std::make_unique<FakeAudioServer>(replyWith(rampOf(25 * kBlock))));
        playlist.push_back(start(*servers.back(), '1'));
    }
    join();
    slim.clearRecords();
    slim.playPlaylist(playlist);
    ASSERT_TRUE(playToTheEnd());
    std::vector<std::vector<SlimStat>> told = slim.statsByTrack();
    ASSERT_EQ(told.size(), 2u);
    for (const std::vector<SlimStat>& track : told) {
        double took = std::chrono::duration<double>(track.back().receivedAt - track.front().receivedAt).count();
        // A second of audio; flown past, a track took milliseconds.
        EXPECT_GT(took, 0.8);
    }
    EXPECT_EQ(log.count("Cannot open the audio output alsa:hovra-no-such-device"), 2u)
        << testing::PrintToString(log.lines());
}

// Joined and playing nothing, the player waits for the server's frames
// alone: no status timer wakes it.
TEST_F(SqueezeControllerTest, AnIdlePlayerSetsNoTimer) {
    join();
    RunLoop::main().drain();
    EXPECT_GT(secondsToNextTimer(), 5.0);
}

// A start while a stream runs ends the running one first; the new one
// plays from its own server, whole.
TEST_F(SqueezeControllerTest, AStartWhileAStreamRunsReplacesIt) {
    audio.setReply(replyWith(rampOf(120 * kBlock), 0, 40 * kBlock));
    FakeAudioServer second;
    std::string pcm = rampOf(30 * kBlock);
    second.setReply(replyWith(pcm));
    join();
    slim.sendStrm(start(audio, '1'));
    ASSERT_TRUE(waitForEvent("STMs"));
    ASSERT_TRUE(runUntil([&] { return audio.isStalled(); }));
    size_t heardBefore = RecordingSink::tape().samples().size();
    slim.clearRecords();
    slim.sendStrm(start(second, '1'));
    ASSERT_TRUE(waitForEvent("STMd"));
    EXPECT_EQ(events(), (std::vector<std::string>{"STMc", "STMf", "STMh", "STMt", "strm", "STMl", "STMe", "STMs",
                                                  "STMd"}));
    std::vector<int16_t> heard = RecordingSink::tape().samples();
    ASSERT_GE(heard.size(), heardBefore);
    std::vector<int16_t> tail(heard.end() - std::min(heard.size(), samplesOf(pcm).size()), heard.end());
    EXPECT_EQ(tail, samplesOf(pcm));
    EXPECT_EQ(second.requests().size(), 1u);
}

// The old stream ends on its own thread while the player goes on: a frame
// sent right after each of 20 replacements in a row is answered, and the
// main loop never waits for an old stream's end (the streamer logs each
// turn of such a wait, and a wait that gives up).
TEST_F(SqueezeControllerTest, ReplacingAStreamKeepsThePlayerAnswering) {
    constexpr size_t kReplacements = 20;
    std::string pcm = rampOf(60 * kBlock);
    audio.setReply(replyWith(pcm));
    join();
    slim.sendStrm(start(audio, '1'));
    ASSERT_TRUE(waitForEvent("strm"));
    LogCapture log;
    for (size_t replacement = 1; replacement <= kReplacements; ++replacement) {
        ASSERT_FALSE(controller.streamer()->isIdle());
        slim.sendStrm(start(audio, '1'));
        slim.sendFrame("vers", "");
        ASSERT_TRUE(waitForEvent("vers", replacement));
    }
    EXPECT_EQ(log.count("Waiting for init"), 0u);
    EXPECT_EQ(log.count("did not stop in time"), 0u);
    // The last stream plays, whole.
    ASSERT_TRUE(waitForEvent("STMd"));
    std::vector<int16_t> heard = RecordingSink::tape().samples();
    std::vector<int16_t> tail(heard.end() - std::min(heard.size(), samplesOf(pcm).size()), heard.end());
    EXPECT_EQ(tail, samplesOf(pcm));
}

struct FailingStream {
    const char* name;
    std::function<AudioReply()> reply;
    char format;
};

void PrintTo(const FailingStream& row, std::ostream* out) { *out << row.name; }

class SqueezeControllerFailureTest : public SqueezeControllerTest, public testing::WithParamInterface<FailingStream> {};

// A failure is told as one (STMn, then STMd, and no STMu), and the player
// plays the next stream.
TEST_P(SqueezeControllerFailureTest, AFailedStreamIsToldAsAFailureAndThePlayerGoesOn) {
    const FailingStream& row = GetParam();
    audio.setReply(row.reply());
    join();
    slim.clearRecords();
    StrmCommand failing = start(audio, '1');
    failing.format = row.format;
    slim.sendStrm(failing);
    ASSERT_TRUE(waitForEvent("STMn"));
    ASSERT_TRUE(waitForEvent("STMd"));
    std::vector<std::string> all = events();
    EXPECT_EQ(std::vector<std::string>(all.end() - 2, all.end()), (std::vector<std::string>{"STMn", "STMd"}));
    tick();
    EXPECT_EQ(countOf("STMu"), 0u);

    std::string pcm = rampOf(30 * kBlock);
    audio.setReply(replyWith(pcm));
    RecordingSink::tape().clear();
    slim.clearRecords();
    slim.sendStrm(start(audio, '1'));
    ASSERT_TRUE(waitForEvent("STMd"));
    EXPECT_EQ(countOf("STMn"), 0u);
    EXPECT_EQ(RecordingSink::tape().samples(), samplesOf(pcm));
}

AudioReply refused() {
    AudioReply reply = replyWith(rampOf(30 * kBlock));
    reply.status = 404;
    reply.reason = "Not Found";
    return reply;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, SqueezeControllerFailureTest,
    testing::Values(FailingStream{"Refused", refused, 'p'},
                    FailingStream{"NoAudio", [] { return replyWith(""); }, 'p'},
                    FailingStream{"FlacCutInsideAFrame",
                                  [] {
                                      std::string flac = fixture("tone16.flac");
                                      return replyWith(flac.substr(0, flac.size() * 6 / 10), 1001);
                                  },
                                  'f'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqueezeControllerTest, AStreamServerThatCannotBeReachedIsAFailure) {
    join();
    slim.clearRecords();
    StrmCommand unreachable = start(audio, '1');
    unreachable.serverPort = 1;
    slim.sendStrm(unreachable);
    ASSERT_TRUE(waitForEvent("STMd"));
    EXPECT_EQ(countOf("STMn"), 1u);
}

struct PendingConnect {
    const char* name;
    bool quit;  // the server stops the stream, else the request's wait runs out
    std::vector<std::string> end;  // what the server hears last
};

void PrintTo(const PendingConnect& row, std::ostream* out) { *out << row.name; }

class SqueezeControllerPendingConnectTest : public SqueezeControllerTest,
                                            public testing::WithParamInterface<PendingConnect> {};

// The stream's host never answers the connect: meanwhile the server's status
// request is answered and a timer on the main loop fires, the stream still
// connecting. A stop ends the connect at once; otherwise, after the
// request's wait of the clock, the stream has failed. The clock moves only
// once the stream's thread waits on it: moved before, the wait would start
// after the move and end past the test's.
TEST_P(SqueezeControllerPendingConnectTest, AConnectThatNeverCompletesLeavesTheMainLoopRunning) {
    const PendingConnect& row = GetParam();
    test::PendingConnectPort host;
    join();
    slim.clearRecords();
    StrmCommand unanswered = start(audio, '0');
    unanswered.serverPort = uint16_t(host.port());
    slim.sendStrm(unanswered);
    ASSERT_TRUE(waitForEvent("strm"));
    AudioStreamer* streamer = controller.streamer();
    ASSERT_TRUE(runUntil([&] { return streamer->state() == AudioStreamer::StreamerWaitingForData; }));
    ASSERT_TRUE(runUntil([&] { return clock->waiters() == 1; }));
    slim.sendStrm(command('t', 0x1234));
    ASSERT_TRUE(waitForEvent("strm", 2));
    int stateAtFire = -1;
    TimerEvent timer([&] { stateAtFire = streamer->state(); }, RunLoop::main());
    timer.schedule(0.5);
    clock->advance(0.5);
    ASSERT_TRUE(runUntil([&] { return stateAtFire != -1; }));
    EXPECT_EQ(stateAtFire, AudioStreamer::StreamerWaitingForData);
    if (row.quit) {
        slim.sendStrm(command('q'));
    } else {
        clock->advance(AudioStreamer::kRequestWait - 0.5);
    }
    ASSERT_TRUE(waitForEvent("STMd"));
    std::vector<std::string> expected = {"STMc", "STMf", "STMh", "strm", "STMt", "strm"};
    expected.insert(expected.end(), row.end.begin(), row.end.end());
    EXPECT_EQ(events(), expected);
    EXPECT_EQ(nthStat("STMt", 1).serverTimestamp, 0x1234u);
}

INSTANTIATE_TEST_SUITE_P(Ends, SqueezeControllerPendingConnectTest,
                         testing::Values(PendingConnect{"Quit", true, {"STMf", "strm", "STMd"}},
                                         PendingConnect{"RequestWaitRunsOut", false, {"STMn", "STMd"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ----- The connection

TEST_F(SqueezeControllerTest, AStartNamesTheStreamsHostOrTheServerItself) {
    join();
    slim.sendStrm(start(audio, '0'));
    ASSERT_TRUE(waitForEvent("strm"));
    EXPECT_EQ(controller.streamer()->host(), "127.0.0.1");
    controller.streamer()->stop();
    StrmCommand elsewhere = start(audio, '0');
    elsewhere.serverIp = 0x7F000002;
    slim.sendStrm(elsewhere);
    ASSERT_TRUE(waitForEvent("strm", 2));
    EXPECT_EQ(controller.streamer()->host(), "127.0.0.2");
}

TEST_F(SqueezeControllerTest, DisconnectSendsAndPostsNothing) {
    join();
    slim.sendStrm(command('a'));
    ASSERT_TRUE(waitForEvent("strm"));
    RunLoop::main().drain();
    slim.clearRecords();
    controller.disconnect();
    EXPECT_FALSE(controller.connected());
    EXPECT_FALSE(controller.isPlaying());
    EXPECT_EQ(controller.streamer(), nullptr);
    ASSERT_TRUE(runUntil([&] { return !slim.hasClient(); }));
    clock->advance(1.0);
    RunLoop::main().drain();
    EXPECT_TRUE(slim.frames().empty());
    EXPECT_EQ(playerDisconnected, 0);
}

TEST_F(SqueezeControllerTest, ByeIsSentOnceAndEndsTheConnectedState) {
    join();
    EXPECT_TRUE(controller.generateBye());
    ASSERT_TRUE(runUntil([&] { return !controller.connected(); }));
    std::vector<SlimClientFrame> frames = slim.frames();
    ASSERT_TRUE(runUntil([&] { return slim.frames().size() == 2; }));
    EXPECT_EQ(slim.frames().back().opcode, "BYE!");
    EXPECT_TRUE(slim.frames().back().payload.empty());
    EXPECT_TRUE(controller.generateBye());
    RunLoop::main().drain();
    EXPECT_EQ(slim.frames().size(), 2u);
}

TEST_F(SqueezeControllerTest, AServerThatClosesIsToldOnceAndTheNextStartIsAnnouncedAgain) {
    join();
    slim.sendStrm(command('a'));
    ASSERT_TRUE(waitForEvent("strm"));
    slim.closeClient();
    ASSERT_TRUE(runUntil([&] { return playerDisconnected == 1; }));
    EXPECT_FALSE(controller.connected());
    EXPECT_FALSE(controller.respondedToServer());
    EXPECT_EQ(controller.streamer(), nullptr);
    RunLoop::main().drain();
    EXPECT_EQ(playerDisconnected, 1);

    join();
    slim.sendStrm(command('a'));
    ASSERT_TRUE(runUntil([&] { return playerConnected == 2; }));
    EXPECT_EQ(slim.connections(), 2);
}

// Only loopback is reachable in tests: the connect fails without a server
// ever answering, and the server model hears of it to try again later.
TEST_F(SqueezeControllerTest, AConnectThatFailsIsTold) {
    controller.initSingleton("192.0.2.1", true);
    ASSERT_TRUE(runUntil([&] { return playerDisconnected == 1; }));
    EXPECT_FALSE(controller.connected());
    EXPECT_EQ(controller.streamer(), nullptr);
    RunLoop::main().drain();
    EXPECT_EQ(playerDisconnected, 1);
    EXPECT_EQ(slim.connections(), 0);
}

// ----- A server's hand-over to another ("serv")

// The four bytes of an address number, as the frame carries them.
std::string servPayload(uint32_t address) {
    return bytesOf({int(address >> 24), int(address >> 16 & 0xFF), int(address >> 8 & 0xFF), int(address & 0xFF)});
}

struct HandOverCase {
    const char* name;
    uint32_t address;  // as the frame names the other server
};

void PrintTo(const HandOverCase& row, std::ostream* out) { *out << row.name; }

// The other server on 127.0.0.2, also as the account service's host.
class SqueezeControllerHandOverTest : public SqueezeControllerTest, public testing::WithParamInterface<HandOverCase> {
protected:
    void SetUp() override {
        SqueezeControllerTest::SetUp();
        HVSqueezeNetwork::Site onLoopback = liveSite_;
        onLoopback.host = "127.0.0.2";
        HVSqueezeNetwork::setLiveSite(onLoopback);
        other.setGreets(false);
    }
    void TearDown() override {
        HVSqueezeNetwork::setLiveSite(liveSite_);
        SqueezeControllerTest::TearDown();
    }

    FakeSlimServer other{playerPort.release(test::PlayerPortOnTwoHosts::kSecondHost),
                         test::PlayerPortOnTwoHosts::kSecondHost};

private:
    HVSqueezeNetwork::Site liveSite_ = HVSqueezeNetwork::liveSite();
};

// The player leaves the server for the one the frame names and joins it
// afresh, the old server's track stopped; handed back (0: the server it
// was started on) it returns there. Neither step is told as a loss.
TEST_P(SqueezeControllerHandOverTest, TheServerNamedIsJoinedAfreshAndAHandBackReturns) {
    startStream(replyWith(rampOf(60 * kBlock)), '1');
    ASSERT_TRUE(waitForEvent("STMs"));
    slim.sendFrame("serv", servPayload(GetParam().address));
    ASSERT_TRUE(runUntil([&] { return other.helos().size() == 1 && controller.connected(); }));
    EXPECT_FALSE(other.helos()[0].reconnect);
    EXPECT_EQ(controller.movedToAddress(), "127.0.0.2");
    EXPECT_FALSE(controller.trackUnderWay());
    EXPECT_TRUE(runUntil([&] { return !slim.hasClient(); }));
    EXPECT_EQ(countOf("serv"), 0u) << "the frame is followed, not answered";

    other.sendFrame("serv", servPayload(0));
    ASSERT_TRUE(runUntil([&] { return slim.connections() == 2 && controller.connected(); }));
    EXPECT_EQ(controller.movedToAddress(), "");
    EXPECT_TRUE(runUntil([&] { return !other.hasClient(); }));
    RunLoop::main().drain();
    EXPECT_EQ(playerDisconnected, 0);
    EXPECT_TRUE(failedMoves.empty());
}

INSTANTIATE_TEST_SUITE_P(Addresses, SqueezeControllerHandOverTest,
                         testing::Values(HandOverCase{"ByAddress", 0x7F000002},
                                         HandOverCase{"TheAccountService", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A hand-over to the server the player is on (by its address, or as the
// server it was started on) leaves the connection as it is.
TEST_F(SqueezeControllerTest, AHandOverToTheServerItIsOnChangesNothing) {
    join();
    slim.clearRecords();
    slim.sendFrame("serv", servPayload(0x7F000001));
    slim.sendFrame("serv", servPayload(0));
    sync();
    EXPECT_EQ(countOf("serv"), 0u);
    EXPECT_EQ(slim.connections(), 1);
    EXPECT_TRUE(controller.connected());
}

// Nothing listens where the frame points: the player says it could not
// go, and is left to the server model, which starts it on its server.
TEST_F(SqueezeControllerTest, AHandOverToAServerNobodyAnswersIsToldAndLeftToTheServerModel) {
    join();
    slim.sendFrame("serv", servPayload(0x7F000002));
    ASSERT_TRUE(runUntil([&] { return playerDisconnected == 1; }));
    EXPECT_EQ(failedMoves, std::vector<std::string>{"127.0.0.2"});
    EXPECT_FALSE(controller.connected());
    EXPECT_EQ(controller.movedToAddress(), "");
}

// ----- A server that stops talking or listening

// A frame the player answers with one STAT, and an empty frame, which it
// only logs: the end of a batch shows in the log once the player read it.
const std::string kVersFrame = bytesOf({0, 4}) + "vers";
const std::string kEmptyFrame = bytesOf({0, 0});
constexpr size_t kStatFrameSize = 61;

// A live server sends a frame every few seconds (the server polls with
// "strm t"); the player gives up on one silent three times as long as the
// longest silence of a recorded server, and well within a minute.
TEST(SqueezeControllerSilence, ThePlayerWaitsForAServerFarLongerThanARecordedServerIsSilent) {
    Value recording = readTestJSON("slimproto-frames-study.json");
    ASSERT_GT(recording["reply"].count(), 100u);
    double longest = 0;
    double previous = recording["reply"].objectAtIndex(0)["t_rel_s"].doubleValue();
    for (const Value& frame : recording["reply"].items()) {
        longest = std::max(longest, frame["t_rel_s"].doubleValue() - previous);
        previous = frame["t_rel_s"].doubleValue();
    }
    EXPECT_GT(longest, 4.0);
    EXPECT_GE(SqueezeController::kServerSilenceLimit, 3 * longest);
    EXPECT_LE(SqueezeController::kServerSilenceLimit, 20.0);
}

struct Silence {
    const char* name;
    std::string bytes;  // the last the server sends
};

void PrintTo(const Silence& row, std::ostream* out) { *out << row.name; }

class SqueezeControllerSilenceTest : public SqueezeControllerTest, public testing::WithParamInterface<Silence> {};

// Nothing more, or a frame cut short, for the time-out of the clock: the
// player closes as after a failure, and the server model connects again.
TEST_P(SqueezeControllerSilenceTest, AServerSilentForTheTimeOutIsLeft) {
    join();
    LogCapture log;
    slim.sendRaw(kVersFrame + GetParam().bytes);
    ASSERT_TRUE(waitForEvent("vers"));
    RunLoop::main().drain();
    clock->advance(SqueezeController::kServerSilenceLimit - 1.0);
    RunLoop::main().drain();
    EXPECT_TRUE(controller.connected());
    clock->advance(1.0);
    ASSERT_TRUE(runUntil([&] { return playerDisconnected == 1; }));
    EXPECT_FALSE(controller.connected());
    EXPECT_EQ(log.count("Read operation timed out"), 1u) << testing::PrintToString(log.lines());
    join();
    EXPECT_EQ(slim.connections(), 2);
}

INSTANTIATE_TEST_SUITE_P(Servers, SqueezeControllerSilenceTest,
                         testing::Values(Silence{"SilentAfterAFrame", ""},
                                         Silence{"SilentInsideALength", bytesOf({0})},
                                         Silence{"SilentInsideAFrame", bytesOf({0, 28}) + "strms1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A connect the network does not answer (the server's host gone with the
// network) is given up after its limit, and the server model tries again.
TEST_F(SqueezeControllerTest, AConnectNobodyAnswersIsGivenUpAfterItsLimit) {
    test::PendingConnectPort pending;
    SqueezeController::setSlimProtoPort(uint16_t(pending.port()));
    ASSERT_TRUE(controller.initSingleton("127.0.0.1", true));
    RunLoop::main().drain();
    clock->advance(SqueezeController::kConnectLimit - 0.5);
    RunLoop::main().drain();
    EXPECT_EQ(playerDisconnected, 0);
    clock->advance(0.5);
    ASSERT_TRUE(runUntil([&] { return playerDisconnected == 1; }));
    EXPECT_FALSE(controller.connected());
}

// A check (the computer woke) tells the server the status at once, and
// leaves a server not heard from within the check's limit; one that speaks
// meanwhile keeps its player.
TEST_F(SqueezeControllerTest, ACheckLeavesAServerNotHeardFromSoon) {
    for (bool speaks : {false, true}) {
        SCOPED_TRACE(speaks ? "speaks" : "silent");
        join();
        slim.clearRecords();
        int disconnectedBefore = playerDisconnected;
        controller.checkConnection();
        ASSERT_TRUE(waitForEvent("STMt"));
        if (speaks) {
            slim.sendRaw(kVersFrame);
            ASSERT_TRUE(waitForEvent("vers"));
        }
        clock->advance(SqueezeController::kCheckLimit);
        RunLoop::main().drain();
        if (!speaks) ASSERT_TRUE(runUntil([&] { return playerDisconnected == disconnectedBefore + 1; }));
        EXPECT_EQ(controller.connected(), speaks);
    }
}

// A server that sends and never reads: the player's answers pile up. Once
// a megabyte of them waits the player leaves the server, told in one line.
TEST_F(SqueezeControllerTest, AServerThatNeverReadsIsLeftOnceAMegabyteOfAnswersWaits) {
    join();
    LogCapture log;
    slim.stopReading();
    // Far more answers than the sockets of both ends hold.
    slim.flood(kVersFrame, 150000);
    ASSERT_TRUE(runUntil([&] { return playerDisconnected == 1; }));
    EXPECT_FALSE(controller.connected());
    EXPECT_EQ(log.count("has not taken"), 1u) << testing::PrintToString(log.lines());
    join();
    EXPECT_EQ(slim.connections(), 2);
}

// A server that stops reading, and goes on sending now and then: once the
// sockets are full a write waits, and after 30 s of the clock the player
// leaves the server. The system may still take some bytes later (the
// sockets' buffers grow while a write waits), and a write that ends so
// hands the wait to the next one: the wait is watched again from there.
TEST_F(SqueezeControllerTest, AServerThatStopsReadingIsLeftWhenAWriteWaitsTooLong) {
    join();
    LogCapture log;
    slim.stopReading();
    size_t emptyFrames = 0;
    // The server's frames, read, and every answer tried once the loop has
    // run dry.
    auto sendFrames = [&](size_t versFrames) {
        slim.flood(kVersFrame, versFrames);
        slim.flood(kEmptyFrame, 1);
        ++emptyFrames;
        bool read = runUntil([&] { return log.count("empty frame") == emptyFrames; });
        RunLoop::main().drain();
        return read;
    };
    for (int wait = 1;; ++wait) {
        ASSERT_LT(wait, 100) << "the sockets kept taking the answers";
        for (int batch = 1; controller.unsentBytes() == 0; ++batch) {
            ASSERT_LT(batch, 1000) << "the sockets never filled";
            ASSERT_TRUE(sendFrames(500));
        }
        if (wait == 1) {
            EXPECT_LT(controller.unsentBytes(), 1000 * kStatFrameSize);
        }
        size_t waiting = controller.unsentBytes();
        // The server still talks, more often than its silence is given up:
        // the wait is for the writes alone.
        for (TimeInterval passed = 0; passed < SqueezeController::kWriteStallLimit - 10.0; passed += 10.0) {
            clock->advance(10.0);
            RunLoop::main().drain();
            ASSERT_TRUE(sendFrames(0));
        }
        EXPECT_TRUE(controller.connected());
        if (controller.unsentBytes() != waiting) continue;
        // Nothing was taken since the wait began. A turn of the loop runs
        // the timers it finds due before it looks at the sockets.
        clock->advance(10.0);
        RunLoop::main().runOnce(0);
        break;
    }
    ASSERT_TRUE(runUntil([&] { return playerDisconnected == 1; }));
    EXPECT_EQ(log.count("Write operation timed out"), 1u) << testing::PrintToString(log.lines());
    join();
    EXPECT_EQ(slim.connections(), 2);
}

// ----- A server that loses the player

// The same ramp, other bytes: a track told apart from the first.
std::string otherRampOf(size_t length) {
    std::string bytes = rampOf(length);
    for (char& byte : bytes) byte = char(byte ^ 0x5A);
    return bytes;
}

enum class Moment { Playing, Paused, Ended };

struct Interruption {
    const char* name;
    size_t blocks;                     // the first track
    std::optional<size_t> stallAfter;  // blocks of it sent before the rest waits for the new connection
    Moment moment;                     // where the first track is while the player is away
    bool closes;                       // the server closes the connection, else falls silent
    bool firstStartPends = false;      // the first start's connect never completes, and a second follows
};

void PrintTo(const Interruption& row, std::ostream* out) { *out << row.name; }

class SqueezeControllerReconnectionTest : public SqueezeControllerTest,
                                          public testing::WithParamInterface<Interruption> {};

// The server falls silent for longer than the player waits (or closes the
// connection) while the first of two tracks is under way, and the player
// leaves it: the track goes on meanwhile. The player's next start on the
// server announces a reconnection with the bytes the track's stream
// brought, and the server carries on: the first track is started once and
// heard once, a pause holds, and the second track follows as at any end,
// also when the first ended while the player was away. A start whose
// connect pends (a host dropping the SYNs) and the server model's start
// again meanwhile are one reconnection.
TEST_P(SqueezeControllerReconnectionTest, TheTrackUnderWayGoesOnAndTheNextFollows) {
    const Interruption& row = GetParam();
    std::string first = rampOf(row.blocks * kBlock);
    std::string second = otherRampOf(12 * kBlock);
    std::optional<size_t> stall;
    if (row.stallAfter) stall = *row.stallAfter * kBlock;
    audio.setReply(replyWith(first, 0, stall));
    FakeAudioServer next(replyWith(second));
    join();
    slim.playPlaylist({start(audio, '1'), start(next, '1')});
    ASSERT_TRUE(waitForEvent("STMs"));
    if (row.moment == Moment::Paused) {
        slim.sendStrm(command('p'));
        ASSERT_TRUE(waitForEvent("STMp"));
    }
    // Held, the track cannot end while the player is away.
    if (row.moment == Moment::Playing) RecordingSink::tape().hold();
    if (row.closes) {
        slim.closeClient();
    } else {
        slim.stopReading();
        if (row.moment == Moment::Ended) {
            // Its end and the status timer's next turn go into the silence.
            ASSERT_TRUE(runUntil([&] { return controller.streamer()->isIdle(); }));
            clock->advance(1.0);
            RunLoop::main().drain();
        }
        clock->advance(SqueezeController::kServerSilenceLimit);
    }
    ASSERT_TRUE(runUntil([&] { return playerDisconnected == 1; }));
    size_t heardAway = RecordingSink::tape().samples().size();
    std::optional<test::PendingConnectPort> pending;
    if (row.firstStartPends) {
        pending.emplace();
        SqueezeController::setSlimProtoPort(uint16_t(pending->port()));
        ASSERT_TRUE(controller.initSingleton("127.0.0.1", true));
        RunLoop::main().drain();
        ASSERT_FALSE(controller.connected());
        SqueezeController::setSlimProtoPort(slim.port());
    }
    join();
    SlimHelo again = slim.helos().back();
    EXPECT_TRUE(again.reconnect);
    EXPECT_EQ(again.channels, 0x5FFF);
    EXPECT_EQ(again.capabilities, slim.helos().front().capabilities);
    if (row.moment == Moment::Ended) {
        EXPECT_EQ(again.bytesReceived, first.size());
    } else {
        EXPECT_GT(again.bytesReceived, 0u);
        EXPECT_LE(again.bytesReceived, first.size());
    }
    if (row.moment == Moment::Paused) {
        tick();
        EXPECT_TRUE(controller.streamer()->isPaused());
        EXPECT_EQ(RecordingSink::tape().samples().size(), heardAway);
        EXPECT_EQ(events().back(), "STMp");
        slim.sendStrm(command('u'));
    }
    RecordingSink::tape().release();
    if (row.stallAfter) audio.resume();
    ASSERT_TRUE(playToTheEnd());
    EXPECT_EQ(slim.trackStarts(), (std::vector<int>{1, 1}));
    EXPECT_EQ(RecordingSink::tape().samples(), samplesOf(first + second));
    EXPECT_EQ(playerDisconnected, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, SqueezeControllerReconnectionTest,
    testing::Values(Interruption{"AShortTrackFetchedWholeAndPlaying", 40, std::nullopt, Moment::Playing, false},
                    Interruption{"ATrackThatEndsDuringTheSilence", 20, std::nullopt, Moment::Ended, false},
                    Interruption{"APausedTrack", 60, std::nullopt, Moment::Paused, false},
                    Interruption{"ALongTrackStillArriving", 120, 40, Moment::Playing, false},
                    Interruption{"ATrackPlayingWhenTheServerCloses", 40, std::nullopt, Moment::Playing, true},
                    Interruption{"AReconnectionStartedAgainWhileItsConnectPends", 40, std::nullopt, Moment::Playing,
                                 false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A start on another server while a reconnection's connect pends ends the
// track, as any start on another server does: its HELO is a first one.
TEST_F(SqueezeControllerTest, AStartOnAnotherServerWhileAReconnectionPendsEndsTheTrack) {
    audio.setReply(replyWith(rampOf(40 * kBlock)));
    join();
    slim.playPlaylist({start(audio, '1')});
    ASSERT_TRUE(waitForEvent("STMs"));
    RecordingSink::tape().hold();
    slim.stopReading();
    clock->advance(SqueezeController::kServerSilenceLimit);
    ASSERT_TRUE(runUntil([&] { return playerDisconnected == 1; }));
    test::PendingConnectPort pending;
    SqueezeController::setSlimProtoPort(uint16_t(pending.port()));
    ASSERT_TRUE(controller.initSingleton("127.0.0.1", true));
    ASSERT_TRUE(controller.trackUnderWay());
    SqueezeController::setSlimProtoPort(slim.port());
    ASSERT_TRUE(controller.initSingleton("localhost", true));
    EXPECT_FALSE(controller.trackUnderWay());
    ASSERT_TRUE(runUntil([&] { return slim.helos().size() == 2; }));
    EXPECT_FALSE(slim.helos().back().reconnect);
    EXPECT_EQ(slim.helos().back().bytesReceived, 0u);
    RecordingSink::tape().release();
}

struct NothingUnderWay {
    const char* name;
    bool played;  // a track played to its end, and the server spoke after it
};

void PrintTo(const NothingUnderWay& row, std::ostream* out) { *out << row.name; }

class SqueezeControllerFreshHeloTest : public SqueezeControllerTest,
                                       public testing::WithParamInterface<NothingUnderWay> {};

// With no track under way when the server is lost, the next connection is
// announced as the first one was, byte for byte, and no end is told again.
TEST_P(SqueezeControllerFreshHeloTest, TheNextConnectionIsAnnouncedAsTheFirst) {
    join();
    std::string first = slim.frames().front().payload;
    if (GetParam().played) {
        audio.setReply(replyWith(rampOf(10 * kBlock)));
        slim.playPlaylist({start(audio, '1')});
        ASSERT_TRUE(playToTheEnd());
        sync();
    }
    slim.stopReading();
    clock->advance(SqueezeController::kServerSilenceLimit);
    ASSERT_TRUE(runUntil([&] { return playerDisconnected == 1; }));
    slim.clearRecords();
    join();
    tick();
    ASSERT_EQ(slim.frames().front().opcode, "HELO");
    EXPECT_EQ(slim.frames().front().payload, first);
    EXPECT_EQ(countOf("STMd"), 0u);
    EXPECT_EQ(slim.trackStarts(), GetParam().played ? std::vector<int>{1} : std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(Players, SqueezeControllerFreshHeloTest,
                         testing::Values(NothingUnderWay{"NothingPlayed", false},
                                         NothingUnderWay{"ATrackEndedAndTold", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hv
