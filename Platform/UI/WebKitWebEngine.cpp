#include "WebKitWebEngine.h"

#include <webkit2/webkit2.h>

#include <cstring>
#include <utility>

#include "CairoSurface.h"
#include "MenuController.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Net/URLError.h"
#include "WebView.h"

namespace hv {

namespace {

// Wheel and touchpad pulls at the page's top go to the program, as a
// finger's drag there would; the page scrolls as before.
constexpr const char* kWebKitPullScript =
    "window.addEventListener('wheel', function (e) {"
    " if (window.scrollY <= 0 && e.deltaY < 0 && window.webkit && window.webkit.messageHandlers.hovraPull)"
    " window.webkit.messageHandlers.hovraPull.postMessage(-e.deltaY); }, {passive: true});";

// A submitted form's fields, encoded as its POST body would be (the button
// that sent it among them), go to the program before the navigation.
constexpr const char* kWebKitFormScript =
    "document.addEventListener('submit', function (e) {"
    " if (!window.webkit || !window.webkit.messageHandlers.hovraFormSubmit) return;"
    " var fields; try { fields = new FormData(e.target, e.submitter); } catch (x) { fields = new FormData(e.target); }"
    " window.webkit.messageHandlers.hovraFormSubmit.postMessage(new URLSearchParams(fields).toString()); }, true);";

constexpr const char* kWebKitFrameErrorDomain = "WebKitErrorDomain";

// A text as a JavaScript string literal.
std::string webKitQuoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    // U+2028 and U+2029 end a line inside a JavaScript string.
    for (auto [separator, escaped] : {std::pair{"\u2028", "\\u2028"}, std::pair{"\u2029", "\\u2029"}}) {
        for (size_t at = out.find(separator); at != std::string::npos; at = out.find(separator, at))
            out.replace(at, std::strlen(separator), escaped);
    }
    return out + "\"";
}

WebNavigationType webKitNavigationType(WebKitNavigationAction* action, bool newWindow) {
    if (newWindow || webkit_navigation_action_is_redirect(action)) return WebNavigationType::Other;
    switch (webkit_navigation_action_get_navigation_type(action)) {
        case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return WebNavigationType::LinkClicked;
        case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return WebNavigationType::FormSubmitted;
        case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return WebNavigationType::BackForward;
        case WEBKIT_NAVIGATION_TYPE_RELOAD: return WebNavigationType::Reload;
        case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return WebNavigationType::FormResubmitted;
        default: return WebNavigationType::Other;
    }
}

// A script's result and where it goes, across GIO's callback.
struct WebKitScriptCall {
    std::weak_ptr<WebKitWebEngine*> engine;
    std::function<void(const std::string&)> result;
};

void webKitScriptDone(GObject* source, GAsyncResult* outcome, gpointer data) {
    std::unique_ptr<WebKitScriptCall> call(static_cast<WebKitScriptCall*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), outcome, &error);
    std::string text;
    if (value && !jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
        char* chars = jsc_value_to_string(value);
        text = chars ? chars : "";
        g_free(chars);
    }
    if (value) g_object_unref(value);
    if (error) g_error_free(error);
    if (call->engine.lock() && call->result) call->result(text);
}

struct WebKitSnapshotCall {
    std::weak_ptr<WebKitWebEngine*> engine;
};

void webKitSnapshotDone(GObject* source, GAsyncResult* outcome, gpointer data) {
    std::unique_ptr<WebKitSnapshotCall> call(static_cast<WebKitSnapshotCall*>(data));
    cairo_surface_t* shot = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), outcome, nullptr);
    auto engine = call->engine.lock();
    std::shared_ptr<CairoSurface> copy;
    if (engine && shot) {
        int width = cairo_image_surface_get_width(shot), height = cairo_image_surface_get_height(shot);
        copy = std::make_shared<CairoSurface>(width, height);
        cairo_t* cr = cairo_create(copy->handle());
        cairo_set_source_surface(cr, shot, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    if (shot) cairo_surface_destroy(shot);
    if (engine) (*engine)->snapshotTaken(std::move(copy));
}

void webKitRunMenuItem(GSimpleAction*, GVariant* parameter, gpointer) {
    MenuController::shared().runCustomItem(g_variant_get_string(parameter, nullptr));
}

}  // namespace

