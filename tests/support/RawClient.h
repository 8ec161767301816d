#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hv {

// A plain POSIX client on 127.0.0.1, so that the fake server is checked
// against the wire and not against the project's own network code.
class RawClient {
public:
    explicit RawClient(uint16_t port);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return fd_ >= 0; }

    void send(std::string_view bytes);

    // The bytes of one recv(): empty at the end of the stream; nullopt when
    // nothing came within the tests' patience.
    std::optional<std::string> readOnce();

    // The server closed the connection, and nothing came before.
    bool closedWithoutBytes();

    std::string readUntilClosed();

    // The next count bytes; fewer when the stream ends or stalls past the
    // tests' patience.
    std::string readBytes(size_t count);

    struct Response {
        std::string statusLine;
        std::vector<std::string> headerNames;
        std::string rawHeader;
        std::string body;  // empty for a chunked response: read its chunks
    };

    Response readResponse();

    // The next chunk whole: size line, CR LF, data, CR LF.
    std::string readChunk();

    static std::string chunkData(const std::string& chunk);
    static std::vector<std::string> headerNames(const std::string& header);

private:
    template <class Done>
    bool fillUntil(Done done);

    int fd_ = -1;
    std::string buffer_;
};

}  // namespace hv
