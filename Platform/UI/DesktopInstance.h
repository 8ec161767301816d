#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

// GLib's types, as GLib declares them.
typedef struct _GApplication GApplication;
typedef struct _GFile GFile;
typedef struct _GMainContext GMainContext;

namespace hv {

class GlibLoopBridge;

// One run of the program per application id on the desktop's session bus,
// through GIO's GApplication (the hand-over GTK programs use): the first
// start of an id owns the id's name on the bus and hears what later starts
// hand it, a link ("open") or the bare start ("activate"); a later start
// hands its link, or its start, to that one and can end. Without a session
// bus no other run can be found: every start runs alone. What later starts
// hand over is dispatched on a GLib main context of the instance's own,
// which our main run loop runs, with a window or without. Main thread only.
class DesktopInstance {
public:
    enum class Role { Alone, First, Later };
    using LinkReceiver = std::function<void(const std::string& link)>;
    using StartReceiver = std::function<void()>;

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
    // A later start's: its link (none: the start itself) goes to the first
    // and has left this process when it returns; false when it could not.
    bool handOff(const std::optional<std::string>& link);
    // A later start that must run itself gives the id up and runs alone.
    void runAlone();
    // The first's: what later starts hand over, each on the main loop.
    void setReceivers(LinkReceiver links, StartReceiver starts);

private:
    // GApplication's signals, with the instance as data.
    static void onOpen(GApplication*, GFile** files, int count, const char* hint, void* instance);
    static void onActivate(GApplication*, void* instance);
    void release();

    GMainContext* context_;
    GApplication* application_ = nullptr;
    std::unique_ptr<GlibLoopBridge> bridge_;
    Role role_ = Role::Alone;
    LinkReceiver links_;
    StartReceiver starts_;
};

}  // namespace hv
