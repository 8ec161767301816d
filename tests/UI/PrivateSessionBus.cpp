#include "PrivateSessionBus.h"

#include <gio/gio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace hv {

PrivateSessionBus::PrivateSessionBus(const char* variable, const std::string& configFile) : variable_(variable) {
    int fds[2];
    if (pipe(fds) != 0) return;
    // Made before the fork: the child of a process with threads may only
    // make calls that take no lock, and allocating takes one.
    std::string fd = "--print-address=" + std::to_string(fds[1]);
    std::string configuration = configFile.empty() ? "--session" : "--config-file=" + configFile;
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        execlp("dbus-daemon", "dbus-daemon", configuration.c_str(), "--nofork", "--nopidfile", fd.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // The daemon writes its address once it accepts connections.
    std::string address;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') address += c;
    close(fds[0]);
    if (address.empty()) return;
    address_ = address;
    environment_.set(variable, address_.c_str());
}

// GIO keeps one connection to each bus for the process, and, as in a
// program, the bus going ends the process at the next turn of GLib's loop:
// this bus's going is the test's own doing, so the later cases live on.
PrivateSessionBus::~PrivateSessionBus() {
    if (pid_ <= 0) return;
    GBusType type = variable_ == "DBUS_SYSTEM_BUS_ADDRESS" ? G_BUS_TYPE_SYSTEM : G_BUS_TYPE_SESSION;
    if (GDBusConnection* connection = g_bus_get_sync(type, nullptr, nullptr)) {
        g_dbus_connection_set_exit_on_close(connection, FALSE);
        g_object_unref(connection);
    }
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

}  // namespace hv
