/*
 * Checks HVPlayback from both of its ends: what it reports to a fake SlimProto server, and what
 * its decoder holds. A test sends a command frame through slim(), the client hands it to playback,
 * and a "strm" that starts a stream makes playback fetch its audio from a second fake server.
 * Reports come back as STAT events and frames that slim() records, while the test clock moves
 * playing and timeouts along. Since frames are handled as the run loop turns, tests wait for an
 * event or call syncWithClient() before they check that something did not happen. Records pile up
 * until clearRecords(), so a test that waits twice for the same event clears them in between.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Classes/localplayer/HVPlayback.h"
#include "Classes/localplayer/HVSPStream.h"
#include "Platform/Foundation/Log.h"
#include "tests/localplayer/SlimProtoTestSupport.h"
#include "tests/support/FakeAudioServer.h"

namespace hv {
namespace {

// The STAT events in the order they came, only those of interest.
std::vector<std::string> only(const std::vector<std::string>& events, const std::vector<std::string>& wanted) {
    // Order and duplicates are kept, so comparing the result with a list also proves that no
    // wanted event came twice.
    std::vector<std::string> result;
    std::copy_if(events.begin(), events.end(), std::back_inserter(result),
                 [&](const std::string& event) { return std::find(wanted.begin(), wanted.end(), event) != wanted.end(); });
    return result;
}

// Two seconds of 16-bit stereo at 44.1 kHz, stalled after that many bytes.
test::AudioReply pcmReply(std::optional<size_t> stallAfter = std::nullopt) {
    test::AudioReply reply;
    // 44100 frames a second, 4 bytes a frame, 2 seconds: 352800 bytes.
    reply.body = std::string(352800, '\x11');
    reply.stallAfter = stallAfter;
    return reply;
}

class PlaybackTest : public SlimProtoWireTest {
protected:
    void SetUp() override {
        SlimProtoWireTest::SetUp();
        // Playback has to exist before the connection, so that it is there to handle the first
        // frame the server sends.
        playback = std::make_unique<HVPlayback>(*client);
        connect();
    }
    void TearDown() override {
        // Playback was built on the client, so it goes before the base class takes the wire down.
        playback.reset();
        SlimProtoWireTest::TearDown();
    }
    // A PCM stream of the audio server's body from the client's own server.
    StrmCommand start(char autostart = '1') {
        StrmCommand command;
        // '1' plays by itself and '0' waits for an unpause; '2' and '3' first wait for a "cont"
        // frame, which turns them into '0' and '1'.
        command.autostart = autostart;
        command.serverPort = uint16_t(audio.port());
        command.httpHeader = "GET /stream.pcm?player=00:04:20:ab:cd:ef HTTP/1.0\r\n\r\n";
        return command;
    }
    // Runs the status timer for that much of the clock.
    void play(TimeInterval seconds) { advance(seconds, HVPlayback::kStatusInterval); }
    // Looks through the frames recorded since the last clearRecords(), so an older frame of the
    // same opcode also counts.
    bool frameArrived(const std::string& opcode) {
        auto frames = slim().frames();
        return std::any_of(frames.begin(), frames.end(), [&](const SlimClientFrame& f) { return f.opcode == opcode; });
    }

    // Sends the whole body unless a test sets another reply, which it must do before its "strm"
    // goes out.
    test::FakeAudioServer audio{pcmReply()};
    std::unique_ptr<HVPlayback> playback;
};

TEST_F(PlaybackTest, StreamPlaysToItsEndWithEachEventOnce) {
    slim().sendStrm(start());
    ASSERT_TRUE(runUntil([&] { return frameArrived("DSCO"); }));
    // The stream came from the client's own server, with the command's request.
    ASSERT_EQ(audio.requests().size(), 1u);
    EXPECT_EQ(audio.requests()[0], start().httpHeader);
    EXPECT_TRUE(frameArrived("RESP"));
    // Three seconds of clock outlast the two seconds of audio, so the track runs dry and STMu
    // follows.
    play(3.0);
    ASSERT_TRUE(waitFor("STMu"));
    // STMl, STMo and "strm" are in the filter though none is expected: if one came, the comparison
    // below would fail.
    std::vector<std::string> events =
        only(slim().statEvents(), {"STMf", "STMc", "STMs", "STMd", "STMu", "STMl", "STMo", "strm"});
    EXPECT_EQ(events, (std::vector<std::string>{"STMf", "STMc", "STMs", "STMd", "STMu"}));
    EXPECT_EQ(playback->decoder().decodedBytes(), 352800u);

    // The next stream's end is reported once more.
    slim().clearRecords();
    // The second run shows that the end-of-track state starts afresh with each stream; without the
    // clearing above, the first stream's DSCO and STMu would satisfy the waits at once.
    slim().sendStrm(start());
    ASSERT_TRUE(runUntil([&] { return frameArrived("DSCO"); }));
    play(3.0);
    ASSERT_TRUE(waitFor("STMu"));
    EXPECT_EQ(only(slim().statEvents(), {"STMs", "STMd", "STMu"}), (std::vector<std::string>{"STMs", "STMd", "STMu"}));
}

// How an audio stream ends is told by the reason of a DSCO.
TEST_F(PlaybackTest, StreamEndsBecomeDisconnectReasons) {
    test::AudioReply cutInHeader;
    // The header lacks the blank line that ends it, and the connection closes with no body sent,
    // so the client never sees a complete header.
    cutInHeader.headerForm = "HTTP/1.0 200 OK\r\n";
    cutInHeader.closeAfter = 0;
    int closedPort;
    {
        // The server lives only for this block; once it is gone nobody listens on its port, and a
        // connect there is refused.
        test::FakeAudioServer gone;
        closedPort = gone.port();
    }
    struct Case {
        const char* what;
        test::AudioReply reply;
        int port;
        uint8_t reason;
    };
    for (const Case& c : {Case{"end", pcmReply(), audio.port(), 0}, Case{"cut in the header", cutInHeader, audio.port(), 2},
                          Case{"refused", pcmReply(), closedPort, 1}}) {
        slim().clearRecords();
        audio.setReply(c.reply);
        StrmCommand command = start();
        command.serverPort = uint16_t(c.port);
        slim().sendStrm(command);
        ASSERT_TRUE(runUntil([&] { return frameArrived("DSCO"); })) << c.what;
        auto frames = slim().frames();
        auto dsco = std::find_if(frames.begin(), frames.end(), [](const SlimClientFrame& f) { return f.opcode == "DSCO"; });
        // The payload is the reason alone, a single byte: 0 for a normal end, 1 for a refused
        // connect, 2 for a header cut short.
        EXPECT_EQ(dsco->payload, std::string(1, char(c.reason))) << c.what;
        EXPECT_FALSE(playback->stream()) << c.what;
    }
}

TEST_F(PlaybackTest, LoopedFilePlaysOverAndOver) {
    std::string path = std::string(std::getenv("TMPDIR")) + "/loop.pcm";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // playback opens it.
    std::ofstream(path, std::ios::binary) << std::string(10000, '\x22');
    playback->playFileInLoop(path);
    EXPECT_EQ(playback->getSource(), path);
    play(0.5);
    // One pass gives 10000 bytes, so more than 30000 means the file was started at least a fourth
    // time. Half a second at 44.1 kHz stereo would use 88200 bytes, which leaves ample room.
    EXPECT_GT(playback->decoder().decodedBytes(), 30000u);
    ASSERT_TRUE(waitFor("STMs"));
}

TEST_F(PlaybackTest, WithoutAutostartTheBufferFullWaitsForUnpause) {
    slim().sendStrm(start('0'));
    ASSERT_TRUE(runUntil([&] { return frameArrived("DSCO"); }));
    play(1.0);
    ASSERT_TRUE(waitFor("STMl"));
    // Flushes whatever the client still had to say, so that a missing STMs really means the track
    // has not started.
    syncWithClient();
    EXPECT_EQ(only(slim().statEvents(), {"STMl", "STMs"}), std::vector<std::string>{"STMl"});
    StrmCommand unpause;
    unpause.command = 'u';
    slim().sendStrm(unpause);
    ASSERT_TRUE(waitFor("STMr"));
    play(0.3);
    ASSERT_TRUE(waitFor("STMs"));
    EXPECT_EQ(only(slim().statEvents(), {"STMl", "STMr", "STMs"}), (std::vector<std::string>{"STMl", "STMr", "STMs"}));
}

// The recorded greeting: 'q' stops (and flushes), "aude" is answered, the
// gain is taken.
TEST_F(PlaybackTest, AnswersTheRecordedGreeting) {
    slim().setGreets(true);
    // SetUp already connected without a greeting, and the greeting comes with a new connection.
    client->disconnect();
    client->connect(server);
    ASSERT_TRUE(waitFor("aude"));
    syncWithClient();
    // With no subscriber the client answers "strm" and "audg" by name. Here playback takes both:
    // the 'q' gives STMf and the gain gives no STAT. The closing "vfdc" answers syncWithClient().
    EXPECT_EQ(slim().statEvents(), (std::vector<std::string>{"STMf", "setd", "setd", "aude", "vfdc"}));
    EXPECT_EQ(playback->decoder().gainLeft(), 0x0F00u);
}

TEST_F(PlaybackTest, StatusRequestEchoesTheServerTimestamp) {
    StrmCommand status;
    status.command = 't';
    // For a 't' command this field carries the server's timestamp, not a gain. Its four bytes
    // differ, so a wrong byte order would show.
    status.replayGain = 0x01020304;
    slim().sendStrm(status);
    ASSERT_TRUE(runUntil([&] { return !slim().stats().empty(); }));
    SlimStat stat = slim().stats()[0];
    EXPECT_EQ(stat.event, "STMt");
    EXPECT_EQ(stat.serverTimestamp, 0x01020304u);
    syncWithClient();
    EXPECT_EQ(slim().statEvents(), (std::vector<std::string>{"STMt", "vfdc"}));
}

TEST_F(PlaybackTest, ContinueTurnsTheWaitingAutostartModes) {
    struct Case {
        char before;
        char after;
    };
    for (const Case& c : {Case{'2', '0'}, Case{'3', '1'}}) {
        slim().clearRecords();
        slim().sendStrm(start(c.before));
        // Seven zero bytes are a metadata interval of 0 (four bytes), one further byte, and a GUID
        // length of 0 (two bytes): only the autostart mode changes.
        slim().sendFrame("cont", std::string(7, '\0'));
        ASSERT_TRUE(waitFor("cont"));
        EXPECT_EQ(playback->autostart(), c.after) << c.before;
    }
}

// Metadata blocks in the body never reach the decoder.
TEST_F(PlaybackTest, ContinueWithAMetadataIntervalTakesTheBlocksOut) {
    std::string block(16, 'm');
    // The interval is 100 bytes. After the a's, length byte 1 announces one block of 1 * 16 bytes;
    // after the b's, length byte 0 announces none. Of the 268 bytes, 1 + 16 + 1 are metadata,
    // which leaves 250 for the decoder.
    std::string body = std::string(100, 'a') + '\x01' + block + std::string(100, 'b') + '\0' + std::string(50, 'c');
    test::AudioReply reply;
    reply.body = body;
    // The body is held back until "cont" has been handled; audio that came earlier would be read
    // without knowing the interval.
    reply.stallAfter = 0;
    audio.setReply(reply);
    slim().sendStrm(start('3'));
    ASSERT_TRUE(runUntil([&] { return audio.isStalled(); }));
    std::string guid = "0123456789abcdef";
    slim().sendFrame("cont", packedText(100, 4) + '\0' + packedText(uint32_t(guid.size()), 2) + guid);
    ASSERT_TRUE(waitFor("cont"));
    audio.resume();
    ASSERT_TRUE(runUntil([&] { return frameArrived("DSCO"); }));
    EXPECT_EQ(playback->decoder().status()["bytesReceivedL"].intValue(), 250);
    EXPECT_EQ(playback->decoder().guid(), guid);
}

TEST_F(PlaybackTest, CaptureTakesTheCaptureVolumeWhenItPlays) {
    // Set before capturing begins: the volume has to be remembered and applied once the mode
    // becomes "play". Recording mutes the capture gain, and a null mode turns capture off.
    playback->setCaptureVolume(50);
    playback->setCapturePlayMode(Value("play"));
    EXPECT_EQ(playback->getSource(), "capture");
    EXPECT_TRUE(playback->decoder().isCapturing());
    EXPECT_EQ(playback->decoder().captureGainLeft(), 4096u);
    playback->setCapturePlayMode(Value("record"));
    EXPECT_EQ(playback->decoder().captureGainRight(), 0u);
    playback->setCapturePlayMode(Value());
    EXPECT_EQ(playback->getSource(), "off");
    EXPECT_FALSE(playback->decoder().isCapturing());
}

TEST_F(PlaybackTest, VolumeAppliesTheTableGain) {
    playback->setVolume(50);
    // Half volume is 4096, a sixteenth of the 65536 at full volume, so the scale is not linear.
    EXPECT_EQ(playback->decoder().gainLeft(), 4096u);
    EXPECT_EQ(playback->decoder().gainRight(), 4096u);
    playback->setVolume(100);
    EXPECT_EQ(playback->decoder().gainLeft(), 65536u);
}

TEST_F(PlaybackTest, ServerGainsApplyOnlyInSequence) {
    LogCapture log;
    slim().sendAudg(0, 0, 0, 0, 0x8000, 0x4000, playback->getCurrentSequenceNumber());
    syncWithClient();
    EXPECT_EQ(playback->decoder().gainLeft(), 0x8000u);
    EXPECT_EQ(playback->decoder().gainRight(), 0x4000u);

    // One ahead of the local number: the frame is logged and its gains are dropped, so the left
    // gain stays at 0x8000.
    slim().sendAudg(0, 0, 0, 0, 0x100, 0x100, playback->getCurrentSequenceNumber() + 1);
    syncWithClient();
    EXPECT_TRUE(log.contains("server sequence # out of sync. server: 2  local: 1"));
    EXPECT_EQ(playback->decoder().gainLeft(), 0x8000u);
    // Gain frames are handled: only the frames that follow were answered.
    EXPECT_EQ(slim().statEvents(), (std::vector<std::string>{"vfdc", "vfdc"}));
}

TEST_F(PlaybackTest, LocalPauseTimeoutPausesOnceAndAServerGainStopsIt) {
    playback->startLocalPauseTimeout();
    EXPECT_TRUE(playback->isLocalPauseOrStopTimeoutActive());
    // Steps of 0.1 let the timeout fire in the middle of the half second, after which it is no
    // longer active.
    advance(0.5, 0.1);
    ASSERT_TRUE(waitFor("STMp"));
    EXPECT_FALSE(playback->isLocalPauseOrStopTimeoutActive());

    playback->startLocalStopTimeout();
    slim().sendAudg(0, 0, 0, 0, 0x100, 0x100, 0);
    syncWithClient();
    EXPECT_FALSE(playback->isLocalPauseOrStopTimeoutActive());
    // The same half second that let the pause fire above; a stop would have reported STMf.
    advance(0.5, 0.1);
    syncWithClient();
    EXPECT_EQ(count("STMf"), 0u);
}

TEST_F(PlaybackTest, ReconnectionWhileStreamingIsAnnounced) {
    // Stalling after 1000 bytes keeps the audio stream open while the control connection drops,
    // and that open stream is what makes the second HELO a reconnection.
    audio.setReply(pcmReply(1000));
    slim().sendStrm(start());
    ASSERT_TRUE(runUntil([&] { return audio.isStalled(); }));
    ASSERT_TRUE(playback->stream());
    slim().closeClient();
    ASSERT_TRUE(runUntil([&] { return !client->isConnected(); }));
    advance(5.0);
    ASSERT_TRUE(runUntil([&] { return slim().helos().size() == 2; }));
    EXPECT_FALSE(slim().helos()[0].reconnect);
    EXPECT_TRUE(slim().helos()[1].reconnect);
    audio.resume();
}

}  // namespace
}  // namespace hv
