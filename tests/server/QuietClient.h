#pragma once

#include <string>

#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVServer.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Net/URLConnection.h"
#include "tests/support/FakeMusicServer.h"

namespace hv {

// What a test waits for before it says that nothing more happened: the
// client has done all it was going to, with the clock standing still.

// Whether, once the main loop is drained, every HTTP exchange the client
// started has ended, but the `held` ones the server holds unanswered: what
// the client sent is on the server's record.
inline bool exchangesEnded(size_t held = 0) {
    RunLoop::main().drain();
    return URLConnection::unfinishedOnCurrentThread() <= held;
}

// Runs the main loop until they have.
inline bool runUntilQuiet(size_t held = 0) {
    return RunLoop::main().runUntil([&] { return exchangesEnded(held); }, patience());
}

// Everything the fake pushed on the server's stream so far has been read
// and dispatched: a marker pushed after it on a channel of its own has
// arrived, as the one connection keeps the order.
inline bool streamCaughtUp(FakeMusicServer& fake, HVServer& server) {
    HVNotificationStream* stream = server.notificationStream();
    if (!stream || !stream->isSubscribed()) return true;
    const std::string channel = "/" + server.clientId() + "/hovra-test/marker";
    bool arrived = false;
    Registration marker = stream->addNotifierChannel(channel, 0, &arrived,
                                                     HVMessageSelector("marker", [&](const Value&) { arrived = true; }));
    if (!fake.pushToClient(Value::dictionary({{"channel", channel}, {"data", Value::dictionary()}}), server.clientId()))
        return false;
    return fake.waitFor([&] { return arrived; });
}

// Where the stream stays until the clock moves: subscribed, or waiting to
// reconnect once the attempt under way has run its course over the sockets.
inline int streamStateAtRest(FakeMusicServer& fake, HVNotificationStream& stream) {
    RunLoop::main().drain();
    fake.waitFor([&] {
        int state = stream.sState();
        return state == HVNotificationStream::StateSubscribed || state == HVNotificationStream::StateWaitingToReconnect;
    });
    return stream.sState();
}

// Both, until the pushes set nothing more off. An exchange's answer may
// come on the stream after the exchange has ended, and set off another
// exchange, which may end before it is looked at: the server's count of
// requests tells it came.
inline bool waitUntilQuiet(FakeMusicServer& fake, HVServer& server, size_t held = 0) {
    for (;;) {
        if (!runUntilQuiet(held)) return false;
        int received = fake.receivedRequests();
        if (!streamCaughtUp(fake, server)) return false;
        if (exchangesEnded(held) && fake.receivedRequests() == received) return true;
    }
}

}  // namespace hv
