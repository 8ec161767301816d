#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Platform/Net/UDPSocket.h"

namespace hv {

// The UDP discovery side of a music server (7.9.1) on 127.0.0.1, on the run
// loop of the thread that made it (the test's), so a datagram sent on
// loopback has been answered once that loop has drained. It answers as the
// recorded server does: a TLV request "e" + (tag, length) pairs gets "E"
// followed by (tag, length, value) for each known tag in the order asked
// (IPAD, NAME, JSON, VERS, UUID; unknown tags and JVID are left out); the
// old-style "d" request gets "D" and the name NUL-padded to 17 bytes. Tests
// script what it announces, or an odd reply, and read what it received.
class FakeDiscoveryResponder {
public:
    struct Announcement {
        std::string address = "127.0.0.1";  // IPAD
        std::string name = "vm";            // NAME
        std::string httpPort = "9000";      // JSON
        std::string version = "7.9.1";      // VERS
        std::string uuid = "92800e03-6fcb-4f30-96b2-24ced6beaadd";
    };
    struct Request {
        std::vector<uint8_t> bytes;
        std::string fromAddress;
        int fromPort = 0;
        TimeInterval time = 0;  // Clock::shared().now() at arrival
    };

    FakeDiscoveryResponder() = default;
    FakeDiscoveryResponder(const FakeDiscoveryResponder&) = delete;
    FakeDiscoveryResponder& operator=(const FakeDiscoveryResponder&) = delete;

    // Listens on address:port (0: an ephemeral port). False when it cannot.
    bool start(int port = 0, const std::string& address = "127.0.0.1");
    void stop();
    int port() const { return socket_.localPort(); }

    Announcement& announcement() { return announcement_; }
    // Every request is answered with exactly these bytes instead.
    void setRawReply(std::vector<uint8_t> bytes) { rawReply_ = std::move(bytes); }
    // Requests are recorded but not answered.
    void setSilent(bool silent) { silent_ = silent; }

    const std::vector<Request>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

    // The server's answer to a request; empty when it gives none.
    static std::vector<uint8_t> replyTo(const std::vector<uint8_t>& request, const Announcement& announcement);

private:
    void received(const std::vector<uint8_t>& bytes, const std::string& address, int port);

    UDPSocket socket_;
    Announcement announcement_;
    std::optional<std::vector<uint8_t>> rawReply_;
    bool silent_ = false;
    std::vector<Request> requests_;
};

}  // namespace hv
