#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/TimerEvent.h"
#include "WebEngine.h"
#include "WebEngineClient.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GObject GObject;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitPolicyDecision WebKitPolicyDecision;

namespace hv {

class CairoSurface;
class WebView;

// A web view's pages drawn by WebKitGTK in a native view inside the
// window's GTK container. Every navigation (redirects and window.open
// included, both "other") is held as a WebKit policy decision until the
// web view's delegate answers; a new window never opens: a request for one
// that the delegate allows loads here. The page's top reports wheel and
// touchpad pulls beyond it. Main thread only.
class WebKitWebEngine : public WebEngine {
public:
    // container: the GtkFixed the native view goes into (not owned).
    WebKitWebEngine(WebView& view, WebKitWebContext* context, GtkWidget* container);
    ~WebKitWebEngine() override;
    WebKitWebEngine(const WebKitWebEngine&) = delete;
    WebKitWebEngine& operator=(const WebKitWebEngine&) = delete;

    void load(const URLRequest& request) override;
    void reload() override;
    void stop() override;
    bool isLoading() const override;
    bool canGoBack() const override;
    bool canGoForward() const override;
    void goBack() override;
    void goForward() override;
    std::optional<URLRequest> request() const override;
    std::string title() const override;
    int statusCode() const override;

    void evaluate(const std::string& script, std::function<void(const std::string&)> result) override;
    void addDocumentStartScript(const std::string& script) override;

    bool activateElement(const std::string& text) override;
    bool selectText(const std::string& text) override;
    void openFromScript(const std::string& address) override;

    bool isNative() const override { return true; }
    // Shows the native view at the rectangle, or hides it; before it hides
    // the web view gets a snapshot of the page to draw in its place.
    void place(const Rect& windowRect, bool shown) override;
    WebView& view() const { return view_; }
    // The window's container goes: the native view leaves it and shows no more.
    void leaveContainer();
    // The snapshot asked before hiding (none when WebKit made none).
    void snapshotTaken(std::shared_ptr<CairoSurface> snapshot);
    // Ends the engine's place in the window's list when the engine goes.
    void setEnrolment(Registration enrolment) { enrolment_ = std::move(enrolment); }

    // What the page's wheel listener says: a pull of dy points at its top.
    static constexpr const char* kPullMessage = "hovraPull";
    // A burst of wheel pulls ends this long after the last one.
    static constexpr TimeInterval kPullBurstEnd = 0.25;
    // What the page's submit listener says: the form's fields as a form body.
    static constexpr const char* kFormMessage = "hovraFormSubmit";

private:
    // GObject signal handlers, with the engine as data.
    static int onDecidePolicy(GtkWidget*, WebKitPolicyDecision* decision, int type, void* engine);
    static void onLoadChanged(GtkWidget*, int event, void* engine);
    static int onLoadFailed(GtkWidget*, int event, const char* uri, void* error, void* engine);
    static void onTitleChanged(GObject*, void*, void* engine);
    static void onPull(WebKitUserContentManager*, void* value, void* engine);
    static void onFormSubmitted(WebKitUserContentManager*, void* value, void* engine);
    static GtkWidget* onCreate(GtkWidget*, void* action, void* engine);
    static int onContextMenu(GtkWidget*, void* menu, void* event, void* hit, void* engine);

    void decide(WebKitPolicyDecision* decision, int type);
    void loadChanged(int event);
    void loadFailed(const std::string& uri, const void* error);
    void pulled(double dy);
    void snapshotThenHide();
    void runScript(const std::string& script);

    WebView& view_;
    WebEngineClient& client_;
    WebKitUserContentManager* content_ = nullptr;
    GtkWidget* webView_ = nullptr;
    GtkWidget* container_;
    // The method and body of the last navigation allowed (WebKit tells neither later).
    std::string method_ = "GET";
    std::string body_;
    // The fields of the form the page submitted last, until its navigation
    // is decided: WebKit gives the decision no body.
    std::optional<std::string> submittedForm_;
    bool failed_ = false;
    bool shown_ = false;
    bool snapshotPending_ = false;
    Rect placed_;
    // Answers, script results and snapshots that come after the engine is
    // gone find this empty.
    std::shared_ptr<WebKitWebEngine*> self_;
    TimerEvent pullEnd_;
    Registration enrolment_;
};

}  // namespace hv
