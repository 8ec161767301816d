/*
 * Wraps one WebKitGTK view and turns its signals and script messages into calls on the page's
 * events object. Two scripts put into each top-level document post wheel pulls and form fields
 * back through the content manager. Navigation decisions are held by reference until the events
 * answer, which may be long after the signal has returned. Asynchronous work (scripts, snapshots,
 * menu choices) carries a weak pointer to self_, so a callback that comes after the page's end
 * finds nothing to call. The destructor disconnects signals before it stops the load, so the
 * events hear nothing from a dying page.
 */
#include "WebKitGtkPage.h"

#include <webkit2/webkit2.h>

#include <utility>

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

WebNavigationType webKitNavigationType(WebKitNavigationAction* action, bool newWindow) {
    // Tested before the type: a redirect that follows a clicked link is reported as Other, not as
    // a second LinkClicked.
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
    // Points at the page's self_; once the page is destroyed, lock() gives null and the result is
    // dropped.
    std::weak_ptr<WebKitGtkPage*> page;
    std::function<void(const std::string&)> result;
};

void webKitScriptDone(GObject* source, GAsyncResult* outcome, gpointer data) {
    // Owns the call that evaluate allocated. The finish function below must run even when the page
    // is gone, to collect the value or the error.
    std::unique_ptr<WebKitScriptCall> call(static_cast<WebKitScriptCall*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), outcome, &error);
    std::string text;
    // A failed script leaves value null, so it yields "" just as undefined and null do. Without
    // the two checks, null would arrive as the text "null".
    if (value && !jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
        char* chars = jsc_value_to_string(value);
        text = chars ? chars : "";
        g_free(chars);
    }
    if (value) g_object_unref(value);
    if (error) g_error_free(error);
    // The result may be an empty function, as when a script is run for its effect; calling that
    // would throw.
    if (call->page.lock() && call->result) call->result(text);
}

void webKitSnapshotDone(GObject* source, GAsyncResult* outcome, gpointer data) {
    std::unique_ptr<std::weak_ptr<WebKitGtkPage*>> weak(static_cast<std::weak_ptr<WebKitGtkPage*>*>(data));
    cairo_surface_t* shot = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), outcome, nullptr);
    // A failed snapshot is passed on as null, so the receiver can still end its wait. The surface
    // is destroyed right after, so the receiver has to copy what it wants to keep.
    if (auto page = weak->lock()) (*page)->events().snapshotTaken(shot);
    if (shot) cairo_surface_destroy(shot);
}

// The parameter is the item's title, bound to the menu item in onContextMenu; it alone tells which
// item was chosen, since the actions share one name.
void webKitRunMenuItem(GSimpleAction*, GVariant* parameter, gpointer data) {
    if (auto page = static_cast<std::weak_ptr<WebKitGtkPage*>*>(data)->lock())
        (*page)->events().runMenuItem(g_variant_get_string(parameter, nullptr));
}

// Runs when the signal's closure is destroyed, chosen or not, and frees the weak pointer allocated
// for that menu item.
void webKitForgetPage(gpointer data, GClosure*) { delete static_cast<std::weak_ptr<WebKitGtkPage*>*>(data); }

// A decision held until the program answers; one never answered is refused.
struct WebKitHeldDecision {
    // The reference lets the decision outlive the decide-policy signal, which would otherwise
    // release it when the handler returns.
    explicit WebKitHeldDecision(WebKitPolicyDecision* held) : decision(held) { g_object_ref(decision); }
    ~WebKitHeldDecision() {
        // Reached when the last copy of the answer function is dropped without a call; WebKit
        // would otherwise keep the navigation waiting.
        if (!answered) webkit_policy_decision_ignore(decision);
        g_object_unref(decision);
    }
    void answer(bool use) {
        // The first answer counts. A later one returns here, so WebKit is not told twice about the
        // same decision.
        if (std::exchange(answered, true)) return;
        use ? webkit_policy_decision_use(decision) : webkit_policy_decision_ignore(decision);
    }
    WebKitPolicyDecision* decision;
    bool answered = false;
};

}  // namespace

