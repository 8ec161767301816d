#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Net/SocketAddress.h"
#include "Platform/Net/SocketError.h"

namespace hv {

// An asynchronous host lookup (CFHost): the system resolver runs on a worker
// thread of the program (WorkerThreads::shared()), so no loop ever waits for
// it, and the completion comes on the run loop that started the lookup. A
// numeric host needs no resolver; its completion still comes on the loop's
// next turn, never from inside the constructor. Once the program's end has
// begun no lookup starts, and the completion of one still running is
// dropped.
class HostResolver {
public:
    // The addresses, IPv4 ones first, each with the given port; or none and
    // an error (SocketError::HostDomain) saying why.
    using Completion = std::function<void(const std::vector<SocketAddress>& addresses, const ErrorPtr& error)>;
    // What answers a name on the worker thread, as resolveNow does.
    using NameLookup =
        std::function<std::vector<SocketAddress>(const std::string& host, int port, ErrorPtr* error)>;

    HostResolver(const std::string& host, int port, Completion completion, RunLoop& loop = RunLoop::current());
    // Cancels: the completion is not called after this.
    ~HostResolver();
    HostResolver(const HostResolver&) = delete;
    HostResolver& operator=(const HostResolver&) = delete;

    // The same lookup on the calling thread, which it blocks: for threads of
    // their own, never for a run loop that has other work. A name goes to
    // the system's resolver, or to the tests' name server where one is given
    // (NameServerQuery), which loopback-only runs may ask too.
    static std::vector<SocketAddress> resolveNow(const std::string& host, int port, ErrorPtr* error = nullptr);
    // Another resolver for the lookups on the worker thread (a name server
    // that answers when the test says) until the token goes; it is asked for
    // every name, loopback-only or not.
    [[nodiscard]] static Registration replaceNameLookup(NameLookup lookup);

private:
    struct Lookup;
    std::shared_ptr<Lookup> lookup_;
};

}  // namespace hv
