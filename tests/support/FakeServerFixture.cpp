/*
 * Talks to the fake server through RawClient, with requests taken from captures or built here, and
 * checks replies against the captured shapes. Plain commands each use a new connection to
 * /jsonrpc.js. The cometd helpers work on two clients owned by the caller: openSession shakes
 * hands on one and opens the stream on the other, subscribe adds a captured subscription, and
 * nextMessage then reads the pushes in order. SetUp has to start the server first, as every
 * request needs its port.
 */
#include "tests/support/FakeServerFixture.h"

#include <set>

#include "Classes/JSON/NSObject_ZBJSON.h"
#include "Classes/JSON/NSString_ZBJSON.h"
#include "Platform/Foundation/Clock.h"
#include "tests/support/TestData.h"

namespace hv {

Value capture(const std::string& name) { return readTestJSON(name + ".json"); }

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again: "a" to "aa" turns "aba" into "aabaa". The searched text must not
    // be empty, or the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

void expectSameShape(const Value& ours, const Value& theirs, const std::string& path) {
    auto kindOf = [](const Value& value) {
        if (value.isBool()) return std::string("bool");
        if (value.isNumber()) return std::string("number");
        if (value.isString()) return std::string("string");
        if (value.isNull()) return std::string("null");
        if (value.isArray()) return std::string("array");
        if (value.isDictionary()) return std::string("dictionary");
        return std::string("other");
    };
    // A failed ASSERT leaves only this call, so the caller still compares the sibling values and
    // one run can report several paths.
    ASSERT_EQ(kindOf(ours), kindOf(theirs)) << path;
    if (theirs.isDictionary()) {
        std::set<std::string> ourKeys, theirKeys;
        for (const Value& key : ours.allKeys()) ourKeys.insert(key.stringValue());
        for (const Value& key : theirs.allKeys()) theirKeys.insert(key.stringValue());
        // Both key sets must be equal, whatever their order; a missing key and an extra one fail
        // alike.
        ASSERT_EQ(ourKeys, theirKeys) << path;
        for (const std::string& key : theirKeys) expectSameShape(ours[key], theirs[key], path + "." + key);
    } else if (theirs.isArray()) {
        // Lengths may differ, since only the common part is compared: 3 entries against 5 checks
        // the first 3, and an empty array on either side checks none.
        for (size_t i = 0; i < std::min(ours.count(), theirs.count()); ++i)
            expectSameShape(ours.objectAtIndex(i), theirs.objectAtIndex(i), path + "[" + std::to_string(i) + "]");
    }
}

std::vector<std::string> capturedHeaderNames(const Value& file) {
    // The 4 is the length of the blank-line marker, which is kept in the header text: in "A:
    // 1\r\n\r\nbody" it is found at 4, so the first 8 characters are passed on.
    return RawClient::headerNames(file["raw"].string().substr(0, file["raw"].string().find("\r\n\r\n") + 4));
}

void FakeServerFixture::SetUp() { ASSERT_TRUE(server.start()); }

// Clears a clock that a test installed, so that it does not carry over into the next test.
void FakeServerFixture::TearDown() { Clock::install(nullptr); }

std::string FakeServerFixture::post(const std::string& path, const std::string& body) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
           "\r\nContent-Type: text/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string FakeServerFixture::capturedPost(const std::string& name, const std::string& clientId) {
    return post("/cometd", replaceAll(capture(name)["request"].string(), CapturedClientId, clientId));
}

std::string FakeServerFixture::openSession(RawClient& command, RawClient& stream) {
    command.send(capturedPost("cometd-handshake", ""));
    // The id has to be read before the stream opens, because the streaming request and later ones
    // must carry it in place of the captured id.
    std::string clientId = JSONValue(command.readResponse().body).objectAtIndex(0)["clientId"].stringValue();
    stream.send(capturedPost("cometd-streaming-connection", clientId));
    stream.readResponse();
    // Takes the stream's first chunk, so that nextMessage begins with the one after it.
    stream.readChunk();
    return clientId;
}

std::string FakeServerFixture::subscribe(RawClient& command, RawClient& stream, const std::string& captureName) {
    std::string clientId = openSession(command, stream);
    command.send(capturedPost(captureName, clientId));
    // Waiting for the reply leaves the command client ready for another request.
    command.readResponse();
    return clientId;
}

std::string FakeServerFixture::slimRequest(const std::string& playerId, const Value& words) {
    Value call =
        Value::dictionary({{"id", 1}, {"method", "slim.request"}, {"params", Value::array({playerId, words})}});
    return *JSONRepresentation(call);
}

Value FakeServerFixture::command(const std::string& playerId, const Value& words) {
    return resultOf(slimRequest(playerId, words));
}

Value FakeServerFixture::resultOf(const std::string& body) {
    RawClient client(server.port());
    client.send(post("/jsonrpc.js", body));
    return JSONValue(client.readResponse().body)["result"];
}

Value FakeServerFixture::expectCapturedShape(const std::string& name) {
    // Adds the capture's name to failures, which otherwise give just the path inside the reply.
    SCOPED_TRACE(name);
    Value file = capture(name);
    Value result = resultOf(file["request"].string());
    expectSameShape(result, file["reply"]["result"]);
    return result;
}

Value FakeServerFixture::nextMessage(RawClient& stream) {
    // Returns the first message of the chunk; others in the same chunk are dropped.
    return JSONValue(RawClient::chunkData(stream.readChunk())).objectAtIndex(0);
}

Value FakeServerFixture::capturedPush(size_t chunk) {
    return capture("cometd-streaming-connection")["reply"].objectAtIndex(chunk)["messages"].objectAtIndex(0);
}

}  // namespace hv
