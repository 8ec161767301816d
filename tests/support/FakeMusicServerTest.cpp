/*
 * Checks the in-process music server against recorded exchanges with a real one, so that other
 * tests can rely on how it answers. A test scripts answers or sets up players through `server`,
 * sends recorded or hand-made bytes over raw connections, and compares what comes back, by shape
 * where values vary between runs and byte for byte where they can be fixed. CometD tests hold two
 * connections: commands and their acknowledgements use one, while results and status changes are
 * read from the other, the stream, in the order they were pushed. Transport and faults come first,
 * then the player model, which answers commands that no script covers.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include "Classes/JSON/NSObject_ZBJSON.h"
#include "Classes/JSON/NSString_ZBJSON.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/UniqueFd.h"
#include "tests/support/FakeServerFixture.h"

namespace hv {
namespace {

using namespace std::chrono_literals;

using FakeMusicServerTest = FakeServerFixture;

// Walks one session in the order CometD needs: the handshake gives the clientId, the streaming
// connection is opened with it, and then a subscription is sent on the first connection while its
// results are read from the second.
TEST_F(FakeMusicServerTest, CometdSessionIsShapedLikeTheCaptures) {
    RawClient command(server.port()), stream(server.port());

    // No clientId exists yet, so the recorded handshake is sent with an empty one. The later
    // recorded requests get the id that this server hands out in place of the recorded one.
    command.send(capturedPost("cometd-handshake", ""));
    auto handshake = command.readResponse();
    Value handshakeFile = capture("cometd-handshake");
    EXPECT_EQ(handshake.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(handshake.headerNames, capturedHeaderNames(handshakeFile));
    Value handshakeReply = JSONValue(handshake.body);
    expectSameShape(handshakeReply, handshakeFile["reply"]);
    std::string clientId = handshakeReply.objectAtIndex(0)["clientId"].stringValue();
    // The id is checked for its form alone, eight lowercase hex digits, as its value is the
    // server's to choose. It is also part of channel names such as
    // "/<clientId>/slim/serverstatus".
    EXPECT_EQ(clientId.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(clientId.size(), 8u);

    Value streamFile = capture("cometd-streaming-connection");
    stream.send(capturedPost("cometd-streaming-connection", clientId));
    auto streamHeader = stream.readResponse();
    EXPECT_EQ(streamHeader.headerNames, capturedHeaderNames(streamFile));
    // The first chunk on the stream answers the two messages the streaming request carried, the
    // connect at index 0 and the subscribe at index 1. It has to be read here, or the reads
    // further down would be one chunk behind.
    Value first = JSONValue(RawClient::chunkData(stream.readChunk()));
    expectSameShape(first, streamFile["reply"].objectAtIndex(0)["messages"]);
    EXPECT_EQ(first.objectAtIndex(1)["subscription"].stringValue(), "/" + clientId + "/**");
    EXPECT_TRUE(server.hasStream(clientId));

    // A subscription with "subscribe:" is answered at once on the stream,
    // and again whenever the scripted state changes or a test pushes.
    server.scriptCommand({"serverstatus"}, Value::dictionary({{"version", "7.9.1"}}));
    command.send(capturedPost("cometd-slim-subscribe-serverstatus", clientId));
    auto ack = command.readResponse();
    Value ackFile = capture("cometd-slim-subscribe-serverstatus");
    EXPECT_EQ(ack.headerNames, capturedHeaderNames(ackFile));
    expectSameShape(JSONValue(ack.body), ackFile["reply"]);
    Value pushed = JSONValue(RawClient::chunkData(stream.readChunk())).objectAtIndex(0);
    Value capturedPush = streamFile["reply"].objectAtIndex(1)["messages"].objectAtIndex(0);
    // The recorded push carries a full server status, while this test scripts a single key.
    // Replacing "data" leaves the envelope around it (channel, id and so on) as the part compared
    // with the recording.
    capturedPush.setObject(Value::dictionary({{"version", "7.9.1"}}), "data");
    expectSameShape(pushed, capturedPush);
    EXPECT_EQ(pushed["data"]["version"].stringValue(), "7.9.1");
    EXPECT_EQ(pushed["channel"].stringValue(), "/" + clientId + "/slim/serverstatus");
    EXPECT_EQ(pushed["id"], Value("1"));

    // Scripting the same prefix again is itself the state change: the new result goes out to the
    // matching subscription without a push() call. The read on the next line would wait in vain if
    // scripting merely replaced the stored answer.
    server.scriptCommand({"serverstatus"}, Value::dictionary({{"version", "7.9.2"}}));
    Value changed = JSONValue(RawClient::chunkData(stream.readChunk())).objectAtIndex(0);
    EXPECT_EQ(changed["data"]["version"].stringValue(), "7.9.2");
    // The return value counts the subscriptions served, here the single one made above. Repeated
    // pushes keep the id of the subscribe message, "1", which is how a client matches them to what
    // it asked for.
    EXPECT_EQ(server.push({"serverstatus"}), 1);
    EXPECT_EQ(JSONValue(RawClient::chunkData(stream.readChunk())).objectAtIndex(0)["id"], Value("1"));

    auto messages = server.cometdMessages();
    // Four messages from three POSTs: the handshake, then the connect and subscribe that travel
    // together in the streaming request, then the /slim/subscribe. Index 1 is therefore the
    // connect and index 3 the subscription.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[1].channel, "/meta/connect");
    EXPECT_EQ(messages[3].clientId, clientId);
    ASSERT_EQ(server.subscriptions().size(), 1u);
    EXPECT_EQ(server.subscriptions()[0].channel, "/" + clientId + "/slim/serverstatus");
}

// A request over CometD is answered in two places: the POST gets a bare acknowledgement, and the
// command's result follows on the stream. Both are compared byte for byte here, once the recorded
// clientId is replaced by the one of this session.
TEST_F(FakeMusicServerTest, SlimRequestIsAckedAndItsResultArrivesOnTheStreamWithItsId) {
    RawClient command(server.port()), stream(server.port());
    std::string clientId = openSession(command, stream);
    // The prefix of two words also matches the recorded command, which has the volume 30 as its
    // third word. An empty dictionary is still an answer; without a matching script the command
    // would count as not dispatchable.
    server.scriptCommand({"mixer", "volume"}, Value::dictionary());

    Value file = capture("cometd-slim-request-mixer-volume");
    command.send(capturedPost("cometd-slim-request-mixer-volume", clientId));
    std::string rawReply = file["raw"].string();
    // The text after the first blank line of the raw reply is its body: find() gives the offset of
    // the four bytes "\r\n\r\n", and adding 4 steps over them.
    EXPECT_EQ(command.readResponse().body,
              replaceAll(rawReply.substr(rawReply.find("\r\n\r\n") + 4), CapturedClientId, clientId));

    // The very bytes the real server pushed for this request.
    std::string capturedStream = capture("cometd-streaming-connection")["raw"].string();
    // The offsets cut one chunk of 86 bytes (6215 - 6129), size line included, out of the recorded
    // stream. They are tied to that recording, so a new capture needs new offsets. The cut is made
    // before the id is replaced, so the offsets count recorded bytes.
    EXPECT_EQ(stream.readChunk(), replaceAll(capturedStream.substr(6129, 6215 - 6129), CapturedClientId, clientId));

    // On record with its player, as a JSON-RPC command is, until the records are cleared.
    EXPECT_TRUE(server.received("00:04:20:12:34:56", Value::array({"mixer", "volume", 30})));
    ASSERT_EQ(server.commands().size(), 1u);
    EXPECT_EQ(server.commands()[0].clientId, clientId);
    server.clearRecords();
    EXPECT_TRUE(server.commands().empty());
}

// Each recorded mistake goes over a connection of its own, so no reply can be taken for the answer
// to the request before it. No session is opened first, which leaves the server without a client
// that a recorded id could match.
TEST_F(FakeMusicServerTest, CometdErrorsMatchTheCaptures) {
    for (const char* name : {"cometd-error-unknown-clientid-connect", "cometd-error-unknown-clientid-request",
                             "cometd-error-no-clientid", "cometd-error-not-array"}) {
        SCOPED_TRACE(name);
        Value file = capture(name);
        RawClient client(server.port());
        client.send(post("/cometd", file["request"].string()));
        auto response = client.readResponse();
        EXPECT_EQ(response.headerNames, capturedHeaderNames(file));
        expectSameShape(JSONValue(response.body), file["reply"]);
    }
}

// Covers the three outcomes of a JSON-RPC request: an answer, silence on a connection that stays
// open, and a close without a byte. Each needs other handling in a client, as silence shows up
// there as a timeout and a close as a lost connection.
TEST_F(FakeMusicServerTest, JsonRpcAnswersAsTheCapturesShow) {
    server.scriptCommand({"version", "?"}, Value::dictionary({{"_version", "7.9.1"}}));
    Value version = capture("jsonrpc-version");
    RawClient client(server.port());
    client.send(version["http_request_raw"].string());
    auto response = client.readResponse();
    EXPECT_EQ(response.headerNames, capturedHeaderNames(version));
    expectSameShape(JSONValue(response.body), version["reply"]);

    // A body the server's parser dies on gets nothing, and the connection
    // stays open: the next request on it is the next to be answered.
    client.send(capture("jsonrpc-error-malformed-json")["http_request_raw"].string());
    client.send(version["http_request_raw"].string());
    // Two requests went out and one reply is read. If the malformed one had been answered, that
    // answer would arrive first and differ from the version reply kept in `response`.
    EXPECT_EQ(client.readResponse().body, response.body);

    // A raw response stands before the command scripts for its path, so the "version" script above
    // no longer shows. The server closes the connection after it, which is why this part uses a
    // connection of its own.
    server.scriptRawResponse("/jsonrpc.js", FakeMusicServer::httpResponse(404, "text/html", "gone"));
    RawClient scripted(server.port());
    scripted.send(version["http_request_raw"].string());
    auto notFound = scripted.readResponse();
    EXPECT_EQ(notFound.statusLine, "HTTP/1.1 404 Not Found");
    EXPECT_EQ(notFound.body, "gone");
    // Without this, the 404 would go on answering requests on "/jsonrpc.js", and the loop below
    // would read bytes where it expects a bare close.
    server.clearRawResponses();

    // Everything the server cannot dispatch is closed without a byte.
    for (const char* name :
         {"jsonrpc-error-unknown-command", "jsonrpc-error-get", "jsonrpc-error-empty-post", "jsonrpc-error-no-method",
          "jsonrpc-error-params-not-array", "jsonrpc-error-unknown-method", "jsonrpc-error-unknown-player"}) {
        SCOPED_TRACE(name);
        RawClient failing(server.port());
        failing.send(capture(name)["http_request_raw"].string());
        EXPECT_TRUE(failing.closedWithoutBytes());
    }
}

// The refused requests must match the recordings to the last byte, headers included, while the
// accepted one is checked by its status line. The clock is fixed first because the time of sending
// is part of what is compared.
TEST_F(FakeMusicServerTest, BasicAuthIsDemandedExactlyAsCaptured) {
    // The captured 401s were sent at this second.
    Clock::install(std::make_shared<ManualClock>(1797052915.0));
    server.requireBasicAuth("user", "secret");
    server.scriptCommand({"serverstatus"}, Value::dictionary());
    for (const char* name : {"auth-401-jsonrpc", "auth-401-jsonrpc-wrong-password", "auth-401-cometd"}) {
        SCOPED_TRACE(name);
        Value file = capture(name);
        RawClient client(server.port());
        client.send(file["http_request_raw"].string());
        // Reading up to the close also checks that the server ends the connection after a 401. If
        // it stayed open, this read would not come to its end.
        EXPECT_EQ(client.readUntilClosed(), file["raw"].string());
    }
    RawClient allowed(server.port());
    allowed.send(capture("auth-200-jsonrpc")["http_request_raw"].string());
    EXPECT_EQ(allowed.readResponse().statusLine, "HTTP/1.1 200 OK");

    server.disableAuth();
    RawClient open(server.port());
    open.send(capture("auth-restored-no-credentials")["http_request_raw"].string());
    EXPECT_EQ(open.readResponse().statusLine, "HTTP/1.1 200 OK");

    // What the authentication made of each request while it was required.
    std::vector<FakeAuthentication> seen = server.authentications();
    // Five requests were sent, but the last came after disableAuth() and is not on record. The
    // four left stand in order of arrival: no credentials, the wrong password, no credentials on
    // "/cometd", and the right password.
    ASSERT_EQ(seen.size(), 4u);
    const std::string wrong = "Basic dXNlcjp3cm9uZw==", right = "Basic dXNlcjpzZWNyZXQ=";
    EXPECT_EQ(seen[0].path, "/jsonrpc.js");
    EXPECT_EQ(seen[2].path, "/cometd");
    for (size_t i : {0, 2}) EXPECT_EQ(seen[i].authorization, "") << i;
    EXPECT_EQ(seen[1].authorization, wrong);
    EXPECT_EQ(seen[3].authorization, right);
    for (size_t i : {0, 1, 2}) EXPECT_TRUE(seen[i].refused) << i;
    EXPECT_FALSE(seen[3].refused);
}

// Shows that a cut at an offset reaches the client as a separate read, which is what tests of
// incremental parsing depend on. The pause between the pieces is real time, doubled here from the
// default 50 ms, so that two pieces are less likely to merge into one read.
TEST_F(FakeMusicServerTest, SplitWritesArriveAsSeparateReads) {
    server.setSplitPause(100ms);
    server.scriptCommand({"version", "?"}, Value::dictionary({{"_version", "7.9.1"}}));
    RawClient client(server.port());
    // Offsets count from the first byte of the response, not from the cut before. {5, 40}
    // therefore gives pieces of 5 and 35 bytes and then the rest. The call must come before the
    // request, since it applies to the next response written.
    server.splitNextWritesAt({5, 40});
    client.send(capture("jsonrpc-version")["http_request_raw"].string());
    std::string status = *client.readOnce();
    std::string header = *client.readOnce();
    EXPECT_EQ(status, "HTTP/");
    EXPECT_EQ(header.size(), 35u);
    EXPECT_EQ((status + header + *client.readOnce()).substr(0, 48),
              "HTTP/1.1 200 OK\r\nServer: Logitech Media Server (");

    // On the stream: inside the chunk's size line, then inside a two-byte
    // UTF-8 character of the message.
    RawClient command(server.port()), stream(server.port());
    std::string clientId = openSession(command, stream);
    Value message = Value::dictionary({{"channel", "/" + clientId + "/slim/x"}, {"data", "café"}});
    std::string chunk = FakeMusicServer::chunk("[{\"channel\":\"/" + clientId + "/slim/x\",\"data\":\"café\"}]");
    // find() gives the first of the two bytes of "é", and adding 1 puts the cut between them. The
    // text is 47 bytes long, so the chunk starts with "2F\r\n"; "é" begins at offset 46 and the
    // cut falls at 47. The pieces are 1, 46 and 6 bytes long, the first ending between the two
    // digits of the size.
    size_t insideCharacter = chunk.find("é") + 1;
    server.splitNextStreamWritesAt({1, insideCharacter});
    // The message is given as a dictionary, yet the expected chunk holds an array around it: a
    // single message is wrapped before it is framed.
    ASSERT_TRUE(server.pushToClient(message));
    std::string first = *stream.readOnce();
    std::string second = *stream.readOnce();
    std::string third = *stream.readOnce();
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(second.size(), insideCharacter - 1);
    EXPECT_EQ(first + second + third, chunk);
}

// Follows one client over two streams. Losing the stream does not end the session, so framed
// messages pushed in between are kept and delivered on the next one.
TEST_F(FakeMusicServerTest, StreamFaultsAndMessagesWaitingForAStream) {
    RawClient command(server.port());
    auto stream = std::make_unique<RawClient>(server.port());
    std::string clientId = openSession(command, *stream);

    // "zz" is no hexadecimal number, so a client reading chunks meets a size line it cannot parse.
    // The bytes must arrive as given, without a frame around them.
    ASSERT_TRUE(server.sendRawOnStream("zz\r\ngarbage"));
    EXPECT_EQ(*stream->readOnce(), "zz\r\ngarbage");
    // The count starts with the next byte sent. "[]" is framed as "2\r\n[]\r\n", so three bytes
    // let the size line through and end the stream before the data it announces.
    server.closeStreamAfter(3);
    ASSERT_TRUE(server.pushRawToClient("[]"));
    EXPECT_EQ(stream->readUntilClosed(), "2\r\n");
    // The client can see the end of the stream before the server's thread has taken it off its
    // books, so the state is waited for and not read once.
    EXPECT_TRUE(server.waitFor([&] { return !server.hasStream(clientId); }));

    // The client is still known; what is pushed now waits for its next stream.
    ASSERT_TRUE(server.pushRawToClient("[{\"waited\":1}]"));
    // Raw bytes are not queued as framed messages are: without a stream the call returns false and
    // "x" is dropped. If it were kept, it would turn up in the chunks read below.
    EXPECT_FALSE(server.sendRawOnStream("x"));
    stream = std::make_unique<RawClient>(server.port());
    stream->send(capturedPost("cometd-streaming-connection", clientId));
    // First come the response's header and the chunk that answers the connect, and after them what
    // had been waiting. The size "E" is 14, the length of [{"waited":1}].
    stream->readResponse();
    stream->readChunk();
    EXPECT_EQ(stream->readChunk(), "E\r\n[{\"waited\":1}]\r\n");

    EXPECT_TRUE(server.dropStreamingConnection());
    // Nothing is sent before the close, not even the empty chunk that ends a chunked body, so a
    // client can tell this loss from a regular end.
    EXPECT_EQ(stream->readUntilClosed(), "");
}

// A restart looks to a client like a server that lost its memory: the address still works, but the
// old clientId is refused and the advice sends the client back to the handshake. Keeping the port
// is what lets the old client find the server again.
TEST_F(FakeMusicServerTest, RestartKeepsThePortAndForgetsTheClients) {
    RawClient command(server.port()), stream(server.port());
    std::string clientId = openSession(command, stream);
    uint16_t port = server.port();

    ASSERT_TRUE(server.restart());
    EXPECT_EQ(server.port(), port);
    EXPECT_TRUE(stream.closedWithoutBytes());
    EXPECT_TRUE(server.clientIds().empty());

    RawClient again(port);
    again.send(capturedPost("cometd-streaming-connection", clientId));
    Value reply = JSONValue(again.readResponse().body);
    EXPECT_EQ(reply.objectAtIndex(0)["error"].stringValue(), "invalid clientId");
    EXPECT_EQ(reply.objectAtIndex(0)["advice"]["reconnect"].stringValue(), "handshake");
}

// Magic packets to the server's wake port are heard with the MAC they
// wake; other datagrams, and a packet whose MAC does not repeat, are not.
TEST_F(FakeMusicServerTest, HearsWakeOnLanPacketsOnLoopback) {
    // A server that was not started cannot listen and reports it with port 0, which is why 0 also
    // counts as a failure two lines on.
    EXPECT_EQ(FakeMusicServer().listenForWakeOnLan(), 0);
    uint16_t port = server.listenForWakeOnLan();
    ASSERT_NE(port, 0);
    // A magic packet is six bytes of FF followed by the MAC sixteen times, 6 + 16 * 6 = 102 bytes.
    auto magic = [](std::vector<uint8_t> mac) {
        std::vector<uint8_t> packet(6, 0xFF);
        for (int i = 0; i < 16; ++i) packet.insert(packet.end(), mac.begin(), mac.end());
        return packet;
    };
    std::vector<uint8_t> broken = magic({0x02, 0xfc, 0, 0, 0, 1});
    // Changes the last byte of the sixteenth repetition from 01 to 02. The length and the first
    // fifteen repetitions stay right, so a listener has to compare the whole packet to reject it.
    broken.back() = 0x02;
    const std::vector<std::vector<uint8_t>> sent = {
        {'h', 'e', 'l', 'l', 'o'}, magic({0x02, 0xfc, 0, 0, 0, 1}), broken, magic({0x00, 0x04, 0x20, 0x12, 0x34, 0x56})};
    UniqueFd sender(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (const auto& bytes : sent) {
        ASSERT_EQ(sendto(sender.get(), bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof target),
                  ssize_t(bytes.size()));
    }
    // Four datagrams go out and two count. The broken packet is sent before the last good one, so
    // if it were accepted it would take the second place in the list and the comparison below
    // would fail.
    ASSERT_TRUE(server.waitFor([&] { return server.wakeOnLanMACs().size() == 2; }));
    EXPECT_EQ(server.wakeOnLanMACs(), (std::vector<std::string>{"02:FC:00:00:00:01", "00:04:20:12:34:56"}));
}

// ---- the player model ----

class FakePlayerModelTest : public FakeMusicServerTest {
protected:
    // Returns the running server's own model and not a copy, so what a test changes through it
    // shows in the next reply and is pushed to subscribers.
    FakePlayerModel& model() { return server.playerModel(); }
};

// Takes the model through the states in which the recordings were made, so the order matters: a
// recorded request is sent once the players are as they were then. Moving a check across a
// changePlayer() or sync step compares it with the wrong state.
TEST_F(FakePlayerModelTest, RepliesAreShapedLikeTheCaptures) {
    FakePlayer kitchen = FakePlayer::kitchen();
    FakePlayer study = FakePlayer::study();
    model().addPlayer(kitchen);
    for (const char* name : {"jsonrpc-status-empty-playlist", "jsonrpc-players", "jsonrpc-version",
                             "jsonrpc-playerpref-alarmsEnabled", "jsonrpc-alarms", "jsonrpc-pause-1"})
        expectCapturedShape(name);
    // These replies do not depend on the player's state, so their values must equal the recorded
    // ones and not just their shape.
    for (const char* name : {"jsonrpc-getstring", "jsonrpc-can-globalsearch", "jsonrpc-can-playlist-playtrackalbum"})
        EXPECT_EQ(expectCapturedShape(name), capture(name)["reply"]["result"]) << name;

    model().changePlayer(kitchen.id, [](FakePlayer& player) {
        player.playlist = FakePlayer::sampleAlbum();
        player.mode = "play";
    });
    for (const char* name : {"jsonrpc-serverstatus", "jsonrpc-serverstatus-minimal", "jsonrpc-status-playing",
                             "jsonrpc-status-full-playlist-rich-tags", "jsonrpc-mode-query", "jsonrpc-time-query"})
        expectCapturedShape(name);
    // Both requests meet the same album of three tracks. The first asks for a window of one track
    // and the second for the whole list, so the counts show that the requested range is respected.
    EXPECT_EQ(expectCapturedShape("jsonrpc-status-playing")["playlist_loop"].count(), 1u);
    EXPECT_EQ(expectCapturedShape("jsonrpc-status-full-playlist-rich-tags")["playlist_loop"].count(), 3u);

    // Study joins and makes itself the master: Kitchen takes its (empty)
    // playlist, as captured.
    model().addPlayer(study);
    expectCapturedShape("jsonrpc-players-two");
    expectCapturedShape("jsonrpc-player-count");
    // The player the command is addressed to becomes the master, and the one named in it the
    // slave. The group's names are listed in the same order, "Study,Kitchen".
    EXPECT_EQ(command(study.id, Value::array({"sync", kitchen.id})), Value::dictionary());
    Value slave = expectCapturedShape("jsonrpc-sync-status-after-kitchen");
    EXPECT_EQ(slave["sync_master"].stringValue(), study.id);
    EXPECT_EQ(slave["sync_slaves"].stringValue(), kitchen.id);
    expectCapturedShape("jsonrpc-sync-status-after-study");
    EXPECT_EQ(expectCapturedShape("jsonrpc-syncgroups")["syncgroups_loop"].objectAtIndex(0)["sync_member_names"],
              Value("Study,Kitchen"));
    expectCapturedShape("jsonrpc-serverstatus-synced");

    // The group plays as one; the slave that leaves stops and keeps the playlist.
    model().changePlayer(study.id, [](FakePlayer& player) {
        player.playlist = FakePlayer::sampleAlbum();
        player.mode = "play";
    });
    expectCapturedShape("jsonrpc-sync-status-playing-kitchen");
    // The skip is sent to the slave but moves the group: the master's index goes from 0 to 1.
    EXPECT_EQ(command(kitchen.id, Value::array({"playlist", "index", "+1"})), Value::dictionary());
    EXPECT_EQ(model().player(study.id)->index, 1);
    EXPECT_EQ(command(kitchen.id, Value::array({"sync", "-"})), Value::dictionary());
    Value left = expectCapturedShape("jsonrpc-unsync-status-kitchen");
    EXPECT_EQ(left["mode"].stringValue(), "stop");
    EXPECT_EQ(left["playlist_tracks"].intValue(), 3);
    EXPECT_EQ(expectCapturedShape("jsonrpc-unsync-status-study")["mode"].stringValue(), "play");
    // Kitchen was the only slave, so its leaving dissolves the group and Study has no master set
    // either.
    EXPECT_EQ(model().player(study.id)->syncMaster, "");

    // Unknown players and commands are not dispatchable.
    RawClient unknown(server.port());
    unknown.send(post("/jsonrpc.js", capture("jsonrpc-error-unknown-player")["request"].string()));
    EXPECT_TRUE(unknown.closedWithoutBytes());
    RawClient external(server.port());
    external.send(post("/jsonrpc.js", capture("jsonrpc-getexternalvolumeinfo")["request"].string()));
    EXPECT_TRUE(external.closedWithoutBytes());
}

// Each command is sent while a status subscription is open, and the test reads the state from the
// pushed status and not by asking for it. This is the path by which a client learns of a change.
TEST_F(FakePlayerModelTest, CommandsChangeThePlayerAndPushItsStatus) {
    FakePlayer kitchen = FakePlayer::kitchen();
    kitchen.playlist = FakePlayer::sampleAlbum();
    kitchen.mode = "play";
    model().addPlayer(kitchen);
    RawClient connection(server.port()), stream(server.port());
    std::string clientId = subscribe(connection, stream, "cometd-slim-subscribe-playerstatus");
    expectSameShape(nextMessage(stream), capturedPush(2));

    // The command's own result comes first, then the status it changed.
    connection.send(capturedPost("cometd-slim-request-mixer-volume", clientId));
    connection.readResponse();
    EXPECT_EQ(nextMessage(stream)["channel"].stringValue(), "/" + clientId + "/slim/request");
    Value pushed = nextMessage(stream);
    expectSameShape(pushed, capturedPush(11));
    EXPECT_EQ(pushed["data"]["mixer volume"], Value(30));

    struct Step {
        Value words;
        const char* key;
        Value expected;
    };
    // The steps build on each other and cannot be reordered. The volume starts at 30, is reported
    // as -30 while muted, becomes 35 with "+5", which also ends the muting, and stops at 100 when
    // 120 is asked for. The index follows the current track: moving track 1 to place 2 gives "2",
    // and deleting track 0 before it gives "1". The index is sent as text and the volume as a
    // number.
    const Step steps[] = {
        {Value::array({"pause", "1"}), "mode", Value("pause")},
        {Value::array({"pause"}), "mode", Value("play")},
        {Value::array({"mixer", "muting", "1"}), "mixer volume", Value(-30)},
        {Value::array({"mixer", "volume", "+5"}), "mixer volume", Value(35)},
        {Value::array({"mixer", "volume", 120}), "mixer volume", Value(100)},
        {Value::array({"playlist", "index", "+1"}), "playlist_cur_index", Value("1")},
        {Value::array({"button", "jump_rew"}), "playlist_cur_index", Value("0")},
        {Value::array({"button", "jump_fwd"}), "playlist_cur_index", Value("1")},
        {Value::array({"playlist", "move", 1, 2}), "playlist_cur_index", Value("2")},
        {Value::array({"playlist", "delete", 0}), "playlist_cur_index", Value("1")},
        {Value::array({"playlist", "shuffle", 1}), "playlist shuffle", Value(1)},
        {Value::array({"playlist", "repeat"}), "playlist repeat", Value(1)},
        {Value::array({"sleep", 900}), "will_sleep_in", Value(900)},
        {Value::array({"power", 0}), "mode", Value("stop")},
        {Value::array({"name", "Kitchen \"Two\""}), "player_name", Value("Kitchen \"Two\"")},
        {Value::array({"playlist", "clear"}), "playlist_tracks", Value(0)},
    };
    for (const Step& step : steps) {
        std::string words = step.words.description();
        EXPECT_EQ(command(kitchen.id, step.words), Value::dictionary()) << words;
        // One message is read for each step. A command that pushed no status, or two of them,
        // would shift the reads of the steps after it.
        EXPECT_EQ(nextMessage(stream)["data"][step.key], step.expected) << words;
    }
    FakePlayer now = *model().player(kitchen.id);
    EXPECT_FALSE(now.power);
    EXPECT_EQ(now.volume, 100);
    EXPECT_EQ(now.playlist.count(), 0u);
}

// Saving the playlist: the name query, the duplicate search and the save,
// which the search then finds and the name query answers.
TEST_F(FakePlayerModelTest, APlayersPlaylistIsSavedUnderANameTheServerThenKnows) {
    FakePlayer kitchen = FakePlayer::kitchen();
    kitchen.playlist = FakePlayer::sampleAlbum();
    model().addPlayer(kitchen);
    server.library().activate();
    EXPECT_EQ(command(kitchen.id, Value::array({"playlist", "name", "?"})), Value::dictionary());
    // Returns the names found for a search term. The window of 50 is larger than the lists used
    // here, so "count", the number of matches, must equal the number of rows.
    auto names = [&](const std::string& term) {
        Value found = command(kitchen.id, Value::array({"playlists", 0, 50, "search:" + term}));
        std::vector<std::string> list;
        for (const Value& row : found["playlists_loop"].items()) list.push_back(row["playlist"].stringValue());
        EXPECT_EQ(found["count"].intValue(), int(list.size())) << term;
        return list;
    };
    EXPECT_EQ(names("Evening"), std::vector<std::string>{"Evening"});
    // The search ignores case and accepts the beginning of a name.
    EXPECT_EQ(names("even"), std::vector<std::string>{"Evening"});

    EXPECT_EQ(expectCapturedShape("jsonrpc-playlist-save"), capture("jsonrpc-playlist-save")["reply"]["result"]);
    EXPECT_EQ(command(kitchen.id, Value::array({"playlist", "save", "Evening \"Late\""})),
              Value::dictionary({{"__playlist_id", 10}}));
    EXPECT_EQ(command(kitchen.id, Value::array({"playlist", "name", "?"})),
              Value::dictionary({{"_name", "Evening \"Late\""}}));
    EXPECT_EQ(names("Evening"), (std::vector<std::string>{"Evening", "Evening \"Late\""}));
    FakeLibraryContent content = server.library().content();
    // The saved playlist holds the ids of the player's three tracks. Saving copies them: the
    // player still has its own three entries afterwards.
    EXPECT_EQ(content.playlists.back().trackIds, (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(model().player(kitchen.id)->playlist.count(), 3u);
}

// The two lyric sources: the track's own "lyrics", sent only with tag "w",
// and the look-up for the current track.
TEST_F(FakePlayerModelTest, LyricsComeWithTagWAndFromTheLookUpOfTheCurrentTrack) {
    FakePlayer kitchen = FakePlayer::kitchen();
    kitchen.playlist = FakePlayer::sampleAlbum();
    // Lyrics are given to the second track, which is made the current one below. The status
    // request's "-" starts at the current track, so the single row it returns is this one.
    kitchen.playlist.objectAtIndex(1).setObject("La la la", "lyrics");
    kitchen.index = 1;
    model().addPlayer(kitchen);
    auto trackLyrics = [&](const char* tags) {
        return command(kitchen.id, Value::array({"status", "-", 1, tags}))["playlist_loop"].objectAtIndex(0)["lyrics"];
    };
    EXPECT_EQ(trackLyrics("tags:w"), Value("La la la"));
    EXPECT_FALSE(trackLyrics("tags:ad"));

    Value lookUp = Value::array({"songinfoitems", "songlyrics", "currentTrack:1"});
    // The track's own "lyrics" do not feed the look-up, which finds nothing until setSongLyrics()
    // has been called for the track's id.
    EXPECT_EQ(command(kitchen.id, lookUp), Value::dictionary({{"count", 0}}));
    // The album's ids are 4, 5 and 6, so "5" is the current track at index 1 and "6" the one at
    // index 2. The second is set without a provider, and its row then has no "providername" key.
    model().setSongLyrics("5", "Sine, sine", "Lyrics Archive");
    model().setSongLyrics("6", "Only the text");
    EXPECT_EQ(command(kitchen.id, lookUp),
              Value::dictionary({{"count", 1},
                                 {"item_loop", Value::array({Value::dictionary(
                                                   {{"text", "Sine, sine"}, {"providername", "Lyrics Archive"}})})}}));
    EXPECT_EQ(command(kitchen.id, Value::array({"playlist", "index", 2})), Value::dictionary());
    EXPECT_EQ(command(kitchen.id, lookUp)["item_loop"],
              Value::array({Value::dictionary({{"text", "Only the text"}})}));
}

// A skip, or a playlist loaded, while a track plays starts the new one from
// its beginning, not from the time the old one had played.
TEST_F(FakePlayerModelTest, ANewTrackStartsFromItsBeginning) {
    // The manual clock stands still between the calls to advance(), so positions can be compared
    // for equality. Five seconds of the first track must leave no trace: the second reads 0.0
    // right after the skip and 2.0 two seconds later.
    auto clock = std::make_shared<ManualClock>();
    Clock::install(clock);
    FakePlayer kitchen = FakePlayer::kitchen();
    model().addPlayer(kitchen);
    model().changePlayer(kitchen.id, [](FakePlayer& player) {
        player.playlist = FakePlayer::sampleAlbum();
        player.mode = "play";
    });
    clock->advance(5.0);
    EXPECT_EQ(command(kitchen.id, Value::array({"playlist", "index", "+1"})), Value::dictionary());
    EXPECT_EQ(model().player(kitchen.id)->time, 0.0);
    clock->advance(2.0);
    EXPECT_EQ(model().player(kitchen.id)->time, 2.0);
}

// Two servers on two loopback hosts: a player told to connect to the
// other's host answers, then leaves its group and this server and shows up
// there; told a host no server has, it only leaves.
TEST_F(FakePlayerModelTest, APlayerToldToConnectGoesToTheServerOfThatHost) {
    FakeMusicServer other;
    other.setHost("127.0.0.2");
    ASSERT_TRUE(other.start());
    EXPECT_EQ(other.baseURL(), "http://127.0.0.2:" + std::to_string(other.port()) + "/");
    FakePlayer garden("00:04:20:aa:bb:cc", "Garden");
    other.playerModel().addPlayer(garden);
    server.handsPlayersTo({&other});
    FakePlayer kitchen = FakePlayer::kitchen();
    FakePlayer study = FakePlayer::study();
    study.volume = 35;
    model().addPlayer(kitchen);
    model().addPlayer(study);
    ASSERT_TRUE(model().sync(kitchen.id, study.id));

    EXPECT_EQ(command(study.id, Value::array({"connect", "127.0.0.2"})), Value::dictionary());
    // The reply to "connect" leaves before the player does, so the move is waited for. Two players
    // are then expected: Garden, who was there already, and Study.
    ASSERT_TRUE(server.waitFor([&] { return other.playerModel().players().size() == 2; }));
    EXPECT_FALSE(model().player(study.id));
    EXPECT_EQ(model().player(kitchen.id)->syncMaster, "");
    auto arrived = other.playerModel().player(study.id);
    ASSERT_TRUE(arrived);
    EXPECT_EQ(arrived->name, "Study");
    EXPECT_EQ(arrived->volume, 35);
    EXPECT_EQ(arrived->syncMaster, "");

    // No server in the list has this host. The player still leaves, and the other server keeps its
    // two players.
    EXPECT_EQ(command(kitchen.id, Value::array({"connect", "127.0.0.9"})), Value::dictionary());
    ASSERT_TRUE(server.waitFor([&] { return model().players().empty(); }));
    EXPECT_EQ(other.playerModel().players().size(), 2u);
}

// The player connected over SlimProto is not handed on: it is sent the
// hand-over a real server sent (tests/data), and leaves the list.
TEST_F(FakePlayerModelTest, ThePlayerOnTheSlimProtoSideToldToConnectIsSentTheRecordedHandOver) {
    FakeMusicServer other;
    other.setHost("127.0.0.2");
    ASSERT_TRUE(other.start());
    server.handsPlayersTo({&other});
    FakeSlimServer& slim = server.slimProto();
    // Set before the player connects: the first bytes it reads below must be the hand-over frame,
    // with no greeting ahead of it.
    slim.setGreets(false);
    RawClient player(slim.port());
    player.send(bytesOfHex(capture("slimproto-frame-variants")["request"].stringValue()));  // Kitchen's HELO
    std::string kitchen = "00:04:20:12:34:56";
    ASSERT_TRUE(server.waitFor([&] { return model().player(kitchen).has_value(); }));

    EXPECT_EQ(command(kitchen, Value::array({"connect", "127.0.0.2"})), Value::dictionary());
    // The frame carries the address of the host the player is sent to and is compared in full, so
    // the host used in this test has to be the one in the recording.
    std::string recorded = bytesOfHex(capture("slimproto-serv-frame")["hex"].stringValue());
    EXPECT_EQ(player.readBytes(recorded.size()), recorded);
    ASSERT_TRUE(server.waitFor([&] { return !model().player(kitchen); }));
    EXPECT_TRUE(other.playerModel().players().empty()) << "it goes there itself";
}

TEST_F(FakePlayerModelTest, ServerStatusIsPushedOnChangesAndAgainOnTheClock) {
    auto clock = std::make_shared<ManualClock>();
    Clock::install(clock);
    model().addPlayer(FakePlayer::kitchen());
    RawClient connection(server.port()), stream(server.port());
    subscribe(connection, stream, "cometd-slim-subscribe-serverstatus");
    expectSameShape(nextMessage(stream), capturedPush(1));

    // Stops one second short of the repeat. If a repeat came early, it would be the next message
    // read and would carry the old number of songs instead of 9.
    clock->advance(FakePlayerModel::DefaultServerStatusInterval - 1.0);
    FakeServerInfo info = model().serverInfo();
    info.songs = 9;
    model().setServerInfo(info);
    // The change, and no repeat before it.
    EXPECT_EQ(nextMessage(stream)["data"]["info total songs"], Value(9));
    // Completes the interval counted from the subscription, (interval - 1) + 1. The push caused by
    // the change in between did not restart it.
    clock->advance(1.0);
    Value repeated = nextMessage(stream);
    EXPECT_EQ(repeated["id"], Value("1"));
    EXPECT_EQ(repeated["data"]["info total songs"], Value(9));

    model().addPlayer(FakePlayer::study());
    EXPECT_EQ(nextMessage(stream)["data"]["player count"], Value(2));
    EXPECT_EQ(command(FakePlayer::study().id, Value::array({"power", 0})), Value::dictionary());
    EXPECT_EQ(nextMessage(stream)["data"]["players_loop"].objectAtIndex(1)["power"], Value(0));
}

TEST_F(FakePlayerModelTest, TheScannerStartsReportsItsStepsAndStopsAsCommanded) {
    // No player is added at first, so the model is switched on by hand. Without it nothing would
    // answer "serverstatus".
    model().activate();
    const Value idle = Value::dictionary({{"rescan", 0}});
    EXPECT_EQ(command("", Value::array({"rescanprogress"})), idle);

    command("", Value::array({"wipecache"}));
    EXPECT_TRUE(server.rescan().isRunning());
    EXPECT_EQ(command("", Value::array({"serverstatus", 0, 10}))["rescan"], Value(1));
    Value started = command("", Value::array({"rescanprogress"}));
    EXPECT_EQ(started["steps"], Value("directory"));
    EXPECT_EQ(started["directory"], Value(0));

    // The steps are listed in "steps" in the order given, joined by commas, and each also has its
    // own key with its figure.
    server.rescan().setProgress("00:01:05", {{"directory", 100}, {"discovering_files", 40}});
    EXPECT_EQ(command("", Value::array({"rescanprogress"})),
              Value::dictionary({{"rescan", 1},
                                 {"totaltime", "00:01:05"},
                                 {"steps", "directory,discovering_files"},
                                 {"directory", 100},
                                 {"discovering_files", 40}}));

    command("", Value::array({"abortscan"}));
    EXPECT_EQ(command("", Value::array({"rescanprogress"})), idle);
    EXPECT_FALSE(command("", Value::array({"serverstatus", 0, 10}))["rescan"]);
    command("", Value::array({"rescan", "playlists"}));
    server.rescan().finish();
    EXPECT_EQ(command("", Value::array({"rescanprogress"})), idle);
    command("", Value::array({"rescan"}));
    // The list holds the commands that start or stop a scan. The "rescanprogress" queries are left
    // out, and so is finish(), which ends a scan without a command.
    EXPECT_EQ(server.rescan().commandsHeard(),
              (std::vector<std::string>{"wipecache", "abortscan", "rescan playlists", "rescan"}));

    // The rescan menu's row starts a scan for a player, and says so while it runs.
    server.rescan().finish();
    const std::string kitchen = FakePlayer::kitchen().id;
    model().addPlayer(FakePlayer::kitchen());
    // Asks for the menu anew at each call, as the row at index 3 changes its text and loses its
    // actions while a scan runs.
    auto scanRow = [&] {
        return command(kitchen, Value::array({"rescanplugin", "menu", 0, 100}))["item_loop"].objectAtIndex(3);
    };
    EXPECT_EQ(scanRow()["text"], Value("Rescan Music Library"));
    command(kitchen, Value::array({"rescanplugin", "rescan"}));
    EXPECT_TRUE(server.rescan().isRunning());
    EXPECT_EQ(scanRow()["text"], Value("Server now rescanning..."));
    EXPECT_FALSE(scanRow()["actions"]);
    server.rescan().finish();
    EXPECT_EQ(scanRow()["text"], Value("Rescan Music Library"));
}

// The preference is sent as the number 320 but stored and returned as the text "320". The answer
// comes under "_p2" and not under the preference's name.
TEST_F(FakePlayerModelTest, TheBitRateCapIsAPlayerPreference) {
    FakePlayer kitchen = FakePlayer::kitchen();
    model().addPlayer(kitchen);
    command(kitchen.id, Value::array({"playerpref", "maxBitrate", 320}));
    EXPECT_EQ(model().player(kitchen.id)->prefs["maxBitrate"], Value("320"));
    EXPECT_EQ(command(kitchen.id, Value::array({"playerpref", "maxBitrate", "?"})),
              Value::dictionary({{"_p2", "320"}}));
}

}  // namespace
}  // namespace hv
