#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <future>
#include <utility>

#include "Platform/Foundation/FdWatch.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Net/HostResolver.h"
#include "Platform/Net/SocketError.h"
#include "Platform/Net/SocketStreamPair.h"
#include "Platform/Net/TLSSettings.h"
#include "tests/support/LoopThread.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

using Event = std::pair<StreamSide, StreamEvent>;
// An event is a side together with a kind, because both sides report OpenCompleted and
// ErrorOccurred and the kind alone would not say which one spoke.
constexpr Event kInputOpen{StreamSide::Input, StreamEvent::OpenCompleted};
constexpr Event kOutputOpen{StreamSide::Output, StreamEvent::OpenCompleted};
constexpr Event kSpace{StreamSide::Output, StreamEvent::HasSpaceAvailable};
constexpr Event kBytes{StreamSide::Input, StreamEvent::HasBytesAvailable};
constexpr Event kEnd{StreamSide::Input, StreamEvent::EndEncountered};
constexpr Event kInputError{StreamSide::Input, StreamEvent::ErrorOccurred};
constexpr Event kOutputError{StreamSide::Output, StreamEvent::ErrorOccurred};

class RecordingStreamDelegate : public SocketStreamPairDelegate {
public:
    // The event is recorded before the hook runs, and the pair is not used after it: the hook may
    // destroy the pair, which leaves the reference dangling.
    void handleEvent(SocketStreamPair& pair, StreamSide side, StreamEvent event) override {
        events.emplace_back(side, event);
        if (onEvent) onEvent(pair, Event{side, event});
    }
    // Looks through the whole history, so an event told long ago still counts as seen.
    bool saw(Event event) const { return std::find(events.begin(), events.end(), event) != events.end(); }

    std::vector<Event> events;
    std::function<void(SocketStreamPair&, Event)> onEvent;
};

// A listening socket on 127.0.0.1; the connection the pair makes waits in its
// backlog until accepted.
class Listener {
public:
    Listener() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays 0, so the kernel picks a free one at bind; getsockname then reads back
        // which it was. Tests run side by side do not collide over a fixed number.
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, 4);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { close(fd_); }
    int port() const { return port_; }
    int accept() const { return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC); }

private:
    int fd_;
    int port_;
};

// A port where nobody listens.
int refusedPort() {
    // The listener closes as the function returns, after its port number has been copied out. The
    // port refuses connections as long as nothing else takes it meanwhile.
    Listener gone;
    return gone.port();
}

class SocketStreamPairTest : public testing::Test {
protected:
    // The main loop outlives each test, so work still queued would run in the next one, after the
    // delegate it belongs to has gone.
    void TearDown() override { loop.discardPending(); }
    // Returns at once if the event is already in the record, so it cannot wait for a second one of
    // the same kind. False means kPatience ran out.
    bool runUntilSeen(Event event) {
        return loop.runUntil([&] { return delegate.saw(event); }, kPatience);
    }
    // Opens the pair to the listener and accepts the connection: the peer's end.
    int openAndAccept(SocketStreamPair& pair, const Listener& listener) {
        pair.setDelegate(&delegate);
        pair.open();
        // Space is the last of the opening events, so the connection is complete by then and the
        // blocking accept has one to take.
        EXPECT_TRUE(runUntilSeen(kSpace));
        return listener.accept();
    }

    RunLoop& loop = RunLoop::main();
    RecordingStreamDelegate delegate;
};

