/*
 * Loads pages through URLConnection or from a file and keeps the last one read, along with its
 * history. A navigation first asks the client; a yes runs start, the connection's events come back
 * through the Loader, and finished or failed closes the load. The connection does not follow a
 * redirect itself: the new address waits in pendingRedirect_ until the redirect's own response
 * ends, and then gets a decision of its own. The page, its status and the history change only when
 * a load finishes, so a failed or stopped one leaves them as they were.
 */
#include "StandInWebEngine.h"

#include <cerrno>

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PercentEscaping.h"
#include "Platform/Net/HTTPCookieStorage.h"
#include "Platform/Net/URLError.h"
#include "Platform/Storage/FileSystem.h"
#include "WebView.h"

namespace hv {

namespace {

std::string standInJoined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += (out.empty() ? "" : "\n") + line;
    return out;
}

}  // namespace

// The connection's delegate: hands the load's events to the engine while
// it still wants them.
class StandInWebEngine::Loader : public URLConnectionDelegate {
public:
    explicit Loader(StandInWebEngine& engine) : engine_(&engine) {}
    // The pointer does not keep the engine alive, so detach has to run before the engine lets go
    // of the loader; events after that find null and change nothing in it.
    void detach() { engine_ = nullptr; }

    // Returning no request keeps the connection from going on to the new address. The cookies are
    // stored first, so sent() finds those of the redirecting answer when it builds the next
    // request.
    std::optional<URLRequest> willSendRequest(URLConnection&, const URLRequest& request,
                                              const URLResponse& response) override {
        HTTPCookieStorage::shared().setCookiesFromResponse(response);
        if (engine_) engine_->redirected(request);
        return std::nullopt;
    }
    void didReceiveResponse(URLConnection&, const URLResponse& response) override {
        HTTPCookieStorage::shared().setCookiesFromResponse(response);
        if (engine_) engine_->arrivingStatusCode_ = response.statusCode();
    }
    void didReceiveData(URLConnection&, const std::vector<uint8_t>& data) override {
        body_.append(data.begin(), data.end());
    }
    void didFinishLoading(URLConnection&) override {
        if (engine_) engine_->finished(body_);
    }
    void didFailWithError(URLConnection&, const ErrorPtr& error) override {
        if (engine_) engine_->failed(*error);
    }

private:
    StandInWebEngine* engine_;
    std::string body_;
};

StandInWebEngine::StandInWebEngine(WebEngineClient& client)
    : client_(client), self_(std::make_shared<StandInWebEngine*>(this)), fileRead_([this] { readFile(); }) {}

// detach comes before cancel, so nothing the connection does while being cancelled can call into
// an engine being destroyed.
StandInWebEngine::~StandInWebEngine() {
    if (loader_) loader_->detach();
    if (connection_) connection_->cancel();
}

// Until the client says yes, the current load and page stay untouched, and a refusal ends here
// without a didFail. The answer may come late, so the request is captured by value and the engine
// through a weak pointer.
void StandInWebEngine::navigate(const URLRequest& request, WebNavigationType type,
                                std::optional<size_t> historyIndex) {
    std::weak_ptr<StandInWebEngine*> self = self_;
    client_.decidePolicy(request, type,
                         std::make_shared<WebPolicyDecision>([self, request, historyIndex](bool load) {
                             auto engine = self.lock();
                             if (engine && load) (*engine)->start({request, historyIndex, 0}, true);
                         }));
}

// current_ goes along so that finished() replaces the entry instead of adding one. During a first
// load the history is still empty: index 0 then fails the check there, and the page is appended.
void StandInWebEngine::reload() {
    auto shown = request();
    if (!shown) return;
    bool posted = shown->HTTPMethod() == "POST";
    navigate(*shown, posted ? WebNavigationType::FormResubmitted : WebNavigationType::Reload, current_);
}

void StandInWebEngine::stop() {
    if (!loading_) return;
    // Read out now because endLoad clears loading_. By the time didFail runs, isLoading() is
    // already false.
    std::string url = loading_->request.url().absoluteString();
    endLoad();
    client_.didFail(*URLError::make(URLError::Cancelled, url));
}

