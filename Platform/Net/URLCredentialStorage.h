#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "Platform/Net/URLCredential.h"
#include "Platform/Net/URLProtectionSpace.h"

namespace hv {

// Credentials by protection space (NSURLCredentialStorage), with one default
// credential per space. Credentials with persistence None are not kept;
// ForSession ones live as long as the storage; Permanent ones are also
// written to a property-list file (mode 0600) and read back by the next
// storage on that file. Safe to use from any thread.
class URLCredentialStorage {
public:
    // The process's storage, its file "Credentials.plist" in the home directory.
    static URLCredentialStorage& shared();
    // A storage on its own file ("" keeps nothing on disk).
    explicit URLCredentialStorage(std::string path);

    // By user name.
    std::map<std::string, URLCredential> credentialsForProtectionSpace(const URLProtectionSpace& space) const;
    // Replaces the credential of the same user in that space.
    void setCredential(const URLCredential& credential, const URLProtectionSpace& space);
    void removeCredential(const URLCredential& credential, const URLProtectionSpace& space);
    // Every credential of that space, its default included.
    void removeAllCredentials(const URLProtectionSpace& space);

    std::optional<URLCredential> defaultCredentialForProtectionSpace(const URLProtectionSpace& space) const;
    // Stores the credential and makes it the space's default.
    void setDefaultCredential(const URLCredential& credential, const URLProtectionSpace& space);

private:
    struct Space {
        URLProtectionSpace space;
        std::map<std::string, URLCredential> byUser;
        std::string defaultUser;
    };

    void loadIfNeeded() const;
    void save() const;
    bool store(const URLCredential& credential, const URLProtectionSpace& space);

    std::string path_;
    mutable std::mutex mutex_;
    mutable bool loaded_ = false;
    mutable std::map<std::string, Space> spaces_;
};

}  // namespace hv
