#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"

namespace hv {

class HVSPStream;

// Hears an audio stream of the dictionary-driven client. The delegate may
// disconnect the stream from inside each call, but must keep the object
// alive to the end of the turn.
class HVSPStreamDelegate {
public:
    virtual ~HVSPStreamDelegate() = default;
    // The connection is open (error nullptr) and wants its request, or it failed.
    virtual void streamWriteHeader(HVSPStream& stream, const ErrorPtr& error) = 0;
    // The connection ended: with an error, cut by the peer (flag), or plainly.
    virtual void streamReadClose(HVSPStream& stream, const ErrorPtr& error, bool flag) = 0;
    // The response's header, up to and including its blank line.
    virtual void _streamHttpHeaders(const Value& headers) = 0;
};

}  // namespace hv