WebKitWebEngine::WebKitWebEngine(WebView& view, WebKitWebContext* context, GtkWidget* container)
    : view_(view), client_(view.engineClient()), container_(container),
      self_(std::make_shared<WebKitWebEngine*>(this)),
      pullEnd_([this] { client_.pulled(0, true); }) {
    content_ = webkit_user_content_manager_new();
    g_signal_connect(content_, (std::string("script-message-received::") + kPullMessage).c_str(),
                     G_CALLBACK(onPull), this);
    webkit_user_content_manager_register_script_message_handler(content_, kPullMessage);
    g_signal_connect(content_, (std::string("script-message-received::") + kFormMessage).c_str(),
                     G_CALLBACK(onFormSubmitted), this);
    webkit_user_content_manager_register_script_message_handler(content_, kFormMessage);
    for (const char* script : {kWebKitPullScript, kWebKitFormScript})
        addDocumentStartScript(script);
    webView_ = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                       content_, nullptr));
    g_object_ref_sink(webView_);
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(webView_));
    // Scripts may ask for windows (the page-audio script does): the request
    // reaches the delegate as a navigation; no window opens.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    g_signal_connect(webView_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(webView_, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(webView_, "load-failed", G_CALLBACK(onLoadFailed), this);
    g_signal_connect(webView_, "notify::title", G_CALLBACK(onTitleChanged), this);
    g_signal_connect(webView_, "context-menu", G_CALLBACK(onContextMenu), this);
    g_signal_connect(webView_, "create", G_CALLBACK(onCreate), this);
    gtk_fixed_put(GTK_FIXED(container_), webView_, 0, 0);
}

WebKitWebEngine::~WebKitWebEngine() {
    g_signal_handlers_disconnect_by_data(webView_, this);
    g_signal_handlers_disconnect_by_data(content_, this);
    webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(webView_));
    leaveContainer();
    g_object_unref(webView_);
    g_object_unref(content_);
}

void WebKitWebEngine::leaveContainer() {
    if (!container_) return;
    gtk_container_remove(GTK_CONTAINER(container_), webView_);
    container_ = nullptr;
    shown_ = false;
}

void WebKitWebEngine::load(const URLRequest& request) {
    WebKitURIRequest* native = webkit_uri_request_new(request.url().absoluteString().c_str());
    webkit_web_view_load_request(WEBKIT_WEB_VIEW(webView_), native);
    g_object_unref(native);
}

void WebKitWebEngine::reload() { webkit_web_view_reload(WEBKIT_WEB_VIEW(webView_)); }
void WebKitWebEngine::stop() { webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(webView_)); }
bool WebKitWebEngine::isLoading() const { return webkit_web_view_is_loading(WEBKIT_WEB_VIEW(webView_)); }
bool WebKitWebEngine::canGoBack() const { return webkit_web_view_can_go_back(WEBKIT_WEB_VIEW(webView_)); }
bool WebKitWebEngine::canGoForward() const { return webkit_web_view_can_go_forward(WEBKIT_WEB_VIEW(webView_)); }
void WebKitWebEngine::goBack() { webkit_web_view_go_back(WEBKIT_WEB_VIEW(webView_)); }
void WebKitWebEngine::goForward() { webkit_web_view_go_forward(WEBKIT_WEB_VIEW(webView_)); }

std::optional<URLRequest> WebKitWebEngine::request() const {
    const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(webView_));
    auto url = uri ? URL::create(uri) : std::nullopt;
    if (!url) return std::nullopt;
    URLRequest shown(*url);
    shown.setHTTPMethod(method_);
    shown.setHTTPBody(body_);
    return shown;
}

std::string WebKitWebEngine::title() const {
    const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(webView_));
    return title ? title : "";
}

int WebKitWebEngine::statusCode() const {
    WebKitWebResource* page = webkit_web_view_get_main_resource(WEBKIT_WEB_VIEW(webView_));
    WebKitURIResponse* response = page ? webkit_web_resource_get_response(page) : nullptr;
    return response ? int(webkit_uri_response_get_status_code(response)) : 0;
}

void WebKitWebEngine::evaluate(const std::string& script, std::function<void(const std::string&)> result) {
    auto* call = new WebKitScriptCall{self_, std::move(result)};
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(webView_), script.c_str(), -1, nullptr, nullptr, nullptr,
                                        webKitScriptDone, call);
}

