/*
 * Builds REST requests for the Twitter API, sends them over asynchronous connections and hands the
 * replies to a weakly held delegate. The request methods choose a path, parameters, a request type
 * and a response type; all but the image download then pass through sendRequest, which composes
 * the URL, headers and body, and start registers the connection. The caller gets the connection's
 * identifier, or nullopt when nothing was started. The same identifier keys the table of open
 * connections and accompanies the delegate calls. A reply is reported as success or failure, then
 * its payload if there is one, then connectionFinished; the response type picks the payload
 * callback.
 */
#include "Classes/Twitter/Engine/XTTwitterEngine.h"

#include "Classes/JSON/NSString_ZBJSON.h"
#include "Classes/Twitter/Libraries/NSData_Base64.h"
#include "Classes/links/ServiceAddresses.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PercentEscaping.h"
#include "Platform/Foundation/Utf8.h"

namespace hv {

namespace {

// Extension put on the paths, which selects the reply format. parseDataForConnection reads replies
// as JSON, so another word here would need another parser there.
constexpr const char* FormatWord = "json";

// "host" or "host:port" of a service's address.
std::string domainOf(ServiceRole role) {
    // An address that does not parse gives the empty string. The port is kept when the address
    // names one, so a host "example" with port 8080 gives "example:8080", ready to be placed after
    // "://".
    std::optional<URL> address = URL::create(ServiceAddresses::address(role));
    if (!address) return "";
    return address->port() ? address->host() + ":" + std::to_string(*address->port()) : address->host();
}

// Looks at the scheme of the main service address alone; searches get their scheme in requestURL.
// An address that cannot be parsed counts as secure, so the fallback is https rather than plain
// http.
bool serviceIsSecure() {
    std::optional<URL> address = URL::create(ServiceAddresses::address(ServiceRole::Twitter));
    return !address || address->scheme() == "https";
}

std::string jsonPath(const std::string& path) { return path + "." + FormatWord; }

// The user becomes the last path segment, with the extension after it: "statuses/friends" and
// "ann" give "statuses/friends/ann.json". The name is inserted as given, without the escaping that
// queryString applies to parameter values.
std::string userPath(const std::string& path, const std::string& user) { return path + "/" + user + "." + FormatWord; }

// For example, "statuses/show" and 123 give "statuses/show/123.json".
std::string idPath(const std::string& path, uint32_t updateID) {
    return path + "/" + std::to_string(updateID) + "." + FormatWord;
}

// Zero stands for "not given", so the parameter is left out rather than sent as 0.
void addIfNonZero(XTTwitterEngine::Parameters& parameters, const char* name, uint32_t value) {
    if (value != 0) parameters.emplace_back(name, std::to_string(value));
}

// Zero and negative numbers both mean "not given" and leave the choice to the service.
void addIfPositive(XTTwitterEngine::Parameters& parameters, const char* name, int value) {
    if (value > 0) parameters.emplace_back(name, std::to_string(value));
}

// Shared by the timeline, replies and direct message requests. With sinceID 0, maxID 500, page 2
// and count 0 the result is max_id=500 and page=2; with nothing given it is empty, and queryString
// then adds no "?" either.
XTTwitterEngine::Parameters pagingParameters(uint32_t sinceID, uint32_t maxID, int page, int count) {
    XTTwitterEngine::Parameters parameters;
    addIfNonZero(parameters, "since_id", sinceID);
    addIfNonZero(parameters, "max_id", maxID);
    addIfPositive(parameters, "page", page);
    addIfPositive(parameters, "count", count);
    return parameters;
}

}  // namespace

XTTwitterEngine::XTTwitterEngine(std::weak_ptr<XTTwitterEngineDelegate> delegate)
    : delegate_(std::move(delegate)),
      APIDomain_(domainOf(ServiceRole::Twitter)),
      searchDomain_(domainOf(ServiceRole::TwitterSearch)),
      secureConnection_(serviceIsSecure()) {}

// The delegate is dropped before the connections are cancelled, so nothing that happens during
// teardown can call out to it. The connections were created with a reference to this engine, so
// they must be cancelled before it goes away.
XTTwitterEngine::~XTTwitterEngine() {
    delegate_.reset();
    closeAllConnections();
}

std::unique_ptr<XTTwitterEngine> XTTwitterEngine::twitterEngineWithDelegate(
    std::weak_ptr<XTTwitterEngineDelegate> delegate) {
    return std::make_unique<XTTwitterEngine>(std::move(delegate));
}

// Both must be non-empty for credentials to be used; see authorizedRequest. Requests already
// started keep the header they were built with.
void XTTwitterEngine::setUsernamePassword(std::string username, std::string password) {
    username_ = std::move(username);
    password_ = std::move(password);
}

void XTTwitterEngine::setClientName(std::string name, std::string version, std::string clientURL, std::string token) {
    clientName_ = std::move(name);
    clientVersion_ = std::move(version);
    clientURL_ = std::move(clientURL);
    clientSourceToken_ = std::move(token);
}

// An empty domain goes back to the configured service address. The domain is read when a request's
// URL is composed, so a change affects later requests and not the open ones.
void XTTwitterEngine::setAPIDomain(std::string_view domain) {
    APIDomain_ = domain.empty() ? domainOf(ServiceRole::Twitter) : std::string(domain);
}

void XTTwitterEngine::setSearchDomain(std::string_view domain) {
    searchDomain_ = domain.empty() ? domainOf(ServiceRole::TwitterSearch) : std::string(domain);
}

// The result is a copy, so a caller can close connections while walking through it without
// disturbing the iteration.
std::vector<std::string> XTTwitterEngine::connectionIdentifiers() const {
    std::vector<std::string> identifiers;
    for (const auto& [identifier, connection] : connections_) identifiers.push_back(identifier);
    return identifiers;
}

// An identifier that is unknown or already finished is ignored. The delegate hears
// connectionFinished through finish, but neither requestSucceeded nor requestFailed from here.
void XTTwitterEngine::closeConnection(const std::string& identifier) {
    auto found = connections_.find(identifier);
    if (found == connections_.end()) return;
    found->second->cancel();
    finish(*found->second);
}

// Unlike closeConnection, this does not call connectionFinished for the connections it drops.
void XTTwitterEngine::closeAllConnections() {
    for (auto& [identifier, connection] : connections_) connection->cancel();
    connections_.clear();
}

// --- Statuses.

std::optional<std::string> XTTwitterEngine::getPublicTimeline() {
    return get(jsonPath("statuses/public_timeline"), {}, XTRequestType::PublicTimeline, XTResponseType::Statuses);
}

// The second argument is the page here but maxID in the four-argument overload, so adding or
// dropping an argument at a call site shifts the meaning of the ones after sinceID. The 0 passed
// on means no upper bound.
std::optional<std::string> XTTwitterEngine::getFollowedTimelineSinceID(uint32_t sinceID, int page, int count) {
    return getFollowedTimelineSinceID(sinceID, 0, page, count);
}

std::optional<std::string> XTTwitterEngine::getFollowedTimelineSinceID(uint32_t sinceID, uint32_t maxID, int page,
                                                                       int count) {
    Parameters query = pagingParameters(sinceID, maxID, page, count);
    // Added after the paging parameters, so this query is not empty even when no paging was asked
    // for. The other timeline requests do not ask for entities.
    query.emplace_back("include_entities", "true");
    return get(jsonPath("statuses/home_timeline"), std::move(query), XTRequestType::FollowedTimeline,
               XTResponseType::Statuses);
}

std::optional<std::string> XTTwitterEngine::getUserTimelineFor(const std::optional<std::string>& user,
                                                               uint32_t sinceID, int page, int count) {
    return getUserTimelineFor(user, sinceID, 0, page, count);
}

std::optional<std::string> XTTwitterEngine::getUserTimelineFor(const std::optional<std::string>& user,
                                                               uint32_t sinceID, uint32_t maxID, int page,
                                                               int count) {
    // The test is for an absent user, not an empty one. With a user the name goes into the path;
    // without one the path names nobody, and the request type differs so that the two can be told
    // apart.
    if (user)
        return get(userPath("statuses/user_timeline", *user), pagingParameters(sinceID, maxID, page, count),
                   XTRequestType::UserTimelineForUser, XTResponseType::Statuses);
    return get(jsonPath("statuses/user_timeline"), pagingParameters(sinceID, maxID, page, count),
               XTRequestType::UserTimeline, XTResponseType::Statuses);
}

std::optional<std::string> XTTwitterEngine::getUpdate(uint32_t updateID) {
    return get(idPath("statuses/show", updateID), {}, XTRequestType::UpdateGet, XTResponseType::Status);
}

std::optional<std::string> XTTwitterEngine::sendUpdate(const std::optional<std::string>& status) {
    return sendUpdate(status, 0);
}

std::optional<std::string> XTTwitterEngine::sendUpdate(const std::optional<std::string>& status, uint32_t inReplyTo) {
    // No text means no request. An empty but present text is still sent.
    if (!status) return std::nullopt;
    // The cut is made on the plain text, before queryString escapes it, so the limit counts
    // characters of the message and not the longer percent-escaped form.
    Parameters form = {{"status", textCutToUTF16Length(*status, MaximumMessageLength)}};
    addIfNonZero(form, "in_reply_to_status_id", inReplyTo);
    // The form travels in the body alone: the URL query is left empty, and prefixed is false
    // because a form body has no leading "?".
    return post(jsonPath("statuses/update"), {}, queryString("", form, false), XTRequestType::UpdateSend,
                XTResponseType::Status);
}

std::optional<std::string> XTTwitterEngine::getRepliesStartingAtPage(int page) { return getRepliesSinceID(0, page, 0); }

// As with the followed timeline, the second argument is the page here and maxID in the overload
// below.
std::optional<std::string> XTTwitterEngine::getRepliesSinceID(uint32_t sinceID, int page, int count) {
    return getRepliesSinceID(sinceID, 0, page, count);
}

std::optional<std::string> XTTwitterEngine::getRepliesSinceID(uint32_t sinceID, uint32_t maxID, int page, int count) {
    return get(jsonPath("statuses/replies"), pagingParameters(sinceID, maxID, page, count), XTRequestType::Replies,
               XTResponseType::Statuses);
}

// The update is named in the path, so neither query nor body carries parameters. The reply is
// handled as a status and reaches the delegate through statusesReceived.
std::optional<std::string> XTTwitterEngine::deleteUpdate(uint32_t updateID) {
    return post(idPath("statuses/destroy", updateID), {}, std::nullopt, XTRequestType::UpdateDelete,
                XTResponseType::Status);
}

std::optional<std::string> XTTwitterEngine::getFeaturedUsers() {
    return get(jsonPath("statuses/featured"), {}, XTRequestType::FeaturedUsers, XTResponseType::Users);
}

// --- Users.

std::optional<std::string> XTTwitterEngine::getRecentlyUpdatedFriendsFor(const std::optional<std::string>& user,
                                                                         int page) {
    Parameters query;
    addIfPositive(query, "page", page);
    if (user)
        return get(userPath("statuses/friends", *user), std::move(query), XTRequestType::FriendUpdatesForUser,
                   XTResponseType::Users);
    return get(jsonPath("statuses/friends"), std::move(query), XTRequestType::FriendUpdates, XTResponseType::Users);
}

std::optional<std::string> XTTwitterEngine::getFollowersIncludingCurrentStatus(bool includeCurrentStatus) {
    Parameters query;
    // The parameter has the opposite sense of the argument: "lite" is sent when the current status
    // is not wanted and left out otherwise.
    if (!includeCurrentStatus) query.emplace_back("lite", "true");
    return get(jsonPath("statuses/followers"), std::move(query), XTRequestType::Followers, XTResponseType::Users);
}

std::optional<std::string> XTTwitterEngine::getUserInformationFor(const std::optional<std::string>& user) {
    if (!user) return std::nullopt;
    return get(userPath("users/show", *user), {}, XTRequestType::UserInformation, XTResponseType::User);
}

// The address goes as a query parameter, where queryString escapes it, instead of as a path
// segment like the user in getUserInformationFor. Both use the same request and response types, so
// the delegate receives their replies alike.
std::optional<std::string> XTTwitterEngine::getUserInformationForEmail(const std::optional<std::string>& email) {
    if (!email) return std::nullopt;
    return get(jsonPath("users/show"), {{"email", *email}}, XTRequestType::UserInformation, XTResponseType::User);
}

// --- Direct messages.

std::optional<std::string> XTTwitterEngine::getDirectMessagesSinceID(uint32_t sinceID, int page) {
    return getDirectMessagesSinceID(sinceID, 0, page, 0);
}

std::optional<std::string> XTTwitterEngine::getDirectMessagesSinceID(uint32_t sinceID, uint32_t maxID, int page,
                                                                     int count) {
    return get(jsonPath("direct_messages"), pagingParameters(sinceID, maxID, page, count),
               XTRequestType::DirectMessages, XTResponseType::DirectMessages);
}

std::optional<std::string> XTTwitterEngine::getSentDirectMessagesSinceID(uint32_t sinceID, int page) {
    return getSentDirectMessagesSinceID(sinceID, 0, page, 0);
}

std::optional<std::string> XTTwitterEngine::getSentDirectMessagesSinceID(uint32_t sinceID, uint32_t maxID, int page,
                                                                         int count) {
    return get(jsonPath("direct_messages/sent"), pagingParameters(sinceID, maxID, page, count),
               XTRequestType::DirectMessagesSent, XTResponseType::DirectMessages);
}

std::optional<std::string> XTTwitterEngine::sendDirectMessage(const std::optional<std::string>& message,
                                                              const std::optional<std::string>& username) {
    if (!message || !username) return std::nullopt;
    // These pairs are used twice, as the URL query and as the form body. Cutting the text once,
    // before either is built, keeps the two copies identical.
    Parameters pairs = {{"text", textCutToUTF16Length(*message, MaximumMessageLength)}, {"user", *username}};
    return post(jsonPath("direct_messages/new"), pairs, queryString("", pairs, false),
                XTRequestType::DirectMessageSend, XTResponseType::DirectMessage);
}

std::optional<std::string> XTTwitterEngine::deleteDirectMessage(uint32_t updateID) {
    return post(idPath("direct_messages/destroy", updateID), {}, std::nullopt, XTRequestType::DirectMessageDelete,
                XTResponseType::DirectMessage);
}

// --- Friendships, account, favourites, notifications, blocks, help.

std::optional<std::string> XTTwitterEngine::enableUpdatesFor(const std::optional<std::string>& username) {
    // What the method names call updates is the friendship resource: enabling creates a friendship
    // with the user, disabling destroys it.
    return postForUser("friendships/create", username, XTRequestType::UpdatesEnable);
}

std::optional<std::string> XTTwitterEngine::disableUpdatesFor(const std::optional<std::string>& username) {
    return postForUser("friendships/destroy", username, XTRequestType::UpdatesDisable);
}

std::optional<std::string> XTTwitterEngine::isUser(const std::optional<std::string>& username1,
                                                   const std::optional<std::string>& username2) {
    // Both names are required, and their order matters to the question asked: username1 goes out
    // as user_a and username2 as user_b.
    if (!username1 || !username2) return std::nullopt;
    return get(jsonPath("friendships/exists"), {{"user_a", *username1}, {"user_b", *username2}},
               XTRequestType::UpdatesCheck, XTResponseType::Miscellaneous);
}

std::optional<std::string> XTTwitterEngine::checkUserCredentials() {
    return get(jsonPath("account/verify_credentials"), {}, XTRequestType::AccountManagement, XTResponseType::User);
}

std::optional<std::string> XTTwitterEngine::endUserSession() {
    // The path carries no extension, and the Generic response type makes
    // connectionDidReceiveResponse end the request as soon as the head arrives, so no reply body
    // is parsed.
    return get("account/end_session", {}, XTRequestType::AccountManagement, XTResponseType::Generic);
}

std::optional<std::string> XTTwitterEngine::setLocation(const std::optional<std::string>& location) {
    if (!location) return std::nullopt;
    // Cut to the location's own limit, in UTF-16 units, before the same pairs are written to both
    // query and body.
    Parameters pairs = {{"location", textCutToUTF16Length(*location, MaximumLocationLength)}};
    return post(jsonPath("account/update_location"), pairs, queryString("", pairs, false),
                XTRequestType::AccountLocationEnable, XTResponseType::User);
}

std::optional<std::string> XTTwitterEngine::setNotificationsDeliveryMethod(const std::optional<std::string>& method) {
    // An absent method and an empty one both turn delivery off by sending "none", so this request
    // goes out even without an argument.
    std::string device = method && !method->empty() ? *method : "none";
    return post(jsonPath("account/update_delivery_device"), {{"device", device}}, std::nullopt,
                XTRequestType::AccountDeliveryDevice, XTResponseType::User);
}

std::optional<std::string> XTTwitterEngine::getRateLimitStatus() {
    return get(jsonPath("account/rate_limit_status"), {}, XTRequestType::AccountRateLimit,
               XTResponseType::Miscellaneous);
}

std::optional<std::string> XTTwitterEngine::getFavoriteUpdatesFor(const std::optional<std::string>& username,
                                                                  int page) {
    Parameters query;
    addIfPositive(query, "page", page);
    if (username)
        return get(userPath("favorites", *username), std::move(query), XTRequestType::FavoritesForUser,
                   XTResponseType::Statuses);
    return get(jsonPath("favorites"), std::move(query), XTRequestType::Favorites, XTResponseType::Statuses);
}

// The flag selects both the path and the request type. They have to change together, or the
// delegate's side would be told of the opposite action.
std::optional<std::string> XTTwitterEngine::markUpdate(uint32_t updateID, bool asFavorite) {
    return post(idPath(asFavorite ? "favorites/create" : "favorites/destroy", updateID), {}, std::nullopt,
                asFavorite ? XTRequestType::FavoritesEnable : XTRequestType::FavoritesDisable,
                XTResponseType::Status);
}

std::optional<std::string> XTTwitterEngine::enableNotificationsFor(const std::optional<std::string>& username) {
    return postForUser("notifications/follow", username, XTRequestType::NotificationsEnable);
}

std::optional<std::string> XTTwitterEngine::disableNotificationsFor(const std::optional<std::string>& username) {
    return postForUser("notifications/leave", username, XTRequestType::NotificationsDisable);
}

std::optional<std::string> XTTwitterEngine::block(const std::optional<std::string>& username) {
    return postForUser("blocks/create", username, XTRequestType::BlockEnable);
}

std::optional<std::string> XTTwitterEngine::unblock(const std::optional<std::string>& username) {
    return postForUser("blocks/destroy", username, XTRequestType::BlockDisable);
}

std::optional<std::string> XTTwitterEngine::testService() {
    return get(jsonPath("help/test"), {}, XTRequestType::AccountManagement, XTResponseType::Miscellaneous);
}

std::optional<std::string> XTTwitterEngine::getDowntimeSchedule() {
    return get(jsonPath("help/downtime_schedule"), {}, XTRequestType::AccountManagement,
               XTResponseType::Miscellaneous);
}

// --- Search, trends and pictures.

std::optional<std::string> XTTwitterEngine::getSearchResultsForQuery(const std::optional<std::string>& query) {
    return getSearchResultsForQuery(query, 0, 0, 0, std::nullopt);
}

std::optional<std::string> XTTwitterEngine::getSearchResultsForQuery(const std::optional<std::string>& query,
                                                                     uint32_t sinceID, int page, int count) {
    return getSearchResultsForQuery(query, sinceID, page, count, std::nullopt);
}

std::optional<std::string> XTTwitterEngine::getSearchResultsForQuery(const std::optional<std::string>& query,
                                                                     uint32_t sinceID, int page, int count,
                                                                     const std::optional<std::string>& geocode) {
    // The paging helper is not used because search names the page size "rpp" instead of "count"
    // and takes no maxID here. A missing query does not stop the request; "q" is simply left out.
    Parameters pairs;
    if (query) pairs.emplace_back("q", *query);
    addIfNonZero(pairs, "since_id", sinceID);
    addIfPositive(pairs, "page", page);
    addIfPositive(pairs, "rpp", count);
    if (geocode) pairs.emplace_back("geocode", *geocode);
    return get(jsonPath("search"), std::move(pairs), XTRequestType::Search, XTResponseType::SearchResults);
}

std::optional<std::string> XTTwitterEngine::getCurrentTrends() {
    // The CurrentTrends request type matters beyond bookkeeping: requestURL uses it to send this
    // to the search domain. The reply shares the search results callback.
    return get(jsonPath("trends/current"), {}, XTRequestType::CurrentTrends, XTResponseType::SearchResults);
}

// Goes directly to start with the caller's own URL, without sendRequest, so the client headers and
// the Authorization header are not set on it. Text that gives no valid URL even after escaping
// yields nullopt.
std::optional<std::string> XTTwitterEngine::getImageAtURL(const std::string& urlString) {
    std::optional<URL> url = URL::create(percentEscapedURLText(urlString));
    if (!url) return std::nullopt;
    return start(URLRequest(*url, RequestTimeout), XTRequestType::Image, XTResponseType::Image);
}

// --- Composing and sending.

std::string XTTwitterEngine::encodeString(std::string_view value) { return percentEscapedComponent(value); }

// Values are escaped, names are written as they are, so names must already be fit for a URL. Base
// "a.json" with page=2 and count=5 gives "a.json?page=2&count=5" when prefixed; an empty base
// without prefix gives the form body "page=2&count=5". Without parameters the base comes back
// unchanged.
std::string XTTwitterEngine::queryString(std::string_view base, const Parameters& parameters, bool prefixed) {
    std::string text(base);
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (i > 0) text += '&';
        else if (prefixed) text += '?';
        text += parameters[i].first + "=" + encodeString(parameters[i].second);
    }
    return text;
}

