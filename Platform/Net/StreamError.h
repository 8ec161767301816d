#pragma once

#include <cstdint>

namespace hv {

// The domains a stream's error code belongs to (CFStreamErrorDomain and the
// domains CFNetwork adds to it).
enum class StreamErrorDomain { None, POSIX, OSStatus, Mach, NetDB, NetServices, SOCKS, SystemConfiguration, SSL, Custom };

// A stream's error as a domain and a code (CFStreamError): (None, 0) while
// the stream has none. POSIX codes are errno values, NetDB codes getaddrinfo
// results, SSL codes the platform's TLS status codes (TLSStatus). Any thread.
struct StreamError {
    StreamErrorDomain domain = StreamErrorDomain::None;
    int64_t code = 0;

    bool isError() const { return domain != StreamErrorDomain::None || code != 0; }
};

}  // namespace hv
