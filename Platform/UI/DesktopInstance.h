#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// GLib's types, as GLib declares them.
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GDBusMethodInvocation GDBusMethodInvocation;
typedef struct _GMainContext GMainContext;
typedef struct _GVariant GVariant;

namespace hv {

class GlibLoopBridge;

// The program that holds a data directory, as later starts on the same
// directory reach it over the desktop's session bus: it owns the
// directory's application id as a name on the bus and answers, on a method
// of its own, what a later start hands it, a link or the bare start, with
// whether a window came forward; the later start hears the answer and can
// end. A name another program owns tells that a run holds the directory,
// which the DirectoryHolder weighs with the lock. Without a session bus no
// later start can reach the program. What later starts hand over is
// dispatched on a GLib main context of the instance's own, which our main
// run loop runs, with a window or without. Main thread only.
class DesktopInstance {
public:
    // What became of a later start's hand-over: taken, with or without a
    // window brought forward; no answer within the time; nobody offers it
    // under the id (yet); no session bus to ask on.
    enum class HandOver { WindowForward, NoWindow, NoAnswer, NotOffered, NoBus };
    using Deadline = std::chrono::steady_clock::time_point;
    // The holder's: a later start's link (none: the bare start); answers
    // whether a window came forward.
    using Receiver = std::function<bool(const std::optional<std::string>& link)>;
    // Whose the id's name is: this run's, which offers the hand-over under
    // it; another program's; nobody's this run could learn of (no session
    // bus, or the bus refused).
    enum class NameOwner { ThisRun, AnotherProgram, NotKnown };

    // Offers the hand-over under the id where a session bus is known and
    // nobody owns the name yet.
    explicit DesktopInstance(const std::string& applicationId);
    ~DesktopInstance();
    DesktopInstance(const DesktopInstance&) = delete;
    DesktopInstance& operator=(const DesktopInstance&) = delete;

    // The application id of the base for a directory: the base followed by a
    // digest of the directory's canonical path, so that runs on different
    // directories never meet and runs on one always do.
    static std::string idForDirectory(const std::string& base, const std::string& directory);
    // Until when a later start beginning now waits for the holder's answer:
    // the hand-over limit, 10 s (HOVRA_HANDOVER_TIME seconds), from now.
    static Deadline handOverDeadline();

    // A later start's: its link (valid UTF-8; none: the start itself) goes
    // to the program that offers the hand-over under the id, which has
    // taken it when this returns WindowForward or NoWindow.
    static HandOver handOff(const std::string& applicationId, const std::optional<std::string>& link,
                            Deadline deadline);

    NameOwner nameOwner() const { return nameOwner_; }
    // What later starts hand over, each on the main loop.
    void setReceiver(Receiver receiver);

private:
    // The hand-over method's calls, with the instance as data.
    static void onMethodCall(GDBusConnection*, const char* sender, const char* path, const char* interface,
                             const char* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                             void* instance);
    bool exportHandOver();
    NameOwner requestName();
    bool isStillConnected(const char* sender) const;
    void release();

    std::string id_;
    std::string path_;
    GMainContext* context_;
    GDBusConnection* bus_ = nullptr;
    unsigned handOverObject_ = 0;
    NameOwner nameOwner_ = NameOwner::NotKnown;
    std::unique_ptr<GlibLoopBridge> bridge_;
    Receiver receiver_;
};

}  // namespace hv
