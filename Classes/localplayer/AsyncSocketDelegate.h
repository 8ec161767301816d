#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/RunLoop.h"

namespace hv {

class AsyncSocket;

// What an AsyncSocket tells its owner, on the socket's run loop. Every
// callback is optional: the empty default stands for a delegate that does not
// implement it. The delegate may queue requests, disconnect or destroy the
// socket from inside any callback.
class AsyncSocketDelegate {
public:
    virtual ~AsyncSocketDelegate() = default;

    // Before the streams open; false cancels the connect (error 1).
    virtual bool onSocketWillConnect(AsyncSocket&) { return true; }
    virtual void onSocketDidConnectToHost(AsyncSocket&, const std::string& /*host*/, uint16_t /*port*/) {}
    // The bytes of a completed read; valid during the call only.
    virtual void onSocketDidReadData(AsyncSocket&, std::span<const uint8_t> /*data*/, long /*tag*/) {}
    virtual void onSocketDidReadPartialDataOfLength(AsyncSocket&, size_t /*length*/, long /*tag*/) {}
    virtual void onSocketDidWriteDataWithTag(AsyncSocket&, long /*tag*/) {}
    virtual void onSocketDidWritePartialDataOfLength(AsyncSocket&, size_t /*length*/, long /*tag*/) {}
    // A time-out fired; an answer above 0 extends it by that many seconds.
    virtual TimeInterval onSocketShouldTimeoutRead(AsyncSocket&, long /*tag*/, TimeInterval /*elapsed*/,
                                                   size_t /*bytesDone*/) {
        return 0;
    }
    virtual TimeInterval onSocketShouldTimeoutWrite(AsyncSocket&, long /*tag*/, TimeInterval /*elapsed*/,
                                                    size_t /*bytesDone*/) {
        return 0;
    }
    // Closing after an error, or after the peer's end (error nullptr).
    virtual void onSocketWillDisconnectWithError(AsyncSocket&, const ErrorPtr& /*error*/) {}
    virtual void onSocketDidDisconnect(AsyncSocket&) {}
    // A listening socket accepted a connection; the delegate keeps the new
    // socket or lets it go (which closes it).
    virtual void onSocketDidAcceptNewSocket(AsyncSocket& /*listener*/, std::unique_ptr<AsyncSocket> /*socket*/) {}
    // Asked before the new socket is handed over: the run loop it is to
    // belong to; nullptr keeps it on the listener's.
    virtual RunLoop* onSocketWantsRunLoopForNewSocket(AsyncSocket& /*listener*/, AsyncSocket& /*socket*/) {
        return nullptr;
    }
    // The TLS handshake is done.
    virtual void onSocketDidSecure(AsyncSocket&) {}
};

}  // namespace hv