// The content manager is filled before the view exists, so the first document already has both
// scripts and both message handlers. The events object and the container are borrowed; the view
// and the content manager are owned through references.
WebKitGtkPage::WebKitGtkPage(WebKitPageEvents& events, WebKitWebContext* context, GtkWidget* container)
    : events_(events), container_(container), self_(std::make_shared<WebKitGtkPage*>(this)) {
    content_ = webkit_user_content_manager_new();
    // Connected before the name is registered, so that no message can come in while nobody
    // listens. The signal's detail after "::" must equal the registered name, which is why both
    // use the same constant.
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
    // A new widget has a floating reference. Sinking it makes the page an owner, so the view
    // survives being taken out of the container.
    g_object_ref_sink(webView_);
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(webView_));
    // Scripts may ask for windows (the page-audio script does): the request
    // reaches the program as a navigation; no window opens.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    g_signal_connect(webView_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(webView_, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(webView_, "load-failed", G_CALLBACK(onLoadFailed), this);
    g_signal_connect(webView_, "notify::title", G_CALLBACK(onTitleChanged), this);
    g_signal_connect(webView_, "context-menu", G_CALLBACK(onContextMenu), this);
    g_signal_connect(webView_, "create", G_CALLBACK(onCreate), this);
    // Placed at the origin for now; place() gives it its position and size, and show() makes it
    // visible.
    gtk_fixed_put(GTK_FIXED(container_), webView_, 0, 0);
}

WebKitGtkPage::~WebKitGtkPage() {
    // Handlers have the raw page pointer as data, so they go first. Stopping the load below can
    // emit load-failed, which would otherwise call into events from a half-destroyed page.
    g_signal_handlers_disconnect_by_data(webView_, this);
    g_signal_handlers_disconnect_by_data(content_, this);
    webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(webView_));
    // Must come before the unref: the container still needs a live widget to remove.
    leaveContainer();
    g_object_unref(webView_);
    g_object_unref(content_);
}

void WebKitGtkPage::leaveContainer() {
    // A second call does nothing, so the destructor can call this after the program already has.
    if (!container_) return;
    // The container's reference goes here while the page's own remains, so load, evaluate and the
    // rest still have a view to work on.
    gtk_container_remove(GTK_CONTAINER(container_), webView_);
    container_ = nullptr;
}

void WebKitGtkPage::load(const std::string& uri) {
    WebKitURIRequest* native = webkit_uri_request_new(uri.c_str());
    webkit_web_view_load_request(WEBKIT_WEB_VIEW(webView_), native);
    g_object_unref(native);
}

void WebKitGtkPage::reload() { webkit_web_view_reload(WEBKIT_WEB_VIEW(webView_)); }
void WebKitGtkPage::stop() { webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(webView_)); }
bool WebKitGtkPage::isLoading() const { return webkit_web_view_is_loading(WEBKIT_WEB_VIEW(webView_)); }
bool WebKitGtkPage::canGoBack() const { return webkit_web_view_can_go_back(WEBKIT_WEB_VIEW(webView_)); }
bool WebKitGtkPage::canGoForward() const { return webkit_web_view_can_go_forward(WEBKIT_WEB_VIEW(webView_)); }
void WebKitGtkPage::goBack() { webkit_web_view_go_back(WEBKIT_WEB_VIEW(webView_)); }
void WebKitGtkPage::goForward() { webkit_web_view_go_forward(WEBKIT_WEB_VIEW(webView_)); }

std::string WebKitGtkPage::uri() const {
    const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(webView_));
    // WebKit gives null before a page has loaded, and a std::string must not be built from null.
    return uri ? uri : "";
}

std::string WebKitGtkPage::title() const {
    const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(webView_));
    return title ? title : "";
}

int WebKitGtkPage::statusCode() const {
    WebKitWebResource* page = webkit_web_view_get_main_resource(WEBKIT_WEB_VIEW(webView_));
    // Either step can come back null early in a load, which gives 0 just like a response without
    // an HTTP status.
    WebKitURIResponse* response = page ? webkit_web_resource_get_response(page) : nullptr;
    return response ? int(webkit_uri_response_get_status_code(response)) : 0;
}