// Counts in UTF-16 units but cuts the UTF-8 text at a step boundary, so no character is split.
// With a limit of 3, "ab" followed by an emoji uses 1 + 1 units; the emoji needs 2 more, making 4,
// so the result is "ab". A malformed step counts as one unit. Text within the limit is returned
// whole.
std::string XTTwitterEngine::textCutToUTF16Length(std::string_view text, size_t units) {
    size_t used = 0;
    size_t at = 0;
    while (at < text.size()) {
        Utf8Step step = utf8StepAt(text.data() + at, text.data() + text.size());
        // Beyond the basic plane a character takes a surrogate pair.
        size_t width = step.wellFormed && step.length == 4 ? 2 : 1;
        if (used + width > units) break;
        used += width;
        at += step.length;
    }
    return std::string(text.substr(0, at));
}

std::optional<std::string> XTTwitterEngine::get(const std::string& path, Parameters query, XTRequestType requestType,
                                                XTResponseType responseType) {
    // The braces fill RequestDescription by position, so the order here and in post must follow
    // the order of its fields.
    return sendRequest({"GET", path, std::move(query), std::nullopt, requestType, responseType});
}

std::optional<std::string> XTTwitterEngine::post(const std::string& path, Parameters query,
                                                 std::optional<std::string> body, XTRequestType requestType,
                                                 XTResponseType responseType) {
    return sendRequest({"POST", path, std::move(query), std::move(body), requestType, responseType});
}

