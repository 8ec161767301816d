#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "Classes/localplayer/AsyncSocket.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UniqueFd.h"

namespace hv {
namespace {

// Writes down every callback as one line, in order.
class RecordingDelegate : public AsyncSocketDelegate {
public:
    void onSocketDidConnectToHost(AsyncSocket&, const std::string& host, uint16_t) override {
        events.push_back("connect " + host);
    }
    void onSocketDidReadData(AsyncSocket&, std::span<const uint8_t> data, long tag) override {
        events.push_back("read " + std::to_string(tag) + " " + std::string(data.begin(), data.end()));
    }
    void onSocketDidReadPartialDataOfLength(AsyncSocket&, size_t length, long tag) override {
        events.push_back("partial read " + std::to_string(tag) + " " + std::to_string(length));
    }
    void onSocketDidWriteDataWithTag(AsyncSocket&, long tag) override { events.push_back("write " + std::to_string(tag)); }
    void onSocketDidWritePartialDataOfLength(AsyncSocket&, size_t length, long tag) override {
        events.push_back("partial write " + std::to_string(tag) + " " + std::to_string(length));
    }
    void onSocketWillDisconnectWithError(AsyncSocket& socket, const ErrorPtr& error) override {
        events.push_back(error ? "will disconnect " + std::to_string(error->code()) : "will disconnect");
        if (auto unread = socket.unreadData()) unreadAtClose = std::string(unread->begin(), unread->end());
    }
    void onSocketDidDisconnect(AsyncSocket&) override { events.push_back("did disconnect"); }
    void onSocketDidAcceptNewSocket(AsyncSocket&, std::unique_ptr<AsyncSocket> socket) override {
        events.push_back("accept");
        accepted.push_back(std::move(socket));
    }

    bool saw(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }

    std::vector<std::string> events;
    std::string unreadAtClose;
    std::vector<std::unique_ptr<AsyncSocket>> accepted;
};

// A listening socket on 127.0.0.1 whose connections the test accepts and
// drives with plain blocking calls.
class Peer {
public:
    Peer() : listener_(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_.get(), 4);
        getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    uint16_t port() const { return port_; }
    // The socket connects on its loop's turns, so the test turns the loop
    // while it waits for the connection.
    bool accept() {
        connection_ = UniqueFd(::accept(listener_.get(), nullptr, nullptr));
        return connection_.isValid();
    }
    void send(const std::string& bytes) { ASSERT_EQ(::send(connection_.get(), bytes.data(), bytes.size(), 0), long(bytes.size())); }
    std::string receive(size_t length) {
        std::string bytes(length, '\0');
        size_t got = 0;
        while (got < length) {
            long n = recv(connection_.get(), bytes.data() + got, length - got, 0);
            if (n <= 0) break;
            got += size_t(n);
        }
        bytes.resize(got);
        return bytes;
    }
    void closeConnection() { connection_.reset(); }

private:
    UniqueFd listener_;
    UniqueFd connection_;
    uint16_t port_ = 0;
};

AsyncSocket::Bytes bytesOf(const std::string& text) { return AsyncSocket::Bytes(text.begin(), text.end()); }

class AsyncSocketTest : public testing::Test {
protected:
    void TearDown() override {
        RunLoop::main().drain();
        RunLoop::main().discardPending();
        Clock::install(nullptr);
    }
    bool runUntil(const std::function<bool()>& condition) { return RunLoop::main().runUntil(condition, 5.0); }
    bool runUntilSaw(const std::string& event) {
        return runUntil([&] { return delegate.saw(event); });
    }
    void connect() {
        ASSERT_TRUE(socket.connectToHost("127.0.0.1", peer.port()));
        ASSERT_TRUE(runUntil([&] { return peer.accept(); }));
        ASSERT_TRUE(runUntilSaw("connect 127.0.0.1"));
    }

