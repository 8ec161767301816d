#include "QuietDefaultPorts.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace hv {

namespace {

// A socket of the type bound to a free port of 127.0.0.1, named in the
// variable unless it names a port already; -1 when it names one, or no
// socket could be bound.
int holdPortFor(const char* variable, int type) {
    if (std::getenv(variable)) return -1;
    int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    setenv(variable, std::to_string(ntohs(address.sin_port)).c_str(), 1);
    return fd;
}

}  // namespace

QuietDefaultPorts::QuietDefaultPorts()
    : discovery_(holdPortFor("HOVRA_DISCOVERY_PORT", SOCK_DGRAM)),
      slimProto_(holdPortFor("HOVRA_SLIMPROTO_PORT", SOCK_STREAM)) {}

QuietDefaultPorts::~QuietDefaultPorts() {
    for (int fd : {discovery_, slimProto_})
        if (fd >= 0) close(fd);
}

}  // namespace hv