std::optional<std::string> XTTwitterEngine::postForUser(const std::string& path,
                                                        const std::optional<std::string>& username,
                                                        XTRequestType requestType) {
    // Covers the friendship, notification and block requests: a missing name means no request, and
    // the reply is handled as a user.
    if (!username) return std::nullopt;
    return post(userPath(path, *username), {}, std::nullopt, requestType, XTResponseType::User);
}

// Adds the client's source token when one is set: the body "status=hi" and the token "abc" give
// "status=hi&source=abc". The token is appended without escaping. With neither body nor token the
// result is empty.
std::string XTTwitterEngine::bodyWithSourceToken(const std::optional<std::string>& body) const {
    std::string text = body.value_or("");
    if (!clientSourceToken_.empty()) text += (body ? "&" : "?") + std::string("source=") + clientSourceToken_;
    return text;
}

// The query is joined to the path first, then the URL is built, then headers and body are added,
// and the credentials come last. A URL that cannot be built ends the call before any connection
// exists, so the caller gets nullopt and the delegate hears nothing.
std::optional<std::string> XTTwitterEngine::sendRequest(const RequestDescription& description) {
    std::optional<URL> url = requestURL(queryString(description.path, description.query, true), description.requestType);
    if (!url) return std::nullopt;
    URLRequest request(*url, RequestTimeout);
    request.setHTTPMethod(description.method);
    request.setValue(clientName_, "X-Twitter-Client");
    request.setValue(clientVersion_, "X-Twitter-Client-Version");
    request.setValue(clientURL_, "X-Twitter-Client-URL");
    if (description.method == "POST") request.setHTTPBody(bodyWithSourceToken(description.body));
    std::optional<URLRequest> authorized = authorizedRequest(std::move(request));
    if (!authorized) return std::nullopt;
    return start(*authorized, description.requestType, description.responseType);
}

