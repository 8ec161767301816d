#pragma once

#include <string>

#include "Platform/Foundation/Error.h"

namespace hv {

// Errors of sockets and host lookups, as the platform's streams report them:
// a POSIX error (the code is errno, the description its text), a host
// lookup failure (CFNetwork's domain, with the resolver's status under
// AddrInfoFailureKey) or a TLS failure (a TLSStatus code). Any thread.
struct SocketError {
    static constexpr const char* POSIXDomain = "NSPOSIXErrorDomain";
    static constexpr const char* SSLDomain = "kCFStreamErrorDomainSSL";
    static constexpr const char* HostDomain = "kCFErrorDomainCFNetwork";
    static constexpr const char* AddrInfoFailureKey = "kCFGetAddrInfoFailureKey";
    enum HostCode : int64_t { HostNotFound = 1, HostUnknown = 2 };

    static ErrorPtr posix(int errnum);
    static ErrorPtr tls(int64_t tlsStatus);
    // addrInfoStatus: getaddrinfo's result (EAI_NONAME when no lookup ran).
    static ErrorPtr hostNotFound(const std::string& host, const std::string& reason, int addrInfoStatus);
    // The resolver's status of a host lookup error; 0 for any other error.
    static int addrInfoStatus(const Error& error);
};

}  // namespace hv
