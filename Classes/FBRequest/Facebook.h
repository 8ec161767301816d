#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/FBRequest/FBDialog.h"
#include "Classes/FBRequest/FBDialogDelegate.h"
#include "Classes/FBRequest/FBLoginDialogDelegate.h"
#include "Classes/FBRequest/FBRequest.h"
#include "Classes/FBRequest/FBSessionDelegate.h"

namespace hv {

// One Facebook session: the application identifier, the access token and
// its expiry (in memory only), the OAuth 2 log-in through the log-in
// dialog, the site's other dialogs, and the API requests, which carry the
// token while the session is valid. It keeps the last log-in dialog, the
// last other dialog and the last request until the next replaces each.
// The endpoints are ServiceAddresses' Facebook roles. Made with
// std::make_shared (its dialogs hold it weakly). Main thread only.
class Facebook : public FBLoginDialogDelegate, public std::enable_shared_from_this<Facebook> {
public:
    static constexpr const char* kRedirectURL = "fbconnect://success";
    static constexpr const char* kSDK = "2";
    static constexpr const char* kLoginDialogName = "oauth";

    explicit Facebook(std::string appId);

    const std::optional<std::string>& accessToken() const { return accessToken_; }
    void setAccessToken(std::optional<std::string> token) { accessToken_ = std::move(token); }
    // A date of Clock::date().
    const std::optional<TimeInterval>& expirationDate() const { return expirationDate_; }
    void setExpirationDate(std::optional<TimeInterval> date) { expirationDate_ = date; }
    void setSessionDelegate(std::weak_ptr<FBSessionDelegate> delegate) { sessionDelegate_ = std::move(delegate); }
    const std::optional<std::string>& localAppId() const { return localAppId_; }
    void setLocalAppId(std::optional<std::string> id) { localAppId_ = std::move(id); }
    const std::vector<std::string>& permissions() const { return permissions_; }
    const std::string& appId() const { return appId_; }

    void authorize(std::vector<std::string> permissions, std::weak_ptr<FBSessionDelegate> delegate);
    void authorize(std::vector<std::string> permissions, std::weak_ptr<FBSessionDelegate> delegate,
                   std::optional<std::string> localAppId);
    // Both flags are ignored: the log-in always shows the in-application dialog.
    void authorizeWithFBAppAuth(bool tryFBAppAuth, bool trySafariAuth);
    // Whether the URL was this application's log-in callback, now handled.
    bool handleOpenURL(const std::string& url);
    // Expires the session at the service (nobody hears how that goes),
    // forgets the token, deletes the log-in host's cookies.
    void logout(std::weak_ptr<FBSessionDelegate> delegate);
    bool isSessionValid() const;

    void dialog(const std::string& action, std::weak_ptr<FBDialogDelegate> delegate);
    void dialog(const std::string& action, Value params, std::weak_ptr<FBDialogDelegate> delegate);

    std::shared_ptr<FBRequest> requestWithGraphPath(const std::string& graphPath,
                                                    std::weak_ptr<FBRequestDelegate> delegate);
    std::shared_ptr<FBRequest> requestWithGraphPath(const std::string& graphPath, Value params,
                                                    std::weak_ptr<FBRequestDelegate> delegate);
    std::shared_ptr<FBRequest> requestWithGraphPath(const std::string& graphPath, Value params,
                                                    const std::string& httpMethod,
                                                    std::weak_ptr<FBRequestDelegate> delegate);
    // params must hold "method", which is taken out; nullptr without it.
    std::shared_ptr<FBRequest> requestWithParams(Value params, std::weak_ptr<FBRequestDelegate> delegate);
    std::shared_ptr<FBRequest> requestWithMethodName(const std::string& methodName, Value params,
                                                     const std::string& httpMethod,
                                                     std::weak_ptr<FBRequestDelegate> delegate);
    // The common end of every request: adds the format, SDK and token
    // parameters, keeps the request and connects it.
    std::shared_ptr<FBRequest> openUrl(const std::string& url, Value params, const std::string& httpMethod,
                                       std::weak_ptr<FBRequestDelegate> delegate);

    // "fb" + application identifier + local identifier + "://authorize".
    std::string getOwnBaseUrl() const;
    // The pairs of a query or fragment, values percent-decoded; a pair
    // without "=" is left out.
    static Value parseURLParams(const std::string& query);

    // The endpoints: the dialogs' base ("/dialog/"), the Graph API's ("/"),
    // the REST API's ("/method/") and the log-in host.
    static std::string dialogBaseURL();
    static std::string graphBaseURL();
    static std::string restBaseURL();
    static std::string loginHost();

    void fbDialogLogin(const std::string& token, std::optional<TimeInterval> expirationDate) override;
    void fbDialogNotLogin(bool cancelled) override;

    // What the session keeps (tests and the subclass).
    const std::shared_ptr<FBRequest>& request() const { return request_; }
    const std::shared_ptr<FBDialog>& loginDialog() const { return loginDialog_; }
    const std::shared_ptr<FBDialog>& fbDialog() const { return fbDialog_; }

private:
    std::shared_ptr<FBSessionDelegate> sessionDelegate() const { return sessionDelegate_.lock(); }

    std::optional<std::string> accessToken_;
    std::optional<TimeInterval> expirationDate_;
    std::weak_ptr<FBSessionDelegate> sessionDelegate_;
    std::shared_ptr<FBRequest> request_;
    std::shared_ptr<FBDialog> loginDialog_;
    std::shared_ptr<FBDialog> fbDialog_;
    std::string appId_;
    std::optional<std::string> localAppId_;
    std::vector<std::string> permissions_;
};

}  // namespace hv