    RecordingDelegate delegate;
    AsyncSocket socket{&delegate};
    Peer peer;
};

TEST_F(AsyncSocketTest, RequestsQueuedBeforeTheConnectionOpensRunInOrderAfterIt) {
    ASSERT_TRUE(socket.connectToHost("127.0.0.1", peer.port()));
    socket.writeData(bytesOf("hello"), -1, 1);
    socket.readDataToLength(3, -1, 2);
    ASSERT_TRUE(runUntil([&] { return peer.accept(); }));
    ASSERT_TRUE(runUntilSaw("write 1"));
    EXPECT_EQ(peer.receive(5), "hello");
    peer.send("abc");
    ASSERT_TRUE(runUntilSaw("read 2 abc"));
    EXPECT_EQ(delegate.events,
              (std::vector<std::string>{"partial write 1 0", "connect 127.0.0.1", "write 1", "read 2 abc"}));
    EXPECT_TRUE(socket.isConnected());
    EXPECT_EQ(socket.connectedPort(), peer.port());
}

TEST_F(AsyncSocketTest, AnExactReadInThreeSegmentsReportsTwoPartialReadsAndOneCompletion) {
    connect();
    socket.readDataToLength(9, -1, 7);
    for (const char* segment : {"abc", "def"}) {
        size_t before = delegate.events.size();
        peer.send(segment);
        ASSERT_TRUE(runUntil([&] { return delegate.events.size() > before; }));
    }
    peer.send("ghi");
    ASSERT_TRUE(runUntilSaw("read 7 abcdefghi"));
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"connect 127.0.0.1", "partial read 7 3", "partial read 7 3",
                                                         "read 7 abcdefghi"}));
}

TEST_F(AsyncSocketTest, TheDescriptionTellsWhereTheSocketIsAndWhatItIsDoing) {
    auto has = [&](const std::string& part) { return socket.description().find(part) != std::string::npos; };
    EXPECT_TRUE(has(" local nowhere remote nowhere has queued 0 reads 0 writes, no current read, no current write, "));
    EXPECT_TRUE(has(" not open, not connected>"));
    connect();
    socket.readDataToLength(4, -1, 1);
    peer.send("ab");
    ASSERT_TRUE(runUntilSaw("partial read 1 2"));
    socket.disconnectAfterReading();
    EXPECT_TRUE(has(" remote 127.0.0.1 " + std::to_string(peer.port()) + " "));
    EXPECT_TRUE(has("has queued 0 reads 0 writes, currently read 2 bytes (50% done), no current write, "));
    EXPECT_TRUE(has(" open, will disconnect after reads>"));
}

TEST_F(AsyncSocketTest, TerminatorReadsKeepWhatWasReadAhead) {
    connect();
    socket.readDataToData(AsyncSocket::CRLFData(), -1, 1);
    socket.readDataToData(AsyncSocket::CRLFData(), -1, 2);
    socket.readDataWithTimeout(-1, 3);
    peer.send("first\r\nsecond\r\nrest");
    ASSERT_TRUE(runUntilSaw("read 3 rest"));
    EXPECT_TRUE(delegate.saw("read 1 first\r\n"));
    EXPECT_TRUE(delegate.saw("read 2 second\r\n"));
}

TEST_F(AsyncSocketTest, ATerminatorReadBeyondItsMaximumClosesWithError3) {
    connect();
    socket.readDataToData(AsyncSocket::LFData(), -1, 1, 4);
    peer.send("abcdefgh");
    ASSERT_TRUE(runUntilSaw("did disconnect"));
    EXPECT_TRUE(delegate.saw("will disconnect 3"));
}

TEST_F(AsyncSocketTest, ACleanCloseOfThePeerReportsNoErrorThenTheDisconnect) {
    connect();
    socket.readDataToLength(10, -1, 1);
    peer.send("part");
    peer.closeConnection();
    ASSERT_TRUE(runUntilSaw("did disconnect"));
    std::vector<std::string> tail(delegate.events.end() - 2, delegate.events.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"will disconnect", "did disconnect"}));
    // What the unfinished read had received stays readable while closing.
    EXPECT_EQ(delegate.unreadAtClose, "part");
    EXPECT_TRUE(socket.isDisconnected());
}

