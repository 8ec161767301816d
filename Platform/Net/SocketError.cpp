#include "SocketError.h"

#include <cstring>

namespace hv {

ErrorPtr SocketError::posix(int errnum) { return Error::make(POSIXDomain, errnum, std::strerror(errnum)); }

ErrorPtr SocketError::hostNotFound(const std::string& host, const std::string& reason) {
    return Error::make(HostDomain, HostNotFound, "cannot find host " + host + ": " + reason);
}

}  // namespace hv
