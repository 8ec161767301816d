#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Net/HostResolver.h"
#include "Platform/Net/URL.h"

namespace hv {

// The IPv4 address of the host of a URL its owner keeps, found without ever
// blocking the loop: a numeric host is its own address; a name is looked up
// on a worker thread (HostResolver) when the address is wanted while
// unknown, one look-up at a time. A name server that is slow or never
// answers holds back only what waits for the address. The main thread.
class ServerAddress {
public:
    // The URL is the owner's and outlives this; its host is read when needed.
    explicit ServerAddress(const URL& url) : url_(url) {}
    ServerAddress(const ServerAddress&) = delete;
    ServerAddress& operator=(const ServerAddress&) = delete;

    // In network byte order; 0 while unknown, and then a name's look-up
    // starts unless one runs.
    uint32_t address();
    // Known from now on; a look-up under way is dropped and what waits for it
    // goes on with this address. 0 forgets the address.
    void set(uint32_t address);
    bool isLookingUp() const { return lookup_ != nullptr; }

    // Calls `then` with the address once it is known: at once when it is,
    // else when the look-up (started unless one runs) has answered; 0 when
    // it found none, which `then` takes as an address that cannot be found
    // (it waits no more: asking again would start another look-up). Nothing
    // is called once the token is gone, nor after the program's end has
    // begun.
    [[nodiscard]] Registration whenLookedUp(std::function<void(uint32_t address)> then);

private:
    void lookUp();
    void answered(const std::vector<SocketAddress>& addresses);
    void tellWaiting();

    const URL& url_;
    uint32_t address_ = 0;
    std::unique_ptr<HostResolver> lookup_;
    std::map<uint64_t, std::function<void(uint32_t)>> waiting_;
    uint64_t nextWaiter_ = 0;
    // Ends with this, for the tokens of its waiters.
    std::shared_ptr<const char> life_ = std::make_shared<const char>();
};

}  // namespace hv
