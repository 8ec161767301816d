#pragma once

#include <memory>
#include <string>

#include "WebKitPage.h"
#include "WebKitPageEvents.h"

typedef struct _GtkWidget GtkWidget;

namespace hv {

// The web engine's module (hovra-webkit.so, loaded by NativeWebViews on the
// first web view or cookie deletion through LoadableModule): WebKitGTK and
// the libraries it brings, about a hundred, stay out of every process that
// shows no web page. Made by its entry, kEntry, with the settings; its
// WebKit context starts with its first page or cookie deletion. Main
// thread only.
class WebKitModule {
public:
    struct Settings {
        std::string dataDirectory;
        std::string cacheDirectory;
        // When set, every host but loopback goes to this proxy.
        std::string loopbackOnlyProxy;
    };

    virtual ~WebKitModule() = default;
    // container: the GtkFixed the page's native view goes into (not owned).
    virtual std::unique_ptr<WebKitPage> makePage(WebKitPageEvents& events, GtkWidget* container) = 0;
    // The cookies of the host's registrable domain ("example.com" for "login.example.com").
    virtual void deleteCookies(const std::string& host) = 0;

    using Entry = WebKitModule* (*)(const Settings& settings);
    static constexpr const char* kName = "webkit";
    static constexpr const char* kEntry = "hovra_webkit_module";
};

}  // namespace hv
