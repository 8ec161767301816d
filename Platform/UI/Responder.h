#pragma once

#include <string>
#include <vector>

namespace hv {

struct RemoteControlEvent;
struct Touch;
using TouchList = std::vector<Touch*>;

// What takes touches, typing and remote-control events: views (and, later,
// view controllers). Touches not handled go up the responder chain; typed
// text goes to the window's first responder, remote-control events to it
// and up its chain.
class Responder {
public:
    virtual ~Responder() = default;
    virtual Responder* nextResponder() const { return nullptr; }

    virtual void touchesBegan(const TouchList& touches);
    virtual void touchesMoved(const TouchList& touches);
    virtual void touchesEnded(const TouchList& touches);
    virtual void touchesCancelled(const TouchList& touches);

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder() { return false; }
    virtual bool resignFirstResponder() { return true; }
    // Escape: the editing ends without keeping what it changed. A responder
    // with nothing to undo ends it as resigning does.
    virtual void cancelEditing() { resignFirstResponder(); }
    virtual void insertText(const std::string&) {}
    virtual void deleteBackward() {}
    // Whether the event was taken; by default the next responder's answer.
    virtual bool remoteControlReceivedWithEvent(const RemoteControlEvent& event);
};

}  // namespace hv