void StandInWebEngine::goBack() {
    if (canGoBack()) navigate(history_[current_ - 1], WebNavigationType::BackForward, current_ - 1);
}

void StandInWebEngine::goForward() {
    if (canGoForward()) navigate(history_[current_ + 1], WebNavigationType::BackForward, current_ + 1);
}

std::optional<URLRequest> StandInWebEngine::request() const {
    if (loading_) return loading_->request;
    if (history_.empty()) return std::nullopt;
    return history_[current_];
}

void StandInWebEngine::evaluate(const std::string& script, std::function<void(const std::string&)> result) {
    if (!result) return;
    // The answer is taken from the page now and handed over later, so a page finishing in between
    // does not change it.
    std::string text = answer(script);
    scriptResults_.perform("script", 0, [result = std::move(result), text] { result(text); });
}

std::string StandInWebEngine::answer(const std::string& script) const {
    if (script == WebView::kTitleScript) return page_.title();
    if (script == WebView::kSelectionScript) return selection_;
    if (script == WebView::kBodyTextScript) return page_.bodyText();
    if (script == WebView::kFormCountScript) return std::to_string(page_.forms().size());
    if (script == WebView::kTouchIconsScript) return standInJoined(page_.touchIcons());
    return {};
}

// Links are tried before forms, so a text that both carry follows the link. True means only that
// an element was found, even if its address does not resolve or the client refuses the load.
bool StandInWebEngine::activateElement(const std::string& text) {
    if (const auto* link = page_.linkWithText(text)) {
        if (auto target = resolved(link->href)) navigate(*target, WebNavigationType::LinkClicked, std::nullopt);
        return true;
    }
    if (const auto* form = page_.formWithSubmit(text)) {
        navigate(formRequest(*form), WebNavigationType::FormSubmitted, std::nullopt);
        return true;
    }
    return false;
}

bool StandInWebEngine::selectText(const std::string& text) {
    // The body text is folded, so a text with a line break or a double space in it is not found.
    if (text.empty() || page_.bodyText().find(text) == std::string::npos) return false;
    selection_ = text;
    return true;
}

void StandInWebEngine::openFromScript(const std::string& address) {
    if (auto target = resolved(address)) navigate(*target, WebNavigationType::Other, std::nullopt);
}

std::optional<URLRequest> StandInWebEngine::resolved(const std::string& reference) const {
    auto shown = request();
    auto url = shown ? URL::create(reference, shown->url()) : URL::create(reference);
    if (!url) url = URL::create(reference);
    if (!url) return std::nullopt;
    return URLRequest(*url);
}

URLRequest StandInWebEngine::formRequest(const StandInWebPage::Form& form) const {
    std::string pairs;
    for (const auto& [name, value] : form.fields)
        pairs += (pairs.empty() ? "" : "&") + percentEscapedFormField(name) + "=" + percentEscapedFormField(value);
    auto target = resolved(form.action);
    // An action that does not resolve falls back to request(). That has a value here: forms come
    // from a finished page, and finishing has put an entry in the history.
    URLRequest request = target ? *target : *this->request();
    if (form.method == "POST") {
        request.setHTTPMethod("POST");
        request.setHTTPBody(pairs);
        request.setValue("application/x-www-form-urlencoded", "Content-Type");
        return request;
    }
    // The fields replace the query and fragment of the action: an address ending in /find?x=1#top
    // with the field q=a comes to end in /find?q=a.
    std::string address = request.url().absoluteString();
    address = address.substr(0, address.find_first_of("?#")) + "?" + pairs;
    if (auto url = URL::create(address)) request.setURL(*url);
    return request;
}

// announce is false only when a redirect goes on: to the client that is still the same load, so it
// gets neither a cancel nor a second didStart.
void StandInWebEngine::start(Load load, bool announce) {
    // A load taken over ends as one stopped.
    if (announce) stop();
    endLoad();
    if (load.request.url().scheme() == "file") {
        loading_ = std::move(load);
        if (announce) client_.didStart();
        fileRead_.schedule();
        return;
    }
    loader_ = std::make_shared<Loader>(*this);
    // Only the connection gets the request with the cookies and the bound. loading_, and later the
    // history, keep it without them, so a reload looks its cookies up afresh.
    connection_ = URLConnection::create(sent(load.request), loader_);
    loading_ = std::move(load);
    if (announce) client_.didStart();
    if (!connection_) {
        std::string url = loading_->request.url().absoluteString();
        endLoad();
        client_.didFail(*URLError::make(URLError::UnsupportedURL, url));
    }
}

