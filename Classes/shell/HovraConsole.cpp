/*
 * Turns server events into log lines: the constructor registers this object for four events, the
 * notify methods log the server concerned, and the destructor ends the registration.
 */
#include "HovraConsole.h"

#include "Platform/Foundation/Log.h"

namespace hv {

namespace {

// The server must not be null; one named "Den" with identity "x1" gives "Den (x1)".
std::string describe(const HVServer* server) { return server->name() + " (" + server->urlIdentity() + ")"; }

}  // namespace

HovraConsole::HovraConsole() {
    HVServer::registerServerNotifier(this, HVServer::EventServerAdded | HVServer::EventCurrentServerChanged |
                                               HVServer::EventServerNameChanged |
                                               HVServer::EventServerStreamConnected);
}

HovraConsole::~HovraConsole() { HVServer::unregisterNotifiersForTarget(this); }

void HovraConsole::notifyServerAdded(const Notification& notification) {
    HVLog("Server: %s", describe(notification.objectAs<HVServer>()).c_str());
}

void HovraConsole::notifyServerChange(const Notification& notification) {
    // The new server comes in the user info, not as the notification's object; with none there,
    // nothing is logged.
    auto server = notification.userInfo.objectForKey("newServer").objectAs<HVServer>();
    if (server) HVLog("Current server: %s", describe(server.get()).c_str());
}

void HovraConsole::notifyServerNameChanged(const Notification& notification) {
    HVLog("Server name: %s", describe(notification.objectAs<HVServer>()).c_str());
}

void HovraConsole::notifyServerStreamConnected(const Notification& notification) {
    HVLog("Connected: %s", describe(notification.objectAs<HVServer>()).c_str());
}

}  // namespace hv