std::optional<URL> XTTwitterEngine::requestURL(const std::string& pathAndQuery, XTRequestType requestType) const {
    // The request type decides the host, not the path. A new request meant for the search domain
    // has to be added to this test.
    bool searches = requestType == XTRequestType::Search || requestType == XTRequestType::CurrentTrends;
    std::string base = searches ? "http://" + searchDomain_ : scheme() + "://" + APIDomain_;
    return URL::create(base + "/" + pathAndQuery);
}

// Adds HTTP Basic credentials, the base64 form of "username:password", when both are set.
// Otherwise the request is returned unchanged and goes out anonymously.
std::optional<URLRequest> XTTwitterEngine::authorizedRequest(URLRequest request) {
    if (!username_.empty() && !password_.empty()) {
        std::string pair = username_ + ":" + password_;
        std::vector<uint8_t> bytes(pair.begin(), pair.end());
        request.setValue("Basic " + base64EncodingWithLineLength(bytes, 80), "Authorization");
    }
    return request;
}

std::optional<std::string> XTTwitterEngine::start(URLRequest request, XTRequestType requestType,
                                                  XTResponseType responseType) {
    // The request's timeout is also set as the limit for the whole exchange, and the reply's size
    // is capped. Image downloads come through here too, so both limits hold for them.
    request.setOverallTimeoutInterval(request.timeoutInterval());
    request.setMaximumBodyLength(LargestReply);
    auto connection = XTTwitterHTTPURLConnection::create(request, *this, requestType, responseType);
    if (!connection) return std::nullopt;
    // The table's shared pointer keeps the connection alive while it runs, and isOpen relies on
    // this entry to recognise it when callbacks arrive.
    connections_[connection->identifier()] = connection;
    return connection->identifier();
}

