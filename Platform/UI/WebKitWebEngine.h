#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/TimerEvent.h"
#include "WebEngine.h"
#include "WebEngineClient.h"
#include "WebKitModule.h"

namespace hv {

class CairoSurface;
class WebView;

// A web view's pages drawn by WebKitGTK (a page of the web engine's module)
// in a native view inside the window's GTK container. Every navigation
// (redirects and window.open included, both "other") waits for the web
// view's delegate; a new window never opens: a request for one that the
// delegate allows loads here. The page's top reports wheel and touchpad
// pulls beyond it. Main thread only.
class WebKitWebEngine : public WebEngine, private WebKitPageEvents {
public:
    // container: the GtkFixed the native view goes into (not owned).
    WebKitWebEngine(WebView& view, WebKitModule& module, GtkWidget* container);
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
    // Shows the native view at the rectangle and zoom, or hides it; before
    // it hides the web view gets a snapshot of the page to draw in its place.
    void place(const Rect& windowRect, double zoom, bool shown) override;
    WebView& view() const { return view_; }
    // The window's container goes: the native view leaves it and shows no more.
    void leaveContainer();
    // Ends the engine's place in the window's list when the engine goes.
    void setEnrolment(Registration enrolment) { enrolment_ = std::move(enrolment); }

    // A burst of wheel pulls ends this long after the last one.
    static constexpr TimeInterval kPullBurstEnd = 0.25;

private:
    void decide(const Navigation& navigation, std::function<void(bool)> answer) override;
    void windowRequested(const std::string& uri) override;
    void loadStarted() override;
    void loadFinished() override;
    void loadFailed(const std::string& uri, Failure failure, const std::string& domain, int code) override;
    void titleChanged() override;
    void pulled(double dy) override;
    void formSubmitted(const std::string& fields) override;
    void snapshotTaken(cairo_surface_t* snapshot) override;
    std::vector<std::string> selectionMenuItems() override;
    void runMenuItem(const std::string& title) override;

    void runScript(const std::string& script);

    WebView& view_;
    WebEngineClient& client_;
    std::unique_ptr<WebKitPage> page_;
    bool inContainer_ = true;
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
    double zoom_ = 1;
    // Answers that come after the engine is gone find this empty.
    std::shared_ptr<WebKitWebEngine*> self_;
    TimerEvent pullEnd_;
    Registration enrolment_;
};

}  // namespace hv
