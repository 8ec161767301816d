#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Foundation/Error.h"
#include "Platform/Net/SocketAddress.h"

namespace hv {

// Asks one name server on this machine's loopback, at the port
// HOVRA_NAME_SERVER_PORT names, for a name's IPv4 addresses, in place of the
// system's name servers: tests point the program's look-ups at a name
// server of their own, whatever the machine's resolv.conf says. The query
// waits as the system's resolver does by default, 5 s a try, two tries, and
// blocks the calling thread meanwhile. Any thread.
class NameServerQuery {
public:
    // The port named, or 0: the system's resolver answers.
    static uint16_t givenPort();
    // The addresses, each with the given port; or none and an error
    // (SocketError::HostDomain) saying why.
    static std::vector<SocketAddress> ask(uint16_t serverPort, const std::string& name, int port, ErrorPtr* error);
};

}  // namespace hv
