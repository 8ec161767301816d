/*
 * Tests UDPSocket with real datagrams on loopback, and how SocketAddress reads and classifies
 * numeric hosts. The sockets are bound to port 0 and addressed by the port they report. What
 * arrives is appended to vectors by receive handlers, and each test turns the main run loop until
 * the expected datagram is there or kPatience runs out.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Net/NetworkInterfaces.h"
#include "Platform/Net/SocketAddress.h"
#include "Platform/Net/UDPSocket.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

struct Datagram {
    std::vector<uint8_t> bytes;
    std::string address;
    int port;
};

class UDPSocketTest : public testing::Test {
protected:
    // The main loop is shared by the tests, so work one of them leaves behind is dropped before
    // the next begins.
    void TearDown() override { loop.discardPending(); }
    void collect(UDPSocket& socket, std::vector<Datagram>& into) {
        // The handler keeps a reference to the vector, which must therefore live as long as the
        // loop can still deliver to this socket.
        socket.setReceiveHandler([&into](const std::vector<uint8_t>& bytes, const std::string& address, int port) {
            into.push_back({bytes, address, port});
        });
    }

    RunLoop& loop = RunLoop::main();
};

// The address the socket is bound to, as the kernel reports it.
std::string boundHost(const UDPSocket& socket) {
    sockaddr_storage local = {};
    socklen_t length = sizeof local;
    // A failed query gives an empty string, which matches none of the addresses the tests expect.
    if (getsockname(socket.nativeSocket(), reinterpret_cast<sockaddr*>(&local), &length) != 0) return "";
    return SocketAddress(reinterpret_cast<sockaddr*>(&local), length).host();
}

TEST_F(UDPSocketTest, DatagramsTravelBothWaysOnLoopback) {
    UDPSocket server, client;
    ASSERT_TRUE(server.bind(0, "127.0.0.1"));
    ASSERT_TRUE(client.bind(0, "127.0.0.1"));
    ASSERT_NE(server.localPort(), 0);
    std::vector<Datagram> atServer, atClient;
    collect(server, atServer);
    collect(client, atClient);

    // The zero bytes are deliberate: code that took the payload for a C string would stop after 5
    // of the 11 bytes.
    const std::vector<uint8_t> request = {'e', 'l', 'P', 'A', 'D', 0, 'N', 'A', 'M', 'E', 0};
    ASSERT_TRUE(client.sendTo("127.0.0.1", server.localPort(), request));
    ASSERT_TRUE(loop.runUntil([&] { return !atServer.empty(); }, kPatience));
    EXPECT_EQ(atServer[0].bytes, request);
    EXPECT_EQ(atServer[0].address, "127.0.0.1");
    // The sender's port must be the one the client is bound to, since the server's answer below
    // goes to exactly that address and port.
    EXPECT_EQ(atServer[0].port, client.localPort());

    ASSERT_TRUE(server.sendTo(atServer[0].address, atServer[0].port, {'E'}));
    ASSERT_TRUE(loop.runUntil([&] { return !atClient.empty(); }, kPatience));
    EXPECT_EQ(atClient[0].bytes, std::vector<uint8_t>{'E'});

    EXPECT_FALSE(client.sendTo("not an address", 1, request));
    client.close();
    EXPECT_FALSE(client.isOpen());
    EXPECT_EQ(client.localPort(), 0);
}

TEST_F(UDPSocketTest, BroadcastToEveryInterfaceStaysOnLoopback) {
    UDPSocket listener, sender;
    ASSERT_TRUE(listener.bind(0));
    std::vector<Datagram> received;
    collect(listener, received);
    ASSERT_TRUE(sender.enableBroadcast());
    auto interfaces = NetworkInterfaces::list();
    ASSERT_TRUE(interfaces);
    for (const auto& entry : *interfaces) EXPECT_TRUE(sender.sendTo(entry.broadcast, listener.localPort(), {1, 2, 3}));
    // One datagram was sent for each listed interface, so the listener should end up with as many
    // as there are entries.
    ASSERT_TRUE(loop.runUntil([&] { return received.size() == interfaces->size(); }, kPatience));
    EXPECT_EQ(received[0].address, "127.0.0.1");
}

TEST_F(UDPSocketTest, LoopbackOnlyListensOnLoopbackAlone) {
    UDPSocket listener, sender;
    // With no arguments the socket must come up on loopback, not on every address.
    ASSERT_TRUE(listener.bind());
    EXPECT_EQ(boundHost(listener), "127.0.0.1");
    std::vector<Datagram> atListener, atSender;
    collect(listener, atListener);
    collect(sender, atSender);

    // A socket that never binds (discovery, UDAP) is bound by its first send,
    // and the reply still reaches it.
    ASSERT_TRUE(sender.open());
    ASSERT_TRUE(sender.sendTo("127.0.0.1", listener.localPort(), {1}));
    EXPECT_EQ(boundHost(sender), "127.0.0.1");
    ASSERT_TRUE(loop.runUntil([&] { return !atListener.empty(); }, kPatience));
    ASSERT_TRUE(listener.sendTo(atListener[0].address, atListener[0].port, {2}));
    ASSERT_TRUE(loop.runUntil([&] { return !atSender.empty(); }, kPatience));
    EXPECT_EQ(atSender[0].bytes, std::vector<uint8_t>{2});

    // Asking for every address by name is refused too.
    UDPSocket everywhere;
    EXPECT_FALSE(everywhere.bind(0, "0.0.0.0"));
    ASSERT_TRUE(everywhere.lastError());
}

TEST_F(UDPSocketTest, HandlerMayCloseTheSocket) {
    UDPSocket receiver, sender;
    ASSERT_TRUE(receiver.bind(0, "127.0.0.1"));
    int calls = 0;
    receiver.setReceiveHandler([&](const std::vector<uint8_t>&, const std::string&, int) {
        ++calls;
        // The socket is closed from inside its own handler, so the code that called the handler
        // must cope with a closed socket when it returns.
        receiver.close();
    });
    ASSERT_TRUE(sender.sendTo("127.0.0.1", receiver.localPort(), {1}));
    // Both datagrams are sent before the loop turns, so the second may already be queued when the
    // first one's handler closes the receiver.
    ASSERT_TRUE(sender.sendTo("127.0.0.1", receiver.localPort(), {2}));
    ASSERT_TRUE(loop.runUntil([&] { return calls > 0; }, kPatience));
    // Gives a late delivery of the second datagram its chance; the count must still be 1.
    loop.drain();
    EXPECT_EQ(calls, 1);
}

TEST(SocketAddressTest, LoopbackIsRecognisedInEveryForm) {
    struct Case {
        const char* host;
        bool loopback;
    };
    for (Case c : {Case{"127.0.0.1", true}, Case{"127.255.255.255", true}, Case{"::1", true}, Case{"[::1]", true},
                   Case{"::ffff:127.0.0.1", true}, Case{"0.0.0.0", false}, Case{"192.168.1.255", false},
                   Case{"255.255.255.255", false}, Case{"::ffff:10.0.0.1", false}, Case{"fe80::1", false}}) {
        SCOPED_TRACE(c.host);
        auto address = SocketAddress::fromNumericHost(c.host, 3483);
        ASSERT_TRUE(address);
        EXPECT_EQ(address->isLoopback(), c.loopback);
        EXPECT_EQ(address->port(), 3483);
    }
    // A name is refused even when it usually means loopback, because only numeric forms are
    // accepted here.
    EXPECT_FALSE(SocketAddress::fromNumericHost("localhost", 1));
}

}  // namespace
}  // namespace hv
