/*
 * Turns a host name into socket addresses, either blocking in resolveNow or asynchronously through
 * a HostResolver object. The constructor puts the loop and the completion in a shared Lookup, and
 * has the answer found on a worker thread, or on the spot when no name server is needed. In both
 * cases the answer is posted to the loop, which calls the completion. The destructor marks the
 * Lookup cancelled, and this is checked both before the post and when the posted task runs.
 */
#include "HostResolver.h"

#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <mutex>

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/WorkerThreads.h"
#include "Platform/Net/NameServerQuery.h"
#include "Platform/Net/NetworkInterfaces.h"

namespace hv {

// Shared by the owner and the helper thread; the owner's cancel and the
// thread's hand-over to the loop meet under the mutex.
struct HostResolver::Lookup {
    std::mutex mutex;
    bool cancelled = false;
    RunLoop* loop;
    Completion completion;
};

namespace {

struct ReplacedLookup {
    std::mutex mutex;
    HostResolver::NameLookup lookup;
};

ReplacedLookup& replacedLookup() {
    static ReplacedLookup replaced;
    return replaced;
}

bool lookupReplaced() {
    std::lock_guard<std::mutex> lock(replacedLookup().mutex);
    return static_cast<bool>(replacedLookup().lookup);
}

std::vector<SocketAddress> lookUpOnWorker(const std::string& host, int port, ErrorPtr* error) {
    HostResolver::NameLookup lookup;
    {
        std::lock_guard<std::mutex> lock(replacedLookup().mutex);
        // Copied under the lock and called outside it, so a slow lookup doesn't hold up
        // replaceNameLookup. One already copied runs on even after its token has gone.
        lookup = replacedLookup().lookup;
    }
    return lookup ? lookup(host, port, error) : HostResolver::resolveNow(host, port, error);
}

std::string withoutBrackets(const std::string& host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
    return host;
}

}  // namespace

std::vector<SocketAddress> HostResolver::resolveNow(const std::string& host, int port, ErrorPtr* error) {
    // Numeric hosts and "localhost" are settled before a name server is considered, so neither is
    // sent to one.
    if (auto numeric = SocketAddress::fromNumericHost(host, port)) return {*numeric};
    // The loopback's own name never depends on the hosts file or a name
    // server, as name resolution for "localhost" should (RFC 6761).
    if (NetworkInterfaces::isLoopbackName(host)) return {SocketAddress::ipv4(htonl(INADDR_LOOPBACK), port)};
    if (uint16_t nameServer = NameServerQuery::givenPort()) return NameServerQuery::ask(nameServer, host, port, error);
    if (!NetworkInterfaces::mayLookUp(host)) {
        HVLog("loopback only: not looking up %s", host.c_str());
        if (error) *error = SocketError::hostNotFound(host, "loopback only", EAI_NONAME);
        return {};
    }
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    // With one socket type asked for, getaddrinfo doesn't list an address again for each type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    // getaddrinfo wants "::1" where a URL's host has "[::1]".
    std::string name = withoutBrackets(host);
    std::string service = std::to_string(port);
    // An empty name is turned into an error here, without asking the resolver.
    int status = name.empty() ? EAI_NONAME : getaddrinfo(name.c_str(), service.c_str(), &hints, &found);
    if (status != 0) {
        if (error) *error = SocketError::hostNotFound(host, gai_strerror(status), status);
        return {};
    }
    std::vector<SocketAddress> addresses;
    for (addrinfo* item = found; item; item = item->ai_next) {
        SocketAddress address(item->ai_addr, item->ai_addrlen);
        if (!address.isValid()) continue;
        // Compared by host alone, as the port is the same for the whole list; the first occurrence
        // keeps its place.
        bool seen = std::any_of(addresses.begin(), addresses.end(),
                                [&](const SocketAddress& other) { return other.host() == address.host(); });
        if (!seen) addresses.push_back(address);
    }
    freeaddrinfo(found);
    // IPv4 addresses move to the front; within each family the resolver's order of preference
    // stays.
    std::stable_partition(addresses.begin(), addresses.end(),
                          [](const SocketAddress& address) { return address.family() == AF_INET; });
    if (addresses.empty() && error) *error = SocketError::hostNotFound(host, "no address", EAI_NONAME);
    return addresses;
}

Registration HostResolver::replaceNameLookup(NameLookup lookup) {
    {
        // There is one slot: a later replacement overwrites an earlier one, and a token that goes
        // empties it without bringing the earlier one back.
        std::lock_guard<std::mutex> lock(replacedLookup().mutex);
        replacedLookup().lookup = std::move(lookup);
    }
    return Registration([] {
        std::lock_guard<std::mutex> lock(replacedLookup().mutex);
        replacedLookup().lookup = nullptr;
    });
}

HostResolver::HostResolver(const std::string& host, int port, Completion completion, RunLoop& loop)
    : lookup_(std::make_shared<Lookup>()) {
    lookup_->loop = &loop;
    lookup_->completion = std::move(completion);
    auto deliver = [](const std::shared_ptr<Lookup>& lookup, std::vector<SocketAddress> addresses, ErrorPtr error) {
        // Held across the post, so the destructor waits for a hand-over in progress. Once it has
        // returned, the worker finds cancelled set and leaves the loop alone.
        std::lock_guard<std::mutex> lock(lookup->mutex);
        if (lookup->cancelled || WorkerThreads::shared().ending()) return;
        lookup->loop->post([lookup, addresses = std::move(addresses), error] {
            // Cancelled on the loop's own thread after the hand-over.
            if (lookup->cancelled) return;
            // Moved out first, because the completion may destroy its own HostResolver: the
            // destructor then drops an already moved-from function, not the one running. The mutex
            // is not held here either, or that destructor would block on it.
            Completion completion = std::move(lookup->completion);
            completion(addresses, error);
        });
    };
    bool asksANameServer = NetworkInterfaces::mayLookUp(host) || NameServerQuery::givenPort() != 0 || lookupReplaced();
    // In these cases resolveNow returns without blocking, with the numeric address or with the
    // loopback-only error, so it can run on the loop's thread. A numeric host therefore bypasses a
    // replaced lookup too.
    if (SocketAddress::fromNumericHost(host, port) || !asksANameServer) {
        // Answered without the resolver.
        ErrorPtr error;
        std::vector<SocketAddress> addresses = resolveNow(host, port, &error);
        deliver(lookup_, std::move(addresses), error);
        return;
    }
    // The worker holds nothing of the owner's: the completion stays with
    // the owner, which drops it when it cancels.
    WorkerThreads::shared().start("host look-up", [lookup = lookup_, host, port, deliver] {
        ErrorPtr error;
        std::vector<SocketAddress> addresses = lookUpOnWorker(host, port, &error);
        deliver(lookup, std::move(addresses), error);
    });
}

HostResolver::~HostResolver() {
    // Declared before the lock so that it is destroyed after the unlock: whatever the completion
    // captured is released without the mutex held.
    Completion dropped;
    std::lock_guard<std::mutex> lock(lookup_->mutex);
    lookup_->cancelled = true;
    dropped = std::move(lookup_->completion);
}

}  // namespace hv
