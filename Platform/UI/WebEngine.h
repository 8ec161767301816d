#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Geometry.h"
#include "Platform/Net/URLRequest.h"

namespace hv {

// What draws and loads a web view's pages: WebKit in the window, the
// stand-in headless. Loads go through the client's decision first.
class WebEngine {
public:
    virtual ~WebEngine() = default;

    virtual void load(const URLRequest& request) = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    virtual bool isLoading() const = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual std::optional<URLRequest> request() const = 0;
    virtual std::string title() const = 0;
    // The HTTP status of the page shown; 0 before one or for a page that
    // came without one (a file, a page of the engine's own).
    virtual int statusCode() const = 0;

    // The result comes on a later turn of the main loop.
    virtual void evaluate(const std::string& script, std::function<void(const std::string&)> result) = 0;
    virtual void addDocumentStartScript(const std::string& script) = 0;

    virtual bool activateElement(const std::string& text) = 0;
    virtual bool selectText(const std::string& text) = 0;
    virtual void openFromScript(const std::string& address) = 0;

    // Native engines only: where the page shows in the desktop's window (in
    // its units) at the zoom that keeps its layout in points, or hidden.
    virtual bool isNative() const { return false; }
    virtual void place(const Rect& /*windowRect*/, double /*zoom*/, bool /*shown*/) {}
};

}  // namespace hv
