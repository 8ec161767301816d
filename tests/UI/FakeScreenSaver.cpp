/*
 * Answers Inhibit with the next cookie, counted from 1, and keeps that cookie active until an
 * UnInhibit names it; both calls go into one log in order of arrival.
 */
#include "FakeScreenSaver.h"

#include <gio/gio.h>

#include <algorithm>

namespace hv {

namespace {

constexpr const char* kFakeScreenSaverInterface =
    "<node><interface name='org.freedesktop.ScreenSaver'>"
    "<method name='Inhibit'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='u' direction='out'/></method>"
    "<method name='UnInhibit'><arg type='u' direction='in'/></method>"
    "</interface></node>";
constexpr const char* kFakeScreenSaverPath = "/org/freedesktop/ScreenSaver";

}  // namespace

// The handler captures this object's address, so the object must not move; service_ is declared
// last, so the lists the handler fills exist before it.
FakeScreenSaver::FakeScreenSaver(const std::string& busAddress)
    : service_(busAddress, "org.freedesktop.ScreenSaver", kFakeScreenSaverPath, kFakeScreenSaverInterface,
               [this](const std::string& method, GVariant* parameters) { return called(method, parameters); }) {}

GVariant* FakeScreenSaver::called(const std::string& method, GVariant* arguments) {
    if (method == "Inhibit") {
        const char* application = nullptr;
        const char* reason = nullptr;
        // The & lends pointers into arguments instead of copying, so they must not be freed or
        // outlive it.
        g_variant_get(arguments, "(&s&s)", &application, &reason);
        calls_.push_back(std::string("Inhibit ") + application);
        uint32_t cookie = nextCookie_++;
        active_.push_back(cookie);
        return g_variant_new("(u)", cookie);
    }
    guint32 cookie = 0;
    g_variant_get(arguments, "(u)", &cookie);
    calls_.push_back("UnInhibit " + std::to_string(cookie));
    // With 1 and 2 active, UnInhibit 1 leaves 2; an unknown cookie is logged but removes nothing.
    active_.erase(std::remove(active_.begin(), active_.end(), cookie), active_.end());
    return nullptr;
}

bool FakeScreenSaver::announceActive(bool active, const std::string& interface) {
    return service_.emit(kFakeScreenSaverPath, interface, "ActiveChanged", g_variant_new("(b)", active));
}

}  // namespace hv
