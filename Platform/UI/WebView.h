#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Registration.h"
#include "Platform/Net/URLRequest.h"
#include "View.h"
#include "WebEngineClient.h"
#include "WebViewDelegate.h"

namespace hv {

class CairoSurface;
class ScrollView;
class WebEngine;

// A view showing web pages (UIWebView). In a window on a desktop the page
// is drawn by WebKitGTK in a native view placed over the toolkit's drawing
// at this view's window rectangle; headless (and before a window host
// shows the window) a stand-in loads pages with URLConnection and answers
// the scripts the program asks. Either way the delegate decides every
// load, and hears its start, end and failure, on the main loop.
//
// The page lies at the top of scrollView()'s content, so what a screen
// adds above the content (a URL bar, a pull-to-refresh header) shows when
// the page is pulled down, and the scroll view's delegate hears the pull:
// from a finger's drag, and in the window from the wheel or touchpad at
// the page's top, a burst of which counts as one drag. Main thread only.
class WebView : public View {
public:
    // The scripts the stand-in answers from its page, as the native view
    // answers them from its document.
    static constexpr const char* kTitleScript = "document.title";
    static constexpr const char* kSelectionScript = "window.getSelection().toString()";
    static constexpr const char* kBodyTextScript = "document.body.innerText";
    static constexpr const char* kFormCountScript = "document.forms.length";
    // The "href" of every link whose "rel" holds "apple-touch-icon", one a line.
    static constexpr const char* kTouchIconsScript =
        "Array.prototype.map.call(document.querySelectorAll('link[rel*=\"apple-touch-icon\"]'),"
        " function (l) { return l.getAttribute('href'); }).join('\\n')";

    // A load another one took over (a refused redirect, a navigation the
    // delegate ignored) fails with this code of the frame's domain.
    static constexpr const char* kFrameErrorDomain = "WebKitErrorDomain";
    static constexpr int kFrameLoadInterrupted = 102;
    static bool isFrameLoadInterrupted(const Error& error) {
        return error.domain() == kFrameErrorDomain && error.code() == kFrameLoadInterrupted;
    }

    explicit WebView(const Rect& frame = {});
    ~WebView() override;
    std::string className() const override { return "WebView"; }
    // The address, the title and "loading" while a load runs.
    std::string dumpedState() const override;

    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // Asks the delegate, then loads; what a load replaces is stopped.
    void loadRequest(const URLRequest& request);
    void reload();
    void stopLoading();
    bool isLoading() const;
    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();
    // The request shown or being loaded (the last redirect's); none before
    // the first load.
    std::optional<URLRequest> request() const;
    std::string title() const;
    // A page is called by its title, as a screen reader names a document,
    // unless a label is set.
    std::string accessibilityLabel() const override;
    // The HTTP status the page shown came with (500 for a server's error
    // page, which shows like any page); 0 when there is none.
    int statusCode() const;

    // The scroll view holding the page; screens put views above its
    // content and follow its drags through its delegate.
    ScrollView& scrollView() const { return *scrollView_; }

    // Runs the script in the page; the result (as text, empty for none or
    // an error) comes on a later turn of the main loop, never once this
    // view is gone.
    using ScriptResult = std::function<void(const std::string& result)>;
    void evaluateScript(const std::string& script, ScriptResult result);
    // A script run in every page as its document starts, before the page's own.
    void addDocumentStartScript(const std::string& script);
    // Every script evaluated or added, in order.
    const std::vector<std::string>& scripts() const { return scripts_; }
    // Every navigation the delegate was asked about, in order.
    struct Navigation {
        std::string url;
        WebNavigationType type;
        bool operator==(const Navigation&) const = default;
    };
    const std::vector<Navigation>& navigations() const { return navigations_; }

    // Person-like actions for the driver. Clicks the link, or the submit
    // button of a form, whose text is given; false when the page has none.
    bool activateElement(const std::string& text);
    // Selects the text's first occurrence in the page; the selection menu
    // then offers "Copy" and MenuController's custom items.
    bool selectText(const std::string& text);
    std::vector<std::string> selectionMenuTitles() const;
    // Runs the selection menu's item, as choosing it in the menu would.
    bool chooseSelectionMenuItem(const std::string& title);
    // What a page's script does with window.open(address): a request of
    // type Other reaches the delegate; no second window opens.
    void openFromScript(const std::string& address);

    // The engine's reports, also used by the engines' tests.
    WebEngineClient& engineClient() { return client_; }

    // The window host puts the native view in (and takes it out of) the
    // window while it shows; without one, views made from then on use the
    // stand-in.
    using NativeEngineMaker = std::function<std::unique_ptr<WebEngine>(WebView&)>;
    [[nodiscard]] static Registration setNativeEngineMaker(NativeEngineMaker maker);
    // Whether the page is drawn by the native view (else by the stand-in).
    bool isNative() const;
    // Where the native view belongs in the window (the page's part of this
    // view, below what is pulled down above it), and whether it may show
    // there: the view is shown in a window, untransformed, not animating,
    // and nothing is drawn over that rectangle. Otherwise the toolkit draws
    // the last snapshot of the page.
    Rect pageRectInWindow() const;
    bool nativeMayShow() const;
    void setSnapshot(std::shared_ptr<CairoSurface> snapshot);

    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;
    void layoutSubviews() override;

private:
    class Client : public WebEngineClient {
    public:
        explicit Client(WebView& view) : view_(view) {}
        void decidePolicy(const URLRequest& request, WebNavigationType type,
                          std::shared_ptr<WebPolicyDecision> decision) override;
        void didStart() override;
        void didFinish() override;
        void didFail(const Error& error) override;
        void titleChanged() override;
        void pulled(double dy, bool ended) override;

    private:
        WebView& view_;
    };

    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    // The part of the bounds the page takes: below what is pulled down.
    Rect pageRectInView() const;
    void copySelection();
    std::unique_ptr<WebEngine> makeEngine();

    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<ScrollView> scrollView_;
    Client client_{*this};
    std::unique_ptr<WebEngine> engine_;
    std::vector<std::string> scripts_;
    std::vector<Navigation> navigations_;
    std::shared_ptr<CairoSurface> snapshot_;
    // What the driver selected in the page shown now.
    std::string selection_;
};

}  // namespace hv
