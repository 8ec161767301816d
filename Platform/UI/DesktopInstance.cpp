#include "DesktopInstance.h"

#include <gio/gio.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "DesktopBus.h"
#include "GlibLoopBridge.h"
#include "Platform/Foundation/Crypto.h"
#include "Platform/Foundation/Log.h"

namespace hv {

namespace {

// 64 bits of the digest: no two directories of one user meet by chance.
constexpr size_t kDigestDigits = 16;
constexpr const char* kInterface = "org.hovra.Hovra.Instance";
constexpr const char* kHandOver = "HandOver";
// A running program answers at once; one stopped by its terminal (Ctrl-Z)
// or hanging must not hold the later start for long.
constexpr int kHandOverTimeoutMs = 10000;

// The hand-over: the links (none: the bare start) in, whether a window
// came forward out.
GDBusInterfaceInfo* handOverInterface() {
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
        (std::string("<node><interface name='") + kInterface + "'><method name='" + kHandOver +
         "'><arg type='as' name='links' direction='in'/><arg type='b' name='windowForward' direction='out'/>"
         "</method></interface></node>")
            .c_str(),
        nullptr);
    return node->interfaces[0];
}

// The id's elements as the path's, as GApplication names its own objects.
std::string objectPathFor(const std::string& applicationId) {
    std::string path = "/" + applicationId;
    std::replace(path.begin(), path.end(), '.', '/');
    return path;
}

}  // namespace

// A directory not made yet is named by its absolute path with the links of
// the part that exists resolved, which is what its canonical path becomes.
// Its missing part is only normalised by its text, which leaves a
// separator at the end ("d/", "d/.", "d/e/..") that a made directory's
// canonical path never has.
std::string DesktopInstance::idForDirectory(const std::string& base, const std::string& directory) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(directory, error);
    std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
    std::filesystem::path path = (error ? absolute : canonical).lexically_normal();
    if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
    auto digest = Crypto::sha1(path.string());
    // An element of an id may not begin with a digit.
    return base + ".d" + Crypto::hexString(digest.data(), digest.size()).substr(0, kDigestDigits);
}

// Where no session bus is known GLib would start one of its own: the
// program runs alone then. The hand-over is offered before the id's name is
// owned, so that no later start finds the name without it; its calls, as
// GApplication's, are registered with the instance's own context, which is
// the thread's default meanwhile.
DesktopInstance::DesktopInstance(const std::string& applicationId)
    : id_(applicationId), path_(objectPathFor(applicationId)), context_(g_main_context_new()), bus_(DesktopBus::session()) {
    if (!bus_ || !exportHandOver()) {
        release();
        return;
    }
    application_ = g_application_new(applicationId.c_str(), G_APPLICATION_DEFAULT_FLAGS);
    GError* error = nullptr;
    g_main_context_push_thread_default(context_);
    bool registered = g_application_register(application_, nullptr, &error);
    g_main_context_pop_thread_default(context_);
    if (!registered) {
        HVLog("Cannot register as %s on the session bus: %s", applicationId.c_str(), error ? error->message : "unknown");
        g_clear_error(&error);
        release();
        return;
    }
    role_ = g_application_get_is_remote(application_) ? Role::Later : Role::First;
    if (role_ == Role::Later) {
        withdrawHandOver();
        return;
    }
    bridge_ = std::make_unique<GlibLoopBridge>(context_);
    HVLog("Registered as %s on the session bus.", applicationId.c_str());
}

DesktopInstance::~DesktopInstance() {
    release();
    bridge_.reset();
    g_main_context_unref(context_);
}

bool DesktopInstance::exportHandOver() {
    static const GDBusInterfaceVTable vtable = {onMethodCall, nullptr, nullptr, {}};
    GError* error = nullptr;
    g_main_context_push_thread_default(context_);
    handOverObject_ =
        g_dbus_connection_register_object(bus_, path_.c_str(), handOverInterface(), &vtable, this, nullptr, &error);
    g_main_context_pop_thread_default(context_);
    if (!handOverObject_) {
        HVLog("Cannot offer %s on the session bus: %s", path_.c_str(), error ? error->message : "unknown");
        g_clear_error(&error);
    }
    return handOverObject_ != 0;
}

void DesktopInstance::withdrawHandOver() {
    if (handOverObject_) g_dbus_connection_unregister_object(bus_, handOverObject_);
    handOverObject_ = 0;
}

void DesktopInstance::release() {
    withdrawHandOver();
    g_clear_object(&application_);
    g_clear_object(&bus_);
}

// The running program's answer comes once it has taken the link, or the
// start: only then has the hand-over happened.
DesktopInstance::HandOver DesktopInstance::handOff(const std::optional<std::string>& link) {
    if (role_ != Role::Later) return HandOver::NotTaken;
    GVariantBuilder links;
    g_variant_builder_init(&links, G_VARIANT_TYPE_STRING_ARRAY);
    if (link) g_variant_builder_add(&links, "s", link->c_str());
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(bus_, id_.c_str(), path_.c_str(), kInterface, kHandOver, g_variant_new("(as)", &links),
                                    G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, kHandOverTimeoutMs, nullptr, &error);
    if (!reply) {
        HVLog("Cannot hand over to the running program: %s", error ? error->message : "unknown");
        g_clear_error(&error);
        return HandOver::NotTaken;
    }
    gboolean forward = FALSE;
    g_variant_get(reply, "(b)", &forward);
    g_variant_unref(reply);
    return forward ? HandOver::WindowForward : HandOver::NoWindow;
}

void DesktopInstance::runAlone() {
    release();
    role_ = Role::Alone;
}

void DesktopInstance::setReceiver(Receiver receiver) { receiver_ = std::move(receiver); }

// The bus checks the method and its arguments against the interface.
void DesktopInstance::onMethodCall(GDBusConnection*, const char*, const char*, const char*, const char*,
                                   GVariant* parameters, GDBusMethodInvocation* invocation, void* instance) {
    auto* self = static_cast<DesktopInstance*>(instance);
    if (!self->receiver_)
        return g_dbus_method_invocation_return_dbus_error(invocation, "org.hovra.Hovra.Error.NotReady",
                                                          "Not ready to take a hand-over");
    const char** links = nullptr;
    g_variant_get(parameters, "(^a&s)", &links);
    bool forward = !*links && self->receiver_(std::nullopt);
    for (const char** link = links; *link; ++link) forward = self->receiver_(std::string(*link)) || forward;
    g_free(links);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", forward));
}

}  // namespace hv
