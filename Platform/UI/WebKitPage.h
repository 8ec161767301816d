#pragma once

#include <functional>
#include <string>

namespace hv {

// One WebKitGTK view, as the web-engine module makes it (WebKitModule):
// WebKit's calls in plain types, so that nothing of the program's own state
// crosses into the module. What the view reports goes to its
// WebKitPageEvents. Main thread only.
class WebKitPage {
public:
    virtual ~WebKitPage() = default;

    virtual void load(const std::string& uri) = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    virtual bool isLoading() const = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    // "" before a page.
    virtual std::string uri() const = 0;
    virtual std::string title() const = 0;
    // 0 for a page that came without an HTTP status.
    virtual int statusCode() const = 0;

    // The script's value as text ("" for undefined or null), on a later
    // turn of the main loop; never once the page is gone. result may be empty.
    virtual void evaluate(const std::string& script, std::function<void(const std::string&)> result) = 0;
    virtual void addDocumentStartScript(const std::string& script) = 0;

    // The native view in the window's container, at window coordinates, its
    // page zoomed by the factor.
    virtual void place(int x, int y, int width, int height, double zoom) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // The visible part's picture, answered by snapshotTaken.
    virtual void takeSnapshot() = 0;
    // The native view leaves the container for good.
    virtual void leaveContainer() = 0;
};

}  // namespace hv
