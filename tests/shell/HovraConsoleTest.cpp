/*
 * Runs HovraConsole against absent and fake servers and checks the lines it logs. The first test
 * moves time on by the console's own check interval; the second feeds hostile names in through
 * discovery and the player list and examines every captured line.
 */
#include <gtest/gtest.h>

#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVServerDiscoverer.h"
#include "Classes/app/HovraConsole.h"
#include "Platform/Foundation/Log.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/support/FakeDiscoveryResponder.h"
#include "tests/support/FakeMusicServer.h"

namespace hv {
namespace {

class HovraConsoleTest : public ServerTest {
protected:
    LogCapture log;
};

TEST_F(HovraConsoleTest, SaysWhatIsMissingWhileNoServerIsConnected) {
    HovraConsole console;
    advance(HovraConsole::kConnectionCheckInterval);
    EXPECT_EQ(log.count("Not connected: No Server connected."), 1u);

    // A server that does not answer: its address is reachable, the server is not.
    HVServer::initWithURLString("127.0.0.1:1");
    advance(HovraConsole::kConnectionCheckInterval);
    EXPECT_EQ(log.count("Not connected: Cannot Connect To Server."), 1u);
    EXPECT_EQ(log.count("Not connected: Please check server availability"), 1u);

    // The same state is told once.
    advance(2 * HovraConsole::kConnectionCheckInterval);
    EXPECT_EQ(log.count("Not connected: Cannot Connect To Server."), 1u);
}

// Names from the network (a discovery reply's NAME, a player's name) cannot
// forge, colour or cut a log line, and a very long one is cut short.
TEST_F(HovraConsoleTest, TextFromTheNetworkCannotForgeOrDriveTheLog) {
    FakeMusicServer music;
    ASSERT_TRUE(music.start());
    FakePlayer forger = FakePlayer::kitchen();
    // The zero byte is appended as a character because a literal would end at it; "cut" must still
    // appear in the log, after \x00.
    forger.name = std::string("Kitchen\nNot connected: forged\x1b[31m red") + '\0' + "cut";
    FakePlayer verbose = FakePlayer::study();
    verbose.name = std::string(300, 'w');
    music.playerModel().addPlayer(forger);
    music.playerModel().addPlayer(verbose);
    FakeDiscoveryResponder responder;
    ASSERT_TRUE(responder.start());
    responder.announcement().name = "Den\r\nServer: forged";
    responder.announcement().httpPort = std::to_string(music.port());
    // The discoverer must be told the responder's port before it is created below.
    HVServerDiscoverer::setPort(responder.port());

    HovraConsole console;
    HVServerDiscoverer discoverer;
    // Both players must have arrived before the log is read; the extra second lets the console
    // report them.
    ASSERT_TRUE(runUntil([] { return HVPlayer::allPlayers().size() == 2; }));
    advance(1.0);
    std::vector<std::string> lines = log.lines();
    for (const std::string& line : lines) {
        // Only the start of a line is tested, as the forged words may stand inside an escaped
        // name.
        EXPECT_EQ(line.rfind("Not connected: forged", 0), std::string::npos) << line;
        EXPECT_EQ(line.rfind("Server: forged", 0), std::string::npos) << line;
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    }
    EXPECT_TRUE(log.contains("Server name: Den\\r\\nServer: forged (")) << testing::PrintToString(lines);
    for (const std::string& line : lines) EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    EXPECT_TRUE(log.contains("Player: Kitchen\\nNot connected: forged\\x1b[31m red\\x00cut [00:04:20:12:34:56]"))
        << testing::PrintToString(lines);
    // Of the 300 letters 200 remain, followed by an ellipsis.
    EXPECT_TRUE(log.contains("Player: " + std::string(200, 'w') + "\u2026 [")) << testing::PrintToString(lines);
    // Players and servers are kept per class and would otherwise outlast the fakes of this test.
    HVPlayer::resetClassStateForTesting();
    HVServer::resetClassStateForTesting();
}

}  // namespace
}  // namespace hv
