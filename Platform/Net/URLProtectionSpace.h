#pragma once

#include <string>

namespace hv {

// Where a credential applies (NSURLProtectionSpace): a server (or proxy)
// host and port, the protocol, the realm it names and how it authenticates.
// Any thread: it does not change once made.
class URLProtectionSpace {
public:
    enum class AuthenticationMethod { Default, HTTPBasic, HTTPDigest };

    // Host and protocol are kept in lower case.
    URLProtectionSpace(std::string host, int port, std::string protocol, std::string realm,
                       AuthenticationMethod method, bool isProxy = false);

    const std::string& host() const { return host_; }
    int port() const { return port_; }
    // "http" or "https".
    const std::string& protocol() const { return protocol_; }
    // "" when the server named none.
    const std::string& realm() const { return realm_; }
    AuthenticationMethod authenticationMethod() const { return method_; }
    bool isProxy() const { return isProxy_; }

    // The platform's names: "NSURLAuthenticationMethodHTTPBasic" ...
    static const char* methodName(AuthenticationMethod method);
    static AuthenticationMethod methodNamed(const std::string& name);

    // One text per distinct space, for keying stored credentials.
    std::string key() const;
    bool operator==(const URLProtectionSpace& other) const { return key() == other.key(); }
    bool operator!=(const URLProtectionSpace& other) const { return !(*this == other); }

private:
    std::string host_;
    int port_;
    std::string protocol_;
    std::string realm_;
    AuthenticationMethod method_;
    bool isProxy_;
};

}  // namespace hv
