/*
 * Reads the challenge in a 401 or 407 response and writes the field that answers a Basic one. Both
 * the parsing and the encoding are borrowed from the URL loading classes, so the two ways of
 * authenticating agree.
 */
#include "HTTPAuthentication.h"

#include "Platform/Net/URLAuthenticationChallenge.h"
#include "Platform/Net/URLCredential.h"
#include "Platform/Net/URLResponse.h"

namespace hv {

std::shared_ptr<HTTPAuthentication> HTTPAuthentication::createFromResponse(const HTTPMessage& response) {
    int status = response.statusCode();
    if (response.isRequest() || !response.isHeaderComplete() || (status != 401 && status != 407)) return nullptr;
    bool isProxy = status == 407;
    // The challenge fields are read the way URL loading reads them. The URL
    // only lends a host to the protection space, which is not kept here.
    static const URL placeholder = *URL::create("http://localhost/");
    auto space = URLAuthenticationChallenge::protectionSpaceForResponse(
        URLResponse(placeholder, status, response.headerFields()));
    // A challenge without a usable scheme still gives an object, whose empty scheme makes isValid
    // false and applyCredentials refuse.
    if (!space) return std::shared_ptr<HTTPAuthentication>(new HTTPAuthentication("", "", isProxy));
    using Method = URLProtectionSpace::AuthenticationMethod;
    // Every method other than Digest is named Basic here.
    const char* scheme = space->authenticationMethod() == Method::HTTPDigest ? "Digest" : "Basic";
    return std::shared_ptr<HTTPAuthentication>(new HTTPAuthentication(scheme, space->realm(), isProxy));
}

bool HTTPAuthentication::applyCredentials(HTTPMessage& request, const std::string& user,
                                          const std::string& password) const {
    if (scheme_ != "Basic") return false;
    URLCredential credential(user, password, URLCredential::Persistence::None);
    // The credential serves only to encode user and password, hence no persistence. After a 407
    // the field is Proxy-Authorization; the realm plays no part.
    request.setHeaderField(isProxy_ ? "Proxy-Authorization" : "Authorization", credential.basicAuthorization());
    return true;
}

}  // namespace hv
