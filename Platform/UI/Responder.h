#pragma once

#include <string>
#include <vector>

namespace hv {

struct Touch;
using TouchList = std::vector<Touch*>;

// What takes touches and typing: views (and, later, view controllers).
// Touches not handled go up the responder chain; typed text goes to the
// window's first responder.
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
    virtual void insertText(const std::string&) {}
    virtual void deleteBackward() {}
};

}  // namespace hv