// --- Replies.

void XTTwitterEngine::connectionDidReceiveAuthenticationChallenge(URLConnection& connection,
                                                                  const URLAuthenticationChallenge& challenge) {
    // A credential is offered once: after the flag is set, or when one has already been proposed,
    // the connection goes on without, so rejected credentials are not offered again and again. The
    // flag belongs to the engine, not to one connection.
    bool answer = !credentialAnswered_ && !challenge.proposedCredential() && !username_.empty() && !password_.empty();
    if (!answer) {
        connection.continueWithoutCredentialForAuthenticationChallenge(challenge);
        return;
    }
    credentialAnswered_ = true;
    connection.useCredential(URLCredential(username_, password_, URLCredential::Persistence::ForSession), challenge);
}

// After each delegate call the reply goes on only if the engine is still
// there and still owns the connection: the delegate may have dropped the
// engine or closed the connection (which told connectionFinished itself).
void XTTwitterEngine::connectionDidReceiveResponse(XTTwitterHTTPURLConnection& connection,
                                                   const URLResponse& response) {
    // Done for each response head, before anything else, so that the count of received data starts
    // afresh with the newest head.
    connection.resetDataLength();
    int status = response.statusCode();
    // Errors, 304 and Generic requests are settled by the head alone. Other replies return here
    // without a delegate call and report success in connectionDidFinishLoading, so
    // requestSucceeded is not sent twice.
    bool endsAtHead = status >= 400 || status == 304 || connection.responseType() == XTResponseType::Generic;
    if (!endsAtHead) return;
    // Taken before the delegate is called, since afterwards the engine may no longer exist. In the
    // checks below holds() must stay first: isOpen reads the engine's own table.
    LoopAttachment::Guard alive = attachment_.guard();
    if (status >= 400) {
        if (auto listener = delegate()) listener->requestFailed(connection.identifier(), std::make_shared<Error>("HTTP", status));
    } else {
        if (auto listener = delegate()) listener->requestSucceeded(connection.identifier());
        // Not modified still counts as success: the delegate receives an empty array through the
        // callback for the response type, as if there were nothing new. This is a second delegate
        // call, hence the check between the two.
        if (status == 304 && alive.holds() && isOpen(connection))
            deliverParsed(Value::array(), connection.responseType(), connection.identifier());
    }
    if (!alive.holds() || !isOpen(connection)) return;
    connection.cancel();
    finish(connection);
}

