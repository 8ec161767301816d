/*
 * Talks to a server on loopback over one blocking TCP socket and cuts the byte stream into HTTP
 * responses and chunks. The framed reads share buffer_: fillUntil appends what readOnce receives
 * until enough is there, and the caller takes its own part off the front. What is left over serves
 * the next call, so readChunk can follow readResponse even when both arrived in one recv().
 */
#include "tests/support/RawClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sstream>
#include <utility>

#include "tests/support/Patience.h"

namespace hv {

RawClient::RawClient(uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

RawClient::~RawClient() {
    if (fd_ >= 0) ::close(fd_);
}

void RawClient::send(std::string_view bytes) {
    // MSG_NOSIGNAL turns a write to a closed connection into a failed assertion; otherwise SIGPIPE
    // would end the test process.
    ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
}

// The bytes go straight to the caller, past buffer_. A failed recv(), such as on a reset
// connection, gives the empty string too.
std::optional<std::string> RawClient::readOnce() {
    pollfd ready{fd_, POLLIN, 0};
    if (::poll(&ready, 1, int(kPatience * 1000)) != 1) return std::nullopt;
    char bytes[65536];
    ssize_t got = ::recv(fd_, bytes, sizeof bytes, 0);
    return got > 0 ? std::string(bytes, size_t(got)) : std::string();
}

bool RawClient::closedWithoutBytes() {
    auto bytes = readOnce();
    return buffer_.empty() && bytes && bytes->empty();
}

std::string RawClient::readUntilClosed() {
    while (auto bytes = readOnce()) {
        if (bytes->empty()) break;
        buffer_ += *bytes;
    }
    return std::exchange(buffer_, std::string());
}

std::string RawClient::readBytes(size_t count) {
    // The result can be ignored: substr and erase take whatever is there when the stream ends
    // early.
    fillUntil([&] { return buffer_.size() >= count; });
    std::string bytes = buffer_.substr(0, count);
    buffer_.erase(0, bytes.size());
    return bytes;
}

RawClient::Response RawClient::readResponse() {
    Response response;
    if (!fillUntil([&] { return buffer_.find("\r\n\r\n") != std::string::npos; })) return response;
    size_t end = buffer_.find("\r\n\r\n");
    response.rawHeader = buffer_.substr(0, end + 4);
    buffer_.erase(0, end + 4);
    response.statusLine = response.rawHeader.substr(0, response.rawHeader.find("\r\n"));
    response.headerNames = headerNames(response.rawHeader);
    size_t lengthAt = response.rawHeader.find("Content-Length: ");
    if (lengthAt == std::string::npos) return response;
    size_t length = std::stoul(response.rawHeader.substr(lengthAt + 16));
    // When the body falls short, the header fields are still returned, and the partial body stays
    // in buffer_.
    if (!fillUntil([&] { return buffer_.size() >= length; })) return response;
    response.body = buffer_.substr(0, length);
    buffer_.erase(0, length);
    return response;
}

std::string RawClient::readChunk() {
    if (!fillUntil([&] { return buffer_.find("\r\n") != std::string::npos; })) return {};
    size_t lineEnd = buffer_.find("\r\n");
    // Size line, CR LF, data, CR LF, the size being hexadecimal: "1a" makes 2 + 2 + 26 + 2 = 32
    // bytes, the closing "0" chunk 1 + 2 + 0 + 2 = 5.
    size_t total = lineEnd + 2 + std::stoul(buffer_.substr(0, lineEnd), nullptr, 16) + 2;
    if (!fillUntil([&] { return buffer_.size() >= total; })) return {};
    std::string chunk = buffer_.substr(0, total);
    buffer_.erase(0, total);
    return chunk;
}

std::string RawClient::chunkData(const std::string& chunk) {
    size_t start = chunk.find("\r\n") + 2;
    return chunk.substr(start, chunk.size() - start - 2);
}

std::vector<std::string> RawClient::headerNames(const std::string& header) {
    std::vector<std::string> names;
    std::istringstream lines(header);
    std::string line;
    std::getline(lines, line);  // the status line
    while (std::getline(lines, line) && line != "\r") names.push_back(line.substr(0, line.find(':')));
    return names;
}

// The patience starts anew with each recv(), so a slow but steady stream may take longer in all.
template <class Done>
bool RawClient::fillUntil(Done done) {
    while (!done()) {
        auto bytes = readOnce();
        if (!bytes || bytes->empty()) return false;
        buffer_ += *bytes;
    }
    return true;
}

}  // namespace hv
