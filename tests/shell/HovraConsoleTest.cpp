#include <gtest/gtest.h>

#include "Classes/server/HVServer.h"
#include "Classes/shell/HovraConsole.h"
#include "Platform/Foundation/Log.h"
#include "tests/server/ServerTestSupport.h"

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

}  // namespace
}  // namespace hv