// The delegate hears requestSucceeded before its payload and connectionFinished after it. Success
// here means the transfer completed; the body has not been parsed yet, so it may still turn out to
// be unusable.
void XTTwitterEngine::connectionDidFinishLoading(XTTwitterHTTPURLConnection& connection) {
    LoopAttachment::Guard alive = attachment_.guard();
    if (auto listener = delegate()) listener->requestSucceeded(connection.identifier());
    if (!alive.holds() || !isOpen(connection)) return;
    if (connection.responseType() == XTResponseType::Image)
        deliverImage(connection);
    else
        parseDataForConnection(connection);
    if (!alive.holds() || !isOpen(connection)) return;
    finish(connection);
}

// For failures of the connection itself. HTTP error statuses are reported from
// connectionDidReceiveResponse, with an Error in the "HTTP" domain carrying the status.
void XTTwitterEngine::connectionDidFailWithError(XTTwitterHTTPURLConnection& connection, const ErrorPtr& error) {
    LoopAttachment::Guard alive = attachment_.guard();
    if (auto listener = delegate()) listener->requestFailed(connection.identifier(), error);
    if (!alive.holds() || !isOpen(connection)) return;
    finish(connection);
}

void XTTwitterEngine::finish(XTTwitterHTTPURLConnection& connection) {
    // Copied because erasing the table entry may release the last reference to the connection, and
    // the identifier is still needed for the delegate.
    std::string identifier = connection.identifier();
    connections_.erase(identifier);
    // Sent after the entry is gone, so a delegate that asks for the open connections no longer
    // finds this one. It is also the last step here and in the callers, because the delegate may
    // destroy the engine during the call.
    if (auto listener = delegate()) listener->connectionFinished(identifier);
}

