#include "Classes/server/ServerAddress.h"

#include <netinet/in.h>

#include "Platform/Foundation/RunLoop.h"

namespace hv {

namespace {

// An address of network 0 ("this host on this network") is no server's.
uint32_t usable(std::optional<uint32_t> address) { return address && (ntohl(*address) >> 24) != 0 ? *address : 0; }

}  // namespace

uint32_t ServerAddress::address() {
    if (address_ == 0) lookUp();
    return address_;
}

void ServerAddress::set(uint32_t address) {
    address_ = usable(address);
    if (address_ == 0 || !lookup_) return;
    lookup_.reset();
    tellWaiting();
}

Registration ServerAddress::whenLookedUp(std::function<void(uint32_t address)> then) {
    if (address() != 0 || !lookup_) {
        then(address_);
        return Registration();
    }
    uint64_t waiter = nextWaiter_++;
    waiting_.emplace(waiter, std::move(then));
    return Registration(life_, [this, waiter] { waiting_.erase(waiter); });
}

// A numeric host is its own address; a name is asked for on a worker thread.
void ServerAddress::lookUp() {
    if (lookup_) return;
    std::string host = url_.host();
    if (auto numeric = SocketAddress::fromNumericHost(host, 0)) {
        address_ = usable(numeric->ipv4Address());
        return;
    }
    if (host.empty()) return;
    lookup_ = std::make_unique<HostResolver>(
        host, 0, [this](const std::vector<SocketAddress>& addresses, const ErrorPtr&) { answered(addresses); },
        RunLoop::main());
}

void ServerAddress::answered(const std::vector<SocketAddress>& addresses) {
    lookup_.reset();
    // IPv4 first: the first address is the one an IPv4 client reaches.
    address_ = addresses.empty() ? 0 : usable(addresses.front().ipv4Address());
    tellWaiting();
}

// Those waiting now, in the order they came; a call may give up the
// registration of another, or wait anew for a look-up of its own.
void ServerAddress::tellWaiting() {
    uint32_t found = address_;
    std::vector<uint64_t> told;
    for (const auto& entry : waiting_) told.push_back(entry.first);
    for (uint64_t waiter : told) {
        auto entry = waiting_.find(waiter);
        if (entry == waiting_.end()) continue;
        std::function<void(uint32_t)> then = std::move(entry->second);
        waiting_.erase(entry);
        then(found);
    }
}

}  // namespace hv
