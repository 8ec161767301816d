/*
 * Checks the fake server against recorded traffic, with a raw socket in the player's place. The
 * helpers pick frames out of the recordings or build them byte by byte, and the tests compare them
 * with what the socket receives. What the server records is awaited on the main run loop, because
 * it arrives on the server's own thread. The tests cover the greeting, the parsing of STAT frames,
 * the layout of commands, periodic status requests, playlists and mixer changes.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/RunLoop.h"
#include "tests/support/FakeMusicServer.h"
#include "tests/support/RawClient.h"
#include "tests/support/TestData.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

// The recorded server frames of one cause, in the order they were recorded.
std::vector<std::string> recordedFrames(const std::string& cause) {
    // Picked by the exact text of the cause; a cause that was not recorded gives an empty list, so
    // callers check the size of what they got.
    Value variants = readTestJSON("slimproto-frame-variants.json");
    std::vector<std::string> frames;
    for (size_t i = 0; i < variants["reply"].count(); ++i) {
        Value frame = variants["reply"].objectAtIndex(i);
        if (frame["cause"].stringValue() == cause) frames.push_back(bytesOfHex(frame["hex"].stringValue()));
    }
    return frames;
}

// The first recorded start of a stream that plays as soon as it is buffered.
std::string recordedStart() {
    Value variants = readTestJSON("slimproto-frame-variants.json");
    for (size_t i = 0; i < variants["reply"].count(); ++i) {
        Value frame = variants["reply"].objectAtIndex(i);
        const Value& decoded = frame["decoded"];
        if (decoded["command"].stringValue() == "s" && decoded["autostart"].stringValue() == "1") {
            return bytesOfHex(frame["hex"].stringValue());
        }
    }
    return {};
}

// Unlike a server frame, the length is 4 bytes wide and counts the payload alone. The opcode must
// have four characters, as the server reads the length at offset 4.
std::string clientFrame(const std::string& opcode, const std::string& payload) {
    uint32_t length = uint32_t(payload.size());
    std::string header = opcode + std::string{char(length >> 24), char(length >> 16), char(length >> 8), char(length)};
    return header + payload;
}

// Runs the loop instead of sleeping, so each wake from the server's thread has the condition
// looked at again; kPatience bounds the wait.
bool waitFor(const std::function<bool()>& condition) { return RunLoop::main().runUntil(condition, kPatience); }

TEST(FakeSlimServerTest, GreetsAPlayerAsTheRecordedServerDidAndListsIt) {
    FakeMusicServer server;
    ASSERT_TRUE(server.start());
    FakeSlimServer& slim = server.slimProto();
    RawClient player(slim.port());
    Value variants = readTestJSON("slimproto-frame-variants.json");
    player.send(bytesOfHex(variants["request"].stringValue()));  // Kitchen's HELO

    std::string greeting;
    for (const std::string& frame : recordedFrames("server reaction to the player's HELO")) greeting += frame;
    // The sizes of the five frames, 80 bytes in all. Without this check an empty recording would
    // compare equal to nothing read.
    ASSERT_EQ(greeting.size(), 30u + 7 + 7 + 8 + 28);
    EXPECT_EQ(player.readBytes(greeting.size()), greeting);

    ASSERT_TRUE(waitFor([&] { return slim.helos().size() == 1; }));
    SlimHelo helo = slim.helos()[0];
    EXPECT_EQ(helo.deviceId, 12);
    EXPECT_EQ(helo.mac, "00:04:20:12:34:56");
    EXPECT_EQ(helo.uuid, std::string(16, '\0'));
    EXPECT_FALSE(helo.reconnect);
    EXPECT_EQ(helo.language, "EN");
    EXPECT_EQ(helo.capabilities, "Model=benchplayer,ModelName=Kitchen,MaxSampleRate=48000,flc,pcm,mp3,ogg");
    // No further wait is needed for the HELO listener's work: the server runs it before it sends
    // the greeting, which has been read by now.
    ASSERT_TRUE(server.playerModel().player("00:04:20:12:34:56"));
    EXPECT_EQ(server.playerModel().player("00:04:20:12:34:56")->model, "squeezeplay");
}

TEST(FakeSlimServerTest, RecordsStatusFramesAndSendsCommandsInTheRecordedLayout) {
    FakeSlimServer slim;
    slim.setGreets(false);
    RawClient player(slim.port());
    // Connecting succeeds in the kernel before the server accepts, and a command sent in between
    // would be dropped.
    ASSERT_TRUE(waitFor([&] { return slim.hasClient(); }));

    // Event and three skipped bytes: 7 in all, the offset of the first number.
    std::string stat = "STMt" + std::string(3, '\0');
    // The four words land at 7, 11, 15 and 19. The last two are the halves of the 64-bit byte
    // count, 0 and 70000.
    for (uint32_t value : {1000u, 500u, 0u, 70000u}) stat += {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    // The signal strength takes offsets 23 and 24, and 22 zero bytes fill 25 to 46, so the
    // timestamp starts at 47.
    stat += std::string{char(0xFF), char(0xFF)} + std::string(4 * 4 + 2 + 4, '\0') + "\x12\x34\x56\x78";
    // Two more zero bytes after the 51 fixed ones, so the error code is present and 0 rather than
    // missing.
    stat.resize(53);
    // Split across writes: the server frames by the length field.
    std::string frame = clientFrame("STAT", stat);
    // Five bytes are fewer than the 8-byte header, so the server can only keep them and wait.
    player.send(frame.substr(0, 5));
    player.send(frame.substr(5));
    ASSERT_TRUE(waitFor([&] { return slim.stats().size() == 1; }));
    SlimStat parsed = slim.stats()[0];
    EXPECT_EQ(parsed.event, "STMt");
    EXPECT_EQ(parsed.decodeSize, 1000u);
    EXPECT_EQ(parsed.decodeFull, 500u);
    EXPECT_EQ(parsed.bytesReceived, 70000u);
    EXPECT_EQ(parsed.signalStrength, 0xFFFF);
    EXPECT_EQ(parsed.serverTimestamp, 0x12345678u);
    EXPECT_EQ(parsed.errorCode, 0);
    EXPECT_EQ(slim.statEvents(), std::vector<std::string>{"STMt"});

    StrmCommand start;
    start.format = 'f';
    start.pcmSampleSize = start.pcmSampleRate = start.pcmChannels = start.pcmEndianness = '?';
    start.transitionPeriod = 10;
    start.serverPort = 9000;
    start.httpHeader = "GET /stream.mp3?player=00:04:20:12:34:56 HTTP/1.0\r\n\r\n";
    slim.sendStrm(start);
    EXPECT_EQ(player.readBytes(recordedStart().size()), recordedStart());

    slim.closeClient();
    EXPECT_EQ(player.readOnce(), std::string());
    // The descriptor is closed on the server's thread, so the player may see the end of the
    // connection before hasClient() turns false.
    ASSERT_TRUE(waitFor([&] { return !slim.hasClient(); }));
    RawClient again(slim.port());
    ASSERT_TRUE(waitFor([&] { return slim.connections() == 2 && slim.hasClient(); }));
}

// Asked to, it polls the connected player with "strm" 't' as a real server does.
TEST(FakeSlimServerTest, AsksTheConnectedPlayerForItsStatusOnSchedule) {
    FakeSlimServer slim;
    slim.setGreets(false);
    // Being connected is enough: the status requests do not depend on a HELO.
    RawClient player(slim.port());
    ASSERT_TRUE(waitFor([&] { return slim.hasClient(); }));
    slim.askStatusEvery(std::chrono::milliseconds(10));
    // Length prefix, opcode and the fixed fields, 30 bytes, as a status request carries no request
    // text.
    constexpr size_t kStrmFrame = 2 + 4 + 24;
    std::string two = player.readBytes(2 * kStrmFrame);
    ASSERT_EQ(two.size(), 2 * kStrmFrame);
    // The literal starts with a zero byte, so its length is given explicitly. 0x1c is 28, the
    // opcode and the 24 fixed bytes.
    for (size_t at : {size_t(0), kStrmFrame}) EXPECT_EQ(two.substr(at, 7), std::string("\0\x1cstrmt", 7)) << at;
}

// Kitchen's recorded HELO with another channel word.
std::string kitchenHelo(uint16_t channels) {
    std::string helo = bytesOfHex(readTestJSON("slimproto-frame-variants.json")["request"].stringValue());
    // The channel word stands at offset 24 of the payload, after the 8-byte header, high byte
    // first.
    helo[8 + 24] = char(channels >> 8);
    helo[8 + 25] = char(channels & 0xFF);
    return helo;
}

// 4 + 49 = 53 bytes: the fixed fields and the error code, all zero but the event.
std::string statFrame(const std::string& event) { return clientFrame("STAT", event + std::string(49, '\0')); }

// Builds the frame by hand rather than through sendFrame, so the length prefix is checked too;
// only the payload comes from the code under test.
std::string serverFrame(const StrmCommand& command) {
    std::string payload = command.payload();
    uint16_t length = uint16_t(4 + payload.size());
    return std::string{char(length >> 8), char(length & 0xFF)} + "strm" + payload;
}

// The server plays its playlist as a real one does: each STMd starts the
// next track, and the STMu after the last one ends the playlist. A HELO
// without the reconnection flag meanwhile is a player that started afresh:
// after the greeting the track starts again. With the flag the server
// carries on, greeting without the stop.
TEST(FakeSlimServerTest, PlaysAPlaylistAndStartsTheTrackAgainOnlyForAPlayerThatStartedAfresh) {
    FakeSlimServer slim;
    RawClient player(slim.port());
    std::string greeting, greetingWithoutStop;
    for (const std::string& frame : FakeSlimServer::greeting()) greeting += frame;
    greetingWithoutStop = greeting.substr(FakeSlimServer::greeting().front().size());
    // No playlist is under way yet, so this HELO brings the greeting and nothing more.
    player.send(kitchenHelo(0x1FFF));
    ASSERT_EQ(player.readBytes(greeting.size()), greeting);
    StrmCommand first, second;
    first.httpHeader = "GET /stream.pcm?track=1 HTTP/1.0\r\n\r\n";
    second.httpHeader = "GET /stream.pcm?track=2 HTTP/1.0\r\n\r\n";
    slim.playPlaylist({first, second});
    EXPECT_EQ(player.readBytes(serverFrame(first).size()), serverFrame(first));

    player.send(kitchenHelo(0x5FFF));
    EXPECT_EQ(player.readBytes(greetingWithoutStop.size()), greetingWithoutStop);
    player.send(kitchenHelo(0x1FFF));
    // Also shows that the reconnecting HELO started no track: a start sent for it would stand
    // before this greeting.
    EXPECT_EQ(player.readBytes(greeting.size() + serverFrame(first).size()), greeting + serverFrame(first));
    // The first track was started by playPlaylist and again by the last HELO; the second has not
    // been started.
    EXPECT_EQ(slim.trackStarts(), (std::vector<int>{2, 0}));

    player.send(statFrame("STMd"));
    EXPECT_EQ(player.readBytes(serverFrame(second).size()), serverFrame(second));
    // Both frames go out in one write. The STMd marks the last track as taken, and only then can
    // the STMu end the playlist; the other way round it would stay under way.
    player.send(statFrame("STMd") + statFrame("STMu"));
    ASSERT_TRUE(waitFor([&] { return !slim.playlistUnderWay(); }));
    player.send(kitchenHelo(0x1FFF));
    EXPECT_EQ(player.readBytes(greeting.size()), greeting);
    // Conclusive because a restart is counted before the greeting is sent, and the greeting has
    // been read.
    EXPECT_EQ(slim.trackStarts(), (std::vector<int>{2, 1}));
}

// The recorded server's frames for a mixer change of its player
// (slimproto-frames-kitchen.json), by the command that made it.
std::string recordedMixer(const std::string& command) {
    Value recording = readTestJSON("slimproto-frames-kitchen.json");
    std::string frames;
    for (size_t i = 0; i < recording["reply"].count(); ++i) {
        Value frame = recording["reply"].objectAtIndex(i);
        std::string cause = frame["cause"].stringValue();
        // Matches any cause that contains the command and joins the frames in recorded order, so
        // the result can be compared with one read from the socket.
        if (frame["op"].stringValue() == "audg" && cause.find(command) != std::string::npos)
            frames += bytesOfHex(frame["hex"].stringValue());
    }
    return frames;
}

// The server tells its player each change of its mixer as the recorded
// server did: a volume as its gains twice, muting as three frames of gain
// 0, unmuting as the volume's gains three times.
TEST(FakeSlimServerTest, TellsThePlayerItsMixerAsTheRecordedServerDid) {
    FakeMusicServer server;
    ASSERT_TRUE(server.start());
    FakeSlimServer& slim = server.slimProto();
    slim.setGreets(false);
    RawClient player(slim.port());
    player.send(bytesOfHex(readTestJSON("slimproto-frame-variants.json")["request"].stringValue()));
    ASSERT_TRUE(waitFor([&] { return slim.helos().size() == 1; }));
    const std::string kitchen = slim.helos()[0].mac;
    auto mixer = [&](int volume, bool muted) {
        // The change goes through the player model and not straight to mixerChanged, so the music
        // server's passing it on is tested as well. A failing ASSERT leaves only this lambda, not
        // the test.
        ASSERT_TRUE(server.playerModel().changePlayer(kitchen, [&](FakePlayer& changed) {
            changed.volume = volume;
            changed.muted = muted;
        }));
    };
    for (int volume : {40, 30, 35}) {
        // The closing bracket makes the number match as a whole. The recording words some causes
        // differently, hence the second try below.
        std::string recorded = recordedMixer("[\"mixer\", \"volume\", " + std::to_string(volume) + "]");
        if (recorded.empty()) recorded = recordedMixer("mixer volume " + std::to_string(volume));
        // Two frames of 28 bytes each: the length prefix and the 26 bytes it counts.
        ASSERT_EQ(recorded.size(), 2 * 28u) << volume;
        mixer(volume, false);
        EXPECT_EQ(player.readBytes(recorded.size()), recorded) << volume;
    }
    std::string silent = bytesOfHex("001a61756467000000000000000001ff000000000000000000000000");
    mixer(35, true);
    EXPECT_EQ(player.readBytes(3 * silent.size()), silent + silent + silent);
    // The volume is the same as before; it is the flip of the muting that makes three frames
    // instead of two.
    mixer(35, false);
    EXPECT_EQ(player.readBytes(3 * 28), recordedMixer("[\"mixer\", \"muting\", 0]"));
}

}  // namespace
}  // namespace hv
