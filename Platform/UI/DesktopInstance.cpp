#include "DesktopInstance.h"

#include <gio/gio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include "DesktopBus.h"
#include "GlibLoopBridge.h"
#include "Platform/Foundation/Crypto.h"
#include "Platform/Foundation/EnvironmentTime.h"
#include "Platform/Foundation/Log.h"

namespace hv {

namespace {

// 64 bits of the digest: no two directories of one user meet by chance.
constexpr size_t kDigestDigits = 16;
constexpr const char* kInterface = "org.hovra.Hovra.Instance";
constexpr const char* kHandOver = "HandOver";
// A running program answers at once; one stopped by its terminal (Ctrl-Z)
// or hanging must not hold the later start for long.
constexpr TimeInterval kDefaultHandOverLimit = 10;
// RequestName's flag that asks for the name only where nobody owns it, and
// its answers: ours, or another connection's.
constexpr guint32 kDoNotQueue = 4;
constexpr guint32 kPrimaryOwner = 1, kExists = 3;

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

// The id's elements as the path's, as GLib's applications name their objects.
std::string objectPathFor(const std::string& applicationId) {
    std::string path = "/" + applicationId;
    std::replace(path.begin(), path.end(), '.', '/');
    return path;
}

// The hand-over limit, which also bounds the bus's answers; read once.
int handOverMilliseconds() {
    static const int limit =
        int(std::lround(EnvironmentTime::read("HOVRA_HANDOVER_TIME", kDefaultHandOverLimit) * 1000));
    return limit;
}

// A call to the bus itself, which answers at once.
GVariant* callBus(GDBusConnection* bus, const char* method, GVariant* parameters, const char* replyType,
                  GError** error) {
    return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       method, parameters, G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE,
                                       handOverMilliseconds(), nullptr, error);
}

bool isWithoutOwner(const GError* error) {
    return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN);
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

DesktopInstance::Deadline DesktopInstance::handOverDeadline() {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(handOverMilliseconds());
}

// The hand-over is offered before the id's name is owned, so that no later
// start finds the name without it; its calls are registered with the
// instance's own context, which is the thread's default meanwhile.
DesktopInstance::DesktopInstance(const std::string& applicationId)
    : id_(applicationId), path_(objectPathFor(applicationId)), context_(g_main_context_new()), bus_(DesktopBus::session()) {
    if (bus_ && exportHandOver()) nameOwner_ = requestName();
    if (nameOwner_ == NameOwner::ThisRun) {
        bridge_ = std::make_unique<GlibLoopBridge>(context_);
    } else {
        release();
    }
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

// Never queued for: a queued place would make this run the owner once the
// owner ends, silently, while both ran on the directory. A run that ends
// gives the name up before its lock, so no start finds it owned by a run
// that is done; only a killed one keeps it until the bus sees it gone.
DesktopInstance::NameOwner DesktopInstance::requestName() {
    GError* error = nullptr;
    GVariant* reply = callBus(bus_, "RequestName", g_variant_new("(su)", id_.c_str(), kDoNotQueue), "(u)", &error);
    guint32 answer = 0;
    if (reply) {
        g_variant_get(reply, "(u)", &answer);
        g_variant_unref(reply);
    }
    if (answer == kExists) return NameOwner::AnotherProgram;
    if (answer != kPrimaryOwner) {
        HVLog("Cannot register as %s on the session bus: %s", id_.c_str(), error ? error->message : "refused");
        g_clear_error(&error);
        return NameOwner::NotKnown;
    }
    HVLog("Registered as %s on the session bus.", id_.c_str());
    return NameOwner::ThisRun;
}

// The name goes before the hand-over: whoever owns it offers the hand-over.
void DesktopInstance::release() {
    if (nameOwner_ == NameOwner::ThisRun) {
        GVariant* reply = callBus(bus_, "ReleaseName", g_variant_new("(s)", id_.c_str()), "(u)", nullptr);
        if (reply) g_variant_unref(reply);
    }
    if (handOverObject_) g_dbus_connection_unregister_object(bus_, handOverObject_);
    handOverObject_ = 0;
    g_clear_object(&bus_);
}

// The running program's answer comes once it has taken the link, or the
// start: only then has the hand-over happened.
DesktopInstance::HandOver DesktopInstance::handOff(const std::string& applicationId,
                                                   const std::optional<std::string>& link, Deadline deadline) {
    GDBusConnection* bus = DesktopBus::session();
    if (!bus) return HandOver::NoBus;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    GVariantBuilder links;
    g_variant_builder_init(&links, G_VARIANT_TYPE_STRING_ARRAY);
    if (link) g_variant_builder_add(&links, "s", link->c_str());
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, applicationId.c_str(), objectPathFor(applicationId).c_str(),
                                                  kInterface, kHandOver, g_variant_new("(as)", &links),
                                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                  int(std::max<long>(left.count(), 1)), nullptr, &error);
    g_object_unref(bus);
    if (!reply) {
        bool offered = !isWithoutOwner(error);
        g_clear_error(&error);
        return offered ? HandOver::NoAnswer : HandOver::NotOffered;
    }
    gboolean forward = FALSE;
    g_variant_get(reply, "(b)", &forward);
    g_variant_unref(reply);
    return forward ? HandOver::WindowForward : HandOver::NoWindow;
}

void DesktopInstance::setReceiver(Receiver receiver) { receiver_ = std::move(receiver); }

// A start that has stopped waiting has told its user that nobody answered
// and left the bus: what it handed over is not taken any more.
bool DesktopInstance::isStillConnected(const char* sender) const {
    GVariant* reply = callBus(bus_, "NameHasOwner", g_variant_new("(s)", sender), "(b)", nullptr);
    gboolean connected = FALSE;
    if (reply) {
        g_variant_get(reply, "(b)", &connected);
        g_variant_unref(reply);
    }
    return connected;
}

// The bus checks the method and its arguments against the interface.
void DesktopInstance::onMethodCall(GDBusConnection*, const char* sender, const char*, const char*, const char*,
                                   GVariant* parameters, GDBusMethodInvocation* invocation, void* instance) {
    auto* self = static_cast<DesktopInstance*>(instance);
    if (!self->receiver_)
        return g_dbus_method_invocation_return_dbus_error(invocation, "org.hovra.Hovra.Error.NotReady",
                                                          "Not ready to take a hand-over");
    if (!self->isStillConnected(sender)) {
        HVLog("A start on this data directory stopped waiting before its hand-over came.");
        return g_dbus_method_invocation_return_dbus_error(invocation, "org.hovra.Hovra.Error.Late",
                                                          "The hand-over came too late");
    }
    const char** links = nullptr;
    g_variant_get(parameters, "(^a&s)", &links);
    bool forward = !*links && self->receiver_(std::nullopt);
    for (const char** link = links; *link; ++link) forward = self->receiver_(std::string(*link)) || forward;
    g_free(links);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", forward));
}

}  // namespace hv
