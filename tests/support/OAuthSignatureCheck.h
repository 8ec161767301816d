#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hv {

using OAuthPairs = std::vector<std::pair<std::string, std::string>>;

// One request as a service received it off the wire.
struct OAuthReceivedRequest {
    std::string method;
    std::string scheme = "http";
    std::string host;    // the "Host" field, port included when given
    std::string target;  // as on the request line: path and query
    std::string contentType;
    std::string body;
    std::string authorization;  // the "Authorization" field
};

// What the check found.
struct OAuthVerdict {
    bool valid = false;
    std::string reason;      // why not; empty when valid
    std::string baseString;  // the service's own, once the request could be read
    std::map<std::string, std::string> fields;  // the header's oauth_ fields, decoded

    std::string field(const std::string& name) const;
};

// A service's check of OAuth 1.0 signatures (HMAC-SHA1, PLAINTEXT), computed
// by its own reading of RFC 5849 from what arrived: the header's fields, the
// query's pairs and a form body's pairs ('+' as a space, escapes decoded),
// encoded again, sorted by name then value; the scheme, lower-case host
// (port unless the scheme's own) and path. Fakes of services on loopback
// use it to answer 401 to what the real service would refuse. Any thread
// once the consumers and tokens are known.
class OAuthSignatureCheck {
public:
    void addConsumer(std::string key, std::string secret);
    // A token the service issued; its secret signs the requests that carry it.
    void addToken(std::string key, std::string secret);

    OAuthVerdict check(const OAuthReceivedRequest& request) const;

    // RFC 3986's percent-encoding of UTF-8 bytes, keeping only the unreserved characters.
    static std::string encode(std::string_view text);

    // The base string the service computes for the request, given the
    // header's pairs (without realm and signature).
    static std::string baseString(const OAuthReceivedRequest& request, OAuthPairs headerPairs);

private:
    // An empty text and the key, or why there is none.
    std::string signingKey(const OAuthVerdict& verdict, std::string& key) const;

    std::map<std::string, std::string> consumers_;
    std::map<std::string, std::string> tokens_;
};

}  // namespace hv
