#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Net/HostResolver.h"
#include "Platform/Net/URL.h"
#include "Platform/Net/UDPSocket.h"

namespace hv {

// Finds the music servers of every local network: a UDP discovery request
// to each network's broadcast address, passes every 2, 3, 4, 5, 6, 6, ... s
// until the current server's streaming connection is up, then every 29 s
// (6 s again as soon as it is down). Every server that answers is
// registered (HVServer::initWithURLString with its name), so a known one
// only refreshes its name. It also wakes the registered servers that want
// it at every pass. Main thread only.
class HVServerDiscoverer {
public:
    static constexpr int kDefaultPort = 3483;
    static constexpr TimeInterval kConnectedInterval = 29.0;
    static constexpr TimeInterval kMaxSearchInterval = 6.0;

    // What an answer holds.
    struct Reply {
        Value name;    // nil when the name is no UTF-8 text
        int port = 0;  // the HTTP port; 0: none given (the servers' default)
    };

    // Makes the socket and runs the first pass at once.
    HVServerDiscoverer();
    ~HVServerDiscoverer();
    HVServerDiscoverer(const HVServerDiscoverer&) = delete;
    HVServerDiscoverer& operator=(const HVServerDiscoverer&) = delete;

    // One pass; the argument is not used. call() is what the pass timer runs.
    void call(bool first);
    void call() { call(false); }
    // The wake after a suspension: no pending pass, a fresh socket, a pass now.
    void callIfSuspended();
    // The suspension: no further pass, the socket closed.
    void cancel();

    // The UDP port the requests go to: the one set, else HOVRA_DISCOVERY_PORT,
    // else 3483 (tests and the demo name their own fake's).
    static int port();
    static void setPort(int port);
    // Seconds from the last pass to the next (1.0 before the first pass).
    static TimeInterval interval();

    // The request: "e" and the tags "lPAD", "NAME", "JSON", each asking with
    // length 0, then two zero bytes. 18 bytes.
    static std::vector<uint8_t> requestDatagram();
    // The answer "E" followed by fields of a 4-byte tag, a length byte and
    // that many bytes. The name and the port are the fields tagged "NAME"
    // and "JSON"; a reply carrying neither tag is read by position (name
    // first, port second). Nullopt when it is no reply, a field it needs is
    // missing or cut short, or the port is not 1 to 65535 in decimal digits
    // (an empty port text is allowed). Nothing past the datagram is read.
    static std::optional<Reply> parseReply(std::span<const uint8_t> datagram);
    // The URL text and name to register for a datagram from that sender;
    // nullopt for no reply or a sender that is no IPv4 address or 0.0.0.0.
    static std::optional<std::pair<std::string, Value>> serverForReply(std::span<const uint8_t> datagram,
                                                                       const std::string& fromAddress);

    // The device's own IPv4 address, dotted: its host name with ".local"
    // looked up off the calling thread's loop, which `found` is told on;
    // nullopt (and a "resolv" log line) when that fails. The look-up goes
    // with the resolver returned (nullptr: the host name cannot be read,
    // and `found` was told so at once).
    using LocalAddressFound = std::function<void(const std::optional<std::string>& address)>;
    static std::unique_ptr<HostResolver> lookUpLocalIPAddress(LocalAddressFound found);
    // Whether the URL's host is in the local network a pass remembered: a
    // name ending in ".local", or an IPv4 address with that network's
    // prefix. False while no network is remembered.
    static bool isOnSubnet(const URL& url);

    // Forgets the interval, the remembered network and the port, as a new
    // run starts.
    static void resetClassStateForTesting();

private:
    void _createSocket();
    void _closeSocket();
    void sendRequests();
    void scheduleNextPass();
    static void handleReply(const std::vector<uint8_t>& datagram, const std::string& fromAddress);

    std::unique_ptr<UDPSocket> sock_;
    std::unique_ptr<Timer> timer_;
};

}  // namespace hv
