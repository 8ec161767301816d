/*
 * Carries out the two token exchanges of an OAuth log-in and signs later requests with the result.
 * Both exchanges go through fetchToken(), which posts a signed request and hands the reply to its
 * caller's function before it returns. The first fills requestToken_, whose key
 * authorizeURLRequest() puts into the page address; setPin() then adds the verifier, and the
 * second fills accessToken_. The text of a good access reply goes to the delegate, and
 * isAuthorized() parses that same text to restore the log-in later.
 */
#include "Classes/Twitter/Libraries/SAOAuthTwitterEngine/SA_OAuthTwitterEngine.h"

#include "Classes/Twitter/Libraries/OADataFetcher.h"
#include "Classes/Twitter/Libraries/OAMutableURLRequest.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Utf8.h"

namespace hv {

namespace {

// A token that is present can still be empty, as isAuthorized() leaves one when nothing is stored,
// so having a value is not enough.
bool hasKeyAndSecret(const std::optional<OAToken>& token) {
    return token && !token->key().empty() && !token->secret().empty();
}

}  // namespace

// The base is built before the members, so it gets a copy of the delegate and the move comes
// after. The three addresses are worked out once, here.
SA_OAuthTwitterEngine::SA_OAuthTwitterEngine(std::weak_ptr<SA_OAuthTwitterEngineDelegate> delegate)
    : XTTwitterEngine(delegate),
      oauthDelegate_(std::move(delegate)),
      requestTokenURL_(serviceURL("oauth/request_token")),
      accessTokenURL_(serviceURL("oauth/access_token")),
      authorizeURL_(serviceURL("oauth/authorize")) {}

std::unique_ptr<SA_OAuthTwitterEngine> SA_OAuthTwitterEngine::OAuthTwitterEngineWithDelegate(
    std::weak_ptr<SA_OAuthTwitterEngineDelegate> delegate) {
    return std::make_unique<SA_OAuthTwitterEngine>(std::move(delegate));
}

std::optional<URL> SA_OAuthTwitterEngine::serviceURL(std::string_view path) const {
    return URL::create(scheme() + "://" + APIDomain() + "/" + std::string(path));
}

const OAConsumer& SA_OAuthTwitterEngine::consumer() {
    // The setters do not touch a consumer already made. clearAccessToken() drops it, and the next
    // call builds one from the key and secret of that time.
    if (!consumer_) consumer_.emplace(consumerKey_, consumerSecret_);
    return *consumer_;
}

// A complete token in memory wins. Otherwise the delegate is asked for the text stored under the
// current username, and the name found in that text replaces the username, or empties it if there
// is none.
bool SA_OAuthTwitterEngine::isAuthorized() {
    if (hasKeyAndSecret(accessToken_)) return true;
    SA_OAuthTwitterEngineDelegate* keeper = oauthDelegate();
    std::string stored = keeper ? keeper->cachedTwitterOAuthDataForUsername(username()).value_or("") : "";
    if (stored.empty()) {
        accessToken_ = OAToken();
        return false;
    }
    accessToken_ = OAToken::fromHTTPResponseBody(stored);
    setUsernamePassword(extractUsernameFromHTTPBody(stored).value_or(""), "");
    return hasKeyAndSecret(accessToken_);
}

void SA_OAuthTwitterEngine::requestRequestToken() {
    fetchToken(requestTokenURL_, std::nullopt, [this](const OAServiceTicket& ticket, const std::string& body) {
        // A reply that did not succeed leaves any earlier request token in place.
        if (!ticket.didSucceed()) return;
        requestToken_ = OAToken::fromHTTPResponseBody(body);
        // Parsing replaced the whole token, so a PIN set earlier has to be put in again.
        if (!pin_.empty()) requestToken_->setPin(pin_);
    });
}

bool SA_OAuthTwitterEngine::requestAccessToken() {
    bool gaveToken = false;
    // The function writes to a local by reference, which relies on fetchToken() running it before
    // it returns. With no reply or a failed one, gaveToken stays false.
    fetchToken(accessTokenURL_, requestToken_, [&](const OAServiceTicket& ticket, const std::string& body) {
        if (!ticket.didSucceed()) return;
        takeAccessTokenReply(body);
        gaveToken = hasKeyAndSecret(accessToken_);
    });
    return gaveToken;
}

void SA_OAuthTwitterEngine::takeAccessTokenReply(std::string body) {
    // The PIN is added to the text itself, so that it is stored and restored along with the token:
    // "oauth_token=a&oauth_token_secret=b" becomes
    // "oauth_token=a&oauth_token_secret=b&oauth_verifier=1234567". A verifier already in the reply
    // is kept.
    if (!pin_.empty() && OAToken::fromHTTPResponseBody(body).pin().empty()) body += "&oauth_verifier=" + pin_;
    accessToken_ = OAToken::fromHTTPResponseBody(body);
    std::string name = extractUsernameFromHTTPBody(body).value_or("");
    // Without a name there is nothing to store the text under; the token then serves from memory
    // alone.
    if (name.empty()) return;
    setUsernamePassword(name, "");
    // A reply without key or secret would only replace a usable log-in.
    if (!hasKeyAndSecret(accessToken_)) return;
    if (SA_OAuthTwitterEngineDelegate* keeper = oauthDelegate()) keeper->storeCachedTwitterOAuthData(body, name);
}

bool SA_OAuthTwitterEngine::fetchToken(
    const std::optional<URL>& url, const std::optional<OAToken>& token,
    const std::function<void(const OAServiceTicket&, const std::string& body)>& onReply) {
    if (!url || !hasUsableConsumer(*url)) return false;
    // The request-token exchange passes no token and is signed with an empty one.
    OAToken signingToken = token.value_or(OAToken());
    if (!pin_.empty()) signingToken.setPin(pin_);
    OAMutableURLRequest request(*url, consumer(), signingToken);
    request.setHTTPMethod("POST");
    // The address only: tokens, secrets and the PIN stay out of the log.
    HVLog("OAuth: about to fetch: url=%s", url->absoluteString().c_str());
    bool replied = false;
    OADataFetcher fetcher;
    fetcher.fetchDataWithRequest(
        std::move(request),
        {"setTokenWithData",
         [&](const OAServiceTicket& ticket, const std::vector<uint8_t>& data) {
             std::string body(data.begin(), data.end());
             // Any reply delivered here counts, even if its bytes are not UTF-8; such a body is
             // not passed on, and the caller's tokens stay as they were.
             replied = true;
             if (isValidUtf8(body)) onReply(ticket, body);
         }},
        {"outhTicketFailed", [this](const OAServiceTicket&, const ErrorPtr& error) { tokenExchangeFailed(error); }});
    return replied;
}

void SA_OAuthTwitterEngine::tokenExchangeFailed(const ErrorPtr& error) {
    HVLog("Error in OAuth negotiation: %s", error ? error->description().c_str() : "(null)");
    if (SA_OAuthTwitterEngineDelegate* listener = oauthDelegate()) listener->twitterOAuthConnectionFailedWithData(error);
}

std::optional<URLRequest> SA_OAuthTwitterEngine::authorizeURLRequest() const {
    if (!authorizeURL_) return std::nullopt;
    OAToken token = requestToken_.value_or(OAToken());
    // With no request token at all, the request is still made, with an empty oauth_token.
    if (token.key().empty() && !token.secret().empty()) return std::nullopt;
    OAMutableURLRequest request(*authorizeURL_, std::nullopt, token);
    request.setParameters({OARequestParameter("oauth_token", token.key())});
    return URLRequest(request);
}

void SA_OAuthTwitterEngine::setPin(std::string pin) {
    pin_ = std::move(pin);
    if (accessToken_) accessToken_->setPin(pin_);
    if (requestToken_) requestToken_->setPin(pin_);
}

void SA_OAuthTwitterEngine::clearAccessToken() {
    // isAuthorized() takes an empty text for no stored log-in, so storing one erases the old.
    if (SA_OAuthTwitterEngineDelegate* keeper = oauthDelegate()) keeper->storeCachedTwitterOAuthData("", username());
    accessToken_.reset();
    // OAuthSetup() is false from here on, which makes the next log-in page fetch a new request
    // token.
    consumer_.reset();
    pin_.clear();
    requestToken_.reset();
}

std::optional<std::string> SA_OAuthTwitterEngine::extractUsernameFromHTTPBody(const std::optional<std::string>& body) {
    if (!body) return std::nullopt;
    std::string_view rest = *body;
    while (true) {
        size_t end = rest.find('&');
        std::string_view piece = rest.substr(0, end);
        size_t equals = piece.find('=');
        // A piece must hold exactly one "=": "screen_name=a=b" is passed over here, although
        // OAToken would split it at the first.
        bool twoParts = equals != std::string_view::npos && piece.find('=', equals + 1) == std::string_view::npos;
        if (twoParts && piece.substr(0, equals) == "screen_name") return std::string(piece.substr(equals + 1));
        // Must come before the cut: npos + 1 wraps to 0, so nothing would be removed and the loop
        // would never end. For "user_id=7&screen_name=ann" the first round finds "&" at 9 and
        // removes 10 characters.
        if (end == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(end + 1);
    }
}

void SA_OAuthTwitterEngine::connectionDidReceiveAuthenticationChallenge(URLConnection& connection,
                                                                        const URLAuthenticationChallenge& challenge) {
    // No credential is offered; the log-in travels in the signature of the request.
    connection.continueWithoutCredentialForAuthenticationChallenge(challenge);
}

std::optional<URL> SA_OAuthTwitterEngine::requestURL(const std::string& pathAndQuery, XTRequestType) const {
    return serviceURL(pathAndQuery);
}

bool SA_OAuthTwitterEngine::hasUsableConsumer(const URL& url) {
    if (consumer().isUsable()) return true;
    // The path is logged without the query.
    HVLog("OAuth: no consumer key or secret, so %s is not sent", url.path().c_str());
    return false;
}

std::optional<URLRequest> SA_OAuthTwitterEngine::authorizedRequest(URLRequest request) {
    if (!hasUsableConsumer(request.url())) return std::nullopt;
    OAMutableURLRequest signedRequest(request.url(), consumer(), accessToken_.value_or(OAToken()));
    signedRequest.setHTTPMethod(request.HTTPMethod());
    for (const auto& [name, value] : request.allHTTPHeaderFields().fields()) signedRequest.setValue(value, name);
    signedRequest.setHTTPBody(request.HTTPBody());
    // Comes last, because the signature covers the method and the form body copied above. With no
    // access token the request is signed with an empty one.
    signedRequest.prepare();
    return URLRequest(signedRequest);
}

}  // namespace hv
