#pragma once

#include <string>

namespace hv {

// A user name and password (NSURLCredential), with how long the credential
// storage keeps it: not at all, for this run, or in the credentials file. Any
// thread: it does not change once made.
class URLCredential {
public:
    enum class Persistence { None, ForSession, Permanent };

    URLCredential(std::string user, std::string password, Persistence persistence);

    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }
    bool hasPassword() const { return !password_.empty(); }
    Persistence persistence() const { return persistence_; }

    // The value of an "Authorization" field for HTTP Basic: "Basic " and the
    // base64 of user:password.
    std::string basicAuthorization() const;

    bool operator==(const URLCredential& other) const;
    bool operator!=(const URLCredential& other) const { return !(*this == other); }

private:
    std::string user_;
    std::string password_;
    Persistence persistence_;
};

}  // namespace hv
