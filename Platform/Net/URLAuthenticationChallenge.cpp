/*
 * Reads the authentication fields of a 401 or 407 response and works out the protection space they
 * ask credentials for. protectionSpaceForResponse picks the field by status, parseChallenges
 * splits each field value into schemes with their parameters, and the preferred supported scheme
 * supplies the method and realm. A challenge object itself only holds what the connection gives
 * it, with a weak reference back to that connection.
 */
#include "URLAuthenticationChallenge.h"

#include <map>
#include <string_view>
#include <vector>

#include "Platform/Foundation/TextCase.h"

namespace hv {

namespace {

struct AuthScheme {
    std::string name;  // lower case
    std::map<std::string, std::string> parameters;
};

// The challenges of one field: scheme names, each followed by its
// name=value or name="quoted value" parameters, separated by commas.
std::vector<AuthScheme> parseChallenges(std::string_view text) {
    std::vector<AuthScheme> schemes;
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    };
    // One token is taken per turn. In: Basic realm="a, b", Digest realm=x the token Basic opens a
    // scheme, realm with its "=" becomes its parameter, the comma outside the quotes is skipped,
    // and Digest opens a second scheme.
    while (i < text.size()) {
        skipBlanks();
        if (i < text.size() && text[i] == ',') {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '=' && text[i] != ',') ++i;
        std::string_view token = text.substr(start, i - start);
        skipBlanks();
        // A "=" after the token makes it a parameter of the scheme opened last; a comma alone does
        // not tell parameters from schemes.
        if (i < text.size() && text[i] == '=' && !schemes.empty()) {
            ++i;
            skipBlanks();
            std::string value;
            if (i < text.size() && text[i] == '"') {
                for (++i; i < text.size() && text[i] != '"'; ++i) {
                    // A backslash takes the next character literally, so "a\"b" yields a"b and the
                    // inner quote does not end the value.
                    if (text[i] == '\\' && i + 1 < text.size()) ++i;
                    value += text[i];
                }
                // Steps over the closing quote. Without one, i ends up past the text, which the
                // bounds checks and the loop condition allow for.
                ++i;
            } else {
                size_t end = text.find(',', i);
                value = std::string(text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
                while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
                i = end == std::string_view::npos ? text.size() : end;
            }
            // Names are stored in lower case, so "Realm" is found as "realm"; a repeated name
            // keeps its last value.
            schemes.back().parameters[lowercased(token)] = value;
        } else if (!token.empty()) {
            schemes.push_back({lowercased(token), {}});
        } else if (i < text.size()) {
            ++i;  // a stray "=" or the like
        }
    }
    return schemes;
}

}  // namespace

URLAuthenticationChallenge::URLAuthenticationChallenge(URLProtectionSpace space,
                                                       std::optional<URLCredential> proposedCredential,
                                                       int previousFailureCount, URLResponse failureResponse,
                                                       std::weak_ptr<URLConnection> sender)
    : space_(std::move(space)),
      proposed_(std::move(proposedCredential)),
      previousFailureCount_(previousFailureCount),
      failureResponse_(std::move(failureResponse)),
      sender_(std::move(sender)) {}

std::optional<URLProtectionSpace> URLAuthenticationChallenge::protectionSpaceForResponse(const URLResponse& response) {
    using Method = URLProtectionSpace::AuthenticationMethod;
    bool isProxy = response.statusCode() == 407;
    if (response.statusCode() != 401 && !isProxy) return std::nullopt;
    std::optional<AuthScheme> chosen;
    Method method = Method::Default;
    for (const std::string& field : response.allHeaderFields().values(isProxy ? "Proxy-Authenticate" : "WWW-Authenticate")) {
        for (AuthScheme& scheme : parseChallenges(field)) {
            // Digest replaces whatever was chosen, and Basic never replaces Digest, so the order
            // of the fields does not matter between the two. Of several challenges with the same
            // scheme the last wins.
            if (scheme.name == "digest") {
                chosen = std::move(scheme);
                method = Method::HTTPDigest;
            } else if (scheme.name == "basic" && method != Method::HTTPDigest) {
                chosen = std::move(scheme);
                method = Method::HTTPBasic;
            }
        }
    }
    // With only other schemes on offer, such as Bearer, there is no space, and the connection
    // treats the reply as an ordinary response.
    if (!chosen) return std::nullopt;
    const URL& url = response.url();
    auto realm = chosen->parameters.find("realm");
    return URLProtectionSpace(url.host(), url.effectivePort(), url.scheme(),
                              realm == chosen->parameters.end() ? "" : realm->second, method, isProxy);
}

}  // namespace hv