void StandInWebEngine::readFile() {
    if (!loading_) return;
    std::string path = percentDecoded(loading_->request.url().path());
    std::optional<std::vector<uint8_t>> body = FileSystem::readFile(path);
    if (!body) return failed(*Error::make("NSPOSIXErrorDomain", ENOENT, "No such file: " + path));
    // A file has no HTTP status; without this, finished() would take over one left by an earlier
    // response.
    arrivingStatusCode_ = 0;
    finished(std::string(body->begin(), body->end()));
}

URLRequest StandInWebEngine::sent(URLRequest request) {
    if (auto field = HTTPCookieStorage::shared().cookieFieldForURL(request.url())) request.setValue(*field, "Cookie");
    request.setMaximumBodyLength(kLargestPage);
    return request;
}

void StandInWebEngine::redirected(const URLRequest& next) {
    // The connection delivers the redirect's own response next; the
    // decision on the new address is taken from there.
    pendingRedirect_ = next;
}

void StandInWebEngine::finished(const std::string& body) {
    if (pendingRedirect_) {
        URLRequest next = *pendingRedirect_;
        pendingRedirect_.reset();
        followRedirect(next);
        return;
    }
    Load done = std::move(*loading_);
    endLoad();
    // A reload or a move in the history rewrites its own entry, with the address a redirect led
    // to, and keeps the others. Other loads drop what lies ahead: with A, B, C and current_ 1,
    // loading D leaves A, B, D and current_ 2. The size is checked because the history may have
    // been cut while the decision was open.
    if (done.historyIndex && *done.historyIndex < history_.size()) {
        current_ = *done.historyIndex;
        history_[current_] = done.request;
    } else {
        if (!history_.empty()) history_.erase(history_.begin() + current_ + 1, history_.end());
        history_.push_back(done.request);
        current_ = history_.size() - 1;
    }
    page_ = StandInWebPage(body);
    statusCode_ = arrivingStatusCode_;
    selection_.clear();
    client_.titleChanged();
    client_.didFinish();
}

void StandInWebEngine::followRedirect(const URLRequest& next) {
    // The count travels along in the Load, so the twentieth redirect is still followed and the
    // twenty-first fails.
    if (++loading_->redirects > kMostRedirects) {
        std::string url = next.url().absoluteString();
        endLoad();
        client_.didFail(*URLError::make(URLError::HTTPTooManyRedirects, url));
        return;
    }
    Load load{next, loading_->historyIndex, loading_->redirects};
    endLoad();
    // The load goes on while the decision is open: it shows as loading.
    loading_ = load;
    std::weak_ptr<StandInWebEngine*> self = self_;
    client_.decidePolicy(next, WebNavigationType::Other,
                         std::make_shared<WebPolicyDecision>([self, load](bool go) {
                             auto engine = self.lock();
                             if (!engine) return;
                             StandInWebEngine& me = **engine;
                             // The load may have been stopped, or replaced by one for another
                             // address, while the decision was open; the late answer is then
                             // dropped.
                             if (!me.loading_ || me.loading_->request.url() != load.request.url()) return;
                             if (go) {
                                 me.start(load, false);
                                 return;
                             }
                             // Unlike a refusal in navigate(), this one ends a load the client has
                             // seen start, so it must be told.
                             me.endLoad();
                             me.client_.didFail(Error(WebView::kFrameErrorDomain, WebView::kFrameLoadInterrupted));
                         }));
}

void StandInWebEngine::failed(const Error& error) {
    endLoad();
    client_.didFail(error);
}

// Makes the engine idle without a word to the client, which is left to the caller. It also works
// with no load in progress.
void StandInWebEngine::endLoad() {
    fileRead_.cancel();
    if (loader_) loader_->detach();
    loader_.reset();
    if (connection_) connection_->cancel();
    connection_.reset();
    loading_.reset();
    pendingRedirect_.reset();
}

}  // namespace hv
