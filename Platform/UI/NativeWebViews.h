#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Registration.h"

typedef struct _GtkWidget GtkWidget;

namespace hv {

class WebEngine;
class WebKitModule;
class WebKitWebEngine;
class WebView;
class WindowFit;

// The web views a shown window draws with WebKit: while this exists, web
// views made get a native engine in the window's container, and place()
// puts each native view over its web view's page (or hides it, leaving
// its snapshot, while anything is drawn above, it moves or is
// transformed). Pages keep their data under HOVRA_HOME; under
// HOVRA_LOOPBACK_ONLY=1 every host but loopback goes to a proxy that
// refuses, so nothing is looked up or reached outside. A host's cookies
// deleted from the shared HTTPCookieStorage go from WebKit's store too.
// WebKit, in the web engine's module (WebKitModule), loads and starts with
// the first web view (or cookie deletion), never without a window; when
// the module cannot load, each web view's pages fail to load, saying why.
// Main thread only.
class NativeWebViews {
public:
    // container: a GtkFixed over the window's drawing (not owned).
    explicit NativeWebViews(GtkWidget* container);
    // A GtkFixed for the pages that asks the window for no room: the pages
    // follow the window's size, never hold it.
    static GtkWidget* newContainer();
    ~NativeWebViews();
    NativeWebViews(const NativeWebViews&) = delete;
    NativeWebViews& operator=(const NativeWebViews&) = delete;

    // Each page where its web view shows in the desktop's window.
    void place(const WindowFit& fit);

    // Where the proxy that refuses everything points.
    static constexpr const char* kRefusingProxy = "http://127.0.0.1:9";

private:
    std::unique_ptr<WebEngine> make(WebView& view);
    // Null when the module could not load.
    WebKitModule* module();
    void deleteCookies(const std::string& host);

    GtkWidget* container_;
    std::unique_ptr<WebKitModule> module_;
    std::vector<WebKitWebEngine*> engines_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    Registration maker_;
    Registration cookieDeletions_;
};

}  // namespace hv