TEST_F(SocketStreamPairTest, OpensReadsWritesAndMeetsTheEnd) {
    Listener listener;
    SocketStreamPair pair("127.0.0.1", listener.port());
    pair.setDelegate(&delegate);
    pair.open();
    EXPECT_TRUE(delegate.events.empty());  // nothing from inside open
    ASSERT_TRUE(runUntilSeen(kSpace));
    EXPECT_EQ(delegate.events, (std::vector<Event>{kInputOpen, kOutputOpen, kSpace}));
    EXPECT_EQ(pair.status(StreamSide::Input), StreamStatus::Open);
    EXPECT_TRUE(pair.hasSpaceAvailable());
    EXPECT_FALSE(pair.hasBytesAvailable());

    int peer = listener.accept();
    ASSERT_GE(peer, 0);
    const std::string request = "POST /cometd HTTP/1.1\r\n\r\n";
    EXPECT_EQ(pair.write(reinterpret_cast<const uint8_t*>(request.data()), request.size()), long(request.size()));
    char received[64] = {};
    EXPECT_EQ(recv(peer, received, sizeof received, 0), ssize_t(request.size()));
    EXPECT_EQ(std::string(received), request);

    ASSERT_EQ(send(peer, "HTTP/1.1 200 OK", 15, 0), 15);
    ASSERT_TRUE(runUntilSeen(kBytes));
    uint8_t buffer[4096];
    // Four bytes of the fifteen, then the other eleven: a short read loses nothing.
    EXPECT_EQ(pair.read(buffer, 4), 4);
    EXPECT_EQ(pair.read(buffer + 4, sizeof buffer - 4), 11);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 15), "HTTP/1.1 200 OK");
    // A read of 0 means either that nothing waits or that the end was met. The status tells them
    // apart: Open here, AtEnd once the peer has closed.
    EXPECT_EQ(pair.read(buffer, sizeof buffer), 0);  // nothing waits now
    EXPECT_EQ(pair.status(StreamSide::Input), StreamStatus::Open);

    close(peer);
    ASSERT_TRUE(runUntilSeen(kEnd));
    EXPECT_EQ(pair.status(StreamSide::Input), StreamStatus::AtEnd);
    EXPECT_EQ(pair.read(buffer, sizeof buffer), 0);
    // Both reads emptied the socket before the loop turned again, so the one arrival was told
    // once.
    EXPECT_EQ(std::count(delegate.events.begin(), delegate.events.end(), kBytes), 1);
}

// Bytes taken ahead of the reader wake no poll: what a short read leaves is
// told again on the next turn, in order, until the end follows. TLS would
// never see them, so it is refused while they wait.
TEST_F(SocketStreamPairTest, BytesReadAheadReachTheReaderInOrderAndBeforeTheEnd) {
    Listener listener;
    SocketStreamPair pair("127.0.0.1", listener.port());
    // The hook below takes at most 5 bytes for each event, fewer than may be read ahead, so a
    // remainder stays inside the pair. The 40 bytes need at least eight events.
    pair.setReadAhead(16);
    int peer = openAndAccept(pair, listener);
    ASSERT_GE(peer, 0);
    std::string sent;
    for (int i = 0; i < 40; ++i) sent.push_back(char('a' + i % 26));
    ASSERT_EQ(send(peer, sent.data(), sent.size(), 0), ssize_t(sent.size()));
    // Closing before the loop turns again puts the bytes and the end in wait together, so an end
    // told too early would cut the text short.
    close(peer);

    std::string arrived;
    bool refusedTLS = false;
    delegate.onEvent = [&](SocketStreamPair& reading, Event event) {
        if (event != kBytes) return;
        EXPECT_TRUE(reading.hasBytesAvailable());
        // Once TLS has been refused, the left side is true and startTLS is not asked again.
        refusedTLS = refusedTLS || !reading.startTLS(TLSSettings{});
        uint8_t buffer[5];
        long got = reading.read(buffer, sizeof buffer);
        ASSERT_GT(got, 0);
        arrived.append(reinterpret_cast<char*>(buffer), size_t(got));
    };
    ASSERT_TRUE(runUntilSeen(kEnd));
    EXPECT_EQ(arrived, sent);
    EXPECT_TRUE(refusedTLS);
    // The first end found is also the last event of all: it is told once, with no bytes after it.
    EXPECT_EQ(std::find(delegate.events.begin(), delegate.events.end(), kEnd) + 1, delegate.events.end());
}

