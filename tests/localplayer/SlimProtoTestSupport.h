#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/localplayer/HVSlimProto.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Classes/values/NSMutableDataSlimProto.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/support/FakeMusicServer.h"
#include "tests/support/FakeSlimServer.h"

namespace hv {

// A big-endian number of that many bytes, as frame text.
inline std::string packedText(uint32_t value, size_t length) {
    std::vector<uint8_t> bytes = packNumber(value, length);
    return std::string(bytes.begin(), bytes.end());
}

inline Value slimHeloDictionary() {
    return Value::dictionary({{"opcode", "HELO"},
                              {"mac", "00:04:20:AB:CD:EF"},
                              {"uuid", "00112233445566778899AABBCCDDEEFF"},
                              {"model", "hovra"},
                              {"modelName", "Hovra"},
                              {"version", "7.5 r1"}});
}

// A music server with its player port, registered as a server of the
// model, and a dictionary-driven client for it; the clock is manual.
class SlimProtoWireTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        ASSERT_TRUE(music.start());
        // Each test sends what it is about; the recorded greeting has its own.
        slim().setGreets(false);
        server = HVServer::initWithURLString("http://127.0.0.1:" + std::to_string(music.port()));
        client = std::make_unique<HVSlimProto>(slimHeloDictionary());
        client->setPort(slim().port());
    }
    void TearDown() override {
        client.reset();
        server.reset();
        ServerTest::TearDown();
    }

    FakeSlimServer& slim() { return music.slimProto(); }
    // Connected, with the HELO arrived.
    void connect() {
        client->connect(server);
        ASSERT_TRUE(runUntil([&] { return slim().helos().size() == 1; }));
    }
    // Every frame sent before it has been handled once its STAT is back.
    void syncWithClient() {
        size_t before = count("vfdc");
        slim().sendFrame("vfdc", std::string(4, '\0'));
        ASSERT_TRUE(runUntil([&] { return count("vfdc") > before; }));
    }
    size_t count(const std::string& event) {
        auto events = slim().statEvents();
        return size_t(std::count(events.begin(), events.end(), event));
    }
    // Until that many STATs of the event have come.
    bool waitFor(const std::string& event, size_t times = 1) {
        return runUntil([&] { return count(event) >= times; });
    }
    // Turns the main loop until the client has read what was sent (the
    // fake sends on the test's thread, and loopback has the bytes waiting by
    // the time it returns), so that bytes sent in pieces arrive in separate
    // reads.
    static void settle() { RunLoop::main().drain(); }

    FakeMusicServer music;
    std::shared_ptr<HVServer> server;
    std::unique_ptr<HVSlimProto> client;
};

}  // namespace hv
