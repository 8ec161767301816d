#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Net/NetworkInterfaces.h"

namespace hv {

// Whether a host, the internet or a local network can be reached, judged
// from the device's interface list and its routing table: a host is
// reachable when its address lies in the network of an interface that is up
// (a direct link), or when a default route leaves through such an interface
// (through a gateway). Loopback is always reachable. This device has no
// cellular network, so nothing is ever reported as reached over one.
//
// Every answer is read on demand; nothing is cached, so the boolean queries
// may be asked from any thread. Under HOVRA_LOOPBACK_ONLY the interface list
// holds loopback alone, so only 127.0.0.0/8 is reachable. Any thread, except
// that hostName and address are unguarded: set them before others read them.
class Reachability {
public:
    // The status numbers of the queries.
    enum Status { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaWiFiNetwork = 2 };

    // What a query found about a destination.
    enum Flags : unsigned {
        FlagReachable = 1u << 1,
        FlagConnectionRequired = 1u << 2,
        FlagIsLocalAddress = 1u << 16,
        FlagIsDirect = 1u << 17,
        FlagIsWWAN = 1u << 18,
    };

    using InterfaceSource = std::function<std::optional<std::vector<NetworkInterface>>()>;
    // The IPv4 addresses of a host, network byte order, in preference order.
    using HostLookup = std::function<std::vector<uint32_t>(const std::string& host)>;

    static Reachability& sharedReachability();

    // The providers the answers come from; nullptr restores the system's
    // (NetworkInterfaces::list(), HostResolver::resolveNow). The routing
    // table's file is RoutingTable::setPath's.
    static void setInterfaceSource(InterfaceSource source);
    static void setHostLookup(HostLookup lookup);
    // The interface list (empty when it cannot be read): every other part
    // that walks the local networks asks here, so one source serves all.
    static std::vector<NetworkInterface> interfaces();
    // None once the program's end has begun (WorkerThreads::shared()).
    // Where none is found, problem (when given) says why: the host was not
    // found, or it has IPv6 addresses only.
    static std::vector<uint32_t> lookUpHost(const std::string& host, std::string* problem = nullptr);

    // The host of remoteHostStatus(), else the dotted address.
    const std::string& hostName() const { return hostName_; }
    void setHostName(const std::string& hostName) { hostName_ = hostName; }
    const std::string& address() const { return address_; }
    void setAddress(const std::string& address) { address_ = address; }

    // False for an empty name or one that does not resolve. A name's
    // look-up blocks the calling thread: never the main one.
    bool isHostReachable(const std::string& host) const;
    // The host's first address when it can be reached; nullopt otherwise, as
    // isHostReachable, and problem (when given) says why.
    std::optional<uint32_t> reachableAddress(const std::string& host, std::string* problem = nullptr) const;
    // Whether an address (network byte order) can be reached. Never waits.
    static bool isAddressReachable(uint32_t address);
    static bool isReachableWithoutRequiringConnection(unsigned flags);
    // The default route (0.0.0.0); flags may be nullptr.
    bool isNetworkAvailableFlags(unsigned* flags) const;
    // A directly attached local network (the link-local query 169.254.0.0);
    // flags may be nullptr.
    bool isAdHocWiFiNetworkAvailableFlags(unsigned* flags) const;
    int internetConnectionStatus() const;
    int localWiFiConnectionStatus() const;
    // Of hostName(), else of address(); NotReachable when neither is set.
    int remoteHostStatus() const;

    // The flags of an address (network byte order); 0.0.0.0 asks for the
    // default route.
    static unsigned flagsForAddress(uint32_t address);
    // Fills family and address from strict dotted text; false otherwise.
    static bool addressFromString(const std::string& text, sockaddr_in& address);

private:
    Reachability() = default;
    static int statusOfFlags(unsigned flags);

    std::string hostName_;
    std::string address_;
};

}  // namespace hv
