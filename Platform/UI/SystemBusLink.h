#pragma once

#include <deque>
#include <functional>

#include "Platform/Foundation/TimerEvent.h"

// GLib's types, as GLib declares them.
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GMainContext GMainContext;
typedef struct _GObject GObject;
typedef struct _GAsyncResult GAsyncResult;
typedef struct _GError GError;
typedef struct _GCancellable GCancellable;

namespace hv {

// The system bus, through a connection of our own made on a GLib context,
// where its signals, its answers and its end come. GLib's shared connection
// would end the process when the bus goes away, and the machine may restart
// its bus while the program runs (an upgrade of it, an administrator): the
// program goes on. The owner is told of each connection made (with the
// context as the thread's default, so that what it subscribes to and asks
// comes there too) and of its end; after an end, the bus is tried again at
// once and then every kRetryInterval until it answers, and the owner is
// told of the new connection. Where no system bus is known at the start
// (DesktopBusAddress), it tries nothing. Main thread only.
class SystemBusLink {
public:
    static constexpr TimeInterval kRetryInterval = 2.0;
    using Connected = std::function<void(GDBusConnection*)>;
    using Lost = std::function<void()>;
    // context: nullptr for GLib's default one.
    SystemBusLink(GMainContext* context, Connected connected, Lost lost);
    ~SystemBusLink();
    SystemBusLink(const SystemBusLink&) = delete;
    SystemBusLink& operator=(const SystemBusLink&) = delete;

    // The connection while there is one, else nullptr.
    GDBusConnection* connection() const { return connection_; }
    // Calls handled once the bus has handled everything sent on the
    // connection so far, the subscriptions among it: its answer to a
    // question sent after them is back. Never, should the connection end
    // first.
    void whenHandled(std::function<void()> handled);

private:
    // The link an answer is for, from the number it was sent with; nullptr
    // once that link is gone.
    static SystemBusLink* alive(void* number);
    static void made(GObject*, GAsyncResult* result, void* number);
    static void answered(GObject* bus, GAsyncResult* result, void* number);
    static void closed(GDBusConnection*, int remotePeerVanished, GError* error, void* number);
    void connect();
    void connected(GDBusConnection* connection);
    void failed(const GError* error);
    void lose();

    // The link's number among the living ones: what GLib hands back with
    // an answer, which may come after the link has gone.
    unsigned number_;
    GMainContext* context_;
    Connected connected_;
    Lost lost_;
    GDBusConnection* connection_ = nullptr;
    // The connection being made; cancelled when the link goes.
    GCancellable* making_ = nullptr;
    // Those waiting for the bus's answer, in the order their questions went.
    std::deque<std::function<void()>> handled_;
    // A failure is said once, until the bus answers again.
    bool failureSaid_ = false;
    bool lostBefore_ = false;
    TimerEvent retry_;
};

}  // namespace hv
