#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

// GLib's types, as GLib declares them.
typedef struct _GApplication GApplication;
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GDBusMethodInvocation GDBusMethodInvocation;
typedef struct _GMainContext GMainContext;
typedef struct _GVariant GVariant;

namespace hv {

class GlibLoopBridge;

// One run of the program per application id on the desktop's session bus,
// through GIO's GApplication (the uniqueness GTK programs use): the first
// start of an id owns the id's name on the bus and answers what later
// starts hand it over a method of its own, a link or the bare start, with
// whether a window came forward; a later start hands its link, or its
// start, to that one, hears the answer and can end. Without a session bus
// no other run can be found: every start runs alone. What later starts
// hand over is dispatched on a GLib main context of the instance's own,
// which our main run loop runs, with a window or without. Main thread only.
class DesktopInstance {
public:
    enum class Role { Alone, First, Later };
    // What became of a later start's hand-over.
    enum class HandOver { NotTaken, WindowForward, NoWindow };
    // The first's: a later start's link (none: the bare start); answers
    // whether a window came forward.
    using Receiver = std::function<bool(const std::optional<std::string>& link)>;

    // Registers under the id where a session bus is known.
    explicit DesktopInstance(const std::string& applicationId);
    ~DesktopInstance();
    DesktopInstance(const DesktopInstance&) = delete;
    DesktopInstance& operator=(const DesktopInstance&) = delete;

    // The application id of the base for a directory: the base followed by a
    // digest of the directory's canonical path, so that runs on different
    // directories never meet and runs on one always do.
    static std::string idForDirectory(const std::string& base, const std::string& directory);

    Role role() const { return role_; }
    // A later start's: its link (valid UTF-8; none: the start itself) goes
    // to the first, which has taken it when this returns anything but
    // NotTaken.
    HandOver handOff(const std::optional<std::string>& link);
    // A later start that must run itself gives the id up and runs alone.
    void runAlone();
    // The first's: what later starts hand over, each on the main loop.
    void setReceiver(Receiver receiver);

private:
    // The hand-over method's calls, with the instance as data.
    static void onMethodCall(GDBusConnection*, const char* sender, const char* path, const char* interface,
                             const char* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                             void* instance);
    bool exportHandOver();
    void withdrawHandOver();
    void release();

    std::string id_;
    std::string path_;
    GMainContext* context_;
    GDBusConnection* bus_ = nullptr;
    GApplication* application_ = nullptr;
    unsigned handOverObject_ = 0;
    std::unique_ptr<GlibLoopBridge> bridge_;
    Role role_ = Role::Alone;
    Receiver receiver_;
};

}  // namespace hv
