#include "PrivateSessionBus.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Storage/FileSystem.h"
#include "tests/support/Patience.h"

namespace hv {

namespace {

// A session bus that starts no service (no service folders), listening at
// a path of its own, so that it can be started again at the same address.
std::string configuration(const std::string& socket) {
    return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=)" +
           socket + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
}

GVariant* askTheBus(GDBusConnection* bus, const char* method, GVariant* parameters, const char* replyType) {
    return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       method, parameters, G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, -1,
                                       nullptr, nullptr);
}

// The process behind a connection, for the failure's message.
std::string processOf(GDBusConnection* bus, const char* name) {
    GVariant* reply = askTheBus(bus, "GetConnectionUnixProcessID", g_variant_new("(s)", name), "(u)");
    if (!reply) return "gone";
    guint32 pid = 0;
    g_variant_get(reply, "(u)", &pid);
    g_variant_unref(reply);
    if (pid_t(pid) == getpid()) return "this test process";
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string command;
    std::getline(comm, command);
    return "process " + std::to_string(pid) + " " + command;
}

// Every connection on the bus but the one asking, with its process.
std::vector<std::string> otherConnections(GDBusConnection* bus) {
    std::vector<std::string> others;
    GVariant* reply = askTheBus(bus, "ListNames", nullptr, "(as)");
    if (!reply) return others;
    GVariantIter* names = nullptr;
    const char* name = nullptr;
    g_variant_get(reply, "(as)", &names);
    while (g_variant_iter_next(names, "&s", &name)) {
        if (name[0] == ':' && g_strcmp0(name, g_dbus_connection_get_unique_name(bus)) != 0)
            others.push_back(std::string(name) + " (" + processOf(bus, name) + ")");
    }
    g_variant_iter_free(names);
    g_variant_unref(reply);
    return others;
}

}  // namespace

PrivateSessionBus::PrivateSessionBus(const char* variable) {
    directory_ = FileSystem::temporaryDirectory() + "/bus-XXXXXX";
    if (!mkdtemp(directory_.data())) return;
    // Without the daemon's guid, which changes at each start: the address
    // stays good across a restart.
    address_ = "unix:path=" + directory_ + "/socket";
    std::ofstream(directory_ + "/bus.conf") << configuration(directory_ + "/socket");
    environment_.set(variable, address_.c_str());
    start();
}

PrivateSessionBus::~PrivateSessionBus() {
    if (isRunning()) awaitConnectionsGone();
    stop();
    std::error_code ignored;
    if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
}

bool PrivateSessionBus::start() {
    if (isRunning()) return true;
    int fds[2];
    if (directory_.empty() || pipe(fds) != 0) return false;
    // Made before the fork: the child of a process with threads may only
    // make calls that take no lock, and allocating takes one.
    std::string fd = "--print-address=" + std::to_string(fds[1]);
    std::string configFile = "--config-file=" + directory_ + "/bus.conf";
    pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // Gone with the test, whatever ends it.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(127);
        close(fds[0]);
        execlp("dbus-daemon", "dbus-daemon", configFile.c_str(), "--nofork", "--nopidfile", fd.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // The daemon writes its address once it accepts connections.
    std::string printed;
    char c;
    while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') printed += c;
    close(fds[0]);
    if (printed.empty()) stop();
    return isRunning();
}

void PrivateSessionBus::stop() {
    if (!isRunning()) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

bool PrivateSessionBus::awaitConnectionsGone() {
    GDBusConnection* own = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (!own) return true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
    std::vector<std::string> others;
    for (;;) {
        // The process's calls on their way are answered, and let go of the
        // connections they hold; so do those of the contexts the main
        // loop runs.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        RunLoop::main().drain();
        others = otherConnections(own);
        if (others.empty() || std::chrono::steady_clock::now() > deadline) break;
        usleep(5000);
    }
    g_dbus_connection_close_sync(own, nullptr, nullptr);
    g_object_unref(own);
    if (others.empty()) return true;
    std::string named;
    for (const std::string& other : others) named += "\n  " + other;
    ADD_FAILURE() << "The bus " << address_ << " ends with connections still on it:" << named;
    return false;
}

}  // namespace hv
