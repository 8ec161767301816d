#pragma once

#include <string>
#include <string_view>

namespace hv {

// A request token or an access token of the service, with the verifier (the
// PIN of the authorisation page) once the user has given it. A token that
// is absent is an empty one: no key, no secret. Any thread.
class OAToken {
public:
    OAToken() = default;
    OAToken(std::string key, std::string secret);
    // From the body of a token reply ("oauth_token=...&oauth_token_secret=...");
    // the values stay as the service wrote them, other pairs are ignored.
    static OAToken fromHTTPResponseBody(std::string_view body);

    const std::string& key() const { return key_; }
    const std::string& secret() const { return secret_; }
    const std::string& pin() const { return pin_; }
    void setKey(std::string key) { key_ = std::move(key); }
    void setSecret(std::string secret) { secret_ = std::move(secret); }
    void setPin(std::string pin) { pin_ = std::move(pin); }

private:
    std::string pin_;
    std::string key_;
    std::string secret_;
};

}  // namespace hv
