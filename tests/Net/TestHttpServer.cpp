/*
 * Runs a scripted HTTP/1.1 server for tests over blocking sockets. The constructor binds a
 * loopback port and starts an accept thread, which gives each connection a thread of its own; that
 * thread reads requests, records them, asks the handler for a reply and writes it piece by piece.
 * Both kinds of thread wait in waitReadable, which also watches an eventfd, so the destructor can
 * wake them with one write and then join them. The list of requests and the list of threads have
 * separate mutexes.
 */
#include "TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace hv::test {

namespace {

// The size check comes first because std::equal is given no end for b. The casts are needed
// because tolower is undefined for negative char values.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return; without it SIGPIPE would end the test process.
        ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(size_t(sent));
    }
    return true;
}

}  // namespace

std::optional<std::string> TestHttpRequest::header(std::string_view name) const {
    for (const auto& [field, value] : headers)
        if (sameName(field, name)) return value;
    return std::nullopt;
}

TestHttpReply TestHttpReply::with(int status, const std::string& reason,
                                  const std::vector<std::pair<std::string, std::string>>& headers,
                                  const std::string& body) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
    // The length is counted here, so callers leave it out of headers: the body "hello" gives
    // "Content-Length: 5".
    head += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    return TestHttpReply{{head + body}};
}

TestHttpReply TestHttpReply::chunked(const std::vector<std::string>& chunks) {
    TestHttpReply reply{{"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n"}};
    for (const std::string& chunk : chunks) {
        char size[16];
        // Chunk sizes are hexadecimal on the wire: 600 bytes are announced as "258". An empty
        // chunk would be written as size 0, which ends the body.
        snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        reply.pieces.push_back(size + chunk + "\r\n");
    }
    reply.pieces.push_back("0\r\n\r\n");
    return reply;
}

TestHttpReply TestHttpReply::never() {
    TestHttpReply reply;
    reply.hang = true;
    return reply;
}

TestHttpServer::TestHttpServer(Handler handler) : handler_(std::move(handler)) {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is still 0, so the kernel picks a free port; getsockname reads it back below.
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listenFd_, 16) != 0)
        std::abort();
    socklen_t length = sizeof address;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    stopFd_ = eventfd(0, EFD_CLOEXEC);
    // Started last, because the loop uses both listenFd_ and stopFd_.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
    uint64_t one = 1;
    // Nobody reads the eventfd, so it stays readable and wakes each thread that polls it, now or
    // later.
    if (write(stopFd_, &one, sizeof one) != sizeof one) std::abort();
    // Once the accept thread is gone, connectionThreads_ can't grow. The descriptors are closed
    // after the joins, when no thread polls them any more. A handler that is still blocked holds
    // the destructor up.
    acceptThread_.join();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& thread : connectionThreads_) thread.join();
    }
    close(listenFd_);
    close(stopFd_);
}

std::string TestHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<TestHttpRequest> TestHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(requestsMutex_);
    return requests_;
}

size_t TestHttpServer::requestCount() const {
    std::lock_guard<std::mutex> lock(requestsMutex_);
    return requests_.size();
}

// True when fd can be read; false once the server stops.
bool TestHttpServer::waitReadable(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    // There is no time limit; a poll that fails, as when a signal interrupts it, is repeated.
    while (poll(fds, 2, -1) < 0) {
    }
    return !(fds[1].revents & POLLIN);
}

void TestHttpServer::acceptLoop() {
    int serial = 0;
    while (waitReadable(listenFd_)) {
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Each piece of a reply leaves in its own segment.
        int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::lock_guard<std::mutex> lock(mutex_);
        // The serial is raised on the accept thread, so connections are numbered from 1 in the
        // order they were accepted.
        connectionThreads_.emplace_back([this, fd, number = ++serial] { serve(fd, number); });
    }
}

void TestHttpServer::serve(int fd, int serial) {
    // Outlives the single request: bytes read past one request's end are the start of the next on
    // the same connection.
    std::string buffer;
    auto fill = [&]() {
        char chunk[4096];
        if (!waitReadable(fd)) return false;
        ssize_t got = recv(fd, chunk, sizeof chunk, 0);
        // Zero is the client's orderly close, a negative result a broken connection; both count as
        // closed. A server stop returns earlier and isn't counted.
        if (got <= 0) {
            ++closed_;
            return false;
        }
        buffer.append(chunk, size_t(got));
        return true;
    };
    for (;;) {
        size_t end;
        while ((end = buffer.find("\r\n\r\n")) == std::string::npos)
            if (!fill()) return (void)close(fd);
        TestHttpRequest request;
        request.connection = serial;
        std::string head = buffer.substr(0, end);
        buffer.erase(0, end + 4);
        size_t lineEnd = head.find("\r\n");
        std::string requestLine = head.substr(0, lineEnd);
        size_t firstSpace = requestLine.find(' ');
        size_t secondSpace = requestLine.find(' ', firstSpace + 1);
        request.method = requestLine.substr(0, firstSpace);
        // In "GET /new HTTP/1.1" the spaces are at 3 and 8, so the target is the 4 characters from
        // 4 on.
        request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        while (lineEnd != std::string::npos) {
            size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            size_t valueStart = line.find_first_not_of(' ', colon + 1);
            request.headers.emplace_back(line.substr(0, colon),
                                         valueStart == std::string::npos ? "" : line.substr(valueStart));
        }
        // A request without Content-Length is taken to have no body.
        size_t length = std::strtoul(request.header("Content-Length").value_or("0").c_str(), nullptr, 10);
        while (buffer.size() < length)
            if (!fill()) return (void)close(fd);
        request.body = buffer.substr(0, length);
        buffer.erase(0, length);
        {
            std::lock_guard<std::mutex> lock(requestsMutex_);
            // Recorded before the handler runs, so a test can see the count rise while the handler
            // still holds the reply back.
            requests_.push_back(request);
        }
        TestHttpReply reply = handler_(request);
        if (reply.hang) {
            // Silent until the client gives up or the server stops.
            while (fill()) {
            }
            close(fd);
            return;
        }
        for (const std::string& piece : reply.pieces) {
            // Comparing addresses finds the first piece, which goes out without waiting for the
            // hook.
            if (&piece != &reply.pieces.front() && reply.beforeEachPiece) reply.beforeEachPiece();
            if (!writeAll(fd, piece)) {
                ++closed_;  // the client went away in the middle of the reply
                close(fd);
                return;
            }
        }
        if (reply.closeAfter) {
            close(fd);
            return;
        }
    }
}

}  // namespace hv::test
