#pragma once

#include <memory>

#include "Platform/UI/WebKitPage.h"
#include "Platform/UI/WebKitPageEvents.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GObject GObject;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitPolicyDecision WebKitPolicyDecision;

namespace hv {

// A WebKitGTK view in the window's GTK container. Every navigation
// (redirects and window.open included, both "other") is held as a WebKit
// policy decision until the events answer; a new window never opens. The
// page's wheel pulls at its top and its form submissions come back through
// script messages. Main thread only.
class WebKitGtkPage : public WebKitPage {
public:
    WebKitGtkPage(WebKitPageEvents& events, WebKitWebContext* context, GtkWidget* container);
    ~WebKitGtkPage() override;
    WebKitGtkPage(const WebKitGtkPage&) = delete;
    WebKitGtkPage& operator=(const WebKitGtkPage&) = delete;

    void load(const std::string& uri) override;
    void reload() override;
    void stop() override;
    bool isLoading() const override;
    bool canGoBack() const override;
    bool canGoForward() const override;
    void goBack() override;
    void goForward() override;
    std::string uri() const override;
    std::string title() const override;
    int statusCode() const override;

    void evaluate(const std::string& script, std::function<void(const std::string&)> result) override;
    void addDocumentStartScript(const std::string& script) override;

    void place(int x, int y, int width, int height, double zoom) override;
    void show() override;
    void hide() override;
    void takeSnapshot() override;
    void leaveContainer() override;

    WebKitPageEvents& events() const { return events_; }

    // What the page's wheel listener says: a pull of dy points at its top.
    static constexpr const char* kPullMessage = "hovraPull";
    // What the page's submit listener says: the form's fields as a form body.
    static constexpr const char* kFormMessage = "hovraFormSubmit";

private:
    // GObject signal handlers, with the page as data.
    static int onDecidePolicy(GtkWidget*, WebKitPolicyDecision* decision, int type, void* page);
    static void onLoadChanged(GtkWidget*, int event, void* page);
    static int onLoadFailed(GtkWidget*, int event, const char* uri, void* error, void* page);
    static void onTitleChanged(GObject*, void*, void* page);
    static void onPull(WebKitUserContentManager*, void* value, void* page);
    static void onFormSubmitted(WebKitUserContentManager*, void* value, void* page);
    static GtkWidget* onCreate(GtkWidget*, void* action, void* page);
    static int onContextMenu(GtkWidget*, void* menu, void* event, void* hit, void* page);

    void decide(WebKitPolicyDecision* decision, int type);

    WebKitPageEvents& events_;
    WebKitUserContentManager* content_ = nullptr;
    GtkWidget* webView_ = nullptr;
    GtkWidget* container_;
    // Answers, script results, snapshots and menu choices that come after
    // the page is gone find this empty.
    std::shared_ptr<WebKitGtkPage*> self_;
};

}  // namespace hv