TEST_F(AsyncSocketTest, ASocketWhoseDelegateWasClearedTellsNobody) {
    connect();
    socket.readDataToLength(4, -1, 1);
    socket.setDelegate(nullptr);
    peer.send("data");
    RunLoop::main().drain();
    socket.disconnect();
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"connect 127.0.0.1"}));
}

TEST_F(AsyncSocketTest, ASocketThatNeverStartedTellsNobodyWhenDisconnected) {
    socket.disconnect();
    EXPECT_TRUE(delegate.events.empty());
}

TEST_F(AsyncSocketTest, EmptyRequestsAreIgnored) {
    connect();
    socket.readDataToLength(0, -1, 1);
    socket.writeData({}, -1, 2);
    socket.readDataToData({}, -1, 3);
    socket.readDataToData(AsyncSocket::CRLFData(), -1, 4, 1);
    RunLoop::main().drain();
    EXPECT_TRUE(std::isnan(socket.progressOfRead()));
    EXPECT_TRUE(std::isnan(socket.progressOfWrite()));
    EXPECT_EQ(delegate.events.size(), 1u);
}

TEST_F(AsyncSocketTest, MisuseRaisesTheSocketException) {
    AsyncSocket orphan;
    EXPECT_THROW(orphan.connectToHost("127.0.0.1", peer.port()), AsyncSocketException);
    EXPECT_THROW(orphan.acceptOnPort(0), AsyncSocketException);
    connect();
    try {
        socket.connectToHost("127.0.0.1", peer.port());
        FAIL() << "no exception";
    } catch (const AsyncSocketException& exception) {
        EXPECT_STREQ(exception.what(),
                     "Attempting to connect while connected or accepting connections. Disconnect first.");
    }
}

TEST_F(AsyncSocketTest, AConnectThatTakesTooLongTimesOutWithError2) {
    auto clock = std::make_shared<ManualClock>();
    Clock::install(clock);
    ASSERT_TRUE(socket.connectToHost("127.0.0.1", peer.port(), 5.0, nullptr));
    clock->advance(5.0);
    ASSERT_TRUE(runUntilSaw("did disconnect"));
    EXPECT_TRUE(delegate.saw("will disconnect 2"));
    EXPECT_FALSE(delegate.saw("connect 127.0.0.1"));
}

TEST_F(AsyncSocketTest, AReadTimeOutTheDelegateDoesNotExtendClosesWithError4) {
    auto clock = std::make_shared<ManualClock>();
    Clock::install(clock);
    connect();
    socket.readDataToLength(4, 2.0, 1);
    RunLoop::main().drain();
    clock->advance(2.0);
    ASSERT_TRUE(runUntilSaw("did disconnect"));
    EXPECT_TRUE(delegate.saw("will disconnect 4"));
}

TEST_F(AsyncSocketTest, AListeningSocketHandsEachConnectionToItsDelegate) {
    RecordingDelegate serverDelegate;
    AsyncSocket listener(&serverDelegate);
    ASSERT_TRUE(listener.acceptOnInterface("loopback", 0));
    ASSERT_NE(listener.localPort(), 0);
    ASSERT_TRUE(socket.connectToHost("127.0.0.1", listener.localPort()));
    ASSERT_TRUE(runUntil([&] { return serverDelegate.accepted.size() == 1 && delegate.saw("connect 127.0.0.1"); }));
    serverDelegate.accepted[0]->readDataToData(AsyncSocket::LFData(), -1, 5);
    socket.writeData(bytesOf("ping\n"), -1, 1);
    ASSERT_TRUE(runUntil([&] { return serverDelegate.saw("read 5 ping\n"); }));
    EXPECT_THROW(listener.acceptOnPort(0), AsyncSocketException);
}

}  // namespace
}  // namespace hv
