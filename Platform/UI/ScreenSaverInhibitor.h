#pragma once

#include <cstdint>
#include <memory>

// GLib's types, as GLib declares them.
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GObject GObject;
typedef struct _GAsyncResult GAsyncResult;

namespace hv {

// Asks the desktop's screen saver (org.freedesktop.ScreenSaver on the
// session bus) not to blank or lock the screen while inhibited, and lets it
// again. The answers come through GLib's main context, which the window
// host runs on the main loop. Without a session bus it does nothing. Main
// thread only.
class ScreenSaverInhibitor {
public:
    ScreenSaverInhibitor();
    ~ScreenSaverInhibitor();
    ScreenSaverInhibitor(const ScreenSaverInhibitor&) = delete;
    ScreenSaverInhibitor& operator=(const ScreenSaverInhibitor&) = delete;

    void setInhibited(bool inhibited);
    // The screen saver granted the inhibition and it holds.
    bool holdsInhibition() const { return cookie_ != 0; }

private:
    struct Call;
    static void inhibited(GObject* bus, GAsyncResult* result, void* call);
    static void unInhibit(GDBusConnection* bus, uint32_t cookie);
    void ask();
    void release();

    GDBusConnection* bus_ = nullptr;
    // Calls on their way find the inhibitor gone once this is.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    bool wanted_ = false;
    bool asking_ = false;
    uint32_t cookie_ = 0;
};

}  // namespace hv