void WebKitWebEngine::runScript(const std::string& script) { evaluate(script, nullptr); }

void WebKitWebEngine::addDocumentStartScript(const std::string& script) {
    WebKitUserScript* added = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, added);
    webkit_user_script_unref(added);
}

// The page is asked to click what shows the text: whether it has one is
// known only later, so the click is taken as made.
bool WebKitWebEngine::activateElement(const std::string& text) {
    runScript("(function (t) { var all = document.querySelectorAll('a, button, input[type=submit]');"
              " for (var i = 0; i < all.length; i++) { var e = all[i];"
              " if ((e.value || e.textContent).trim() === t) { e.click(); return true; } } return false; })(" +
              webKitQuoted(text) + ")");
    return true;
}

bool WebKitWebEngine::selectText(const std::string& text) {
    runScript("window.getSelection().removeAllRanges(); window.find(" + webKitQuoted(text) + ");");
    return true;
}

void WebKitWebEngine::openFromScript(const std::string& address) { runScript("window.open(" + webKitQuoted(address) + ");"); }

void WebKitWebEngine::place(const Rect& windowRect, bool shown) {
    if (!container_) return;
    if (!shown) {
        if (shown_ && !snapshotPending_) snapshotThenHide();
        return;
    }
    if (!shown_ || windowRect != placed_) {
        gtk_fixed_move(GTK_FIXED(container_), webView_, int(windowRect.minX()), int(windowRect.minY()));
        gtk_widget_set_size_request(webView_, int(windowRect.width()), int(windowRect.height()));
    }
    if (!shown_) gtk_widget_show(webView_);
    shown_ = true;
    placed_ = windowRect;
}

// The toolkit draws the page's last picture while the native view is away.
void WebKitWebEngine::snapshotThenHide() {
    snapshotPending_ = true;
    webkit_web_view_get_snapshot(WEBKIT_WEB_VIEW(webView_), WEBKIT_SNAPSHOT_REGION_VISIBLE,
                                 WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr, webKitSnapshotDone,
                                 new WebKitSnapshotCall{self_});
}

void WebKitWebEngine::snapshotTaken(std::shared_ptr<CairoSurface> snapshot) {
    snapshotPending_ = false;
    if (snapshot) view_.setSnapshot(std::move(snapshot));
    if (!container_ || view_.nativeMayShow()) return;
    gtk_widget_hide(webView_);
    shown_ = false;
}

int WebKitWebEngine::onDecidePolicy(GtkWidget*, WebKitPolicyDecision* decision, int type, void* engine) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    static_cast<WebKitWebEngine*>(engine)->decide(decision, type);
    return TRUE;
}

void WebKitWebEngine::decide(WebKitPolicyDecision* decision, int type) {
    bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* native = webkit_navigation_action_get_request(action);
    auto url = URL::create(webkit_uri_request_get_uri(native));
    if (!url) {
        webkit_policy_decision_ignore(decision);
        return;
    }
    URLRequest request(*url);
    const char* method = webkit_uri_request_get_http_method(native);
    request.setHTTPMethod(method ? method : "GET");
    WebNavigationType navigation = webKitNavigationType(action, newWindow);
    std::optional<std::string> form = std::exchange(submittedForm_, std::nullopt);
    if (form && navigation == WebNavigationType::FormSubmitted && request.HTTPMethod() == "POST")
        request.setHTTPBody(*form);
    // A new window never opens: the request is refused there and, when
    // the delegate allows it, loaded in this view.
    if (newWindow) webkit_policy_decision_ignore(decision);
    else g_object_ref(decision);
    std::weak_ptr<WebKitWebEngine*> self = self_;
    client_.decidePolicy(request, navigation,
                         std::make_shared<WebPolicyDecision>([self, decision, newWindow, request](bool load) {
                             auto engine = self.lock();
                             if (newWindow) {
                                 if (engine && load) (*engine)->load(request);
                                 return;
                             }
                             if (engine && load) {
                                 (*engine)->method_ = request.HTTPMethod();
                                 const std::vector<uint8_t>& body = request.HTTPBody();
                                 (*engine)->body_.assign(body.begin(), body.end());
                                 webkit_policy_decision_use(decision);
                             } else {
                                 webkit_policy_decision_ignore(decision);
                             }
                             g_object_unref(decision);
                         }));
}

