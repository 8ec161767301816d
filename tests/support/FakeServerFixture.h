#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Foundation/Value.h"
#include "tests/support/FakeMusicServer.h"
#include "tests/support/RawClient.h"

namespace hv {

// The client id of the captured CometD session.
inline const std::string CapturedClientId = "d0db1159";

// A recorded exchange of tests/data, named without its ".json".
Value capture(const std::string& name);
std::string replaceAll(std::string text, const std::string& from, const std::string& to);
// Same keys and the same kinds of values, all the way down (arrays compared
// element by element as far as both go).
void expectSameShape(const Value& ours, const Value& theirs, const std::string& path = "$");
// The header names of a capture's raw reply, in order.
std::vector<std::string> capturedHeaderNames(const Value& file);

// A started fake music server, and the requests a raw client sends it.
class FakeServerFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string post(const std::string& path, const std::string& body);
    // The captured request of a file, with our client id in place of the captured one.
    std::string capturedPost(const std::string& name, const std::string& clientId);
    // Handshake on `command`, then the streaming connect and subscribe on
    // `stream`, whose first chunk is read; returns the client id.
    std::string openSession(RawClient& command, RawClient& stream);
    // A session with a subscription made by the captured request.
    std::string subscribe(RawClient& command, RawClient& stream, const std::string& captureName);
    // The JSON-RPC body of a command.
    static std::string slimRequest(const std::string& playerId, const Value& words);
    // One command over JSON-RPC on a connection of its own: the reply's "result".
    Value command(const std::string& playerId, const Value& words);
    Value resultOf(const std::string& body);
    // The captured JSON-RPC request replayed; our result against the captured one.
    Value expectCapturedShape(const std::string& name);
    static Value nextMessage(RawClient& stream);
    // The first message of a chunk of the captured streaming connection.
    static Value capturedPush(size_t chunk);

    FakeMusicServer server;
};

}  // namespace hv