TEST_F(SocketStreamPairTest, PartialWritesFinishOnLaterSpaceEvents) {
    Listener listener;
    SocketStreamPair pair("127.0.0.1", listener.port());
    pair.setDelegate(&delegate);
    pair.open();
    ASSERT_TRUE(runUntilSeen(kSpace));
    // With a small send buffer and a peer that does not read yet, 256 KiB cannot go out in one
    // write.
    int small = 4096;
    setsockopt(pair.nativeSocket(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    int peer = listener.accept();

    std::string payload(256 * 1024, '\0');
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = char('a' + i % 26);
    size_t written = 0;
    std::vector<long> writes;
    // Carries on from where the last write stopped: only a positive count moves the position, so
    // bytes the socket did not take are offered again.
    auto writeMore = [&] {
        long count = pair.write(reinterpret_cast<const uint8_t*>(payload.data()) + written, payload.size() - written);
        writes.push_back(count);
        if (count > 0) written += size_t(count);
    };
    // The first space event has already been told, before the hook was set, so the first write is
    // made by hand. The later ones come from the space events that follow a partial write.
    writeMore();
    ASSERT_GT(writes[0], 0);
    ASSERT_LT(size_t(writes[0]), payload.size());  // the socket took only part of it
    delegate.onEvent = [&](SocketStreamPair&, Event event) {
        if (event == kSpace && written < payload.size()) writeMore();
    };

    std::string arrived;
    // The peer is read on the same loop the pair writes from, so each makes room for the other.
    // MSG_DONTWAIT matters here: a recv that blocked would also stop the writer it waits for.
    FdWatch reader(peer, POLLIN, [&](short) {
        char chunk[65536];
        ssize_t got = recv(peer, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got > 0) arrived.append(chunk, size_t(got));
    });
    ASSERT_TRUE(loop.runUntil([&] { return arrived.size() == payload.size(); }, kPatience));
    EXPECT_EQ(arrived, payload);
    // At least three attempts: space must be told again after a later partial write, not just
    // after the first.
    EXPECT_GT(writes.size(), 2u);
    close(peer);
}

TEST_F(SocketStreamPairTest, RefusedConnectionIsAnErrorOnBothStreams) {
    SocketStreamPair pair("127.0.0.1", refusedPort());
    pair.setDelegate(&delegate);
    pair.open();
    // The output side hears of the failure last, so waiting for it means both errors are in.
    ASSERT_TRUE(runUntilSeen(kOutputError));
    EXPECT_EQ(delegate.events, (std::vector<Event>{kInputError, kOutputError}));
    EXPECT_EQ(pair.status(StreamSide::Input), StreamStatus::Error);
    ASSERT_NE(pair.streamError(), nullptr);
    EXPECT_EQ(pair.streamError()->domain(), SocketError::POSIXDomain);
    EXPECT_EQ(pair.streamError()->code(), ECONNREFUSED);
    EXPECT_EQ(pair.streamError()->localizedDescription(), "Connection refused");
    uint8_t byte = 0;
    // After an error both calls give -1, which keeps a failure apart from the 0 of an idle or
    // ended stream.
    EXPECT_EQ(pair.write(&byte, 1), -1);
    EXPECT_EQ(pair.read(&byte, 1), -1);
}

TEST_F(SocketStreamPairTest, PeerResetReachesTheDelegateAsAnError) {
    Listener listener;
    SocketStreamPair pair("127.0.0.1", listener.port());
    int peer = openAndAccept(pair, listener);
    linger abort = {1, 0};  // close with a reset
    setsockopt(peer, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    close(peer);
    ASSERT_TRUE(runUntilSeen(kInputError));
    EXPECT_EQ(pair.streamError()->code(), ECONNRESET);
}

// Whatever the pair tells, from the poll or on a later turn, the delegate may
// destroy it there; nothing of the pair is touched after, nothing more is told.
TEST_F(SocketStreamPairTest, DelegateMayDestroyThePairInsideEveryKindOfEvent) {
    struct Case {
        const char* name;
        // The event in which the hook destroys the pair, and so the last one that may be recorded.
        Event last;
        bool refused;
        // What the peer does once the pair is open; a peer it closes is -1 after.
        std::function<void(int& peer)> provoke;
    };
    auto nothing = [](int&) {};
    auto sendByte = [](int& peer) { ASSERT_EQ(send(peer, "x", 1, 0), 1); };
    auto shutdownWrite = [](int& peer) { shutdown(peer, SHUT_WR); };
    // The byte is read at once, the end met by that read: told on a later turn.
    auto byteThenEnd = [](int& peer) {
        ASSERT_EQ(send(peer, "x", 1, 0), 1);
        shutdown(peer, SHUT_WR);
    };
    auto reset = [](int& peer) {
        linger abort = {1, 0};
        setsockopt(peer, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        // Leaves -1 behind so that the cleanup at the end of the case does not close the
        // descriptor a second time.
        close(std::exchange(peer, -1));
    };
    const Case cases[] = {
        {"input open", kInputOpen, false, nothing},
        {"output open", kOutputOpen, false, nothing},
        {"space", kSpace, false, nothing},
        {"bytes", kBytes, false, sendByte},
        {"end", kEnd, false, shutdownWrite},
        {"end after a read", kEnd, false, byteThenEnd},
        {"refused", kInputError, true, nothing},
        {"refused, output side", kOutputError, true, nothing},
        {"reset", kInputError, false, reset},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Listener listener;
        // Each case has a delegate of its own: it starts with an empty record and outlives the
        // pair, so events told too late would still show.
        RecordingStreamDelegate events;
        auto pair = std::make_unique<SocketStreamPair>("127.0.0.1", test.refused ? refusedPort() : listener.port());
        pair->setDelegate(&events);
        events.onEvent = [&](SocketStreamPair& told, Event event) {
            if (event == test.last) {
                // From here on told refers to a destroyed object; the hook must not touch it
                // again.
                pair.reset();
            } else if (event == kBytes) {
                // Reads until 0, so that in the case with a byte and then the end, the end is met
                // inside this read and not by a poll.
                uint8_t buffer[16];
                while (told.read(buffer, sizeof buffer) > 0) continue;
            }
        };
        pair->open();
        // In the opening and refused cases the pair is destroyed during this run, so the
        // provocation below is skipped. The others stop at the space event with the pair still
        // alive.
        loop.runUntil([&] { return !pair || events.saw(kSpace); }, kPatience);
        // The kernel finished the connection before the pair told of it, so there is one to accept
        // even if the pair has already gone.
        int peer = test.refused ? -1 : listener.accept();
        if (pair) test.provoke(peer);
        EXPECT_TRUE(loop.runUntil([&] { return !pair; }, kPatience));
        // Gives anything still queued its turn; if it told something more, the last recorded event
        // would no longer be the expected one.
        loop.drain();
        ASSERT_FALSE(events.events.empty());
        EXPECT_EQ(events.events.back(), test.last);
        if (peer >= 0) close(peer);
    }
}

TEST_F(SocketStreamPairTest, ClosedPairHearsNothingMore) {
    Listener listener;
    SocketStreamPair pair("127.0.0.1", listener.port());
    pair.setDelegate(&delegate);
    pair.open();
    // No loop turn lies between open and close, so all the opening events are still owed, and
    // close must drop them.
    pair.close();
    loop.drain();
    EXPECT_TRUE(delegate.events.empty());
    EXPECT_EQ(pair.status(StreamSide::Output), StreamStatus::Closed);
}

TEST_F(SocketStreamPairTest, HostNamesAreLookedUpOffTheLoop) {
    // The loopback's own name: answered on the machine, whatever /etc/hosts holds.
    std::vector<SocketAddress> found;
    bool called = false;
    HostResolver resolver("localhost", 9000, [&](const std::vector<SocketAddress>& addresses, const ErrorPtr& error) {
        EXPECT_EQ(error, nullptr);
        found = addresses;
        called = true;
    });
    // The answer is delivered by a loop turn, so the callback cannot have run before the
    // constructor returned.
    EXPECT_FALSE(called);
    ASSERT_TRUE(loop.runUntil([&] { return called; }, kPatience));
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].host(), "127.0.0.1");
    EXPECT_EQ(found[0].port(), 9000);

    Listener listener;
    SocketStreamPair pair("localhost", listener.port());
    pair.setDelegate(&delegate);
    pair.open();
    ASSERT_TRUE(runUntilSeen(kSpace));
}

TEST_F(SocketStreamPairTest, CancelledLookupCallsNothing) {
    bool called = false;
    {
        // The end of this scope is the cancel: the resolver is destroyed before the loop has
        // turned, and the drain after it would run an answer left in the queue.
        HostResolver resolver("127.0.0.1", 80, [&](const std::vector<SocketAddress>&, const ErrorPtr&) { called = true; });
    }
    loop.drain();
    EXPECT_FALSE(called);
}

TEST_F(SocketStreamPairTest, AMovedPairTellsWhatItStillOwedOnTheNewLoop) {
    Listener listener;
    SocketStreamPair pair("127.0.0.1", listener.port());
    int peer = openAndAccept(pair, listener);
    ASSERT_EQ(send(peer, "bye", 3, 0), 3);
    close(peer);
    ASSERT_TRUE(runUntilSeen(kBytes));
    uint8_t buffer[8];
    EXPECT_EQ(pair.read(buffer, sizeof buffer), 3);
    EXPECT_EQ(pair.read(buffer, sizeof buffer), 0);  // the end, to be told on a later turn
    // Brings the thread's id over from the worker. A promise takes one value and throws on a
    // second, so the end must be told once.
    std::promise<std::thread::id> endHeard;
    // The hook is set before the move, because afterwards the delegate is called on the worker's
    // thread and changing it from here would race with that.
    delegate.onEvent = [&](SocketStreamPair&, Event event) {
        if (event == kEnd) endHeard.set_value(std::this_thread::get_id());
    };
    LoopThread worker;
    pair.moveToRunLoop(*worker.loop());
    loop.drain();  // the old loop tells nothing more
    auto heard = endHeard.get_future();
    ASSERT_EQ(heard.wait_for(std::chrono::duration<double>(kPatience)), std::future_status::ready);
    EXPECT_EQ(heard.get(), worker.id());
    // The pair now belongs to the worker's loop, so it is closed on that thread while the loop
    // still runs; locals go in reverse order, the worker before the pair.
    worker.call([&] { pair.close(); });
}

}  // namespace
}  // namespace hv