// A script's window.open: no window is made; the request is asked as any
// other the page makes and, allowed, loads here.
GtkWidget* WebKitWebEngine::onCreate(GtkWidget*, void* action, void* engine) {
    auto* self = static_cast<WebKitWebEngine*>(engine);
    WebKitURIRequest* native = webkit_navigation_action_get_request(static_cast<WebKitNavigationAction*>(action));
    auto url = URL::create(webkit_uri_request_get_uri(native));
    if (!url) return nullptr;
    URLRequest request(*url);
    std::weak_ptr<WebKitWebEngine*> weak = self->self_;
    self->client_.decidePolicy(request, WebNavigationType::Other,
                               std::make_shared<WebPolicyDecision>([weak, request](bool load) {
                                   auto engine = weak.lock();
                                   if (engine && load) (*engine)->load(request);
                               }));
    return nullptr;
}

void WebKitWebEngine::onLoadChanged(GtkWidget*, int event, void* engine) {
    static_cast<WebKitWebEngine*>(engine)->loadChanged(event);
}

void WebKitWebEngine::loadChanged(int event) {
    if (event == WEBKIT_LOAD_STARTED) {
        failed_ = false;
        client_.didStart();
    } else if (event == WEBKIT_LOAD_FINISHED && !std::exchange(failed_, false)) {
        client_.didFinish();
    }
}

int WebKitWebEngine::onLoadFailed(GtkWidget*, int, const char* uri, void* error, void* engine) {
    static_cast<WebKitWebEngine*>(engine)->loadFailed(uri ? uri : "", error);
    return FALSE;
}

// WebKit's own errors as the platform's: a stopped load is a cancelled
// URL load, a load taken over by a refused decision "frame load
// interrupted"; the rest keep WebKit's domain and code.
void WebKitWebEngine::loadFailed(const std::string& uri, const void* error) {
    failed_ = true;
    const auto* gerror = static_cast<const GError*>(error);
    if (g_error_matches(gerror, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
        client_.didFail(*URLError::make(URLError::Cancelled, uri));
    } else if (g_error_matches(gerror, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
        client_.didFail(Error(kWebKitFrameErrorDomain, gerror->code));
    } else {
        client_.didFail(Error(g_quark_to_string(gerror->domain), gerror->code));
    }
}

void WebKitWebEngine::onTitleChanged(GObject*, void*, void* engine) {
    static_cast<WebKitWebEngine*>(engine)->client_.titleChanged();
}

void WebKitWebEngine::onPull(WebKitUserContentManager*, void* value, void* engine) {
    JSCValue* pulled = webkit_javascript_result_get_js_value(static_cast<WebKitJavascriptResult*>(value));
    static_cast<WebKitWebEngine*>(engine)->pulled(jsc_value_to_double(pulled));
}

void WebKitWebEngine::onFormSubmitted(WebKitUserContentManager*, void* value, void* engine) {
    JSCValue* fields = webkit_javascript_result_get_js_value(static_cast<WebKitJavascriptResult*>(value));
    char* text = jsc_value_to_string(fields);
    static_cast<WebKitWebEngine*>(engine)->submittedForm_ = text ? text : "";
    g_free(text);
}

void WebKitWebEngine::pulled(double dy) {
    client_.pulled(dy, false);
    pullEnd_.schedule(kPullBurstEnd);
}

// A selection's menu offers the screen's edit-menu items after WebKit's own.
int WebKitWebEngine::onContextMenu(GtkWidget*, void* menu, void*, void* hit, void*) {
    if (!webkit_hit_test_result_context_is_selection(static_cast<WebKitHitTestResult*>(hit))) return FALSE;
    for (const auto& item : MenuController::shared().menuItems()) {
        GSimpleAction* action = g_simple_action_new("hovra-edit-item", G_VARIANT_TYPE_STRING);
        g_signal_connect(action, "activate", G_CALLBACK(webKitRunMenuItem), nullptr);
        webkit_context_menu_append(static_cast<WebKitContextMenu*>(menu),
                                   webkit_context_menu_item_new_from_gaction(G_ACTION(action), item.title.c_str(),
                                                                             g_variant_new_string(item.title.c_str())));
        g_object_unref(action);
    }
    return FALSE;
}

}  // namespace hv
