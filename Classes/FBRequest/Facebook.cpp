/*
 * Runs one Facebook session: it opens dialogs, takes in the log-in result and sends API requests
 * with the token. A log-in ends either in the dialog calling back or in handleOpenURL; success
 * goes through fbDialogLogin and failure through fbDialogNotLogin, which tell the session
 * delegate. Requests of both APIs meet in openUrl, which adds the token only while isSessionValid
 * holds. The last dialogs and request are kept in members, and starting a new one drops the old
 * one first.
 */
#include "Classes/FBRequest/Facebook.h"

#include "Classes/FBRequest/FBLoginDialog.h"
#include "Platform/Foundation/PercentEscaping.h"
#include "Classes/links/ServiceAddresses.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/TextScan.h"
#include "Platform/Net/HTTPCookieStorage.h"
#include "Platform/Net/URL.h"

namespace hv {

namespace {

// Turns nil or any other non-dictionary into an empty dictionary, so that the callers can set
// their own keys without checking first.
Value facebookDictionary(Value params) { return params.isDictionary() ? params : Value::dictionary(); }

// The callback's parameters: its fragment, else its query.
std::string facebookCallbackParameters(const std::string& url) {
    size_t hash = url.find('#');
    if (hash != std::string::npos) return url.substr(hash + 1);
    size_t question = url.find('?');
    if (question == std::string::npos) return "";
    return url.substr(question + 1);
}

}  // namespace

Facebook::Facebook(std::string appId) : appId_(std::move(appId)) {}

std::string Facebook::dialogBaseURL() { return ServiceAddresses::address(ServiceRole::Facebook) + "/dialog/"; }

std::string Facebook::graphBaseURL() { return ServiceAddresses::address(ServiceRole::FacebookGraph) + "/"; }

std::string Facebook::restBaseURL() { return ServiceAddresses::address(ServiceRole::FacebookRest) + "/method/"; }

std::string Facebook::loginHost() {
    // An address that does not parse as a URL gives an empty host.
    auto url = URL::create(ServiceAddresses::address(ServiceRole::FacebookLogin));
    return url ? url->host() : "";
}

void Facebook::authorize(std::vector<std::string> permissions, std::weak_ptr<FBSessionDelegate> delegate) {
    authorize(std::move(permissions), std::move(delegate), std::nullopt);
}

void Facebook::authorize(std::vector<std::string> permissions, std::weak_ptr<FBSessionDelegate> delegate,
                         std::optional<std::string> localAppId) {
    // These three are stored before the dialog opens, because authorizeWithFBAppAuth reads the
    // first two and the result goes to the third. The local identifier is also part of
    // getOwnBaseUrl, so it decides which callback URL handleOpenURL recognises afterwards.
    localAppId_ = std::move(localAppId);
    permissions_ = std::move(permissions);
    sessionDelegate_ = std::move(delegate);
    authorizeWithFBAppAuth(true, true);
}

void Facebook::authorizeWithFBAppAuth(bool, bool) {
    Value params = Value::dictionary({{"client_id", appId_},
                                      {"type", "user_agent"},
                                      {"redirect_uri", kRedirectURL},
                                      {"display", "touch"},
                                      {"sdk", kSDK}});
    if (!permissions_.empty()) {
        std::string scope;
        // The comma goes in only once there is text before it: "a" and "b" give "a,b".
        for (const std::string& permission : permissions_) scope += (scope.empty() ? "" : ",") + permission;
        params.setObject(scope, "scope");
    }
    if (localAppId_) params.setObject(*localAppId_, "local_client_id");
    // Lets go of the old dialog before the new one is built; plain assignment would build the new
    // one while the old was still held.
    loginDialog_.reset();
    loginDialog_ = std::make_shared<FBLoginDialog>(dialogBaseURL() + kLoginDialogName, params, weak_from_this());
    loginDialog_->show();
}

bool Facebook::handleOpenURL(const std::string& url) {
    if (!url.starts_with(getOwnBaseUrl())) return false;
    Value params = parseURLParams(facebookCallbackParameters(url));
    std::string token = params["access_token"].stringValue();
    // An empty token logs nobody in, as in the log-in dialog.
    if (params["access_token"].isString() && !token.empty()) {
        Value expiresIn = params["expires_in"];
        // A missing expires_in is passed on as no value, not as an empty text.
        fbDialogLogin(token, FBLoginDialog::expirationDateFrom(expiresIn.isString() ? std::optional(expiresIn.stringValue())
                                                                                    : std::nullopt));
        return true;
    }
    std::string error = params["error"].stringValue();
    // Here the log-in starts again in the dialog, with the permissions and local identifier kept
    // from the last authorize. The delegate hears nothing until that dialog ends.
    if (error == "service_disabled_use_browser" || error == "service_disabled") {
        authorizeWithFBAppAuth(true, true);
        return true;
    }
    // An error_code always makes it a failure. Without one, no error at all or "access_denied"
    // counts as cancelled, while any other error text does not.
    bool cancelled = !params["error_code"] && (!params["error"] || error == "access_denied");
    fbDialogNotLogin(cancelled);
    return true;
}

void Facebook::logout(std::weak_ptr<FBSessionDelegate> delegate) {
    sessionDelegate_ = std::move(delegate);
    // Must come before the token is dropped: openUrl adds access_token only while the session is
    // valid. The request stays alive in request_ after this returns, until another replaces it.
    requestWithMethodName("auth.expireSession", Value::dictionary(), "GET", {});
    accessToken_.reset();
    expirationDate_.reset();
    HTTPCookieStorage::shared().deleteCookiesForHost(loginHost());
    if (auto listener = sessionDelegate()) listener->fbDidLogout();
}

bool Facebook::isSessionValid() const {
    // A token without an expiry date is not a valid session, and one whose date equals the present
    // moment has already expired.
    return accessToken_ && !accessToken_->empty() && expirationDate_ && *expirationDate_ > Clock::shared().date();
}

void Facebook::dialog(const std::string& action, std::weak_ptr<FBDialogDelegate> delegate) {
    dialog(action, Value::dictionary(), std::move(delegate));
}

void Facebook::dialog(const std::string& action, Value params, std::weak_ptr<FBDialogDelegate> delegate) {
    fbDialog_.reset();
    params = facebookDictionary(std::move(params));
    std::string url = dialogBaseURL() + action;
    // Set after the caller's parameters are in, so these values replace any the caller gave under
    // the same keys.
    params.setObject("touch", "display");
    params.setObject(kSDK, "sdk");
    params.setObject(kRedirectURL, "redirect_uri");
    if (action == kLoginDialogName) {
        params.setObject("user_agent", "type");
        // The log-in dialog reports to this session, as in authorizeWithFBAppAuth; the other
        // dialogs report to the caller's delegate.
        fbDialog_ = std::make_shared<FBLoginDialog>(url, params, weak_from_this());
    } else {
        params.setObject(appId_, "app_id");
        // The page URL escapes the token again.
        if (isSessionValid()) params.setObject(percentDecoded(*accessToken_), "access_token");
        fbDialog_ = std::make_shared<FBDialog>(url, params, std::move(delegate));
    }
    fbDialog_->show();
}

std::shared_ptr<FBRequest> Facebook::requestWithGraphPath(const std::string& graphPath,
                                                          std::weak_ptr<FBRequestDelegate> delegate) {
    return requestWithGraphPath(graphPath, Value::dictionary(), "GET", std::move(delegate));
}

std::shared_ptr<FBRequest> Facebook::requestWithGraphPath(const std::string& graphPath, Value params,
                                                          std::weak_ptr<FBRequestDelegate> delegate) {
    return requestWithGraphPath(graphPath, std::move(params), "GET", std::move(delegate));
}

std::shared_ptr<FBRequest> Facebook::requestWithGraphPath(const std::string& graphPath, Value params,
                                                          const std::string& httpMethod,
                                                          std::weak_ptr<FBRequestDelegate> delegate) {
    return openUrl(graphBaseURL() + graphPath, std::move(params), httpMethod, std::move(delegate));
}

std::shared_ptr<FBRequest> Facebook::requestWithParams(Value params, std::weak_ptr<FBRequestDelegate> delegate) {
    params = facebookDictionary(std::move(params));
    Value method = params["method"];
    if (!method) {
        HVLogLine("API Method must be specified");
        return nullptr;
    }
    // The method's name becomes the end of the REST URL, so "auth.expireSession" leads to
    // ".../method/auth.expireSession", and it is not sent a second time as a parameter.
    params.removeObjectForKey("method");
    return requestWithMethodName(method.stringValue(), std::move(params), "GET", std::move(delegate));
}

std::shared_ptr<FBRequest> Facebook::requestWithMethodName(const std::string& methodName, Value params,
                                                           const std::string& httpMethod,
                                                           std::weak_ptr<FBRequestDelegate> delegate) {
    return openUrl(restBaseURL() + methodName, std::move(params), httpMethod, std::move(delegate));
}

std::shared_ptr<FBRequest> Facebook::openUrl(const std::string& url, Value params, const std::string& httpMethod,
                                             std::weak_ptr<FBRequestDelegate> delegate) {
    params = facebookDictionary(std::move(params));
    // These replace the caller's values of the same names. The access_token is replaced only while
    // the session is valid; otherwise one the caller supplied goes out as it is.
    params.setObject("json", "format");
    params.setObject("ios", "sdk");
    params.setObject(kSDK, "sdk_version");
    if (isSessionValid()) params.setObject(*accessToken_, "access_token");
    // Dropping the last owner of a request cancels it, so a new call ends the one before unless
    // its caller kept the returned pointer. A caller with several requests at once must hold each
    // of them.
    request_.reset();
    request_ = FBRequest::getRequestWithParams(params, httpMethod, std::move(delegate), url);
    request_->connect();
    return request_;
}

std::string Facebook::getOwnBaseUrl() const { return "fb" + appId_ + localAppId_.value_or("") + "://authorize"; }

Value Facebook::parseURLParams(const std::string& query) {
    Value params = Value::dictionary();
    // The text is split before it is decoded, so an escaped "&" stays inside its value:
    // "a=1%262&b" gives a = "1&2" and leaves b out. Only the first "=" divides a pair, so "a=b=c"
    // gives a = "b=c". Names are not decoded.
    for (const std::string& pair : componentsSeparatedBy(query, "&")) {
        size_t equals = pair.find('=');
        if (equals != std::string::npos) params.setObject(percentDecoded(pair.substr(equals + 1)), pair.substr(0, equals));
    }
    return params;
}

void Facebook::fbDialogLogin(const std::string& token, std::optional<TimeInterval> expirationDate) {
    // Token and date are stored before the listener is told, so that it can send requests from
    // within fbDidLogin. The date is replaced even by none, so an earlier log-in's expiry never
    // lasts into this one.
    accessToken_ = token;
    expirationDate_ = expirationDate;
    if (auto listener = sessionDelegate()) listener->fbDidLogin();
}

void Facebook::fbDialogNotLogin(bool cancelled) {
    // The token and date stay as they were, so a failed attempt does not end a session that is
    // still valid.
    if (auto listener = sessionDelegate()) listener->fbDidNotLogin(cancelled);
}

}  // namespace hv
