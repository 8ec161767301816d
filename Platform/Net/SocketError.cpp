/*
 * Builds the errors of sockets, TLS and host lookups, and reads the resolver's status back out of
 * a lookup error. hostNotFound() and addrInfoStatus() have to agree on the domain and the key,
 * since the second finds only what the first put there.
 */
#include "SocketError.h"

#include <cstring>

#include "Platform/Net/TLSStatus.h"

namespace hv {

ErrorPtr SocketError::posix(int errnum) { return Error::make(POSIXDomain, errnum, std::strerror(errnum)); }

ErrorPtr SocketError::tls(int64_t tlsStatus) { return Error::make(SSLDomain, tlsStatus, TLSStatus::text(tlsStatus)); }

ErrorPtr SocketError::hostNotFound(const std::string& host, const std::string& reason, int addrInfoStatus) {
    Value info = Value::dictionary({{Error::kLocalizedDescriptionKey, "cannot find host " + host + ": " + reason},
                                    {AddrInfoFailureKey, Value(addrInfoStatus)}});
    return std::make_shared<Error>(HostDomain, HostNotFound, info);
}

int SocketError::addrInfoStatus(const Error& error) {
    if (error.domain() != HostDomain) return 0;
    return error.userInfo().objectForKey(AddrInfoFailureKey).intValue();
}

}  // namespace hv
