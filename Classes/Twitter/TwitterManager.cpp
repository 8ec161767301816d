/*
 * Holds the Twitter session, sends its requests and turns the replies into tweet records. Logging
 * in creates an engine and logging out drops it; getTimeline and tweet use the engine only while
 * loggedInOk_ is set. Each request sent is noted in pendingRequests_ with its kind, and the
 * engine's callbacks take it out again and stop the indicators. Links found in a timeline page
 * wait in linksNotChecked_, move to linksToCheck_ when they are queued for checking, and reach the
 * page once the checker answers. The consumer key has to be set before an engine is made.
 */
#include "TwitterManager.h"

#include "Classes/Twitter/Libraries/SAOAuthTwitterEngine/SA_OAuthTwitterController.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/sharing/LinkCheckServices.h"
#include "Classes/sharing/WebsiteController.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/NavigationController.h"

namespace hv {

namespace {

struct OAuthConsumer {
    std::string key;
    std::string secret;
};

// Allocated once and never freed, so it can still be used while other static objects are destroyed
// at exit.
OAuthConsumer& oauthConsumer() {
    static auto* shared = new OAuthConsumer();
    return *shared;
}

// The statuses' "created_at", as the service writes it in every locale.
const DateFormatter& twitterDateParser() {
    static const auto* parser = [] {
        auto* made = new DateFormatter("EEE MMM dd HH:mm:ss ZZZ yyy", "en_US", "UTC");
        made->setLenient(true);
        return made;
    }();
    return *parser;
}

std::string managerText(const char* english) { return StringTable::text(english, english); }

void logMissingUIDelegate(const char* operation) { HVLog("TwitterManager.%s: no UI delegate", operation); }

// The key of both link maps. The checker's answer and getUpdatedEntryWithLink find a record only
// because they derive the key from the same id.
int64_t tweetKey(const LinkData& record) { return record.theId().longLongValue(); }

// The first link of the status's entities: "expanded_url", else "url".
std::optional<URL> firstStatusLink(const Value& status) {
    Value urls = arrayForKey(dictionaryForKey(status, "entities"), "urls");
    if (urls.count() == 0) return std::nullopt;
    if (urls.count() > 1)
        HVLog("Found more than one link, only first one is handled; here are all of them: %s",
              logSafe(urls.description()).c_str());
    Value first = urls.objectAtIndex(0);
    std::string link = stringForKey(first, "expanded_url").string();
    if (link.empty()) link = stringForKey(first, "url").string();
    return URL::create(link);
}

// A missing or unreadable date is logged and gives no value; the tweet itself is kept, without a
// date.
std::optional<TimeInterval> statusDate(const Value& status) {
    Value created = status["created_at"];
    std::string written = created ? created.description() : std::string();
    std::optional<TimeInterval> date = twitterDateParser().dateFromString(written);
    if (!date) HVLog("Error parsing twitter date '%s': not a date of the service", logSafe(written).c_str());
    return date;
}

// Without a "user" dictionary the record's author and picture stay as they were.
void readStatusAuthor(const Value& status, LinkDataTwitter& record) {
    Value user = dictionaryForKey(status, "user");
    if (!user) return;
    record.setAuthor(stringForKey(user, "name").string());
    record.setAuthorPicture(stringForKey(user, "profile_image_url").string());
}

}  // namespace

TwitterManager::~TwitterManager() = default;

const std::shared_ptr<TwitterManager>& TwitterManager::getInstance() {
    // The manager has to be owned by a shared_ptr, because it hands out weak_from_this() to the
    // engine, the log-in page and the link checker. The pointer itself is never freed, so the
    // manager lives until the program ends.
    static const auto* instance = new std::shared_ptr<TwitterManager>(std::make_shared<TwitterManager>());
    return *instance;
}

void TwitterManager::setOAuthKey(std::string key, std::string secret) {
    // Kept outside the manager and copied into an engine in makeEngine. A key set later therefore
    // reaches the next engine, not the present one.
    oauthConsumer() = {std::move(key), std::move(secret)};
}

// Tells the stored automatic log-in flag, not whether a session is open: after an automatic log-in
// that failed, this is still true while loggedInOk_ is false.
bool TwitterManager::isEnabled() { return getInstance()->getAutoLoginState(); }

// --- The log-in.

void TwitterManager::makeEngine() {
    // Requests of an earlier engine are given up first, which also ends the indicators they had
    // started.
    dropEngine();
    twitterEngine_ = std::make_shared<SA_OAuthTwitterEngine>(weak_from_this());
    twitterEngine_->setConsumerKey(oauthConsumer().key);
    twitterEngine_->setConsumerSecret(oauthConsumer().secret);
}

// With no request pending the indicators are left alone. Otherwise the cleared map makes
// statusesReceived and connectionFinished ignore a late reply to one of the old requests.
void TwitterManager::dropEngine() {
    twitterEngine_.reset();
    if (pendingRequests_.empty()) return;
    // The requests went with the engine: nothing is loading any more.
    pendingRequests_.clear();
    if (TwitterUIProtocol* ui = uiDelegate()) {
        ui->stopNetworkActivity();
        ui->stopProgress();
    }
}

// Does nothing when a session is open or the stored flag is off, so it may be called each time a
// page loads. On failure the stored flag stays on and the new engine stays in place, but
// loggedInOk_ remains false, which keeps requests from being sent.
void TwitterManager::doAutoLoginIfNecessary() {
    if (loggedInOk_ || !getAutoLoginState()) return;
    makeEngine();
    // A page would not be shown: asking only whether one is needed spares
    // the request-token exchange.
    if (SA_OAuthTwitterController::credentialEntryRequiredWithTwitterEngine(*twitterEngine_)) {
        HVLog("Failed to automatically log in");
        return;
    }
    loggedInOk_ = true;
    if (TwitterUIProtocol* ui = uiDelegate())
        ui->updateLoginState(true);
    else
        logMissingUIDelegate("doAutoLoginIfNecessary");
}

void TwitterManager::logIn() {
    if (loggedInOk_) {
        TwitterUIProtocol* ui = uiDelegate();
        if (!ui) return logMissingUIDelegate("logIn");
        ui->updateLoginState(true);
        ui->showInfo(StringTable::text("LOGIN", "Log In"), managerText("You are already logged in."));
        updateAutoLoginState(true);
        return;
    }
    makeEngine();
    // A page means that the user still has to authorise. The log-in is then open until one of the
    // three OAuthTwitterController callbacks below reports the outcome, so neither loggedInOk_ nor
    // the stored flag is set here.
    if (std::shared_ptr<SA_OAuthTwitterController> page =
            SA_OAuthTwitterController::controllerToEnterCredentialsWithTwitterEngine(twitterEngine_, weak_from_this())) {
        if (TwitterUIProtocol* ui = uiDelegate())
            ui->showLoginWebView(page);
        else
            logMissingUIDelegate("logIn");
        return;
    }
    // No page was needed: the credentials the engine already has are enough, and the log-in is
    // complete.
    loggedInOk_ = true;
    updateAutoLoginState(true);
    TwitterUIProtocol* ui = uiDelegate();
    if (!ui) return logMissingUIDelegate("logIn");
    ui->updateLoginState(true);
    ui->showInfo(StringTable::text("LOGIN", "Log In"), managerText("You logged in during a previous session"));
}

void TwitterManager::logOut() {
    if (loggedInOk_) {
        // The token is cleared through the engine, so this has to come before dropEngine resets
        // it.
        twitterEngine_->clearAccessToken();
        dropEngine();
        loggedInOk_ = false;
        updateAutoLoginState(false);
        if (TwitterUIProtocol* ui = uiDelegate())
            ui->updateLoginState(false);
        else
            logMissingUIDelegate("logOut");
        return;
    }
    // Cleared even without a session, because the flag may still be on from an automatic log-in
    // that failed.
    updateAutoLoginState(false);
    TwitterUIProtocol* ui = uiDelegate();
    if (!ui) return logMissingUIDelegate("logOut");
    ui->updateLoginState(false);
    ui->showInfo(managerText("Log Out"), managerText("You are already logged out."));
}

void TwitterManager::updateLoginState() {
    if (TwitterUIProtocol* ui = uiDelegate())
        ui->updateLoginState(isLoggedIn());
    else
        logMissingUIDelegate("updateLoginState");
}

bool TwitterManager::getAutoLoginState() {
    if (TwitterStorageProtocol* storage = storageDelegate()) return storage->retrieveAutoLogin();
    HVLog("TwitterManager.getAutoLoginState: no storage delegate");
    return false;
}

// Stores first and tells the UI second, so that a listener that asks isEnabled() in response
// already reads the new value. Without a storage delegate the flag is not kept, yet the UI is
// still told.
void TwitterManager::updateAutoLoginState(bool autoLogin) {
    if (TwitterStorageProtocol* storage = storageDelegate())
        storage->storeAutoLogin(autoLogin);
    else
        HVLog("TwitterManager.updateAutoLoginState: no storage delegate");
    if (TwitterUIProtocol* ui = uiDelegate())
        ui->updateAutoLoginState(autoLogin);
    else
        logMissingUIDelegate("updateAutoLoginState");
}

void TwitterManager::OAuthTwitterControllerAuthenticatedWithUsername(SA_OAuthTwitterController&,
                                                                    const std::string&) {
    // The session and the stored flag are both set before the UI hears of it, since
    // updateLoginState passes on the current state.
    loggedInOk_ = true;
    updateAutoLoginState(true);
    // The set-up page under the PIN page shows the new state at once.
    updateLoginState();
}

void TwitterManager::OAuthTwitterControllerFailed(SA_OAuthTwitterController&) {
    loggedInOk_ = false;
    updateAutoLoginState(false);
    if (TwitterUIProtocol* ui = uiDelegate())
        ui->showInfo(StringTable::text("ERROR", "Error"), managerText("You failed to log in!"));
    else
        logMissingUIDelegate("OAuthTwitterControllerFailed");
}

// Ends like a failure, with the session closed and the stored flag off, but shows no message
// because the user chose to stop.
void TwitterManager::OAuthTwitterControllerCanceled(SA_OAuthTwitterController&) {
    HVLog("Authentication Canceled.");
    loggedInOk_ = false;
    updateAutoLoginState(false);
}

// The user name is ignored here and when storing: the storage delegate is asked for a token
// without being told whose it is.
std::optional<std::string> TwitterManager::cachedTwitterOAuthDataForUsername(const std::string&) {
    if (TwitterStorageProtocol* storage = storageDelegate()) return storage->retrieveAccessToken();
    HVLog("TwitterManager.cachedTwitterOAuthDataForUsername: no storage delegate");
    return std::nullopt;
}

void TwitterManager::storeCachedTwitterOAuthData(const std::string& data, const std::string&) {
    if (TwitterStorageProtocol* storage = storageDelegate())
        storage->storeAccessToken(data);
    else
        HVLog("storeCachedTwitterOAuthData: no storage delegate!");
}

// --- The timeline and tweets.

void TwitterManager::getTimeline(int count, int page) {
    TwitterUIProtocol* ui = uiDelegate();
    if (!loggedInOk_) {
        if (!ui) return logMissingUIDelegate("getTimeline");
        ui->showInfo(managerText("Timeline"), managerText("You are not logged in."));
        // Nothing will arrive: the page stops waiting.
        ui->stopProgress();
        return;
    }
    if (ui)
        ui->startNetworkActivity();
    else
        logMissingUIDelegate("getTimeline");
    // The first page starts the timeline over, so the links of the earlier one are forgotten;
    // later pages add to the map. An answer that arrives for a forgotten link is logged and
    // dropped in getLinkCheckResult.
    if (page == 1) linksToCheck_.clear();
    // The engine takes the page before the count, the reverse of this method's own order.
    send(twitterEngine_->getFollowedTimelineSinceID(0, page, count), RequestKind::Timeline);
}

void TwitterManager::tweet(const std::string& message) {
    TwitterUIProtocol* ui = uiDelegate();
    if (!loggedInOk_) {
        if (ui)
            ui->showInfo(managerText("Tweet"), managerText("You are not logged in."));
        else
            logMissingUIDelegate("tweet");
        return;
    }
    if (ui)
        ui->startNetworkActivity();
    else
        logMissingUIDelegate("tweet");
    send(twitterEngine_->sendUpdate(message), RequestKind::Tweet);
}

// The identifier is how the callbacks recognise the request and its kind. Without one no callback
// can follow, so the failure is reported at once, which also stops the network indicator that the
// caller started.
void TwitterManager::send(const std::optional<std::string>& identifier, RequestKind kind) {
    if (identifier) {
        pendingRequests_[*identifier] = kind;
        return;
    }
    HVLog("TwitterManager: the request to Twitter could not be sent");
    tellRequestFailed();
}

void TwitterManager::tellRequestFailed() {
    TwitterUIProtocol* ui = uiDelegate();
    if (!ui) return logMissingUIDelegate("requestFailed");
    ui->stopProgress();
    ui->stopNetworkActivity();
    // Titled in the program's own words, as its message is, whatever the
    // server calls an error.
    ui->showInfo(managerText("Error"), managerText("A request to Twitter failed!"));
}

// Only logs. The request stays pending until its statuses arrive or the connection finishes.
void TwitterManager::requestSucceeded(const std::string& connectionIdentifier) {
    HVLog("My request %s succeeded at %.0f", connectionIdentifier.c_str(), Clock::shared().now());
}

void TwitterManager::requestFailed(const std::string& connectionIdentifier, const ErrorPtr& error) {
    // The temporary string from logSafe lives until the whole call has ended, so its c_str() is
    // valid while it is logged. A null error is written as "(null)".
    HVLog("My request %s failed at %.0f with error: %s", connectionIdentifier.c_str(), Clock::shared().now(),
          error ? logSafe(error->description()).c_str() : "(null)");
    // Removed before the UI is told, so that a connectionFinished for the same request finds
    // nothing and does not stop the indicators a second time.
    pendingRequests_.erase(connectionIdentifier);
    tellRequestFailed();
}

void TwitterManager::statusesReceived(const Value& statuses, const std::string& connectionIdentifier) {
    HVLog("Received %zu tweets for request: %s", statuses.count(), connectionIdentifier.c_str());
    auto request = pendingRequests_.find(connectionIdentifier);
    if (request == pendingRequests_.end()) return;
    // Copied out first, because erasing the entry makes the iterator invalid.
    RequestKind kind = request->second;
    pendingRequests_.erase(request);
    // A tweet's echo is no page of the timeline.
    Tweets page = kind == RequestKind::Timeline ? tweetsOfPage(statuses) : Tweets();
    // A page with tweets goes to updateTimeline. A timeline reply that yields none has nothing to
    // show, so the waiting is ended explicitly. The reply to a posted tweet only stops the network
    // indicator, as tweet() started no more than that.
    if (TwitterUIProtocol* ui = uiDelegate()) {
        ui->stopNetworkActivity();
        if (!page.empty())
            ui->updateTimeline(page);
        else if (kind == RequestKind::Timeline)
            ui->stopProgress();
    } else {
        logMissingUIDelegate("statusesReceived");
    }
    // Comes after updateTimeline, so the UI has the records before their links are queued for
    // checking.
    checkLinksNotChecked();
}

// A request whose statuses were already received, or which failed, is no longer in the map, and
// this returns without touching the indicators.
void TwitterManager::connectionFinished(const std::string& connectionIdentifier) {
    auto request = pendingRequests_.find(connectionIdentifier);
    if (request == pendingRequests_.end()) return;
    // It ended without statuses (the reply was no list): nothing more comes.
    RequestKind kind = request->second;
    pendingRequests_.erase(request);
    TwitterUIProtocol* ui = uiDelegate();
    if (!ui) return logMissingUIDelegate("connectionFinished");
    ui->stopNetworkActivity();
    if (kind == RequestKind::Timeline) ui->stopProgress();
}

// Keeps the order of the reply and leaves out elements that give no record, so a page can be
// shorter than the list received.
TwitterManager::Tweets TwitterManager::tweetsOfPage(const Value& statuses) {
    Tweets page;
    for (const Value& status : statuses.items())
        if (std::shared_ptr<LinkDataTwitter> record = tweetOfStatus(status)) page.push_back(std::move(record));
    return page;
}

// Gives null for an element that is no dictionary or has no "text". For a retweet with id 5 of a
// tweet with id 3, the record gets the text, link, date, id and author of 3. If the inner tweet
// has no text, everything is read from 5.
std::shared_ptr<LinkDataTwitter> TwitterManager::tweetOfStatus(const Value& element) {
    if (!element.isDictionary()) {
        HVLog("Not a dictionary: %s", logSafe(element.description()).c_str());
        return nullptr;
    }
    Value message = stringForKey(element, "text");
    if (!message) return nullptr;
    auto record = std::make_shared<LinkDataTwitter>();
    record->setMessage(message.string());
    // A retweet shows the retweeted tweet: its text, link, date, id and author.
    Value status = element;
    Value retweeted = dictionaryForKey(element, "retweeted_status");
    if (Value retweetedText = stringForKey(retweeted, "text")) {
        record->setMessage(retweetedText.string());
        status = retweeted;
    }
    // Only a record with a link is put up for checking; one without is shown as it is and never
    // enters the link maps.
    if (std::optional<URL> link = firstStatusLink(status)) {
        record->setContentUrl(link->absoluteString());
        linksNotChecked_[tweetKey(*record)] = record;
    }
    record->setDateSent(statusDate(status));
    record->setTwitterId(idText(status["id"]));
    readStatusAuthor(status, *record);
    return record;
}

// The swap empties the member before the loop, so each record is queued once and anything added
// meanwhile waits for the next call. A record enters linksToCheck_ before it is queued, so that
// even an immediate answer finds its entry.
void TwitterManager::checkLinksNotChecked() {
    std::map<int64_t, std::shared_ptr<LinkDataTwitter>> taken;
    taken.swap(linksNotChecked_);
    for (auto& [key, record] : taken) {
        linksToCheck_[key] = record;
        LinkChecker::queuedLinkCheckerWithEntry(record, weak_from_this());
    }
}

// Accepts an answer only if its key is still held and it is a Twitter record; otherwise it is
// logged and dropped. The accepted record replaces the held one, so later look-ups get the checked
// version.
void TwitterManager::getLinkCheckResult(const std::shared_ptr<LinkData>& result) {
    auto held = linksToCheck_.find(tweetKey(*result));
    auto record = std::dynamic_pointer_cast<LinkDataTwitter>(result);
    if (held == linksToCheck_.end() || !record) {
        HVLog("main: Wanted to update link %s with ID %s but can't find it: %s", logSafe(result->contentUrl()).c_str(),
              result->theId().description().c_str(), logSafe(result->description()).c_str());
        return;
    }
    held->second = record;
    if (record->musicUrl())
        HVLog("main: Updating Music link %s with ID %s: %s", logSafe(record->contentUrl()).c_str(),
              record->theId().description().c_str(), logSafe(record->description()).c_str());
    if (TwitterUIProtocol* ui = uiDelegate())
        ui->updateTweetLink(record);
    else
        logMissingUIDelegate("getLinkCheckResult");
}

// Gives null for a tweet without a link or one forgotten by a new first page. An entry exists from
// the moment it is queued, so the record returned may not have been checked yet.
std::shared_ptr<LinkDataTwitter> TwitterManager::getUpdatedEntryWithLink(const Value& theId) const {
    auto held = linksToCheck_.find(theId.longLongValue());
    return held == linksToCheck_.end() ? nullptr : held->second;
}

std::shared_ptr<DrawableImage> TwitterManager::getImage(const URL& link,
                                                        std::weak_ptr<ImageLoaderCallbackProtocol> callback) {
    return imageCache_.getImage(link, std::move(callback));
}

// --- What the pages and the browser hand on.

void TwitterManager::startNetworkActivity() {
    if (TwitterUIProtocol* ui = uiDelegate())
        ui->startNetworkActivity();
    else
        logMissingUIDelegate("startNetworkActivity");
}

void TwitterManager::stopNetworkActivity() {
    if (TwitterUIProtocol* ui = uiDelegate())
        ui->stopNetworkActivity();
    else
        logMissingUIDelegate("stopNetworkActivity");
}

void TwitterManager::stopProgress() {
    if (TwitterUIProtocol* ui = uiDelegate())
        ui->stopProgress();
    else
        logMissingUIDelegate("stopProgress");
}

void TwitterManager::handleMusic(const std::shared_ptr<LinkDataTwitter>& record, NavigationController* navigation) {
    HVLog("Delegating music link: %s ", logSafe(record->contentUrl()).c_str());
    if (TwitterUIProtocol* ui = uiDelegate())
        ui->handleMusic(record, navigation);
    else
        logMissingUIDelegate("handleMusic");
}

void TwitterManager::handleLinkCheckerError(const LinkData& record, NavigationController& navigation) {
    if (TwitterUIProtocol* ui = uiDelegate())
        ui->handleLinkCheckerError(record, navigation);
    else
        logMissingUIDelegate("handleLinkCheckerError");
}

void TwitterManager::showWebView(const URL& link, NavigationController& navigation) {
    // The shared website page is fetched at the first use and kept. The same page is pushed each
    // time and then given the new link.
    if (!webSiteController_) webSiteController_ = WebsiteController::websiteSingleton();
    navigation.pushViewController(webSiteController_, true);
    webSiteController_->setLink(link);
}

std::shared_ptr<LinkChecker> TwitterManager::checkSingleLink(const URL& link, const std::optional<URL>& parent,
                                                             LinkChecker::Completion done) {
    return LinkCheckServices::checkSingleLink(link, parent, std::move(done));
}

}  // namespace hv
