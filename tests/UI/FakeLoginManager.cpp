/*
 * Plays logind's manager on a given bus through a FakeBusService, answering the session lookup and
 * sending sleep and session signals when a test asks.
 */
#include "FakeLoginManager.h"

#include <gio/gio.h>

namespace hv {

namespace {

constexpr const char* kFakeLoginManagerInterface =
    "<node><interface name='org.freedesktop.login1.Manager'>"
    "<method name='GetSessionByPID'><arg type='u' direction='in'/><arg type='o' direction='out'/></method>"
    "</interface></node>";

}  // namespace

// The handler looks at neither argument, so every process ID gets the same session path.
FakeLoginManager::FakeLoginManager(const std::string& busAddress)
    : service_(busAddress, "org.freedesktop.login1", "/org/freedesktop/login1", kFakeLoginManagerInterface,
               [](const std::string&, GVariant*) { return g_variant_new("(o)", kSessionPath); }) {}

bool FakeLoginManager::announceSleep(bool asleep) {
    return service_.emit("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
                         g_variant_new("(b)", gboolean(asleep)));
}

// Sent from the path given, which may differ from kSessionPath, with no parameters.
bool FakeLoginManager::announce(const std::string& signal, const std::string& sessionPath) {
    return service_.emit(sessionPath, "org.freedesktop.login1.Session", signal, nullptr);
}

}  // namespace hv
