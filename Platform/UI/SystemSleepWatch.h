#pragma once

#include <functional>
#include <memory>

// GLib's types, as GLib declares them.
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GMainContext GMainContext;
typedef struct _GVariant GVariant;

namespace hv {

class GlibLoopBridge;
class SystemBusLink;

// Hears the computer going to sleep and waking from it: the login manager's
// PrepareForSleep on the system bus (org.freedesktop.login1), true before
// the sleep, false after the wake. While the computer slept nothing of ours
// ran and no clock of ours moved, so a connection may have died unseen; the
// follower is told at once. The signals come through a GLib context of the
// watch's own, run on the main loop: it hears them with or without a window.
// Without a system bus it hears nothing. The bus going away (restarted)
// ends no sleep the follower was told of, but this code runs, so the
// computer is awake: the follower is told so. Once the bus is back, the
// watch listens again (SystemBusLink). Main thread only.
class SystemSleepWatch {
public:
    using Follower = std::function<void(bool asleep)>;
    explicit SystemSleepWatch(Follower follower);
    ~SystemSleepWatch();
    SystemSleepWatch(const SystemSleepWatch&) = delete;
    SystemSleepWatch& operator=(const SystemSleepWatch&) = delete;

    // The bus has the watch's subscription: a PrepareForSleep sent from now
    // on is heard.
    bool isListening() const { return listening_; }

private:
    static void heard(GDBusConnection*, const char* sender, const char* path, const char* interface,
                      const char* signal, GVariant* parameters, void* watch);
    void subscribe(GDBusConnection* system);
    void lost();

    Follower follower_;
    GMainContext* context_;
    std::unique_ptr<GlibLoopBridge> bridge_;
    unsigned subscription_ = 0;
    bool listening_ = false;
    bool asleep_ = false;
    std::unique_ptr<SystemBusLink> system_;
};

}  // namespace hv
