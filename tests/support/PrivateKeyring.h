#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/UI/PrivateSessionBus.h"

// GLib's type, as GLib declares it.
typedef struct _GDBusConnection GDBusConnection;

namespace hv {

// A desktop keyring of the test's own: Debian's gnome-keyring daemon
// offering the Secret Service on a private session bus, its login keyring
// made and unlocked with a password read from its standard input, its files
// in a temporary home. The bus starts no service of its own accord, so no
// prompt can show: a locked keyring stays locked. DBUS_SESSION_BUS_ADDRESS
// names the bus while the keyring lives, for the test and the programs it
// starts; the destructor stops the daemon and the bus, which gives the
// variable back its value.
class PrivateKeyring {
public:
    PrivateKeyring();
    ~PrivateKeyring();
    PrivateKeyring(const PrivateKeyring&) = delete;
    PrivateKeyring& operator=(const PrivateKeyring&) = delete;

    // The daemon answers on the bus; what it said, where it does not.
    bool isRunning() const { return running_; }
    std::string daemonLog() const;

    // Locks the login keyring.
    bool lock();
    // While paused the daemon answers nothing, as a keyring whose unlock
    // prompt waits for the user; resumed, it answers what came meanwhile.
    void pause();
    void resume();

    struct Item {
        std::map<std::string, std::string> attributes;
        std::string secret;
    };
    // The items the keyring holds under the schema of that name.
    std::vector<Item> items(const std::string& schema) const;

private:
    // Waits until the daemon owns the Secret Service's name; false when it
    // ends or does not within the tests' patience.
    bool awaitService();
    void startDaemon();

    std::string home_;
    std::unique_ptr<PrivateSessionBus> bus_;
    // The test's own connection to the bus.
    GDBusConnection* connection_ = nullptr;
    pid_t daemon_ = -1;
    bool running_ = false;
};

}  // namespace hv
