/*
 * Builds the OAuth 1.0 "Authorization" field from the request's own method, URL and body.
 * prepare() drives it: signedPairs() gathers the pairs, signatureBaseString() sorts and joins
 * them, the provider signs that text under signingSecret(), and authorizationHeader() writes the
 * result beside the oauth_ values. The service rebuilds the signed text from what it receives, so
 * a change of method, URL or body after prepare() needs another prepare().
 */
#include "Classes/Twitter/Libraries/OAMutableURLRequest.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Classes/Twitter/Libraries/NSString_UUID.h"
#include "Classes/Twitter/Libraries/OAHMAC_SHA1SignatureProvider.h"
#include "Platform/Foundation/PercentEscaping.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/TextScan.h"

namespace hv {

namespace {

// A query or form body read as pairs: the name before the first "=", the
// value up to the next "=" or the end; a piece without "=" is a name with an
// empty value, an empty piece nothing.
std::vector<OARequestParameter> OAMutableURLRequestPairsOf(std::string_view source) {
    std::vector<OARequestParameter> pairs;
    for (const std::string& text : componentsSeparatedBy(source, "&")) {
        if (text.empty()) continue;
        std::string_view piece = text;
        size_t equals = piece.find('=');
        std::string_view name = piece.substr(0, equals);
        std::string_view value;
        if (equals != std::string_view::npos) {
            value = piece.substr(equals + 1);
            value = value.substr(0, value.find('='));
        }
        // Encoding here makes "a b" and "a%20b" the same value, "a%20b".
        pairs.emplace_back(OAMutableURLRequest::URLEncodedString(name), OAMutableURLRequest::URLEncodedString(value));
    }
    return pairs;
}

std::string OAMutableURLRequestField(std::string_view name, std::string_view value) {
    return std::string(name) + "=\"" + std::string(value) + "\"";
}

}  // namespace

// The date is floored to an integer first, as to_string of a double would add decimals:
// 1700000000.9 gives "1700000000".
OAMutableURLRequest::OAMutableURLRequest(URL url, std::optional<OAConsumer> consumer, OAToken token,
                                         std::string realm,
                                         std::shared_ptr<const OASignatureProviding> signatureProvider)
    : OAMutableURLRequest(std::move(url), std::move(consumer), std::move(token), std::move(realm),
                          std::move(signatureProvider), stringWithNewUUID(),
                          std::to_string(int64_t(std::floor(Clock::shared().date())))) {}

// signatureProvider_ is never null after this, so signing uses it unchecked.
OAMutableURLRequest::OAMutableURLRequest(URL url, std::optional<OAConsumer> consumer, OAToken token,
                                         std::string realm,
                                         std::shared_ptr<const OASignatureProviding> signatureProvider,
                                         std::string nonce, std::string timestamp)
    : URLRequest(std::move(url), TimeoutInterval),
      consumer_(std::move(consumer)),
      token_(std::move(token)),
      realm_(std::move(realm)),
      signatureProvider_(signatureProvider ? std::move(signatureProvider)
                                           : std::make_shared<OAHMAC_SHA1SignatureProvider>()),
      nonce_(std::move(nonce)),
      timestamp_(std::move(timestamp)) {}

void OAMutableURLRequest::prepare() {
    // The signature must be stored before the field is built, because authorizationHeader() reads
    // it from signature_.
    signature_ = signatureProvider_->signClearText(signatureBaseString(), signingSecret());
    setValue(authorizationHeader(), "Authorization");
}

std::string OAMutableURLRequest::signatureBaseString() const {
    std::vector<std::string> pairs = signedPairs();
    std::sort(pairs.begin(), pairs.end());
    std::string normalized;
    for (const auto& pair : pairs) {
        if (!normalized.empty()) normalized += '&';
        normalized += pair;
    }
    // A query "q=a%20b" reaches the joined text as "q=a%2520b", since signedPairs() escapes the
    // encoded value once more. URLEncodedString() decodes that to "q=a%20b" and escapes it again,
    // so the signed text holds "q%3Da%2520b".
    return HTTPMethod() + "&" + URLEncodedString(URLStringWithoutQueryFromURL(url())) + "&" +
           URLEncodedString(normalized);
}

// The query's pairs are signed whatever the method, as the service computes
// the signature; a form body's are signed too.
std::vector<std::string> OAMutableURLRequest::signedPairs() const {
    std::vector<std::string> pairs;
    auto add = [&](std::string name, std::string value) {
        pairs.push_back(OARequestParameter(std::move(name), std::move(value)).URLEncodedNameValuePair());
    };
    // The realm and the signature itself are not among the signed pairs; OAuth 1.0 leaves both
    // out.
    add("oauth_consumer_key", consumer_ ? consumer_->key() : "");
    add("oauth_signature_method", signatureProvider_->name());
    add("oauth_timestamp", timestamp_);
    add("oauth_nonce", nonce_);
    add("oauth_version", "1.0");
    // An empty key or pin adds no pair at all, rather than one with an empty value;
    // authorizationHeader() omits them by the same tests, and the two must stay in step.
    if (!token_.key().empty()) add("oauth_token", token_.key());
    if (!token_.pin().empty()) add("oauth_verifier", token_.pin());
    for (const auto& parameter : OAMutableURLRequestPairsOf(url().query())) add(parameter.name(), parameter.value());
    if (!carriesParametersInQuery()) {
        for (const auto& parameter : OAMutableURLRequestPairsOf(bodyText())) add(parameter.name(), parameter.value());
    }
    return pairs;
}

std::string OAMutableURLRequest::signingSecret() const {
    // The "&" stays when a part is empty: a consumer secret "abc" without a token secret gives
    // "abc&". Each part is encoded first, so a "&" inside one becomes "%26" and cannot pass for
    // the separator.
    return URLEncodedString(consumer_ ? consumer_->secret() : "") + "&" + URLEncodedString(token_.secret());
}

std::string OAMutableURLRequest::authorizationHeader() const {
    std::vector<std::string> fields;
    fields.push_back(OAMutableURLRequestField("realm", URLEncodedString(realm_)));
    fields.push_back(OAMutableURLRequestField("oauth_consumer_key", URLEncodedString(consumer_ ? consumer_->key() : "")));
    if (!token_.key().empty()) fields.push_back(OAMutableURLRequestField("oauth_token", URLEncodedString(token_.key())));
    fields.push_back(OAMutableURLRequestField("oauth_signature_method", URLEncodedString(signatureProvider_->name())));
    // Base64 can hold "+", "/" and "=", which are escaped here: a signature ending in "=" is sent
    // ending in "%3D".
    fields.push_back(OAMutableURLRequestField("oauth_signature", URLEncodedString(signature_)));
    fields.push_back(OAMutableURLRequestField("oauth_timestamp", timestamp_));
    fields.push_back(OAMutableURLRequestField("oauth_nonce", nonce_));
    fields.push_back(OAMutableURLRequestField("oauth_version", "1.0"));
    if (!token_.pin().empty()) fields.push_back(OAMutableURLRequestField("oauth_verifier", token_.pin()));
    std::string header = "OAuth ";
    for (size_t i = 0; i < fields.size(); ++i) header += (i == 0 ? "" : ", ") + fields[i];
    return header;
}

std::vector<OARequestParameter> OAMutableURLRequest::parameters() const {
    return OAMutableURLRequestPairsOf(carriesParametersInQuery() ? url().query() : bodyText());
}

// Takes names and values unencoded: "a b" is written as "a%20b". What parameters() returns is
// encoded already, and its "a%20b" would be written as "a%2520b".
void OAMutableURLRequest::setParameters(const std::vector<OARequestParameter>& parameters) {
    std::string joined;
    for (const auto& parameter : parameters) {
        if (!joined.empty()) joined += '&';
        joined += parameter.URLEncodedNameValuePair();
    }
    if (carriesParametersInQuery()) {
        std::string text = URLStringWithoutQueryFromURL(url()) + "?" + joined;
        // When the text makes no URL, the old one stays with its old query, and the log line is
        // the only sign of it.
        if (auto withQuery = URL::create(text)) setURL(std::move(*withQuery));
        else HVLog("OAuth: the parameters make no URL of %s", logSafe(URLStringWithoutQueryFromURL(url())).c_str());
        return;
    }
    setHTTPBody(joined);
    setValue(std::to_string(joined.size()), "Content-Length");
    setValue("application/x-www-form-urlencoded", "Content-Type");
}

std::string OAMutableURLRequest::URLEncodedString(std::string_view text) {
    // Decoding first keeps encoded text from being escaped twice. It also means that plain text
    // holding "%41" comes out with an "A" there.
    return percentEscapedComponent(percentDecoded(text));
}

std::string OAMutableURLRequest::URLStringWithoutQueryFromURL(const URL& url) {
    const std::string& text = url.absoluteString();
    return text.substr(0, text.find('?'));
}

// Any other method, HEAD included, has its parameters in the body.
bool OAMutableURLRequest::carriesParametersInQuery() const { return HTTPMethod() == "GET" || HTTPMethod() == "DELETE"; }

// The body as ASCII text: other bytes are no part of a form.
std::string OAMutableURLRequest::bodyText() const {
    std::string text;
    for (uint8_t byte : HTTPBody())
        if (byte < 0x80) text += char(byte);
    return text;
}

}  // namespace hv
