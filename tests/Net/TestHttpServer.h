#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace hv::test {

// One request as the server read it off the wire.
struct TestHttpRequest {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int connection = 0;  // serial of the TCP connection it came on

    std::optional<std::string> header(std::string_view name) const;
};

// What the server writes back: pieces written one after another, each in its
// own TCP segment, or nothing at all.
struct TestHttpReply {
    std::vector<std::string> pieces;
    bool hang = false;        // keep the connection open and never answer
    bool closeAfter = false;  // close the connection after the reply
    // Called on the connection's thread before each piece but the first:
    // a test that lets the pieces go one by one waits there.
    std::function<void()> beforeEachPiece = nullptr;

    // A complete response with a Content-Length.
    static TestHttpReply with(int status, const std::string& reason,
                              const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body);
    // Status line and headers, then each chunk of a chunked body in its own write.
    static TestHttpReply chunked(const std::vector<std::string>& chunks);
    static TestHttpReply never();
};

// A tiny HTTP/1.1 server on 127.0.0.1 and an ephemeral port, on threads of
// its own: each request goes to the handler (on the connection's thread),
// whose reply is written as scripted. Keeps every request it read.
class TestHttpServer {
public:
    using Handler = std::function<TestHttpReply(const TestHttpRequest&)>;

    explicit TestHttpServer(Handler handler);
    ~TestHttpServer();

    int port() const { return port_; }
    std::string url(const std::string& path = "/") const;
    std::vector<TestHttpRequest> requests() const;
    size_t requestCount() const;
    // Connections the client has closed (seen by a read or a failed write).
    size_t closedConnections() const { return closed_; }

private:
    void acceptLoop();
    void serve(int fd, int serial);
    bool waitReadable(int fd);

    Handler handler_;
    int listenFd_ = -1;
    int stopFd_ = -1;
    int port_ = 0;
    std::thread acceptThread_;
    std::mutex mutex_;
    std::vector<std::thread> connectionThreads_;
    mutable std::mutex requestsMutex_;
    std::vector<TestHttpRequest> requests_;
    std::atomic<size_t> closed_{0};
};

}  // namespace hv::test
