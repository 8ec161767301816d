#include "DesktopInstance.h"

#include <gio/gio.h>

#include <filesystem>

#include "DesktopBus.h"
#include "GlibLoopBridge.h"
#include "Platform/Foundation/Crypto.h"
#include "Platform/Foundation/Log.h"

namespace hv {

namespace {

// 64 bits of the digest: no two directories of one user meet by chance.
constexpr size_t kDigestDigits = 16;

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
// program runs alone then. The calls of later starts are registered with
// the instance's own context, which is the thread's default while the
// application registers.
DesktopInstance::DesktopInstance(const std::string& applicationId) : context_(g_main_context_new()) {
    GDBusConnection* bus = DesktopBus::session();
    if (!bus) return;
    g_object_unref(bus);
    application_ = g_application_new(applicationId.c_str(), G_APPLICATION_HANDLES_OPEN);
    g_signal_connect(application_, "open", G_CALLBACK(onOpen), this);
    g_signal_connect(application_, "activate", G_CALLBACK(onActivate), this);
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
    if (role_ == Role::First) {
        bridge_ = std::make_unique<GlibLoopBridge>(context_);
        HVLog("Registered as %s on the session bus.", applicationId.c_str());
    }
}

DesktopInstance::~DesktopInstance() {
    release();
    bridge_.reset();
    g_main_context_unref(context_);
}

void DesktopInstance::release() {
    if (!application_) return;
    g_signal_handlers_disconnect_by_data(application_, this);
    g_clear_object(&application_);
}

// The link goes as it was given: the local file system's view of it keeps
// any text, where a desktop's would make some addresses its own.
bool DesktopInstance::handOff(const std::optional<std::string>& link) {
    if (role_ != Role::Later) return false;
    if (link) {
        GFile* file = g_vfs_get_file_for_uri(g_vfs_get_local(), link->c_str());
        g_application_open(application_, &file, 1, "");
        g_object_unref(file);
    } else {
        g_application_activate(application_);
    }
    GError* error = nullptr;
    bool sent = g_dbus_connection_flush_sync(g_application_get_dbus_connection(application_), nullptr, &error);
    if (!sent) {
        HVLog("Cannot hand over to the running program: %s", error ? error->message : "unknown");
        g_clear_error(&error);
    }
    return sent;
}

void DesktopInstance::runAlone() {
    release();
    role_ = Role::Alone;
}

void DesktopInstance::setReceivers(LinkReceiver links, StartReceiver starts) {
    links_ = std::move(links);
    starts_ = std::move(starts);
}

void DesktopInstance::onOpen(GApplication*, GFile** files, int count, const char*, void* instance) {
    auto* self = static_cast<DesktopInstance*>(instance);
    for (int i = 0; i < count; ++i) {
        char* uri = g_file_get_uri(files[i]);
        if (uri && self->links_) self->links_(uri);
        g_free(uri);
    }
}

void DesktopInstance::onActivate(GApplication*, void* instance) {
    auto* self = static_cast<DesktopInstance*>(instance);
    if (self->starts_) self->starts_();
}

}  // namespace hv
