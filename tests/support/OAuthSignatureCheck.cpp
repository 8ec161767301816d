/*
 * Recomputes the signature of a received OAuth 1.0 request and compares it with the one sent.
 * check() reads the Authorization header into pairs, builds the base string from them together
 * with the query and a form body, and derives the key from the registered secrets. It stops at the
 * first test that fails and gives the reason. Consumers and tokens must be added before the check
 * that needs them.
 */
#include "tests/support/OAuthSignatureCheck.h"

#include <algorithm>

#include "Platform/Foundation/PercentEscaping.h"
#include "Platform/Foundation/Crypto.h"
#include "Platform/Foundation/TextCase.h"
#include "Platform/Foundation/TextScan.h"
#include "tests/support/FakeLibraryText.h"

namespace hv {

namespace {

// Percent-decoding; in a form, '+' is a space.
std::string decoded(std::string_view text, bool form) {
    std::string plain(text);
    if (form) std::replace(plain.begin(), plain.end(), '+', ' ');
    return FakeLibraryText::percentUnescaped(plain);
}

// Appends to pairs, so query and body can gather in one list. "a=1&&b" adds ("a", "1") and ("b",
// ""): the empty piece is skipped, and a name without '=' gets an empty value.
void addFormPairs(std::string_view text, OAuthPairs& pairs) {
    while (!text.empty()) {
        size_t end = text.find('&');
        std::string_view piece = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (piece.empty()) continue;
        size_t equals = piece.find('=');
        std::string_view value = equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
        pairs.emplace_back(decoded(piece.substr(0, equals), true), decoded(value, true));
    }
}

// The fields of 'OAuth name="value", ...'; false when it is not that.
bool readAuthorization(std::string_view header, OAuthPairs& fields) {
    // The scheme matches in any letter case, but the space after it is required.
    if (header.size() < 6 || lowercased(header.substr(0, 6)) != "oauth ") return false;
    std::string_view rest = header.substr(6);
    while (!rest.empty()) {
        // Fields are split at commas before quotes are looked at, so a comma inside a value has to
        // arrive escaped as %2C.
        size_t comma = rest.find(',');
        std::string field(trimmedWhitespace(rest.substr(0, comma)));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        size_t equals = field.find('=');
        // An empty field, as between two commas, fails the whole header here; a comma at the very
        // end just ends the loop.
        if (equals == std::string::npos) return false;
        std::string value(trimmedWhitespace(std::string_view(field).substr(equals + 1)));
        // The length test keeps a lone quote from counting as both the opening and the closing
        // one.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') return false;
        // Not form text: a '+' stays a plus, which matters because a Base64 signature may contain
        // one.
        fields.emplace_back(std::string(trimmedWhitespace(std::string_view(field).substr(0, equals))),
                            decoded(std::string_view(value).substr(1, value.size() - 2), false));
    }
    return true;
}

std::string baseStringURI(const OAuthReceivedRequest& request, std::string_view path) {
    std::string scheme = lowercased(request.scheme);
    std::string host = lowercased(request.host);
    std::string defaultPort = scheme == "https" ? ":443" : ":80";
    // The scheme's default port is not part of the signed address: https with "Example.com:443"
    // gives "example.com", while "example.com:8080" keeps its port.
    if (host.size() > defaultPort.size() && host.ends_with(defaultPort)) host.resize(host.size() - defaultPort.size());
    return scheme + "://" + host + std::string(path);
}

OAuthVerdict refused(OAuthVerdict verdict, std::string reason) {
    verdict.reason = std::move(reason);
    return verdict;
}

std::string hmacSha1Base64(std::string_view key, std::string_view text) {
    auto digest = Crypto::hmacSha1(key, text);
    return Crypto::base64Encode(digest.data(), digest.size());
}

std::string normalized(OAuthPairs pairs) {
    for (auto& [name, value] : pairs) {
        name = OAuthSignatureCheck::encode(name);
        value = OAuthSignatureCheck::encode(value);
    }
    // Sorted after encoding, because the order is that of the encoded text. Equal names fall back
    // to the value, so a=2 and a=1 become "a=1&a=2".
    std::sort(pairs.begin(), pairs.end());
    std::string text;
    for (const auto& [name, value] : pairs) text += (text.empty() ? "" : "&") + name + "=" + value;
    return text;
}

}  // namespace

std::string OAuthVerdict::field(const std::string& name) const {
    auto found = fields.find(name);
    return found == fields.end() ? "" : found->second;
}

void OAuthSignatureCheck::addConsumer(std::string key, std::string secret) {
    consumers_[std::move(key)] = std::move(secret);
}

void OAuthSignatureCheck::addToken(std::string key, std::string secret) { tokens_[std::move(key)] = std::move(secret); }

std::string OAuthSignatureCheck::encode(std::string_view text) { return percentEscapedComponent(text); }

OAuthVerdict OAuthSignatureCheck::check(const OAuthReceivedRequest& request) const {
    OAuthVerdict verdict;
    OAuthPairs header;
    if (!readAuthorization(request.authorization, header)) return refused(verdict, "no OAuth Authorization field");
    OAuthPairs pairs;
    for (const auto& [name, value] : header) {
        if (name.starts_with("oauth_")) verdict.fields[name] = value;
        // The realm and the signature itself stay out of the signed text; the other header fields
        // go in, whether or not they start with "oauth_".
        if (name != "realm" && name != "oauth_signature") pairs.emplace_back(name, value);
    }
    // Set before the tests below, so that a refusal from here on still carries the base string for
    // comparison.
    verdict.baseString = baseString(request, pairs);
    if (verdict.field("oauth_timestamp").empty() || verdict.field("oauth_nonce").empty())
        return refused(verdict, "no timestamp or nonce");
    // The version may be left out, but one that is given has to be 1.0; an empty one is refused.
    if (verdict.fields.count("oauth_version") && verdict.field("oauth_version") != "1.0")
        return refused(verdict, "version is not 1.0");
    std::string key;
    // An empty reason means that key has been filled in.
    if (std::string reason = signingKey(verdict, key); !reason.empty()) return refused(verdict, reason);
    std::string method = verdict.field("oauth_signature_method");
    if (method != "HMAC-SHA1" && method != "PLAINTEXT") return refused(verdict, "unsupported signature method");
    // PLAINTEXT sends the signing key itself as the signature, so the base string plays no part
    // there.
    std::string expected = method == "PLAINTEXT" ? key : hmacSha1Base64(key, verdict.baseString);
    if (verdict.field("oauth_signature") != expected) return refused(verdict, "signature mismatch");
    verdict.valid = true;
    return verdict;
}

std::string OAuthSignatureCheck::baseString(const OAuthReceivedRequest& request, OAuthPairs pairs) {
    std::string_view target = request.target;
    size_t question = target.find('?');
    if (question != std::string_view::npos) addFormPairs(target.substr(question + 1), pairs);
    // Matching the start lets "; charset=utf-8" follow. A body of another type is not signed.
    if (lowercased(request.contentType).starts_with("application/x-www-form-urlencoded"))
        addFormPairs(request.body, pairs);
    // The pairs are escaped a second time here: "a b" is "a%20b" after normalized() and "a%2520b"
    // in the result. Without a '?', question is npos and the whole target is the path.
    return encode(request.method) + "&" + encode(baseStringURI(request, target.substr(0, question))) + "&" +
           encode(normalized(std::move(pairs)));
}

// Returns the reason for a refusal, or "" with key set; on a refusal key is left untouched.
std::string OAuthSignatureCheck::signingKey(const OAuthVerdict& verdict, std::string& key) const {
    auto consumer = consumers_.find(verdict.field("oauth_consumer_key"));
    if (consumer == consumers_.end()) return "unknown consumer key";
    std::string tokenSecret;
    // A request without a token signs with an empty token secret, so the key still ends in '&', as
    // in "secret&". A token that is named but not registered is refused instead.
    if (verdict.fields.count("oauth_token")) {
        auto token = tokens_.find(verdict.field("oauth_token"));
        if (token == tokens_.end()) return "unknown token";
        tokenSecret = token->second;
    }
    key = encode(consumer->second) + "&" + encode(tokenSecret);
    return "";
}

}  // namespace hv
