/*
 * Turns a form-encoded token reply into a token: the body is split at "&", and each piece at its
 * first "=". Nothing is percent-decoded, and a name that comes twice keeps its last value.
 */
#include "Classes/Twitter/Libraries/OAToken.h"

#include <utility>

#include "Platform/Foundation/TextScan.h"

namespace hv {

OAToken::OAToken(std::string key, std::string secret) : key_(std::move(key)), secret_(std::move(secret)) {}

OAToken OAToken::fromHTTPResponseBody(std::string_view body) {
    OAToken token;
    for (const std::string& text : componentsSeparatedBy(body, "&")) {
        std::string_view piece = text;
        size_t equals = piece.find('=');
        // A piece without "=" is skipped; "oauth_token=" is not, and sets an empty key.
        if (equals == std::string_view::npos) continue;
        std::string_view name = piece.substr(0, equals);
        std::string value(piece.substr(equals + 1));
        if (name == "oauth_token") token.key_ = std::move(value);
        else if (name == "oauth_token_secret") token.secret_ = std::move(value);
        else if (name == "oauth_verifier") token.pin_ = std::move(value);
    }
    return token;
}

}  // namespace hv
