/*
 * Answers reachability questions by reducing a destination to flags and the flags to a yes or a
 * status number. A host name goes through lookUpHost to its first IPv4 address, and
 * flagsForAddress judges that address against the interface list and then the default route. The
 * two providers are shared by the whole process and guarded by a mutex, which is held only to copy
 * or replace them, not while they run.
 */
#include "Reachability.h"

#include <arpa/inet.h>

#include <algorithm>
#include <mutex>

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/WorkerThreads.h"
#include "Platform/Net/HostResolver.h"
#include "Platform/Net/RoutingTable.h"

namespace hv {

namespace {

// An empty function means that the system's own source is used.
struct Providers {
    std::mutex mutex;
    Reachability::InterfaceSource interfaces;
    Reachability::HostLookup lookup;
};

// Built on first use, so it is ready even for a call made during static initialisation.
Providers& providers() {
    static Providers shared;
    return shared;
}

bool isLoopbackAddress(uint32_t address) { return (ntohl(address) >> 24) == 127; }

// A default route counts only when it leaves through an interface of the
// list that is up and not loopback: under loopback-only the list holds
// loopback alone, so the machine's real default route gives no reach.
bool hasUsableDefaultRoute(const std::vector<NetworkInterface>& interfaces) {
    auto routes = RoutingTable::routes();
    return std::any_of(routes.begin(), routes.end(), [&](const Route& route) {
        if (!route.isUp() || !route.isDefault()) return false;
        return std::any_of(interfaces.begin(), interfaces.end(), [&](const NetworkInterface& interface) {
            // Routes name their interface, so the two lists are joined by that name.
            return interface.name == route.interfaceName && interface.isUp && !interface.isLoopback;
        });
    });
}

bool hasLocalNetwork(const std::vector<NetworkInterface>& interfaces) {
    return std::any_of(interfaces.begin(), interfaces.end(),
                       [](const NetworkInterface& interface) { return interface.isUp && !interface.isLoopback; });
}

}  // namespace

Reachability& Reachability::sharedReachability() {
    static Reachability shared;
    return shared;
}

void Reachability::setInterfaceSource(InterfaceSource source) {
    // A query that has already copied the earlier source finishes with it.
    std::lock_guard<std::mutex> lock(providers().mutex);
    providers().interfaces = std::move(source);
}

void Reachability::setHostLookup(HostLookup lookup) {
    std::lock_guard<std::mutex> lock(providers().mutex);
    providers().lookup = std::move(lookup);
}

std::vector<NetworkInterface> Reachability::interfaces() {
    InterfaceSource source;
    {
        // Calls a copy outside the lock: a slow source then holds up no other thread, and one that
        // calls back into these functions cannot deadlock on the mutex, which is not recursive.
        std::lock_guard<std::mutex> lock(providers().mutex);
        source = providers().interfaces;
    }
    auto list = source ? source() : NetworkInterfaces::list();
    // A list that cannot be read counts as empty, which leaves only loopback addresses reachable.
    return list ? std::move(*list) : std::vector<NetworkInterface>{};
}

// Servers are reached over IPv4 alone: a host with IPv6 addresses only
// has none to reach it at.
std::vector<uint32_t> Reachability::lookUpHost(const std::string& host, std::string* problem) {
    HostLookup lookup;
    {
        std::lock_guard<std::mutex> lock(providers().mutex);
        lookup = providers().lookup;
    }
    std::vector<uint32_t> addresses;
    if (lookup) {
        addresses = lookup(host);
        // An injected look-up gives no reason of its own, so an empty answer gets the general
        // message.
        if (addresses.empty() && problem) *problem = "cannot find host " + host;
    } else {
        ErrorPtr error;
        std::vector<SocketAddress> found = HostResolver::resolveNow(host, 0, &error);
        for (const auto& address : found)
            if (auto ipv4 = address.ipv4Address()) addresses.push_back(*ipv4);
        // Three cases: addresses were found but none is IPv4, the resolver reported an error, or
        // it found nothing and gave no reason. problem is left untouched when an IPv4 address was
        // found.
        if (addresses.empty() && problem) {
            *problem = !found.empty() ? host + " has no IPv4 address (music servers are reached over IPv4 only)"
                       : error        ? error->localizedDescription()
                                      : "cannot find host " + host;
        }
    }
    // A thread whose look-up outlasted the program's end was left to the
    // exit: what it found goes nowhere, and it looks at nothing more.
    if (WorkerThreads::shared().ending()) return {};
    return addresses;
}

unsigned Reachability::flagsForAddress(uint32_t address) {
    // Decided before the interface list is read, so loopback is reachable even when that list is
    // empty.
    if (isLoopbackAddress(address)) return FlagReachable | FlagIsLocalAddress | FlagIsDirect;
    auto list = interfaces();
    if (address != 0) {
        for (const auto& interface : list) {
            if (!interface.isUp || (address & interface.netmaskBits) != (interface.addressBits & interface.netmaskBits))
                continue;
            unsigned flags = FlagReachable | FlagIsDirect;
            if (address == interface.addressBits) flags |= FlagIsLocalAddress;
            return flags;
        }
    }
    // Reached through a gateway, so FlagIsDirect stays clear.
    return hasUsableDefaultRoute(list) ? unsigned(FlagReachable) : 0u;
}

bool Reachability::isHostReachable(const std::string& host) const { return reachableAddress(host).has_value(); }

std::optional<uint32_t> Reachability::reachableAddress(const std::string& host, std::string* problem) const {
    if (host.empty()) {
        if (problem) *problem = "no host given";
        return std::nullopt;
    }
    // lookUpHost fills in problem itself when it finds nothing.
    auto addresses = lookUpHost(host, problem);
    if (addresses.empty()) return std::nullopt;
    // Only the first address, the preferred one, is judged; later ones are not tried.
    if (!isAddressReachable(addresses.front())) {
        if (problem) *problem = "no network of this machine reaches " + host;
        return std::nullopt;
    }
    return addresses.front();
}

bool Reachability::isAddressReachable(uint32_t address) {
    return isReachableWithoutRequiringConnection(flagsForAddress(address));
}

bool Reachability::isReachableWithoutRequiringConnection(unsigned flags) {
    bool reachable = (flags & FlagReachable) != 0;
    bool noConnectionRequired = (flags & FlagConnectionRequired) == 0;
    // FlagReachable alone passes. Together with FlagConnectionRequired it passes only if
    // FlagIsWWAN is set too. flagsForAddress sets neither of those two, so for its results the
    // answer is simply the FlagReachable bit.
    return reachable && (noConnectionRequired || (flags & FlagIsWWAN) != 0);
}

bool Reachability::isNetworkAvailableFlags(unsigned* flags) const {
    unsigned found = flagsForAddress(0);
    // Written on failure too, as 0, so the caller never reads a stale value.
    if (flags) *flags = found;
    return isReachableWithoutRequiringConnection(found);
}

bool Reachability::isAdHocWiFiNetworkAvailableFlags(unsigned* flags) const {
    // Any interface that is up and not loopback is enough; no address is compared and no route is
    // needed.
    unsigned found = hasLocalNetwork(interfaces()) ? unsigned(FlagReachable | FlagIsDirect) : 0u;
    if (flags) *flags = found;
    return isReachableWithoutRequiringConnection(found);
}

int Reachability::internetConnectionStatus() const {
    unsigned flags = 0;
    // Only reach through a default route counts as the internet. A direct link is a local network,
    // which localWiFiConnectionStatus reports.
    if (!isNetworkAvailableFlags(&flags) || (flags & FlagIsDirect)) return NotReachable;
    return statusOfFlags(flags);
}

int Reachability::localWiFiConnectionStatus() const {
    unsigned flags = 0;
    return isAdHocWiFiNetworkAvailableFlags(&flags) && (flags & FlagIsDirect) ? ReachableViaWiFiNetwork : NotReachable;
}

int Reachability::remoteHostStatus() const {
    // A host name wins over the address: when it does not resolve, the answer is NotReachable and
    // address_ is not tried. The look-up can block the calling thread.
    if (!hostName_.empty()) {
        auto addresses = lookUpHost(hostName_);
        return addresses.empty() ? NotReachable : statusOfFlags(flagsForAddress(addresses.front()));
    }
    if (address_.empty()) return NotReachable;
    sockaddr_in parsed = {};
    if (!addressFromString(address_, parsed)) {
        HVLog("Failed to convert an IP address string to a sockaddr_in: %s", address_.c_str());
        return NotReachable;
    }
    // s_addr is already in network byte order, as flagsForAddress expects.
    return statusOfFlags(flagsForAddress(parsed.sin_addr.s_addr));
}

int Reachability::statusOfFlags(unsigned flags) {
    if (!(flags & FlagReachable)) return NotReachable;
    // Every reach without FlagIsWWAN gets the Wi-Fi status, a wired link included.
    return (flags & FlagIsWWAN) ? ReachableViaCarrierDataNetwork : ReachableViaWiFiNetwork;
}

bool Reachability::addressFromString(const std::string& text, sockaddr_in& address) {
    // Parsed into a local first, so address is unchanged when the text is refused. inet_pton wants
    // all four parts: "10.1" fails.
    in_addr parsed = {};
    if (text.empty() || inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
    address = {};
    address.sin_family = AF_INET;
    address.sin_addr = parsed;
    return true;
}

}  // namespace hv
