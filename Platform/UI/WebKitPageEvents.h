#pragma once

#include <functional>
#include <string>
#include <vector>

#include "WebNavigationType.h"

typedef struct _cairo_surface cairo_surface_t;

namespace hv {

// What a WebKitPage of the web-engine module reports to the program, on the
// main loop, in plain types.
class WebKitPageEvents {
public:
    struct Navigation {
        std::string uri;
        std::string method;
        WebNavigationType type;
        // A request for a new window: already refused in WebKit, so answer
        // does nothing there; the program loads it in the page if it allows.
        bool newWindow;
    };
    enum class Failure {
        Cancelled,
        // A load taken over by a refused decision.
        InterruptedByPolicy,
        Other,
    };

    virtual ~WebKitPageEvents() = default;
    // answer(true) lets WebKit go on with the navigation, answer(false)
    // stops it; an answer never given refuses it when dropped.
    virtual void decide(const Navigation& navigation, std::function<void(bool)> answer) = 0;
    // A script's window.open: no window is made.
    virtual void windowRequested(const std::string& uri) = 0;
    virtual void loadStarted() = 0;
    virtual void loadFinished() = 0;
    // domain and code: WebKit's own.
    virtual void loadFailed(const std::string& uri, Failure failure, const std::string& domain, int code) = 0;
    virtual void titleChanged() = 0;
    // The wheel pulled the page dy points down beyond its top.
    virtual void pulled(double dy) = 0;
    // A form's fields as its POST body, before its navigation is decided.
    virtual void formSubmitted(const std::string& fields) = 0;
    // Borrowed for the call; null when WebKit made none.
    virtual void snapshotTaken(cairo_surface_t* snapshot) = 0;
    // The items a selection's menu offers after WebKit's own, and a choice of one.
    virtual std::vector<std::string> selectionMenuItems() = 0;
    virtual void runMenuItem(const std::string& title) = 0;
};

}  // namespace hv