void WebKitGtkPage::evaluate(const std::string& script, std::function<void(const std::string&)> result) {
    // Handed to GIO as a raw pointer; webKitScriptDone takes ownership and frees it.
    auto* call = new WebKitScriptCall{self_, std::move(result)};
    // The length -1 means the text ends at its null byte, so a script with an embedded null would
    // be cut there. The null world name runs it in the page's own world, where it sees the page's
    // variables.
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(webView_), script.c_str(), -1, nullptr, nullptr, nullptr,
                                        webKitScriptDone, call);
}

void WebKitGtkPage::addDocumentStartScript(const std::string& script) {
    // Top frame only: pulls and forms inside iframes are not reported. The two null lists set no
    // limit by address. A document that is already loaded does not get the script; the next one
    // does.
    WebKitUserScript* added = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    // The manager takes its own reference, so the local one is released right after.
    webkit_user_content_manager_add_script(content_, added);
    webkit_user_script_unref(added);
}

void WebKitGtkPage::place(int x, int y, int width, int height, double zoom) {
    // Outside the container there is nothing to move the view within.
    if (!container_) return;
    gtk_fixed_move(GTK_FIXED(container_), webView_, x, y);
    gtk_widget_set_size_request(webView_, width, height);
    // Leaves the zoom alone when it has not changed, as on a plain move or resize.
    if (webkit_web_view_get_zoom_level(WEBKIT_WEB_VIEW(webView_)) != zoom)
        webkit_web_view_set_zoom_level(WEBKIT_WEB_VIEW(webView_), zoom);
}

void WebKitGtkPage::show() { gtk_widget_show(webView_); }
void WebKitGtkPage::hide() { gtk_widget_hide(webView_); }

void WebKitGtkPage::takeSnapshot() {
    // Asks for the visible region, not the whole document. The weak pointer is freed in
    // webKitSnapshotDone.
    webkit_web_view_get_snapshot(WEBKIT_WEB_VIEW(webView_), WEBKIT_SNAPSHOT_REGION_VISIBLE,
                                 WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr, webKitSnapshotDone,
                                 new std::weak_ptr<WebKitGtkPage*>(self_));
}

int WebKitGtkPage::onDecidePolicy(GtkWidget*, WebKitPolicyDecision* decision, int type, void* page) {
    // FALSE leaves response decisions to WebKit's default handling; the events are asked about
    // navigations and new windows.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    static_cast<WebKitGtkPage*>(page)->decide(decision, type);
    // TRUE claims the decision, so WebKit waits for the answer instead of applying its default.
    return TRUE;
}

void WebKitGtkPage::decide(WebKitPolicyDecision* decision, int type) {
    bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    // The cast holds for both types that get here, since WebKit uses the same decision class for
    // navigations and new windows.
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* native = webkit_navigation_action_get_request(action);
    const char* method = webkit_uri_request_get_http_method(native);
    WebKitPageEvents::Navigation navigation{webkit_uri_request_get_uri(native), method ? method : "GET",
                                            webKitNavigationType(action, newWindow), newWindow};
    // A new window never opens: the request is refused there and, when
    // the program allows it, loaded in this view.
    if (newWindow) {
        // Refused at once, so the answer passed on has nothing left to do. A program that allows
        // the request has to load it itself.
        webkit_policy_decision_ignore(decision);
        events_.decide(navigation, [](bool) {});
        return;
    }
    // Shared because std::function needs a copyable target: each copy of the answer points at one
    // held decision, and the last to go refuses it if none was called.
    auto held = std::make_shared<WebKitHeldDecision>(decision);
    events_.decide(navigation, [held](bool use) { held->answer(use); });
}

// A script's window.open: no window is made.
GtkWidget* WebKitGtkPage::onCreate(GtkWidget*, void* action, void* page) {
    WebKitURIRequest* native = webkit_navigation_action_get_request(static_cast<WebKitNavigationAction*>(action));
    static_cast<WebKitGtkPage*>(page)->events_.windowRequested(webkit_uri_request_get_uri(native));
    // Null tells WebKit that no view was made, so window.open gives the script no window.
    return nullptr;
}

