#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/Twitter/Libraries/OAConsumer.h"
#include "Classes/Twitter/Libraries/OARequestParameter.h"
#include "Classes/Twitter/Libraries/OASignatureProviding.h"
#include "Classes/Twitter/Libraries/OAToken.h"
#include "Platform/Net/URLRequest.h"

namespace hv {

// A request signed by OAuth 1.0: set method, URL and body, then prepare()
// writes the "Authorization" field. Nonce and timestamp are fixed when the
// request is made, so preparing again gives the same signature for the same
// request. Signing reports nothing: empty secrets still sign (the key is
// then "&"). Any thread; one request on one thread at a time.
class OAMutableURLRequest : public URLRequest {
public:
    static constexpr TimeInterval TimeoutInterval = 10.0;

    // No consumer: a request that is never prepared (a page the user opens).
    // No realm: "". No provider: HMAC-SHA1. The nonce is a new UUID, the
    // timestamp the clock's date in whole seconds.
    OAMutableURLRequest(URL url, std::optional<OAConsumer> consumer, OAToken token = {}, std::string realm = "",
                        std::shared_ptr<const OASignatureProviding> signatureProvider = nullptr);
    // The same with nonce and timestamp given, for reproducing a signature.
    OAMutableURLRequest(URL url, std::optional<OAConsumer> consumer, OAToken token, std::string realm,
                        std::shared_ptr<const OASignatureProviding> signatureProvider, std::string nonce,
                        std::string timestamp);

    const std::optional<OAConsumer>& consumer() const { return consumer_; }
    const OAToken& token() const { return token_; }
    const std::string& realm() const { return realm_; }
    const OASignatureProviding& signatureProvider() const { return *signatureProvider_; }
    const std::string& nonce() const { return nonce_; }
    const std::string& timestamp() const { return timestamp_; }
    // What the last prepare() computed; empty before.
    const std::string& signature() const { return signature_; }

    // Signs the request as it stands now and sets its "Authorization" field,
    // replacing an earlier one.
    void prepare();
    // The text the signature is computed over: method, the OAuth encoding of
    // the URL without query, and that of the sorted pairs (the oauth_ pairs,
    // the query's and, unless the method is GET or DELETE, the body's).
    std::string signatureBaseString() const;

    // The pairs of the query (GET, DELETE) or of the body (other methods),
    // names and values in the OAuth encoding; none for a missing or empty source.
    std::vector<OARequestParameter> parameters() const;
    // Writes the pairs, escaped and joined by "&", as the query (GET, DELETE:
    // an empty list leaves the URL ending in "?") or as a form body with its
    // length and content type.
    void setParameters(const std::vector<OARequestParameter>& parameters);

    // Decodes every escape, then escapes all but the letters, digits and
    // "-._~": text already encoded so comes out unchanged.
    static std::string URLEncodedString(std::string_view text);
    // The URL's text up to its first "?".
    static std::string URLStringWithoutQueryFromURL(const URL& url);

private:
    bool carriesParametersInQuery() const;
    std::string bodyText() const;
    std::vector<std::string> signedPairs() const;
    std::string signingSecret() const;
    std::string authorizationHeader() const;

    std::optional<OAConsumer> consumer_;
    OAToken token_;
    std::string realm_;
    std::string signature_;
    std::shared_ptr<const OASignatureProviding> signatureProvider_;
    std::string nonce_;
    std::string timestamp_;
};

}  // namespace hv
