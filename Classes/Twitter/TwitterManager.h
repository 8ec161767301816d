#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Twitter/ImageCache.h"
#include "Classes/Twitter/TwitterStorageProtocol.h"
#include "Classes/Twitter/TwitterUIProtocol.h"
#include "Classes/Twitter/Libraries/SAOAuthTwitterEngine/SA_OAuthTwitterControllerDelegate.h"
#include "Classes/Twitter/Libraries/SAOAuthTwitterEngine/SA_OAuthTwitterEngine.h"
#include "Classes/links/LinkChecker.h"
#include "Classes/links/LinkCheckerCallback.h"
#include "Classes/links/LinkDataTwitter.h"
#include "Platform/Net/URL.h"

namespace hv {

class DrawableImage;
class WebsiteController;

// The program's one Twitter service: the PIN log-in or the silent one from
// a stored access token, pages of the home timeline turned into tweet
// records whose links go to the link checker, tweets, and the authors'
// pictures. It shows and stores nothing itself: a storage delegate keeps
// the log-in, a UI delegate shows what happens; a missing delegate is
// logged and its part skipped. Replies are matched to requests by the
// engine's identifiers, so a tweet's echo never reaches the timeline. It
// also lends the browser the single-link check, the link-error banner and
// the network indicator. Owned by a shared_ptr (its engine and the checks
// hold it weakly). Main thread only.
class TwitterManager : public SA_OAuthTwitterEngineDelegate,
                       public SA_OAuthTwitterControllerDelegate,
                       public LinkCheckerCallback,
                       public std::enable_shared_from_this<TwitterManager> {
public:
    using Tweets = TwitterUIProtocol::Tweets;

    TwitterManager() = default;
    ~TwitterManager() override;
    TwitterManager(const TwitterManager&) = delete;
    TwitterManager& operator=(const TwitterManager&) = delete;

    // The run's manager, made on first use.
    static const std::shared_ptr<TwitterManager>& getInstance();
    // The program's consumer, given to every engine made from now on.
    static void setOAuthKey(std::string key, std::string secret);
    // The run's manager's stored auto-log-in flag: "Twitter enabled".
    static bool isEnabled();

    void setStorageDelegate(std::weak_ptr<TwitterStorageProtocol> delegate) { storageDelegate_ = std::move(delegate); }
    TwitterStorageProtocol* storageDelegate() const { return storageDelegate_.lock().get(); }
    void setUiDelegate(std::weak_ptr<TwitterUIProtocol> delegate) { uiDelegate_ = std::move(delegate); }
    TwitterUIProtocol* uiDelegate() const { return uiDelegate_.lock().get(); }

    // --- The log-in.
    bool isLoggedIn() const { return loggedInOk_; }
    // Logged out with the flag on: logs in from the stored token, silently;
    // without a usable token stays logged out.
    void doAutoLoginIfNecessary();
    void logIn();
    void logOut();
    // Tells the UI delegate whether the user is logged in.
    void updateLoginState();
    bool getAutoLoginState();
    void updateAutoLoginState(bool autoLogin);

    // --- The timeline and tweets.
    // Page counts from 1; page 1 forgets every earlier record.
    void getTimeline(int count, int page);
    void tweet(const std::string& text);
    // The record under the tag while its timeline is current; else none.
    std::shared_ptr<LinkDataTwitter> getUpdatedEntryWithLink(const Value& theId) const;
    std::shared_ptr<DrawableImage> getImage(const URL& link, std::weak_ptr<ImageLoaderCallbackProtocol> callback);

    // --- What the pages and the browser hand on.
    void startNetworkActivity();
    void stopNetworkActivity();
    void stopProgress();
    void handleMusic(const std::shared_ptr<LinkDataTwitter>& record, NavigationController* navigation);
    void handleLinkCheckerError(const LinkData& record, NavigationController& navigation);
    // Pushes the shared browser page and shows the link in it.
    void showWebView(const URL& link, NavigationController& navigation);
    // LinkCheckServices::checkSingleLink.
    [[nodiscard]] std::shared_ptr<LinkChecker> checkSingleLink(const URL& link, const std::optional<URL>& parent,
                                                               LinkChecker::Completion done);

    // --- The engine's and the PIN page's reports.
    void requestSucceeded(const std::string& connectionIdentifier) override;
    void requestFailed(const std::string& connectionIdentifier, const ErrorPtr& error) override;
    void statusesReceived(const Value& statuses, const std::string& connectionIdentifier) override;
    void connectionFinished(const std::string& connectionIdentifier) override;
    std::optional<std::string> cachedTwitterOAuthDataForUsername(const std::string& username) override;
    void storeCachedTwitterOAuthData(const std::string& data, const std::string& username) override;
    void OAuthTwitterControllerAuthenticatedWithUsername(SA_OAuthTwitterController& controller,
                                                         const std::string& username) override;
    void OAuthTwitterControllerFailed(SA_OAuthTwitterController& controller) override;
    void OAuthTwitterControllerCanceled(SA_OAuthTwitterController& controller) override;
    void getLinkCheckResult(const std::shared_ptr<LinkData>& result) override;

private:
    enum class RequestKind { Timeline, Tweet };

    // A new engine with the program's consumer, in place of the earlier one.
    void makeEngine();
    // Drops the engine; what it still had to answer is given up.
    void dropEngine();
    // Keeps a request sent; one that could not be sent is a failure.
    void send(const std::optional<std::string>& identifier, RequestKind kind);
    void tellRequestFailed();
    Tweets tweetsOfPage(const Value& statuses);
    // The tweet record of one status; none for one without text.
    std::shared_ptr<LinkDataTwitter> tweetOfStatus(const Value& element);
    // Hands the records of the page just read to the link checker.
    void checkLinksNotChecked();

    std::shared_ptr<SA_OAuthTwitterEngine> twitterEngine_;
    bool loggedInOk_ = false;
    // The requests sent and not yet answered, by identifier.
    std::map<std::string, RequestKind> pendingRequests_;
    std::map<int64_t, std::shared_ptr<LinkDataTwitter>> linksToCheck_;
    std::map<int64_t, std::shared_ptr<LinkDataTwitter>> linksNotChecked_;
    ImageCache imageCache_;
    std::shared_ptr<WebsiteController> webSiteController_;
    std::weak_ptr<TwitterStorageProtocol> storageDelegate_;
    std::weak_ptr<TwitterUIProtocol> uiDelegate_;
};

}  // namespace hv
