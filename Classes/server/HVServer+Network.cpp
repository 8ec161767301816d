// HVServer: the server's address and MAC, reachability, Wake-on-LAN and the
// class-level connection-error state.
#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "Classes/Reachability/Reachability.h"
#include "Classes/server/HVServer.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TextCase.h"
#include "Platform/Net/ArpTable.h"
#include "Platform/Net/UDPSocket.h"

namespace hv {

namespace {

const char* const kErrorTexts[] = {
    "No Error",
    "Cannot Connect To Server.\nPlease check server availability or see help for Server setup information",
    "No network connection.\nPlease enable Wi-Fi or internet connection",
    "No Server connected.\nYou may need to enable Wi-Fi to find local servers or configure a remote server",
    ("No Server connected.\nYou are on a local network, if you configured an internet server, you need to "
     "activate an internet connection"),
    "Cannot connect to server.\nIf you configured an internet server, please enable internet connection",
    "Error communicating with server\nPlease check server availability or see help for Server setup information",
};

struct NetworkState {
    int errorState = 0;
    int defaultWOLPort = HVServer::kDefaultWOLPort;
    // Made on the first wake, dropped after a failed send.
    std::unique_ptr<UDPSocket> wakeSocket;
};

NetworkState& networkState() {
    // Never destroyed: the wake socket must not outlive the run loop it
    // watches on at exit.
    static NetworkState* shared = new NetworkState;
    return *shared;
}

using MACBytes = std::array<uint8_t, 6>;

// Six ":"-separated numbers of one or two hexadecimal digits, nothing else.
std::optional<MACBytes> parseMAC(const std::string& text) {
    MACBytes bytes{};
    size_t at = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0 && (at >= text.size() || text[at++] != ':')) return std::nullopt;
        size_t digits = 0;
        unsigned value = 0;
        while (at < text.size() && digits < 3 && std::isxdigit(static_cast<unsigned char>(text[at]))) {
            char c = char(std::tolower(static_cast<unsigned char>(text[at++])));
            value = value * 16 + unsigned(c <= '9' ? c - '0' : c - 'a' + 10);
            ++digits;
        }
        if (digits == 0 || digits > 2) return std::nullopt;
        bytes[i] = uint8_t(value);
    }
    if (at != text.size()) return std::nullopt;
    return bytes;
}

std::string macText(const MACBytes& bytes) {
    char text[18];
    std::snprintf(text, sizeof text, "%x:%x:%x:%x:%x:%x", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5]);
    return text;
}

std::string dotted(uint32_t address) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr parsed = {address};
    inet_ntop(AF_INET, &parsed, text, sizeof text);
    return text;
}

UDPSocket* wakeSocket() {
    auto& socket = networkState().wakeSocket;
    if (!socket) {
        socket = std::make_unique<UDPSocket>();
        if (!socket->open() || !socket->enableBroadcast()) {
            HVLog("Wake-on-LAN: no socket");
            socket.reset();
        }
    }
    return socket.get();
}

}  // namespace

void HVServer::_resetNetworkState() {
    auto& state = networkState();
    state.errorState = 0;
    state.defaultWOLPort = kDefaultWOLPort;
    state.wakeSocket.reset();
}

// ---- address ----

std::string HVServer::IP() {
    uint32_t address = ip();
    return address ? dotted(address) : "";
}

uint32_t HVServer::ip() { return address_.address(); }

void HVServer::setIP(const std::string& text) {
    in_addr parsed = {};
    setIp(inet_pton(AF_INET, text.c_str(), &parsed) == 1 ? parsed.s_addr : 0);
}

void HVServer::setIp(uint32_t address) { address_.set(address); }

void HVServer::clearIP() { setIp(0); }

Registration HVServer::whenAddressLookedUp(std::function<void(const std::string& IP)> then) {
    return address_.whenLookedUp([then = std::move(then)](uint32_t address) { then(address ? dotted(address) : ""); });
}

std::shared_ptr<HVServer> HVServer::findServerByIP(const Value& text) {
    in_addr parsed = {};
    if (!text.isString() || inet_pton(AF_INET, text.string().c_str(), &parsed) != 1 || parsed.s_addr == 0)
        return nullptr;
    std::shared_ptr<HVServer> found;
    // Resolving touches the servers' state, which lives on the main thread.
    RunLoop::performOnMain(
        [&] {
            for (const auto& server : allServers()) {
                if (server->ip() == parsed.s_addr) {
                    found = server;
                    return;
                }
            }
        },
        true);
    return found;
}

// ---- MAC ----

std::string HVServer::MAC() {
    if (mac_.empty()) _findMAC();
    return mac_;
}

std::array<uint8_t, 6> HVServer::mac() {
    if (mac_.empty()) _findMAC();
    return macBytes_;
}

void HVServer::_findMAC() {
    std::string address = IP();
    if (address.empty()) return;
    auto entry = ArpTable::macForAddress(address);
    if (!entry) return;
    HVLog("sin_addr: %s", address.c_str());
    if (auto bytes = parseMAC(*entry)) setMac(*bytes);
    HVLog("MAC: %s", mac_.c_str());
}

void HVServer::setMac(const std::array<uint8_t, 6>& bytes) {
    macBytes_ = bytes;
    mac_ = macText(bytes);
}

void HVServer::setMAC(const Value& text) {
    std::string normalized = text.isString() ? normalizeMAC(text.string()) : "";
    if (normalized == mac_) return;
    if (normalized.empty()) {
        mac_.clear();
        macBytes_ = {};
        return;
    }
    setMac(*parseMAC(normalized));
}