bool XTTwitterEngine::isOpen(const XTTwitterHTTPURLConnection& connection) const {
    auto found = connections_.find(connection.identifier());
    // The pointer is compared as well as the identifier, so another connection stored under the
    // same identifier is not mistaken for this one.
    return found != connections_.end() && found->second.get() == &connection;
}

void XTTwitterEngine::deliverImage(const XTTwitterHTTPURLConnection& connection) {
    // The result is passed on unchecked, so the delegate has to deal with whatever imageWithData
    // returns for data that is not an image.
    std::shared_ptr<Image> image = Image::imageWithData(connection.data());
    if (auto listener = delegate()) listener->imageReceived(image, connection.identifier());
}

void XTTwitterEngine::parseDataForConnection(const XTTwitterHTTPURLConnection& connection) {
    std::string_view text(reinterpret_cast<const char*>(connection.data().data()), connection.data().size());
    // Bytes that are not valid UTF-8 skip the parser and give a nil Value, which then takes the
    // same path as a reply that is not an array.
    Value parsed = isValidUtf8(text) ? JSONValue(text) : Value();
    // Such a reply is logged and no payload callback follows. The request is not turned into a
    // failure: the delegate has already heard requestSucceeded and will still hear
    // connectionFinished.
    if (!parsed.isArray()) {
        HVLog("TWITTER: Response is not array: %s", logSafe(parsed.description()).c_str());
        return;
    }
    deliverParsed(parsed, connection.responseType(), connection.identifier());
}

void XTTwitterEngine::deliverParsed(const Value& objects, XTResponseType responseType, const std::string& identifier) {
    // Holding a strong pointer keeps the delegate alive until its callback returns, even if its
    // owner lets go of it meanwhile.
    std::shared_ptr<XTTwitterEngineDelegate> listener = delegate();
    if (!listener) return;
    // Single and plural types share a callback, so the delegate method does not tell one status
    // from a list. Generic has no payload and images go through deliverImage, so both are ignored
    // here, also when a 304 brings them in with an empty array.
    switch (responseType) {
    case XTResponseType::Statuses:
    case XTResponseType::Status: listener->statusesReceived(objects, identifier); break;
    case XTResponseType::Users:
    case XTResponseType::User: listener->userInfoReceived(objects, identifier); break;
    case XTResponseType::DirectMessages:
    case XTResponseType::DirectMessage: listener->directMessagesReceived(objects, identifier); break;
    case XTResponseType::Miscellaneous: listener->miscInfoReceived(objects, identifier); break;
    case XTResponseType::SearchResults: listener->searchResultsReceived(objects, identifier); break;
    case XTResponseType::Generic:
    case XTResponseType::Image: break;
    }
}

}  // namespace hv