void WebKitGtkPage::onLoadChanged(GtkWidget*, int event, void* page) {
    auto& events = static_cast<WebKitGtkPage*>(page)->events_;
    // Redirects and commits are passed over. WebKit emits FINISHED after a failed load too, so
    // loadFinished alone does not mean success.
    if (event == WEBKIT_LOAD_STARTED) events.loadStarted();
    else if (event == WEBKIT_LOAD_FINISHED) events.loadFinished();
}

int WebKitGtkPage::onLoadFailed(GtkWidget*, int, const char* uri, void* error, void* page) {
    const auto* gerror = static_cast<const GError*>(error);
    auto failure = WebKitPageEvents::Failure::Other;
    // Matching needs both domain and code, as codes repeat between domains. Whatever matches
    // neither pair stays Other and is described by the domain and code passed below.
    if (g_error_matches(gerror, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
        failure = WebKitPageEvents::Failure::Cancelled;
    else if (g_error_matches(gerror, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
        failure = WebKitPageEvents::Failure::InterruptedByPolicy;
    static_cast<WebKitGtkPage*>(page)->events_.loadFailed(uri ? uri : "", failure,
                                                          g_quark_to_string(gerror->domain), gerror->code);
    // FALSE lets WebKit go on with its own handling of the failure.
    return FALSE;
}

void WebKitGtkPage::onTitleChanged(GObject*, void*, void* page) { static_cast<WebKitGtkPage*>(page)->events_.titleChanged(); }

void WebKitGtkPage::onPull(WebKitUserContentManager*, void* value, void* page) {
    // The value belongs to the message and is not released here. The script negates deltaY, so a
    // wheel step of -53 at the top arrives as 53.
    JSCValue* pulled = webkit_javascript_result_get_js_value(static_cast<WebKitJavascriptResult*>(value));
    static_cast<WebKitGtkPage*>(page)->events_.pulled(jsc_value_to_double(pulled));
}

void WebKitGtkPage::onFormSubmitted(WebKitUserContentManager*, void* value, void* page) {
    JSCValue* fields = webkit_javascript_result_get_js_value(static_cast<WebKitJavascriptResult*>(value));
    // Unlike the value, this text is the caller's to free, which is done once the events have had
    // it.
    char* text = jsc_value_to_string(fields);
    static_cast<WebKitGtkPage*>(page)->events_.formSubmitted(text ? text : "");
    g_free(text);
}

// A selection's menu offers the program's items after WebKit's own.
int WebKitGtkPage::onContextMenu(GtkWidget*, void* menu, void*, void* hit, void* page) {
    // FALSE lets WebKit show its menu unchanged; links, images and plain page areas get no extra
    // items.
    if (!webkit_hit_test_result_context_is_selection(static_cast<WebKitHitTestResult*>(hit))) return FALSE;
    auto* self = static_cast<WebKitGtkPage*>(page);
    // The items are asked for anew each time a menu opens, so changes show up in the next one.
    for (const std::string& title : self->events_.selectionMenuItems()) {
        GSimpleAction* action = g_simple_action_new("hovra-edit-item", G_VARIANT_TYPE_STRING);
        // Each action gets its own weak pointer, freed with the closure by webKitForgetPage. A
        // menu that outlives the page then does nothing when chosen from.
        g_signal_connect_data(action, "activate", G_CALLBACK(webKitRunMenuItem),
                              new std::weak_ptr<WebKitGtkPage*>(self->self_), webKitForgetPage, GConnectFlags(0));
        // The title serves as both label and parameter, so two items with the same title cannot be
        // told apart when one is chosen.
        webkit_context_menu_append(static_cast<WebKitContextMenu*>(menu),
                                   webkit_context_menu_item_new_from_gaction(G_ACTION(action), title.c_str(),
                                                                             g_variant_new_string(title.c_str())));
        // The menu item keeps the action alive from here on.
        g_object_unref(action);
    }
    // FALSE again, so the menu is shown with the added items; TRUE would suppress it.
    return FALSE;
}

}  // namespace hv
