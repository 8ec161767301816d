#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Net/StoredCredential.h"

// libsecret's type, as libsecret declares it.
typedef struct _SecretService SecretService;

namespace hv {

// The desktop's keyring as the Secret Service on the session bus offers it
// (GNOME Keyring, KWallet), through libsecret. The program's credentials
// are items of its own schema, with the attributes host, port, realm and
// user, and those that complete their protection space and tell the space's
// default (protocol, method, proxy, default); the password is the item's
// secret. Each call waits for the service's answer, and a locked keyring
// may first show its own unlock prompt: never call it on the main thread.
// One thread at a time.
class SecretServiceKeyring {
public:
    // The program's credentials the keyring holds, and whether some stayed
    // locked (their unlock prompt was dismissed, or could not be shown).
    struct Contents {
        std::vector<StoredCredential> credentials;
        bool someLocked = false;
    };

    // The service on the session bus; nullptr when there is none, why is
    // said in problem.
    static std::unique_ptr<SecretServiceKeyring> open(std::string& problem);
    ~SecretServiceKeyring();
    SecretServiceKeyring(const SecretServiceKeyring&) = delete;
    SecretServiceKeyring& operator=(const SecretServiceKeyring&) = delete;

    // Unlocks what is locked, by the keyring's own prompt. An item another
    // program removes meanwhile is not found; one it rewrites is.
    std::optional<Contents> load(std::string& problem);
    // How often a read that met an item as it was removed is tried again:
    // each try that meets one saw the keyring change, and only a program
    // that removes items in a loop meets one this often.
    static constexpr int kLoadAttempts = 50;
    // Keeps the credential in the default collection, in place of the one
    // of the same user in the same space.
    bool store(const StoredCredential& stored, std::string& problem);
    bool remove(const URLProtectionSpace& space, const std::string& user, std::string& problem);

private:
    explicit SecretServiceKeyring(SecretService* service) : service_(service) {}

    SecretService* service_;
};

}  // namespace hv
