#include "NativeWebViews.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Platform/Net/HTTPCookieStorage.h"
#include "Platform/Storage/FileSystem.h"
#include "WebKitWebEngine.h"
#include "WebView.h"

namespace hv {

namespace {

// WebKit keeps cookies by registrable domain ("example.com" for
// "login.example.com"): a host's cookies go with its domain's record.
bool nativeCookieRecordHolds(const char* recordName, const std::string& host) {
    if (!recordName) return false;
    std::string domain = recordName;
    return host == domain || (host.size() > domain.size() && host.ends_with("." + domain));
}

void nativeCookiesFetched(GObject* source, GAsyncResult* outcome, gpointer data) {
    std::unique_ptr<std::string> host(static_cast<std::string*>(data));
    auto* manager = WEBKIT_WEBSITE_DATA_MANAGER(source);
    GList* records = webkit_website_data_manager_fetch_finish(manager, outcome, nullptr);
    GList* matching = nullptr;
    for (GList* record = records; record; record = record->next) {
        auto* website = static_cast<WebKitWebsiteData*>(record->data);
        if (nativeCookieRecordHolds(webkit_website_data_get_name(website), *host))
            matching = g_list_prepend(matching, website);
    }
    if (matching)
        webkit_website_data_manager_remove(manager, WEBKIT_WEBSITE_DATA_COOKIES, matching, nullptr, nullptr, nullptr);
    g_list_free(matching);
    g_list_free_full(records, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
    g_object_unref(manager);
}

}  // namespace

NativeWebViews::NativeWebViews(GtkWidget* container)
    : container_(container),
      maker_(WebView::setNativeEngineMaker([this](WebView& view) { return make(view); })),
      cookieDeletions_(HTTPCookieStorage::setDeletionFollower([this](const std::string& host) { deleteCookies(host); })) {}

void NativeWebViews::deleteCookies(const std::string& host) {
    WebKitWebsiteDataManager* manager = webkit_web_context_get_website_data_manager(context());
    g_object_ref(manager);
    webkit_website_data_manager_fetch(manager, WEBKIT_WEBSITE_DATA_COOKIES, nullptr, nativeCookiesFetched,
                                      new std::string(host));
}

NativeWebViews::~NativeWebViews() {
    maker_.reset();
    cookieDeletions_.reset();
    for (WebKitWebEngine* engine : engines_) engine->leaveContainer();
    if (context_) g_object_unref(context_);
}

std::unique_ptr<WebEngine> NativeWebViews::make(WebView& view) {
    auto engine = std::make_unique<WebKitWebEngine>(view, context(), container_);
    WebKitWebEngine* raw = engine.get();
    engines_.push_back(raw);
    engine->setEnrolment(Registration(life_, [this, raw] { std::erase(engines_, raw); }));
    return engine;
}

WebKitWebContext* NativeWebViews::context() {
    if (context_) return context_;
    std::string home = FileSystem::joinPath(FileSystem::homeDirectory(), "WebKit");
    std::string data = FileSystem::joinPath(home, "data"), cache = FileSystem::joinPath(home, "cache");
    WebKitWebsiteDataManager* manager = WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(
        WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(),
        nullptr));
    const char* loopbackOnly = std::getenv("HOVRA_LOOPBACK_ONLY");
    if (loopbackOnly && std::strcmp(loopbackOnly, "1") == 0) {
        const char* const loopback[] = {"localhost", "127.0.0.0/8", "::1", nullptr};
        WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(kRefusingProxy, loopback);
        webkit_website_data_manager_set_network_proxy_settings(manager, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
        webkit_network_proxy_settings_free(proxy);
    }
    context_ = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    return context_;
}

void NativeWebViews::place() {
    for (WebKitWebEngine* engine : engines_) {
        WebView& view = engine->view();
        engine->place(view.pageRectInWindow(), view.nativeMayShow());
    }
}

}  // namespace hv
