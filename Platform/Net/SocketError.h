#pragma once

#include <string>

#include "Platform/Foundation/Error.h"

namespace hv {

// Errors of sockets and host lookups, as the platform's streams report them:
// a POSIX error (the code is errno, the description its text) or a host
// lookup failure (CFNetwork's domain). Any thread.
struct SocketError {
    static constexpr const char* POSIXDomain = "NSPOSIXErrorDomain";
    static constexpr const char* HostDomain = "kCFErrorDomainCFNetwork";
    enum HostCode : int64_t { HostNotFound = 1, HostUnknown = 2 };

    static ErrorPtr posix(int errnum);
    static ErrorPtr hostNotFound(const std::string& host, const std::string& reason);
};

}  // namespace hv
