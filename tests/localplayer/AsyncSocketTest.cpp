/*
 * Exercises AsyncSocket over real loopback connections and checks which callbacks come, in what
 * order and on which thread. RecordingDelegate turns each callback into a line of text, Peer is
 * the far end driven with plain socket calls, and the fixture joins them with a socket on the main
 * run loop. A socket makes progress as its loop turns, so a test queues requests, turns the loop
 * until a line appears and compares. Later tests move sockets to another thread's loop, map stream
 * errors to error objects and run TLS between two AsyncSockets.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <netdb.h>

#include "Classes/localplayer/AsyncSocket.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UniqueFd.h"
#include "Platform/Net/TLSStatus.h"
#include "tests/support/LoopThread.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

// Writes down every callback as one line, in order, with the thread it came
// on; a test on another thread's loop waits for a line.
class RecordingDelegate : public AsyncSocketDelegate {
public:
    void onSocketDidConnectToHost(AsyncSocket&, const std::string& host, uint16_t) override {
        record("connect " + host);
    }
    void onSocketDidReadData(AsyncSocket&, std::span<const uint8_t> data, long tag) override {
        // The line holds the tag and the bytes, so "abc" read for tag 2 becomes "read 2 abc" and
        // shows which request was answered.
        record("read " + std::to_string(tag) + " " + std::string(data.begin(), data.end()));
    }
    void onSocketDidReadPartialDataOfLength(AsyncSocket&, size_t length, long tag) override {
        record("partial read " + std::to_string(tag) + " " + std::to_string(length));
    }
    void onSocketDidWriteDataWithTag(AsyncSocket&, long tag) override { record("write " + std::to_string(tag)); }
    void onSocketDidWritePartialDataOfLength(AsyncSocket&, size_t length, long tag) override {
        record("partial write " + std::to_string(tag) + " " + std::to_string(length));
    }
    void onSocketWillDisconnectWithError(AsyncSocket& socket, const ErrorPtr& error) override {
        // Unread data is still there while the socket closes, so it is copied now for the test to
        // look at afterwards.
        if (auto unread = socket.unreadData()) unreadAtClose = std::string(unread->begin(), unread->end());
        lastError = error;
        // A null error stands for a clean close and gives the line without a number.
        record(error ? "will disconnect " + std::to_string(error->code()) : "will disconnect");
    }
    void onSocketDidDisconnect(AsyncSocket&) override { record("did disconnect"); }
    void onSocketDidAcceptNewSocket(AsyncSocket&, std::unique_ptr<AsyncSocket> socket) override {
        // The delegate takes ownership, and letting the pointer go would destroy the new socket.
        // It is stored before the line is written, so whoever sees "accept" also finds the socket.
        accepted.push_back(std::move(socket));
        record("accept");
    }
    RunLoop* onSocketWantsRunLoopForNewSocket(AsyncSocket&, AsyncSocket&) override { return loopForNewSockets; }
    void onSocketDidSecure(AsyncSocket&) override { record("secure"); }

    // Compares whole lines, so "will disconnect" is not satisfied by "will disconnect 2".
    bool saw(const std::string& event) const {
        std::lock_guard lock(mutex_);
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    // For callbacks on another thread's loop.
    bool waitFor(const std::string& event) {
        // Blocks without turning any loop, so it suits callbacks made on another thread. For one
        // that needs the caller's own loop it would just run out after kPatience and return false.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(kPatience),
                                 [&] { return std::find(events.begin(), events.end(), event) != events.end(); });
    }
    std::thread::id threadOf(const std::string& event) const {
        std::lock_guard lock(mutex_);
        auto found = std::find(events.begin(), events.end(), event);
        // A line and its thread share one index. A line not seen gives the default id, which
        // belongs to no running thread.
        return found == events.end() ? std::thread::id() : threads[size_t(found - events.begin())];
    }

    // Tests read these fields directly, without the mutex, which works while the callbacks come on
    // the reading thread. For another thread's loop, go through saw, waitFor and threadOf.
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    std::string unreadAtClose;
    ErrorPtr lastError;
    std::vector<std::unique_ptr<AsyncSocket>> accepted;
    RunLoop* loopForNewSockets = nullptr;

private:
    void record(const std::string& event) {
        {
            std::lock_guard lock(mutex_);
            events.push_back(event);
            threads.push_back(std::this_thread::get_id());
        }
        // Notifies after the lock is released, so that a woken waiter can take it at once.
        changed_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
};

// A listening socket on 127.0.0.1 whose connections the test accepts and
// drives with plain blocking calls.
class Peer {
public:
    // Non-blocking, so that accept() returns at once when no connection waits and runUntil can try
    // again after the next turn.
    Peer() : listener_(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port is still 0 here, which lets the system pick a free one; getsockname below tells
        // which.
        bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_.get(), 4);
        getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    uint16_t port() const { return port_; }
    // The socket connects on its loop's turns, so the test turns the loop
    // while it waits for the connection.
    bool accept() {
        // On Linux an accepted socket does not inherit the listener's non-blocking flag, so send
        // and receive on it block. A failed accept leaves an invalid descriptor, and the caller
        // tries again.
        connection_ = UniqueFd(::accept(listener_.get(), nullptr, nullptr));
        return connection_.isValid();
    }
    void send(const std::string& bytes) { ASSERT_EQ(::send(connection_.get(), bytes.data(), bytes.size(), 0), long(bytes.size())); }
    // Returns fewer bytes than asked for if the far end closes or an error comes first, so asking
    // for too many reads to the end of the stream. It blocks without turning the loop: what it
    // waits for must already be written, or be written by another thread.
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
    // Connections asked for from now on are never answered, as by a server
    // too busy to: one connection fills the queue of those not yet
    // accepted, and the system drops the opening packets of the next ones.
    void stopAnswering() {
        listen(listener_.get(), 0);
        filler_ = UniqueFd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port_);
        // This connect blocks until it is made, so the queue is full before the test goes on.
        ASSERT_EQ(::connect(filler_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }

private:
    UniqueFd listener_;
    UniqueFd connection_;
    // Held open so that its connection goes on filling the queue.
    UniqueFd filler_;
    uint16_t port_ = 0;
};

AsyncSocket::Bytes bytesOf(const std::string& text) { return AsyncSocket::Bytes(text.begin(), text.end()); }

class AsyncSocketTest : public testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so work left on the main loop is finished
    // or thrown away while the socket and its delegate still exist.
    void TearDown() override {
        RunLoop::main().drain();
        RunLoop::main().discardPending();
        Clock::install(nullptr);
    }
    bool runUntil(const std::function<bool()>& condition) { return RunLoop::main().runUntil(condition, kPatience); }
    bool runUntilSaw(const std::string& event) {
        return runUntil([&] { return delegate.saw(event); });
    }
    void connect() {
        ASSERT_TRUE(socket.connectToHost("127.0.0.1", peer.port()));
        ASSERT_TRUE(runUntil([&] { return peer.accept(); }));
        // For a test that calls this first, the line is the first event, which is why the expected
        // lists below begin with it.
        ASSERT_TRUE(runUntilSaw("connect 127.0.0.1"));
    }

    // The order matters: delegate is built before the socket that points to it and is destroyed
    // after it.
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
    // The queued write reports 0 bytes written while the connection is still opening, which puts a
    // partial write ahead of the connect.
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
        // Waiting for each event keeps the segments apart; sent together, the 9 bytes could be
        // taken in a single read.
        ASSERT_TRUE(runUntil([&] { return delegate.events.size() > before; }));
    }
    peer.send("ghi");
    ASSERT_TRUE(runUntilSaw("read 7 abcdefghi"));
    // A partial read reports the bytes just received, 3 and again 3, not the total of 6. The last
    // segment completes the read and gives no partial line of its own.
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
    // The read still lacks two bytes, so the socket stays open and the disconnect is merely
    // pending.
    socket.disconnectAfterReading();
    EXPECT_TRUE(has(" remote 127.0.0.1 " + std::to_string(peer.port()) + " "));
    // With 2 of 4 bytes read, 2 / 4 gives the 50%. The current read is no longer in the queue, so
    // the count of queued reads is 0.
    EXPECT_TRUE(has("has queued 0 reads 0 writes, currently read 2 bytes (50% done), no current write, "));
    EXPECT_TRUE(has(" open, will disconnect after reads>"));
}

TEST_F(AsyncSocketTest, TerminatorReadsKeepWhatWasReadAhead) {
    connect();
    socket.readDataToData(AsyncSocket::CRLFData(), -1, 1);
    socket.readDataToData(AsyncSocket::CRLFData(), -1, 2);
    socket.readDataWithTimeout(-1, 3);
    // All three pieces come in one send. The first read must stop after its CRLF, which is part of
    // what it delivers, and leave the rest for the next. The third has no end condition and takes
    // what remains.
    peer.send("first\r\nsecond\r\nrest");
    ASSERT_TRUE(runUntilSaw("read 3 rest"));
    EXPECT_TRUE(delegate.saw("read 1 first\r\n"));
    EXPECT_TRUE(delegate.saw("read 2 second\r\n"));
}

TEST_F(AsyncSocketTest, ATerminatorReadBeyondItsMaximumClosesWithError3) {
    connect();
    // The last argument is the maximum, 4 bytes. "abcd" holds no line feed, so the read cannot end
    // within it.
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
    // Compares the last two lines alone, because it is left open whether "part" was reported as a
    // partial read before the close.
    std::vector<std::string> tail(delegate.events.end() - 2, delegate.events.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"will disconnect", "did disconnect"}));
    // What the unfinished read had received stays readable while closing.
    EXPECT_EQ(delegate.unreadAtClose, "part");
    EXPECT_TRUE(socket.isDisconnected());
}

TEST_F(AsyncSocketTest, ASocketWhoseDelegateWasClearedTellsNobody) {
    connect();
    socket.readDataToLength(4, -1, 1);
    // The read is still waiting here; neither its data nor the disconnect below may reach the old
    // delegate.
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
    // The maximum of 1 is shorter than the two-byte terminator, so this read could not succeed and
    // is ignored like the empty ones.
    socket.readDataToData(AsyncSocket::CRLFData(), -1, 4, 1);
    RunLoop::main().drain();
    // NaN stands for having no current request, so compare with isnan: NaN is not equal even to
    // itself.
    EXPECT_TRUE(std::isnan(socket.progressOfRead()));
    EXPECT_TRUE(std::isnan(socket.progressOfWrite()));
    EXPECT_EQ(delegate.events.size(), 1u);
}

TEST_F(AsyncSocketTest, MisuseRaisesTheSocketException) {
    // Without a delegate a socket may neither connect nor accept.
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
    peer.stopAnswering();
    ASSERT_TRUE(socket.connectToHost("127.0.0.1", peer.port(), 5.0, nullptr));
    // Reaching the 5 s exactly is enough to set off the time-out.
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
    // Lets the socket take up the read and start its timer. If the clock moved first, the 2 s
    // would count from the later time.
    RunLoop::main().drain();
    clock->advance(2.0);
    ASSERT_TRUE(runUntilSaw("did disconnect"));
    EXPECT_TRUE(delegate.saw("will disconnect 4"));
}

TEST_F(AsyncSocketTest, AListeningSocketHandsEachConnectionToItsDelegate) {
    RecordingDelegate serverDelegate;
    AsyncSocket listener(&serverDelegate);
    // Port 0 asks for a free port, and localPort() tells which one it became.
    ASSERT_TRUE(listener.acceptOnInterface("loopback", 0));
    ASSERT_NE(listener.localPort(), 0);
    ASSERT_TRUE(socket.connectToHost("127.0.0.1", listener.localPort()));
    // Both ends must be ready before data moves: the server needs the accepted socket to read
    // from, the client its connection.
    ASSERT_TRUE(runUntil([&] { return serverDelegate.accepted.size() == 1 && delegate.saw("connect 127.0.0.1"); }));
    serverDelegate.accepted[0]->readDataToData(AsyncSocket::LFData(), -1, 5);
    socket.writeData(bytesOf("ping\n"), -1, 1);
    ASSERT_TRUE(runUntil([&] { return serverDelegate.saw("read 5 ping\n"); }));
    // Already listening, so a second accept is misuse until the socket is disconnected.
    EXPECT_THROW(listener.acceptOnPort(0), AsyncSocketException);
}

TEST_F(AsyncSocketTest, ADisconnectAfterWritingWaitsForTheQueuedWritesAndRefusesNewRequests) {
    connect();
    socket.writeData(bytesOf("first"), -1, 1);
    socket.writeData(bytesOf("second"), -1, 2);
    socket.disconnectAfterWriting();
    // From the call above on, new requests are dropped without a callback: neither tag 3 nor tag 4
    // shows up in the events.
    socket.writeData(bytesOf("refused"), -1, 3);
    socket.readDataToLength(1, -1, 4);
    ASSERT_TRUE(runUntilSaw("did disconnect"));
    // Asks for more than can come: 5 + 6 = 11 bytes arrive, then the close ends the read. The
    // refused write would show up here.
    EXPECT_EQ(peer.receive(100), "firstsecond");  // then the end
    // A disconnect the caller asked for is told by "did disconnect" alone, with no "will
    // disconnect" before it.
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"connect 127.0.0.1", "write 1", "write 2", "did disconnect"}));
}

TEST_F(AsyncSocketTest, RunLoopModesAndMovesAnswerAsTheyShould) {
    // An empty list of modes is refused, as is a null loop below.
    EXPECT_FALSE(socket.setRunLoopModes({}));
    EXPECT_TRUE(socket.setRunLoopModes({"kCFRunLoopDefaultMode"}));
    EXPECT_TRUE(socket.setRunLoopModes({"kCFRunLoopCommonModes"}));
    EXPECT_EQ(socket.runLoopModes(), std::vector<std::string>{"kCFRunLoopCommonModes"});
    EXPECT_FALSE(socket.moveToRunLoop(nullptr));
    EXPECT_TRUE(socket.moveToRunLoop(&RunLoop::main()));
    // New modes serve the queues anew: a read waiting before goes on.
    connect();
    socket.readDataToLength(2, -1, 1);
    // Makes the read the current one, so that the change of modes meets a request already under
    // way.
    RunLoop::main().drain();
    EXPECT_TRUE(socket.setRunLoopModes({"kCFRunLoopDefaultMode"}));
    peer.send("ok");
    EXPECT_TRUE(runUntilSaw("read 1 ok"));
}

TEST_F(AsyncSocketTest, AMovedSocketCarriesOnOnTheOtherThreadsLoop) {
    // This loop is gone when the test ends, but the fixture's socket lives on, so the socket must
    // be moved back to the main loop before then.
    LoopThread worker;
    ASSERT_TRUE(socket.connectToHost("127.0.0.1", peer.port()));
    socket.readDataToLength(4, -1, 1);
    socket.writeData(bytesOf("ping"), -1, 2);
    // Moved while it looks the host up: the connection, the queues and every
    // callback are the other thread's from now on.
    ASSERT_TRUE(socket.moveToRunLoop(worker.loop()));
    EXPECT_EQ(socket.runLoop(), worker.loop());
    // The main loop no longer serves the socket; turning it here just repeats the accept. The
    // blocking receive below is fine for the same reason: the worker's thread does the writing.
    ASSERT_TRUE(runUntil([&] { return peer.accept(); }));
    EXPECT_EQ(peer.receive(4), "ping");
    peer.send("pong");
    ASSERT_TRUE(delegate.waitFor("read 1 pong"));
    for (const char* event : {"connect 127.0.0.1", "write 2", "read 1 pong"}) {
        EXPECT_EQ(delegate.threadOf(event), worker.id()) << event;
    }
    // And back: the main loop serves it again.
    worker.call([&] { EXPECT_TRUE(socket.moveToRunLoop(&RunLoop::main())); });
    socket.readDataToLength(3, -1, 3);
    peer.send("end");
    ASSERT_TRUE(runUntilSaw("read 3 end"));
    EXPECT_EQ(delegate.threadOf("read 3 end"), std::this_thread::get_id());
}

TEST_F(AsyncSocketTest, ATimeOutRunningWhenTheSocketMovesFiresOnTheNewLoop) {
    auto clock = std::make_shared<ManualClock>();
    Clock::install(clock);
    connect();
    socket.readDataToLength(4, 2.0, 1);
    // Starts the read and its 2 s on the main loop, so that a running timer is what gets moved.
    RunLoop::main().drain();
    LoopThread worker;
    ASSERT_TRUE(socket.moveToRunLoop(worker.loop()));
    worker.call([] {});  // the socket has settled there
    clock->advance(2.0);
    ASSERT_TRUE(delegate.waitFor("did disconnect"));
    EXPECT_EQ(delegate.threadOf("will disconnect 4"), worker.id());
    // The socket outlives the worker, so it goes back to the main loop first.
    worker.call([&] { socket.moveToRunLoop(&RunLoop::main()); });
}

TEST_F(AsyncSocketTest, AListenerHandsANewSocketToTheLoopItsDelegateNames) {
    LoopThread worker;
    RecordingDelegate serverDelegate;
    serverDelegate.loopForNewSockets = worker.loop();
    AsyncSocket listener(&serverDelegate);
    ASSERT_TRUE(listener.acceptOnInterface("loopback", 0));
    ASSERT_TRUE(socket.connectToHost("127.0.0.1", listener.localPort()));
    // The listener lives on the main loop, so that loop must turn for the accept. The new socket's
    // own connect callback then comes on the worker's thread.
    ASSERT_TRUE(runUntil([&] { return serverDelegate.saw("accept"); }));
    ASSERT_TRUE(serverDelegate.waitFor("connect 127.0.0.1"));
    EXPECT_EQ(serverDelegate.threadOf("connect 127.0.0.1"), worker.id());
    EXPECT_EQ(serverDelegate.accepted[0]->runLoop(), worker.loop());
    // The accepted socket belongs to the worker's loop, so it is destroyed on that thread while
    // the loop still runs.
    worker.call([&] { serverDelegate.accepted.clear(); });
}

TEST(AsyncSocketStreamErrors, EachDomainGivesItsErrorDomainCodeAndText) {
    struct Case {
        StreamError error;
        std::string domain;
        std::string text;  // empty: the platform's default
    };
    // The POSIX, NetDB and SSL errors bring a text of their own. The Custom domain has no name
    // here and is reported as unlisted.
    const Case cases[] = {
        {{StreamErrorDomain::POSIX, ECONNREFUSED}, "NSPOSIXErrorDomain", "Connection refused"},
        {{StreamErrorDomain::NetDB, EAI_NONAME}, "kCFStreamErrorDomainNetDB", gai_strerror(EAI_NONAME)},
        {{StreamErrorDomain::SSL, TLSStatus::HostNameMismatch}, "kCFStreamErrorDomainSSL", "peer host name mismatch"},
        {{StreamErrorDomain::OSStatus, -50}, "NSOSStatusErrorDomain", ""},
        {{StreamErrorDomain::Mach, 5}, "NSMachErrorDomain", ""},
        {{StreamErrorDomain::NetServices, -72000}, "kCFStreamErrorDomainNetServices", ""},
        {{StreamErrorDomain::SOCKS, 2}, "kCFStreamErrorDomainSOCKS", ""},
        {{StreamErrorDomain::SystemConfiguration, 1}, "kCFStreamErrorDomainSystemConfiguration", ""},
        {{StreamErrorDomain::Custom, 9}, "CFStreamError (unlisted domain)", ""},
    };
    // A default StreamError means that nothing went wrong, so there is no error object.
    EXPECT_EQ(AsyncSocket::errorFromStreamError({}), nullptr);
    for (const Case& item : cases) {
        ErrorPtr error = AsyncSocket::errorFromStreamError(item.error);
        ASSERT_NE(error, nullptr) << item.domain;
        EXPECT_EQ(error->domain(), item.domain);
        EXPECT_EQ(error->code(), item.error.code) << item.domain;
        if (!item.text.empty()) {
            EXPECT_EQ(error->localizedDescription(), item.text);
        }
    }
}

TEST_F(AsyncSocketTest, AConnectionThatCannotBeMadeTellsTheStreamsError) {
    uint16_t refused;
    {
        // The listening socket closes at the end of this block, which leaves a port number where a
        // connection is refused.
        Peer gone;
        refused = gone.port();
    }
    struct Case {
        std::string host;
        uint16_t port;
        std::string domain;
        int64_t code;
    };
    // Under the tests' loopback-only rule a name is never looked up.
    for (const Case& item : {Case{"127.0.0.1", refused, "NSPOSIXErrorDomain", ECONNREFUSED},
                             Case{"nowhere.invalid", 80, "kCFStreamErrorDomainNetDB", EAI_NONAME}}) {
        RecordingDelegate failed;
        AsyncSocket connecting(&failed);
        // Starting succeeds even for these targets; the failure is told later through the
        // delegate.
        ASSERT_TRUE(connecting.connectToHost(item.host, item.port));
        ASSERT_TRUE(runUntil([&] { return failed.saw("did disconnect"); })) << item.host;
        ASSERT_NE(failed.lastError, nullptr) << item.host;
        EXPECT_EQ(failed.lastError->domain(), item.domain);
        EXPECT_EQ(failed.lastError->code(), item.code);
    }
}

// Two sockets on loopback, one the server of the handshake with a
// certificate made at build time for "localhost" and 127.0.0.1, signed by
// itself.
class AsyncSocketTLSTest : public AsyncSocketTest {
protected:
    static TLSSettings serverSettings() {
        TLSSettings settings;
        settings.isServer = true;
        settings.certificateFile = HOVRA_TLS_FIXTURE_DIR "/server.pem";
        settings.privateKeyFile = HOVRA_TLS_FIXTURE_DIR "/server.key";
        return settings;
    }
    static TLSSettings trustingClient() {
        TLSSettings settings;
        // Accepts the self-signed certificate, but the name is still compared, as the "another
        // name" case below relies on.
        settings.allowsAnyRoot = true;
        return settings;
    }
    // The client's socket, connected to a new connection of the listener.
    AsyncSocket& acceptClient() {
        // Expectations rather than assertions, because gtest's ASSERT macros cannot be used in a
        // function that returns a value. If no socket was accepted, at(0) throws instead of
        // reading past the end.
        EXPECT_TRUE(listener.acceptOnInterface("loopback", 0));
        EXPECT_TRUE(socket.connectToHost("127.0.0.1", listener.localPort()));
        EXPECT_TRUE(runUntil([&] { return serverDelegate.saw("connect 127.0.0.1") && delegate.saw("connect 127.0.0.1"); }));
        return *serverDelegate.accepted.at(0);
    }
    static long indexOf(const RecordingDelegate& recorder, const std::string& event) {
        // A missing line gives -1, which is smaller than every position, so an order check that
        // starts from it needs a separate check that the line is there.
        auto found = std::find(recorder.events.begin(), recorder.events.end(), event);
        return found == recorder.events.end() ? -1 : long(found - recorder.events.begin());
    }

    RecordingDelegate serverDelegate;
    AsyncSocket listener{&serverDelegate};
};

TEST_F(AsyncSocketTLSTest, BothEndsSecureTheConnectionAfterWhatWasQueuedBefore) {
    AsyncSocket& server = acceptClient();
    socket.writeData(bytesOf("hello\n"), -1, 1);
    // The start of TLS takes its place in the queue: tag 1 goes out in the clear, and tag 2 waits
    // for the handshake.
    socket.startTLS(trustingClient());
    socket.writeData(bytesOf("secret\n"), -1, 2);
    socket.readDataToData(AsyncSocket::LFData(), -1, 3);
    // Reads exactly the 6 bytes of "hello" and its line feed, so that the client's handshake bytes
    // behind them are left for TLS and not taken as data.
    server.readDataToLength(6, -1, 10);
    server.startTLS(serverSettings());
    server.readDataToData(AsyncSocket::LFData(), -1, 11);
    ASSERT_TRUE(runUntil([&] { return serverDelegate.saw("read 11 secret\n"); }));
    server.writeData(bytesOf("reply\n"), -1, 12);
    ASSERT_TRUE(runUntilSaw("read 3 reply\n"));

    EXPECT_LT(indexOf(serverDelegate, "read 10 hello\n"), indexOf(serverDelegate, "secure"));
    EXPECT_LT(indexOf(serverDelegate, "secure"), indexOf(serverDelegate, "read 11 secret\n"));
    EXPECT_GE(indexOf(delegate, "write 1"), 0);
    EXPECT_LT(indexOf(delegate, "write 1"), indexOf(delegate, "secure"));
    EXPECT_LT(indexOf(delegate, "secure"), indexOf(delegate, "write 2"));
    // A secured connection still ends cleanly.
    server.disconnect();
    ASSERT_TRUE(runUntilSaw("did disconnect"));
    EXPECT_TRUE(delegate.saw("will disconnect"));
    EXPECT_EQ(delegate.lastError, nullptr);
}

TEST_F(AsyncSocketTLSTest, ACertificateTheSettingsRefuseEndsTheConnectionWithTheSSLDomainsError) {
    struct Case {
        const char* what;
        TLSSettings client;
        int64_t code;
    };
    TLSSettings otherName = trustingClient();
    otherName.peerName = "other.example";
    // The certificate is signed by itself, so default settings refuse its root. With any root
    // allowed, the wrong peer name is what is left to fail.
    const Case cases[] = {
        {"a root nobody trusts", TLSSettings{}, TLSStatus::UnknownRootCert},
        {"another name", otherName, TLSStatus::HostNameMismatch},
    };
    for (const Case& item : cases) {
        RecordingDelegate client, server;
        AsyncSocket listening(&server), connecting(&client);
        ASSERT_TRUE(listening.acceptOnInterface("loopback", 0));
        ASSERT_TRUE(connecting.connectToHost("127.0.0.1", listening.localPort()));
        ASSERT_TRUE(runUntil([&] { return server.accepted.size() == 1; }));
        // Both ends have to start TLS, because the client can judge the certificate once the
        // server has sent it.
        server.accepted[0]->startTLS(serverSettings());
        connecting.startTLS(item.client);
        ASSERT_TRUE(runUntil([&] { return client.saw("did disconnect"); })) << item.what;
        EXPECT_FALSE(client.saw("secure"));
        ASSERT_NE(client.lastError, nullptr) << item.what;
        EXPECT_EQ(client.lastError->domain(), "kCFStreamErrorDomainSSL") << item.what;
        EXPECT_EQ(client.lastError->code(), item.code) << item.what;
    }
}

TEST_F(AsyncSocketTLSTest, SettingsThatCannotBeUsedCloseWithErrorMinus1) {
    AsyncSocket& server = acceptClient();
    TLSSettings withoutCertificate;
    withoutCertificate.isServer = true;
    // The client never starts TLS here, so the failure comes from the settings themselves. It
    // carries the socket's own error domain and not the SSL one.
    server.startTLS(withoutCertificate);
    ASSERT_TRUE(runUntil([&] { return serverDelegate.saw("did disconnect"); }));
    EXPECT_TRUE(serverDelegate.saw("will disconnect -1"));
    EXPECT_EQ(serverDelegate.lastError->domain(), AsyncSocket::ErrorDomain);
}

// The peer goes while the secured connection still writes: the socket
// closes instead of writing on.
TEST_F(AsyncSocketTLSTest, WritingToAPeerThatHasGoneClosesTheSocket) {
    AsyncSocket& server = acceptClient();
    socket.startTLS(trustingClient());
    server.startTLS(serverSettings());
    ASSERT_TRUE(runUntil([&] { return delegate.saw("secure") && serverDelegate.saw("secure"); }));
    // Destroys the server's end and closes its connection. The reference server points to that
    // socket and must not be used from here on.
    serverDelegate.accepted.clear();
    // Queues 8 writes of 64 KiB, 512 KiB in all, with nobody reading; the socket must close before
    // the last one is reported as written.
    for (long tag = 1; tag <= 8; ++tag) socket.writeData(AsyncSocket::Bytes(64 * 1024, 'x'), -1, tag);
    ASSERT_TRUE(runUntilSaw("did disconnect"));
    EXPECT_FALSE(delegate.saw("write 8"));
}

}  // namespace
}  // namespace hv
