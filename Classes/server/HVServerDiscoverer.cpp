/*
 * Broadcasts a UDP request in repeated passes and registers the servers that answer. A pass wakes
 * the known servers, sends to each interface's broadcast address and arms the timer for the next
 * pass; replies come in later through the socket's handler and reach HVServer by way of parseReply
 * and serverForReply. The interval, port override and remembered network are shared by the whole
 * process and outlive a discoverer, so isOnSubnet answers from what earlier passes reached.
 */
#include "HVServerDiscoverer.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "Classes/Reachability/Reachability.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVServer.h"
#include "Platform/Foundation/EnvironmentPort.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/TextCase.h"
#include "Platform/Foundation/Utf8.h"
#include "Platform/Net/HostResolver.h"
#include "Platform/Net/NetworkInterfaces.h"

namespace hv {

namespace {

// The local network a pass reached, for the subnet test.
struct RememberedNetwork {
    uint32_t address = 0;  // network byte order, as the other two
    uint32_t netmask = 0;
    bool loopback = false;
};

// Lives outside the discoverer, as the static methods read it without one. The interval starts at
// 1.0 and grows before it is used, so the first wait is 2 s.
struct DiscoveryState {
    TimeInterval interval = 1.0;
    std::optional<int> port;
    std::optional<RememberedNetwork> network;
};

DiscoveryState& discoveryState() {
    static DiscoveryState* shared = new DiscoveryState;
    return *shared;
}

// A network whose broadcast address ends in 255 (and is not the limited
// broadcast) is where servers are looked for. Loopback's stands in only
// while no real network is known, so a real one is never replaced by it.
void rememberNetwork(const NetworkInterface& interface) {
    // In host byte order the last octet is the low byte: a broadcast address ending in .255
    // passes, while one ending in .127, as a /25 can have, is left out.
    uint32_t broadcast = ntohl(interface.broadcastBits);
    if ((broadcast & 0xFF) != 0xFF || broadcast == 0xFFFFFFFFu) return;
    auto& network = discoveryState().network;
    if (interface.isLoopback && network && !network->loopback) return;
    // Among real networks the latest one sent to wins, so the order of the interface list matters.
    network = RememberedNetwork{interface.addressBits, interface.netmaskBits, interface.isLoopback};
}

// Both members point into the datagram and own nothing, so a Field must not outlive those bytes.
struct Field {
    std::string_view tag;
    std::span<const uint8_t> value;
};

// The fields from offset 1 up to the first one the datagram cuts short.
std::vector<Field> replyFields(std::span<const uint8_t> datagram) {
    std::vector<Field> fields;
    size_t at = 1;
    // The offset never passes the end, so the subtraction cannot wrap, provided the datagram has
    // at least one byte; parseReply turns an empty one away first.
    while (datagram.size() - at >= 5) {
        size_t length = datagram[at + 4];
        if (datagram.size() - at - 5 < length) break;
        fields.push_back({std::string_view(reinterpret_cast<const char*>(datagram.data() + at), 4),
                          datagram.subspan(at + 5, length)});
        // Four tag bytes and a length byte precede the value: a field at offset 1 with a 3-byte
        // value puts the next one at 1 + 5 + 3 = 9.
        at += 5 + length;
    }
    return fields;
}

const Field* fieldTagged(const std::vector<Field>& fields, std::string_view tag) {
    auto found = std::find_if(fields.begin(), fields.end(), [&](const Field& field) { return field.tag == tag; });
    return found == fields.end() ? nullptr : &*found;
}

// 1 to 65535 in decimal digits; 0 for no text; nullopt for anything else.
std::optional<int> portOfText(std::span<const uint8_t> text) {
    if (text.empty()) return 0;
    // Five digits keep the number at 99999 or below, so it cannot overflow; the range test refuses
    // 70000, and also a written "0", so a result of 0 can only mean empty text.
    if (text.size() > 5) return std::nullopt;
    int port = 0;
    for (uint8_t c : text) {
        if (!std::isdigit(c)) return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

}  // namespace

HVServerDiscoverer::HVServerDiscoverer() {
    _createSocket();
    call(true);
}

HVServerDiscoverer::~HVServerDiscoverer() {
    timer_.reset();
    _closeSocket();
}

// ---- passes ----

void HVServerDiscoverer::call(bool) {
    // A socket that could not be opened is tried again at each pass; without one the wake calls
    // and the timer still go ahead.
    if (!sock_) _createSocket();
    for (const auto& server : HVServer::allServers()) server->doWOL(false);
    if (sock_) sendRequests();
    scheduleNextPass();
}

void HVServerDiscoverer::callIfSuspended() {
    timer_.reset();
    _createSocket();
    call(false);
}

void HVServerDiscoverer::cancel() {
    timer_.reset();
    _closeSocket();
}

void HVServerDiscoverer::sendRequests() {
    auto request = requestDatagram();
    for (const auto& interface : Reachability::interfaces()) {
        // A network that cannot be reached now is tried again next pass.
        if (sock_->sendTo(interface.broadcast, port(), request)) rememberNetwork(interface);
    }
}

void HVServerDiscoverer::scheduleNextPass() {
    HVServer* current = HVServer::currentServer();
    bool connected = current && current->notificationStream() && current->notificationStream()->isConnected();
    TimeInterval& interval = discoveryState().interval;
    // Growth goes on from the value kept, even one left by an earlier discoverer. After a
    // connected spell min(29 + 1, 6) drops straight to 6.
    interval = connected ? kConnectedInterval : std::min(interval + 1.0, kMaxSearchInterval);
    timer_ = std::make_unique<Timer>(interval, false, [this](Timer&) { call(); });
}

void HVServerDiscoverer::_createSocket() {
    _closeSocket();
    sock_ = std::make_unique<UDPSocket>();
    if (!sock_->open() || !sock_->enableBroadcast()) {
        HVLog("Discovery: no socket");
        sock_.reset();
        return;
    }
    sock_->setReceiveHandler([](const std::vector<uint8_t>& datagram, const std::string& fromAddress, int) {
        handleReply(datagram, fromAddress);
    });
}

void HVServerDiscoverer::_closeSocket() { sock_.reset(); }

int HVServerDiscoverer::port() {
    if (discoveryState().port) return *discoveryState().port;
    return EnvironmentPort::read("HOVRA_DISCOVERY_PORT", kDefaultPort);
}

void HVServerDiscoverer::setPort(int port) { discoveryState().port = port; }

TimeInterval HVServerDiscoverer::interval() { return discoveryState().interval; }

void HVServerDiscoverer::resetClassStateForTesting() { discoveryState() = DiscoveryState(); }

// ---- request and replies ----

std::vector<uint8_t> HVServerDiscoverer::requestDatagram() {
    // "lPAD" begins with a lower-case L: the servers do not know the tag and
    // leave it out, so the name comes first in the reply.
    return {'e', 'l', 'P', 'A', 'D', 0, 'N', 'A', 'M', 'E', 0, 'J', 'S', 'O', 'N', 0, 0, 0};
}

std::optional<HVServerDiscoverer::Reply> HVServerDiscoverer::parseReply(std::span<const uint8_t> datagram) {
    if (datagram.empty() || datagram[0] != 'E') return std::nullopt;
    auto fields = replyFields(datagram);
    const Field* name = fieldTagged(fields, "NAME");
    const Field* port = fieldTagged(fields, "JSON");
    // Position counts only when both tags are absent; a reply with just one of them is dropped
    // below.
    if (!name && !port && fields.size() >= 2) {
        name = &fields[0];
        port = &fields[1];
    }
    if (!name || !port) return std::nullopt;
    auto number = portOfText(port->value);
    if (!number) return std::nullopt;
    Reply reply;
    reply.port = *number;
    std::string_view text(reinterpret_cast<const char*>(name->value.data()), name->value.size());
    if (isValidUtf8(text)) reply.name = Value(text);
    return reply;
}

std::optional<std::pair<std::string, Value>> HVServerDiscoverer::serverForReply(std::span<const uint8_t> datagram,
                                                                                const std::string& fromAddress) {
    auto reply = parseReply(datagram);
    in_addr sender = {};
    if (!reply || inet_pton(AF_INET, fromAddress.c_str(), &sender) != 1 || sender.s_addr == 0) return std::nullopt;
    // The host is taken from the sender's address, not from the reply's contents; port 0, from an
    // empty port field, becomes the default here.
    int port = reply->port ? reply->port : HVServer::kDefaultPort;
    return std::make_pair("http://" + fromAddress + ":" + std::to_string(port), reply->name);
}

void HVServerDiscoverer::handleReply(const std::vector<uint8_t>& datagram, const std::string& fromAddress) {
    if (auto server = serverForReply(datagram, fromAddress)) HVServer::initWithURLString(server->first, server->second);
}

// ---- the local network ----

std::unique_ptr<HostResolver> HVServerDiscoverer::lookUpLocalIPAddress(LocalAddressFound found) {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        HVLog("resolv: %s", std::strerror(errno));
        found(std::nullopt);
        return nullptr;
    }
    std::string host = std::string(name) + ".local";
    host.resize(std::min<size_t>(host.size(), 255));
    // The callback moves into the closure only now, as the failure path above still needed it. The
    // first IPv4 address ends the search, so one answer calls it once.
    auto answered = [found = std::move(found)](const std::vector<SocketAddress>& addresses, const ErrorPtr& error) {
        for (const auto& address : addresses) {
            if (!address.ipv4Address()) continue;
            found(address.host());
            return;
        }
        HVLog("resolv: %s", error ? error->localizedDescription().c_str() : "no IPv4 address");
        found(std::nullopt);
    };
    return std::make_unique<HostResolver>(host, 0, std::move(answered));
}

bool HVServerDiscoverer::isOnSubnet(const URL& url) {
    const auto& network = discoveryState().network;
    // Comes before the name test, so even a ".local" host is refused until a pass has reached a
    // network.
    if (!network) return false;
    std::string host = lowercased(url.host());
    static constexpr std::string_view kLocalDomain = ".local";
    if (host.size() >= kLocalDomain.size() && host.compare(host.size() - kLocalDomain.size(), std::string::npos,
                                                           kLocalDomain) == 0)
        return true;
    sockaddr_in address = {};
    if (!Reachability::addressFromString(host, address)) return false;
    return (address.sin_addr.s_addr & network->netmask) == (network->address & network->netmask);
}

}  // namespace hv
