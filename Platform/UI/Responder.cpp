/*
 * Passes touches and remote-control events from responder to responder until an override handles
 * them or the chain ends.
 */
#include "Responder.h"

namespace hv {

void Responder::touchesBegan(const TouchList& touches) {
    if (Responder* next = nextResponder()) next->touchesBegan(touches);
}

void Responder::touchesMoved(const TouchList& touches) {
    if (Responder* next = nextResponder()) next->touchesMoved(touches);
}

void Responder::touchesEnded(const TouchList& touches) {
    if (Responder* next = nextResponder()) next->touchesEnded(touches);
}

void Responder::touchesCancelled(const TouchList& touches) {
    if (Responder* next = nextResponder()) next->touchesCancelled(touches);
}

bool Responder::remoteControlReceivedWithEvent(const RemoteControlEvent& event) {
    Responder* next = nextResponder();
    // At the chain's end the answer is false, which travels back down to tell the first caller
    // that nobody took the event.
    return next && next->remoteControlReceivedWithEvent(event);
}

}  // namespace hv
