/*
 * Builds the HTTP Basic field value from a login and compares credentials by value.
 */
#include "URLCredential.h"

#include "Platform/Foundation/Crypto.h"

namespace hv {

URLCredential::URLCredential(std::string user, std::string password, Persistence persistence)
    : user_(std::move(user)), password_(std::move(password)), persistence_(persistence) {}

std::string URLCredential::basicAuthorization() const { return "Basic " + Crypto::base64Encode(user_ + ":" + password_); }

bool URLCredential::operator==(const URLCredential& other) const {
    // Persistence counts, so setting the same login with another persistence replaces the one kept
    // in the storage.
    return user_ == other.user_ && password_ == other.password_ && persistence_ == other.persistence_;
}

}  // namespace hv
