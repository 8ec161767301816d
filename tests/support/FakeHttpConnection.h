#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/FdWatch.h"
#include "Platform/Foundation/RunLoop.h"
#include "tests/support/FakeHttpRequestReader.h"

namespace hv {

// One accepted TCP connection of the fake music server, on the server's run
// loop: reads requests and writes replies. Writes can be cut into pieces
// with a real pause between them (so the peer sees separate reads), and the
// connection can be closed after a given number of bytes, to play a server
// that dies in the middle of a reply.
class FakeHttpConnection : public std::enable_shared_from_this<FakeHttpConnection> {
public:
    using RealTime = std::chrono::steady_clock::time_point;
    using RequestHandler = std::function<void(FakeHttpConnection&, FakeHttpRequest&)>;
    using CloseHandler = std::function<void(FakeHttpConnection&)>;
    // The next bytes of a body made as the peer reads it: empty at its end,
    // nothing while it holds back (resumeStream asks again).
    using BodySource = std::function<std::optional<std::string>()>;

    // Takes ownership of the connected, non-blocking socket.
    FakeHttpConnection(int fd, int serial, RequestHandler onRequest, CloseHandler onClose);
    ~FakeHttpConnection();
    FakeHttpConnection(const FakeHttpConnection&) = delete;
    FakeHttpConnection& operator=(const FakeHttpConnection&) = delete;

    // Starts watching the socket on the calling thread's run loop.
    void open();

    int serial() const { return serial_; }
    bool isClosed() const { return fd_ < 0; }

    // Queues bytes and writes what may be written now.
    void write(std::string_view bytes);
    // Once what is queued has been written, asks the source for more each
    // time the queue runs dry, and closes after its end.
    void streamFrom(BodySource source);
    // Asks a source that held back again.
    void resumeStream() { flush(); }
    // Closes once everything queued has been written.
    void closeWhenFlushed();
    // Closes at once; unwritten bytes are dropped.
    void close();

    // The next bytes queued from now on are cut at these offsets (counted
    // from the first of them), with a pause of `pause` real seconds after
    // each piece.
    void splitAt(const std::vector<size_t>& offsets, std::chrono::milliseconds pause);
    // The connection closes after `bytes` more bytes have been written.
    void closeAfter(size_t bytes);

    // Writes what a pause was holding back, once the pause is over.
    void resumeIfDue(RealTime now);
    // When the next paused write is due; nullopt when none waits.
    std::optional<RealTime> nextResume() const;

private:
    void handleEvents(short revents);
    void readAvailable();
    void flush();
    // The source's next piece, queued; at its end, the close.
    void refill();
    void updateWatch();

    int fd_;
    int serial_;
    RequestHandler onRequest_;
    CloseHandler onClose_;
    std::unique_ptr<FdWatch> watch_;
    FakeHttpRequestReader reader_;

    std::string pending_;      // queued, not yet written
    BodySource source_;
    size_t queuedTotal_ = 0;   // bytes ever queued
    size_t writtenTotal_ = 0;  // bytes ever written
    std::set<size_t> cuts_;    // absolute positions where a piece ends
    std::chrono::milliseconds pause_{0};
    std::optional<RealTime> resumeAt_;
    std::optional<size_t> closeAt_;
    bool closeWhenFlushed_ = false;
};

}  // namespace hv
