/*
 * Describes where a credential applies and reduces it to one text. The constructor evens out host
 * and protocol, key() joins the fields with methodName() for the method, and equality compares
 * those keys.
 */
#include "URLProtectionSpace.h"


#include "Platform/Foundation/TextCase.h"

namespace hv {

namespace {

}  // namespace

// "Example.COM" and "example.com" give one key; the realm keeps its case, so "Staff" and "staff"
// stay two spaces.
URLProtectionSpace::URLProtectionSpace(std::string host, int port, std::string protocol, std::string realm,
                                       AuthenticationMethod method, bool isProxy)
    : host_(lowercased(std::move(host))),
      port_(port),
      protocol_(lowercased(std::move(protocol))),
      realm_(std::move(realm)),
      method_(method),
      isProxy_(isProxy) {}

const char* URLProtectionSpace::methodName(AuthenticationMethod method) {
    switch (method) {
    case AuthenticationMethod::HTTPBasic: return "NSURLAuthenticationMethodHTTPBasic";
    case AuthenticationMethod::HTTPDigest: return "NSURLAuthenticationMethodHTTPDigest";
    case AuthenticationMethod::Default: break;
    }
    return "NSURLAuthenticationMethodDefault";
}

URLProtectionSpace::AuthenticationMethod URLProtectionSpace::methodNamed(const std::string& name) {
    // Default is not in the list because it is also the answer for an unknown name.
    for (auto method : {AuthenticationMethod::HTTPBasic, AuthenticationMethod::HTTPDigest})
        if (name == methodName(method)) return method;
    return AuthenticationMethod::Default;
}

std::string URLProtectionSpace::key() const {
    // The realm is free text and goes last, so no realm can imitate another space.
    return std::string(isProxy_ ? "proxy " : "") + protocol_ + "://" + host_ + ":" + std::to_string(port_) + " " +
           methodName(method_) + " " + realm_;
}

}  // namespace hv
