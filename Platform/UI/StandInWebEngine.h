#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/DeferEvent.h"
#include "Platform/Foundation/DelayedCalls.h"
#include "Platform/Net/URLConnection.h"
#include "StandInWebPage.h"
#include "WebEngine.h"
#include "WebEngineClient.h"

namespace hv {

// The web view's pages without a display: each load asks the client's
// decision, then fetches the request with URLConnection (a redirect asks
// again, as "other") or reads a file: address's file, reads the HTML and
// keeps a history to move back and forward in; cookies live in the shared
// HTTPCookieStorage. A page longer than kLargestPage fails its load. Scripts
// are not run; the ones the program asks (WebView's
// constants) are answered from the page, any other answers "". Results
// come on the next turn of the main loop. Main thread only.
class StandInWebEngine : public WebEngine {
public:
    explicit StandInWebEngine(WebEngineClient& client);
    ~StandInWebEngine() override;

    void load(const URLRequest& request) override { navigate(request, WebNavigationType::Other, std::nullopt); }
    // A request with its navigation type and, for a move in the history,
    // the entry it shows.
    void navigate(const URLRequest& request, WebNavigationType type, std::optional<size_t> historyIndex);
    void reload() override;
    void stop() override;
    bool isLoading() const override { return loading_.has_value(); }
    bool canGoBack() const override { return current_ > 0; }
    bool canGoForward() const override { return current_ + 1 < history_.size(); }
    void goBack() override;
    void goForward() override;
    std::optional<URLRequest> request() const override;
    std::string title() const override { return page_.title(); }
    int statusCode() const override { return statusCode_; }

    void evaluate(const std::string& script, std::function<void(const std::string&)> result) override;
    void addDocumentStartScript(const std::string&) override {}

    bool activateElement(const std::string& text) override;
    bool selectText(const std::string& text) override;
    void openFromScript(const std::string& address) override;

    // Redirects one load follows at most before it fails.
    static constexpr int kMostRedirects = 20;
    // The longest page read: a page's HTML is far shorter, and a longer one
    // (or one without end) fails its load rather than fill the memory.
    static constexpr uint64_t kLargestPage = 4 * 1024 * 1024;

private:
    class Loader;
    struct Load {
        URLRequest request;
        std::optional<size_t> historyIndex;
        int redirects = 0;
    };
    // What a script's text asks of the page.
    std::string answer(const std::string& script) const;
    void start(Load load, bool announce);
    // The file a file: load names, read on the next turn as a fetch would
    // arrive.
    void readFile();
    // The request as sent: the shared store's cookies for its address, the
    // page's bound.
    static URLRequest sent(URLRequest request);
    void redirected(const URLRequest& next);
    void followRedirect(const URLRequest& next);
    void finished(const std::string& body);
    void failed(const Error& error);
    void endLoad();
    std::optional<URLRequest> resolved(const std::string& reference) const;
    URLRequest formRequest(const StandInWebPage::Form& form) const;

    WebEngineClient& client_;
    // Held by each decision's answer, which does nothing once the engine is gone.
    std::shared_ptr<StandInWebEngine*> self_;
    std::vector<URLRequest> history_;
    size_t current_ = 0;
    StandInWebPage page_;
    int statusCode_ = 0;
    // The status of the response being read.
    int arrivingStatusCode_ = 0;
    std::string selection_;
    std::optional<Load> loading_;
    // Where the response being read redirects to.
    std::optional<URLRequest> pendingRedirect_;
    std::shared_ptr<URLConnection> connection_;
    std::shared_ptr<Loader> loader_;
    DeferEvent fileRead_;
    DelayedCalls scriptResults_;
};

}  // namespace hv
