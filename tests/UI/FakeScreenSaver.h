#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;

namespace hv {

// The desktop's screen saver as the session bus offers it
// (org.freedesktop.ScreenSaver): it grants inhibitions with cookies and
// records every call. Its calls arrive through GLib's main context.
class FakeScreenSaver {
public:
    explicit FakeScreenSaver(const std::string& busAddress);
    ~FakeScreenSaver();
    FakeScreenSaver(const FakeScreenSaver&) = delete;
    FakeScreenSaver& operator=(const FakeScreenSaver&) = delete;

    // The bus name is ours.
    bool isServing() const { return owned_; }
    // "Inhibit Hovra" or "UnInhibit COOKIE", in order.
    const std::vector<std::string>& calls() const { return calls_; }
    // The inhibitions granted and not yet let go.
    size_t activeInhibitions() const { return active_.size(); }

private:
    static void called(GDBusConnection*, const char*, const char*, const char*, const char* method, void* parameters,
                       void* invocation, void* self);

    GDBusConnection* bus_ = nullptr;
    unsigned registration_ = 0;
    unsigned ownership_ = 0;
    bool owned_ = false;
    uint32_t nextCookie_ = 1;
    std::vector<uint32_t> active_;
    std::vector<std::string> calls_;
};

}  // namespace hv
