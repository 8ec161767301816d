#pragma once

#include <string>
#include <vector>

#include "Platform/Net/NetworkInterfaces.h"

namespace hv {

// The device's MAC as the server should know it. Any thread.

// The MAC text (upper-case pairs joined by ":") of the interface that holds
// the local address, else of the first other interface with a link-layer
// address; "" when none has one.
std::string macForInterfaces(const std::vector<NetworkInterface>& interfaces, const std::string& localAddress);
// The local IPv4 address of a connected socket as dotted text; "" when unknown.
std::string localAddressOfSocket(int fd);

}  // namespace hv
