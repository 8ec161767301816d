/*
 * Builds the WebKit context that pages share and deletes a host's cookies from its data store. The
 * context comes into being on the first makePage or deleteCookies, whichever is earlier, and later
 * calls reuse it until the module's destructor drops it. Cookie deletion takes two asynchronous
 * steps: all cookie records are fetched, then the callback removes those that cover the host.
 */
#include "WebKitGtkModule.h"

#include <webkit2/webkit2.h>

#include "WebKitGtkPage.h"

namespace hv {

namespace {

// WebKit keeps cookies by registrable domain ("example.com" for
// "login.example.com"): a host's cookies go with its domain's record.
bool nativeCookieRecordHolds(const char* recordName, const std::string& host) {
    if (!recordName) return false;
    std::string domain = recordName;
    // The added dot keeps the match on label borders: "login.example.com" falls under
    // "example.com", while "badexample.com" does not.
    return host == domain || (host.size() > domain.size() && host.ends_with("." + domain));
}

void nativeCookiesFetched(GObject* source, GAsyncResult* outcome, gpointer data) {
    // Takes over the string deleteCookies allocated, so it is freed on every way out.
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
    // The entries are borrowed from records, so this list gives up its cells alone; the next call
    // releases the entries themselves.
    g_list_free(matching);
    g_list_free_full(records, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
    // Balances the reference deleteCookies took to keep the manager alive during the fetch.
    g_object_unref(manager);
}

}  // namespace

WebKitGtkModule::~WebKitGtkModule() {
    if (context_) g_object_unref(context_);
}

std::unique_ptr<WebKitPage> WebKitGtkModule::makePage(WebKitPageEvents& events, GtkWidget* container) {
    return std::make_unique<WebKitGtkPage>(events, context(), container);
}

void WebKitGtkModule::deleteCookies(const std::string& host) {
    WebKitWebsiteDataManager* manager = webkit_web_context_get_website_data_manager(context());
    g_object_ref(manager);
    webkit_website_data_manager_fetch(manager, WEBKIT_WEBSITE_DATA_COOKIES, nullptr, nativeCookiesFetched,
                                      new std::string(host));
}

WebKitWebContext* WebKitGtkModule::context() {
    if (context_) return context_;
    WebKitWebsiteDataManager* manager = WEBKIT_WEBSITE_DATA_MANAGER(
        g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", settings_.dataDirectory.c_str(),
                     "base-cache-directory", settings_.cacheDirectory.c_str(), nullptr));
    // The proxy must be set on the manager before the context starts using it. Hosts in the ignore
    // list connect directly.
    if (!settings_.loopbackOnlyProxy.empty()) {
        const char* const loopback[] = {"localhost", "127.0.0.0/8", "::1", nullptr};
        WebKitNetworkProxySettings* proxy =
            webkit_network_proxy_settings_new(settings_.loopbackOnlyProxy.c_str(), loopback);
        webkit_website_data_manager_set_network_proxy_settings(manager, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
        webkit_network_proxy_settings_free(proxy);
    }
    context_ = webkit_web_context_new_with_website_data_manager(manager);
    // The context holds its own reference to the manager.
    g_object_unref(manager);
    return context_;
}

}  // namespace hv

// The one name the module exports; the program looks it up (LoadableModule).
extern "C" __attribute__((visibility("default"))) hv::WebKitModule* hovra_webkit_module(
    const hv::WebKitModule::Settings& settings) {
    return new hv::WebKitGtkModule(settings);
}