std::string HVServer::normalizeMAC(const std::string& text) {
    auto bytes = parseMAC(text);
    return bytes ? macText(*bytes) : "";
}

// ---- reachability ----

namespace {

// The host of a URL text: scheme, user, password, port and path dropped,
// lower-cased.
std::string hostInURLText(const std::string& urlText) {
    std::string host = lowercased(urlText);
    // https is accepted as normalizeURL accepts it: the server is asked over http anyway.
    for (std::string_view scheme : {"http://", "https://"}) {
        if (host.compare(0, scheme.size(), scheme) == 0) {
            host.erase(0, scheme.size());
            break;
        }
    }
    host.resize(std::min(host.size(), host.find('/')));
    if (size_t at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
    // An IPv6 address in brackets keeps its colons.
    size_t bracket = host.starts_with('[') ? host.find(']') : std::string::npos;
    host.resize(std::min(host.size(), host.find(':', bracket == std::string::npos ? 0 : bracket)));
    return host;
}

}  // namespace

bool HVServer::urlReachable(const std::string& urlText) {
    return Reachability::sharedReachability().isHostReachable(hostInURLText(urlText));
}

bool HVServer::isReachable() {
    uint32_t address = ip();
    return address != 0 && Reachability::isAddressReachable(address);
}

// The caller's thread waits for the look-up, which tells the server its
// address: it knows its MAC, and so its stored configuration, from the start.
std::shared_ptr<HVServer> HVServer::reachableServer(const std::string& urlText, const Value& name, bool synchronous,
                                                   std::string* problem) {
    std::optional<uint32_t> address =
        Reachability::sharedReachability().reachableAddress(hostInURLText(urlText), problem);
    if (!address) return nullptr;
    auto server = initWithURLString(urlText, name, *address);
    if (server) {
        RunLoop::performOnMain([&] { server->setManualServerConfig(!synchronous); }, true);
    } else if (problem) {
        *problem = urlText + " is no server address";
    }
    return server;
}

// ---- connection-error state ----

void HVServer::evaluateConnectionError() {
    const Reachability& reachability = Reachability::sharedReachability();
    if (HVServer* current = currentServer()) {
        bool reachable = current->isReachable() || reachability.internetConnectionStatus() != 0;
        setErrorState(reachable ? 1 : 5);
    } else {
        setErrorState(reachability.localWiFiConnectionStatus() != 0 ? 4 : 3);
    }
}

int HVServer::errorState() { return networkState().errorState; }

void HVServer::setErrorState(int index) { networkState().errorState = index; }

Value HVServer::currentError() {
    int index = errorState();
    if (index < 0 || size_t(index) >= std::size(kErrorTexts)) return Value();
    return Value(kErrorTexts[index]);
}

// ---- Wake-on-LAN ----

int HVServer::defaultWOLPort() { return networkState().defaultWOLPort; }

void HVServer::setDefaultWOLPort(int port) { networkState().defaultWOLPort = port; }

void HVServer::setUseWOL(int flags) {
    if (flags == useWOL_) return;
    useWOL_ = flags;
    launchNotifications(EventServerNameChanged);
    doWOL(false);
}

std::string HVServer::WOLMAC() const { return WOLMAC_.empty() ? mac_ : WOLMAC_; }

void HVServer::setWOLMAC(const Value& mac) {
    std::string normalized = mac.isString() ? normalizeMAC(mac.string()) : "";
    // The server's own MAC is not kept as a setting: the ARP entry answers.
    if (normalized == mac_) normalized.clear();
    WOLMAC_ = normalized;
}

std::vector<uint8_t> HVServer::wakeOnLanPacket(const std::array<uint8_t, 6>& mac) {
    std::vector<uint8_t> packet(6, 0xFF);
    packet.reserve(6 + 16 * mac.size());
    for (int i = 0; i < 16; ++i) packet.insert(packet.end(), mac.begin(), mac.end());
    return packet;
}

void HVServer::doWOL(bool explicitRequest) {
    if (!(useWOL_ & kWOLOn) || (!explicitRequest && (useWOL_ & kWOLOnlyOnRequest))) return;
    // The packet goes to the server itself too, and its ARP MAC comes with
    // its address (the stored configuration's match waits before this).
    wakeWait_ = whenAddressLookedUp([this](const std::string& address) { sendWake(address); });
}

void HVServer::sendWake(const std::string& address) {
    auto target = parseMAC(WOLMAC());
    if (!target || WOLPort_ <= 0 || WOLPort_ > 65535) return;
    UDPSocket* socket = wakeSocket();
    if (!socket) return;
    auto packet = wakeOnLanPacket(*target);
    std::vector<std::string> destinations;
    for (const auto& interface : Reachability::interfaces()) destinations.push_back(interface.broadcast);
    // Unknown, the address would be 0.0.0.0, which reaches this machine.
    if (!address.empty()) destinations.push_back(address);
    // Every destination gets its packet: one network that cannot be reached
    // must not keep the server from waking through the others.
    bool allSent = true;
    for (const auto& destination : destinations) {
        if (socket->sendTo(destination, WOLPort_, packet)) continue;
        HVLog("Wake-on-LAN to %s:%d failed", destination.c_str(), WOLPort_);
        allSent = false;
    }
    if (!allSent) networkState().wakeSocket.reset();
}

}  // namespace hv
