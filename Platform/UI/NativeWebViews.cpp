/*
 * Connects web views to WebKit pages inside a GTK window. Construction installs two hooks, one
 * making engines for new web views and one following cookie deletions; both get WebKit through
 * module(), which loads it when first needed. The engines belong to whoever asked for them and are
 * only listed here, so that place can move them and the destructor can detach them.
 */
#include "NativeWebViews.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Platform/Foundation/LoadableModule.h"
#include "Platform/Net/HTTPCookieStorage.h"
#include "Platform/Storage/FileSystem.h"
#include "UnloadedWebEngine.h"
#include "WebKitWebEngine.h"
#include "WebView.h"
#include "WindowFit.h"

namespace hv {

// The two registrations are declared last in the class, so the engine list and life_ exist before
// either hook can call in.
NativeWebViews::NativeWebViews(GtkWidget* container)
    : container_(container),
      maker_(WebView::setNativeEngineMaker([this](WebView& view) { return make(view); })),
      cookieDeletions_(HTTPCookieStorage::setDeletionFollower([this](const std::string& host) { deleteCookies(host); })) {}

void NativeWebViews::deleteCookies(const std::string& host) {
    if (WebKitModule* webKit = module()) webKit->deleteCookies(host);
}

NativeWebViews::~NativeWebViews() {
    // Both hooks go first, so that no engine is made and no deletion arrives while the pages are
    // being detached.
    maker_.reset();
    cookieDeletions_.reset();
    for (WebKitWebEngine* engine : engines_) engine->leaveContainer();
}

std::unique_ptr<WebEngine> NativeWebViews::make(WebView& view) {
    WebKitModule* webKit = module();
    // The caller gets an engine even without WebKit: one that is given the reason the load failed.
    if (!webKit)
        return std::make_unique<UnloadedWebEngine>(view.engineClient(),
                                                   LoadableModule::load(WebKitModule::kName, WebKitModule::kEntry).failure());
    auto engine = std::make_unique<WebKitWebEngine>(view, *webKit, container_);
    WebKitWebEngine* raw = engine.get();
    engines_.push_back(raw);
    // The list holds raw pointers, so an engine must leave it before it is destroyed; the
    // registration it carries does that.
    engine->setEnrolment(Registration(life_, [this, raw] { std::erase(engines_, raw); }));
    return engine;
}

WebKitModule* NativeWebViews::module() {
    // Only a success is kept: after a failed load, the next call asks the loader again.
    if (module_) return module_.get();
    auto entry = reinterpret_cast<WebKitModule::Entry>(LoadableModule::load(WebKitModule::kName, WebKitModule::kEntry).entry());
    if (!entry) return nullptr;
    std::string home = FileSystem::joinPath(FileSystem::homeDirectory(), "WebKit");
    WebKitModule::Settings settings{FileSystem::joinPath(home, "data"), FileSystem::joinPath(home, "cache"), ""};
    const char* loopbackOnly = std::getenv("HOVRA_LOOPBACK_ONLY");
    // Only the exact value "1" sets the refusing proxy.
    if (loopbackOnly && std::strcmp(loopbackOnly, "1") == 0) settings.loopbackOnlyProxy = kRefusingProxy;
    module_.reset(entry(settings));
    return module_.get();
}

void NativeWebViews::place(const WindowFit& fit) {
    for (WebKitWebEngine* engine : engines_) {
        WebView& view = engine->view();
        engine->place(fit.windowRect(view.pageRectInWindow()), fit.factor(), view.nativeMayShow());
    }
}

namespace {

// GtkFixed asks for the room its children reach: a page placed for a large
// window would keep the window from shrinking.
void asksNoRoom(GtkWidget*, int* minimum, int* natural) { *minimum = *natural = 0; }

void pageLayerClassInit(void* type, void*) {
    GTK_WIDGET_CLASS(type)->get_preferred_width = asksNoRoom;
    GTK_WIDGET_CLASS(type)->get_preferred_height = asksNoRoom;
}

}  // namespace

GtkWidget* NativeWebViews::newContainer() {
    // A type name can be registered only once in a process, so the static keeps the type for later
    // containers. The subclass adds no fields, so it takes its sizes from GtkFixed itself.
    static GType pageLayer = [] {
        GTypeQuery fixed;
        g_type_query(GTK_TYPE_FIXED, &fixed);
        return g_type_register_static_simple(GTK_TYPE_FIXED, "HovraPageLayer", guint(fixed.class_size),
                                             pageLayerClassInit, guint(fixed.instance_size), nullptr, GTypeFlags(0));
    }();
    return GTK_WIDGET(g_object_new(pageLayer, nullptr));
}

}  // namespace hv
