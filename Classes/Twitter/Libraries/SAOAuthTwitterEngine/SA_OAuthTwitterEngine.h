#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/Twitter/Engine/XTTwitterEngine.h"
#include "Classes/Twitter/Libraries/OAConsumer.h"
#include "Classes/Twitter/Libraries/OAServiceTicket.h"
#include "Classes/Twitter/Libraries/OAToken.h"
#include "Classes/Twitter/Libraries/SAOAuthTwitterEngine/SA_OAuthTwitterEngineDelegate.h"

namespace hv {

// The REST client signed by OAuth 1.0 with a PIN log-in: a request token,
// the authorisation page, the PIN the page shows, the access token for
// request token and PIN. Every REST request is then signed with the
// consumer and the access token (method, address, query and form body).
// The access-token reply's text goes to the delegate to keep, and a stored
// text restores the log-in without any page. The two exchanges are
// synchronous. No secret, token or PIN is ever logged. Main thread only.
class SA_OAuthTwitterEngine : public XTTwitterEngine {
public:
    explicit SA_OAuthTwitterEngine(std::weak_ptr<SA_OAuthTwitterEngineDelegate> delegate);
    static std::unique_ptr<SA_OAuthTwitterEngine> OAuthTwitterEngineWithDelegate(
        std::weak_ptr<SA_OAuthTwitterEngineDelegate> delegate);

    // Both must be set, non-empty, before the first exchange or request:
    // without them nothing is sent, and a log line says so.
    const std::string& consumerKey() const { return consumerKey_; }
    void setConsumerKey(std::string key) { consumerKey_ = std::move(key); }
    const std::string& consumerSecret() const { return consumerSecret_; }
    void setConsumerSecret(std::string secret) { consumerSecret_ = std::move(secret); }
    // The service's token and authorisation addresses, on the API host.
    const std::optional<URL>& requestTokenURL() const { return requestTokenURL_; }
    const std::optional<URL>& accessTokenURL() const { return accessTokenURL_; }
    const std::optional<URL>& authorizeURL() const { return authorizeURL_; }

    // Made from key and secret on the first call, then kept.
    const OAConsumer& consumer();
    bool OAuthSetup() const { return consumer_.has_value(); }

    // Whether the access token has key and secret; without one, the
    // delegate's stored text is tried.
    bool isAuthorized();
    void requestRequestToken();
    // Exchanges request token and PIN; true when the reply gave an access
    // token with key and secret.
    bool requestAccessToken();
    // The authorisation page for the request token; none when the token
    // has a secret but no key.
    std::optional<URLRequest> authorizeURLRequest() const;
    const std::string& pin() const { return pin_; }
    // The PIN goes with both tokens from now on, as their verifier.
    void setPin(std::string pin);
    // Forgets the log-in: the delegate stores the empty text; tokens,
    // consumer and PIN are dropped.
    void clearAccessToken();

    // The value of the first "screen_name=..." pair, as written.
    static std::optional<std::string> extractUsernameFromHTTPBody(const std::optional<std::string>& body);

    void connectionDidReceiveAuthenticationChallenge(URLConnection& connection,
                                                     const URLAuthenticationChallenge& challenge) override;

protected:
    std::optional<URL> requestURL(const std::string& pathAndQuery, XTRequestType requestType) const override;
    std::optional<URLRequest> authorizedRequest(URLRequest request) override;

private:
    std::optional<URL> serviceURL(std::string_view path) const;
    // Without consumer key and secret nothing goes to the address; logged.
    bool hasUsableConsumer(const URL& url);
    // Sends the signed POST and waits for its reply; false when it got none.
    bool fetchToken(const std::optional<URL>& url, const std::optional<OAToken>& token,
                    const std::function<void(const OAServiceTicket&, const std::string& body)>& onReply);
    void tokenExchangeFailed(const ErrorPtr& error);
    void takeAccessTokenReply(std::string body);
    SA_OAuthTwitterEngineDelegate* oauthDelegate() const { return oauthDelegate_.lock().get(); }

    std::weak_ptr<SA_OAuthTwitterEngineDelegate> oauthDelegate_;
    std::string consumerSecret_;
    std::string consumerKey_;
    std::optional<URL> requestTokenURL_;
    std::optional<URL> accessTokenURL_;
    std::optional<URL> authorizeURL_;
    std::string pin_;
    std::optional<OAConsumer> consumer_;
    std::optional<OAToken> requestToken_;
    std::optional<OAToken> accessToken_;
};

}  // namespace hv
