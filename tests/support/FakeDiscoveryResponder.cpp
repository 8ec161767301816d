/*
 * Answers discovery datagrams on a UDP socket. received() records a datagram first, then sends
 * either the raw reply or what replyTo() builds from the request and the current announcement.
 * replyTo() works from its arguments alone, so it can be called without a socket.
 */
#include "FakeDiscoveryResponder.h"

#include <algorithm>
#include <string_view>

namespace hv {

namespace {

constexpr size_t kOldStyleNameLength = 17;

void appendField(std::vector<uint8_t>& reply, std::string_view tag, const std::string& value) {
    // The length travels in one byte, so a 300-byte value is cut to its first 255 bytes and
    // announced as 255.
    size_t length = std::min<size_t>(value.size(), 255);
    reply.insert(reply.end(), tag.begin(), tag.end());
    reply.push_back(uint8_t(length));
    reply.insert(reply.end(), value.begin(), value.begin() + std::ptrdiff_t(length));
}

}  // namespace

bool FakeDiscoveryResponder::start(int port, const std::string& address) {
    socket_.setReceiveHandler(
        [this](const std::vector<uint8_t>& bytes, const std::string& from, int fromPort) { received(bytes, from, fromPort); });
    return socket_.bind(port, address);
}

void FakeDiscoveryResponder::stop() { socket_.close(); }

void FakeDiscoveryResponder::received(const std::vector<uint8_t>& bytes, const std::string& address, int port) {
    requests_.push_back({bytes, address, port, Clock::shared().now()});
    if (silent_) return;
    std::vector<uint8_t> reply = rawReply_ ? *rawReply_ : replyTo(bytes, announcement_);
    // An unknown request type, or a raw reply set to no bytes, ends here without a datagram.
    if (!reply.empty()) socket_.sendTo(address, port, reply);
}

std::vector<uint8_t> FakeDiscoveryResponder::replyTo(const std::vector<uint8_t>& request,
                                                     const Announcement& announcement) {
    if (request.empty()) return {};
    if (request[0] == 'd') {
        std::vector<uint8_t> reply = {'D'};
        // Cutting at 16 leaves at least one NUL in the 17-byte field: "vm" gives 'D', two letters
        // and 15 NULs, 18 bytes in all.
        std::string name = announcement.name.substr(0, 16);
        reply.insert(reply.end(), name.begin(), name.end());
        reply.resize(1 + kOldStyleNameLength, 0);
        return reply;
    }
    if (request[0] != 'e') return {};
    std::vector<uint8_t> reply = {'E'};
    // (tag, length, value) triples; the values of a request are ignored,
    // and a piece too short for its triple ends the list.
    for (size_t at = 1; request.size() - at >= 5;) {
        std::string_view tag(reinterpret_cast<const char*>(request.data() + at), 4);
        size_t length = request[at + 4];
        // Stopping here keeps the position within the request, so the unsigned subtraction in the
        // loop condition cannot wrap. For 'e', "NAME" and a zero length, six bytes, the position
        // goes from 1 to 6 and the loop ends.
        if (request.size() - at - 5 < length) break;
        if (tag == "IPAD") appendField(reply, tag, announcement.address);
        if (tag == "NAME") appendField(reply, tag, announcement.name);
        if (tag == "JSON") appendField(reply, tag, announcement.httpPort);
        if (tag == "VERS") appendField(reply, tag, announcement.version);
        if (tag == "UUID") appendField(reply, tag, announcement.uuid);
        at += 5 + length;
    }
    return reply;
}

}  // namespace hv
