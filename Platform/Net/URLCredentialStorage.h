#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/Registration.h"
#include "Platform/Net/URLCredential.h"
#include "Platform/Net/URLProtectionSpace.h"

namespace hv {

// Credentials by protection space (NSURLCredentialStorage), with one default
// credential per space. Credentials with persistence None are not kept;
// ForSession ones live as long as the storage; Permanent ones are kept for
// later runs in the desktop's keyring, the Secret Service on the session
// bus, and read back from it by the next storage. Where there is no
// session bus, no Secret Service on it, or the keyring stays locked, they
// are kept in a property-list file (mode 0600) instead, and one log line
// says so. The file's credentials move into the keyring on the first start
// that has one; each leaves the file once the keyring has taken it.
//
// No call waits for the keyring: the keyring's answers, and its own unlock
// prompt, are awaited on a worker thread, which does the keyring's work of
// every storage of the process in the order it was given: a storage reads
// the keyring after what earlier ones gave it. Until the keyring has
// answered at the start, only the file's credentials are known;
// whenReady() tells when all are. Safe to use from any thread.
class URLCredentialStorage {
public:
    // The process's storage, its file "Credentials.plist" in the home directory.
    static URLCredentialStorage& shared();
    // A storage on its own file ("" keeps nothing on disk).
    explicit URLCredentialStorage(std::string path);
    // Waits for what the keyring was given to keep or remove.
    ~URLCredentialStorage();
    URLCredentialStorage(const URLCredentialStorage&) = delete;
    URLCredentialStorage& operator=(const URLCredentialStorage&) = delete;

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

    // Calls ready on the main loop once the permanent credentials are known:
    // at once where the keyring has answered or there is none, else when it
    // answers, after its unlock prompt if it shows one. Those waiting are
    // called in the order they came. A challenge met before then could ask
    // the user for a password the keyring holds. Main thread only.
    [[nodiscard]] Registration whenReady(std::function<void()> ready);

    using Deadline = std::chrono::steady_clock::time_point;
    // The run's end: waits until the keyring has taken what it was given, at
    // most until the deadline (real time). A permanent credential it has not
    // taken by then, set just before the end, is kept in the file, and one
    // log line says so: the next start moves it into the keyring.
    void finish(Deadline deadline);

private:
    class Keeper;
    std::shared_ptr<Keeper> keeper_;
};

}  // namespace hv
