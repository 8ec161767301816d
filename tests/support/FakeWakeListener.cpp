/*
 * Hears Wake-on-LAN packets on a non-blocking UDP socket. The constructor binds the socket and
 * hands it to an FdWatch, whose callback drains it in receive(). Datagrams pass through
 * wokenMAC(), and the MAC texts it yields gather in woken_ in order of arrival.
 */
#include "tests/support/FakeWakeListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>

#include "Platform/Foundation/FdWatch.h"

namespace hv {

namespace {

constexpr size_t kMacLength = 6;
constexpr size_t kMacRepeats = 16;

}  // namespace

FakeWakeListener::FakeWakeListener(const std::string& address, uint16_t port)
    : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    socklen_t length = sizeof local;
    // getsockname writes the bound address back into local, so a port of 0 becomes the one the
    // kernel chose. If a step fails, port_ stays 0 and nothing is watched.
    if (!fd_ || inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1 ||
        bind(fd_.get(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        fd_.reset();
        return;
    }
    port_ = ntohs(local.sin_port);
    watch_ = std::make_unique<FdWatch>(fd_.get(), POLLIN, [this](short) { receive(); });
}

FakeWakeListener::~FakeWakeListener() = default;

void FakeWakeListener::receive() {
    std::vector<uint8_t> buffer(2048);
    for (;;) {
        ssize_t got = recv(fd_.get(), buffer.data(), buffer.size(), 0);
        // With the queue empty, the non-blocking recv gives -1 and ends the loop; an empty
        // datagram gives 0 and the loop goes on.
        if (got < 0) return;
        std::string mac = wokenMAC({buffer.begin(), buffer.begin() + got});
        if (!mac.empty()) woken_.push_back(mac);
    }
}

std::string FakeWakeListener::wokenMAC(const std::vector<uint8_t>& packet) {
    // 6 * (1 + 16) = 102 bytes exactly, which keeps the iterators below in range.
    if (packet.size() != kMacLength * (1 + kMacRepeats)) return "";
    if (!std::all_of(packet.begin(), packet.begin() + kMacLength, [](uint8_t byte) { return byte == 0xFF; })) return "";
    auto mac = packet.begin() + kMacLength;
    for (size_t repeat = 1; repeat < kMacRepeats; ++repeat) {
        if (!std::equal(mac, mac + kMacLength, mac + repeat * kMacLength)) return "";
    }
    // Twelve digits, five colons and the closing null make 18.
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}

}  // namespace hv
