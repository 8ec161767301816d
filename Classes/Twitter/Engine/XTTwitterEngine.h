#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Classes/Twitter/Engine/XTTwitterEngineDelegate.h"
#include "Classes/Twitter/Engine/XTTwitterHTTPURLConnection.h"
#include "Classes/Twitter/Engine/XTTwitterRequestKinds.h"
#include "Platform/Foundation/LoopAttachment.h"
#include "Platform/Net/URLRequest.h"

namespace hv {

// The client of the Twitter REST interface: each operation sends one
// request on a connection of its own and returns that connection's
// identifier (nullopt when nothing was sent); the reply reaches the
// delegate tagged with it, so callers match replies to requests. Replies
// are JSON: an array goes to the delegate call of the request's response
// type, anything else is only logged. The API host is the Twitter
// service's address (ServiceAddresses), over its scheme. The plain engine
// authorises with HTTP Basic; SA_OAuthTwitterEngine signs instead. The
// delegate is not kept alive by the engine; an engine that goes cancels
// its connections and calls nothing more, even when its delegate drops it
// in the middle of a callback. A request's time-out bounds the whole load,
// and a reply longer than LargestReply fails it: either ends as a failed
// request. Main thread only.
class XTTwitterEngine {
public:
    using Parameters = std::vector<std::pair<std::string, std::string>>;
    // How many UTF-16 units a status or direct message may have.
    static constexpr size_t MaximumMessageLength = 140;
    static constexpr size_t MaximumLocationLength = 30;
    static constexpr TimeInterval RequestTimeout = 25.0;
    // A timeline page of 200 statuses with their entities is under 1 MB.
    static constexpr uint64_t LargestReply = 8 * 1024 * 1024;

    explicit XTTwitterEngine(std::weak_ptr<XTTwitterEngineDelegate> delegate);
    virtual ~XTTwitterEngine();
    XTTwitterEngine(const XTTwitterEngine&) = delete;
    XTTwitterEngine& operator=(const XTTwitterEngine&) = delete;
    static std::unique_ptr<XTTwitterEngine> twitterEngineWithDelegate(std::weak_ptr<XTTwitterEngineDelegate> delegate);
    static std::string version() { return "1.0.8"; }

    // --- Configuration.
    const std::string& username() const { return username_; }
    const std::string& password() const { return password_; }
    void setUsernamePassword(std::string username, std::string password);
    const std::string& clientName() const { return clientName_; }
    const std::string& clientVersion() const { return clientVersion_; }
    const std::string& clientURL() const { return clientURL_; }
    const std::string& clientSourceToken() const { return clientSourceToken_; }
    void setClientName(std::string name, std::string version, std::string clientURL, std::string token);
    // Host (and port) of every request; an empty one restores the service's.
    const std::string& APIDomain() const { return APIDomain_; }
    void setAPIDomain(std::string_view domain);
    const std::string& searchDomain() const { return searchDomain_; }
    void setSearchDomain(std::string_view domain);
    // Whether requests go over "https"; by default as the service's address says.
    bool usesSecureConnection() const { return secureConnection_; }
    void setUsesSecureConnection(bool secure) { secureConnection_ = secure; }
    // Kept and answered only: the program keeps no cookies to clear.
    bool clearsCookies() const { return clearsCookies_; }
    void setClearsCookies(bool clears) { clearsCookies_ = clears; }
    int deliveryOptions() const { return deliveryOptions_; }
    void setDeliveryOptions(int options) { deliveryOptions_ = options; }

    // --- Connections.
    size_t numberOfConnections() const { return connections_.size(); }
    std::vector<std::string> connectionIdentifiers() const;
    // Cancels the request and tells connectionFinished; unknown: nothing.
    void closeConnection(const std::string& identifier);
    // Cancels every request without a word to the delegate.
    void closeAllConnections();

    // --- Statuses.
    std::optional<std::string> getPublicTimeline();
    std::optional<std::string> getFollowedTimelineSinceID(uint32_t sinceID, int page, int count);
    std::optional<std::string> getFollowedTimelineSinceID(uint32_t sinceID, uint32_t maxID, int page, int count);
    // No user: the account's own timeline.
    std::optional<std::string> getUserTimelineFor(const std::optional<std::string>& user, uint32_t sinceID, int page,
                                                  int count);
    std::optional<std::string> getUserTimelineFor(const std::optional<std::string>& user, uint32_t sinceID,
                                                  uint32_t maxID, int page, int count);
    std::optional<std::string> getUpdate(uint32_t updateID);
    // The text's first 140 UTF-16 units, never half a character.
    std::optional<std::string> sendUpdate(const std::optional<std::string>& status);
    std::optional<std::string> sendUpdate(const std::optional<std::string>& status, uint32_t inReplyTo);
    std::optional<std::string> getRepliesStartingAtPage(int page);
    std::optional<std::string> getRepliesSinceID(uint32_t sinceID, int page, int count);
    std::optional<std::string> getRepliesSinceID(uint32_t sinceID, uint32_t maxID, int page, int count);
    std::optional<std::string> deleteUpdate(uint32_t updateID);
    std::optional<std::string> getFeaturedUsers();

    // --- Users.
    std::optional<std::string> getRecentlyUpdatedFriendsFor(const std::optional<std::string>& user, int page);
    std::optional<std::string> getFollowersIncludingCurrentStatus(bool includeCurrentStatus);
    std::optional<std::string> getUserInformationFor(const std::optional<std::string>& user);
    std::optional<std::string> getUserInformationForEmail(const std::optional<std::string>& email);

    // --- Direct messages.
    std::optional<std::string> getDirectMessagesSinceID(uint32_t sinceID, int page);
    std::optional<std::string> getDirectMessagesSinceID(uint32_t sinceID, uint32_t maxID, int page, int count);
    std::optional<std::string> getSentDirectMessagesSinceID(uint32_t sinceID, int page);
    std::optional<std::string> getSentDirectMessagesSinceID(uint32_t sinceID, uint32_t maxID, int page, int count);
    std::optional<std::string> sendDirectMessage(const std::optional<std::string>& message,
                                                 const std::optional<std::string>& username);
    std::optional<std::string> deleteDirectMessage(uint32_t updateID);

    // --- Friendships, account, favourites, notifications, blocks, help.
    std::optional<std::string> enableUpdatesFor(const std::optional<std::string>& username);
    std::optional<std::string> disableUpdatesFor(const std::optional<std::string>& username);
    std::optional<std::string> isUser(const std::optional<std::string>& username1,
                                      const std::optional<std::string>& username2);
    std::optional<std::string> checkUserCredentials();
    std::optional<std::string> endUserSession();
    std::optional<std::string> setLocation(const std::optional<std::string>& location);
    // None or empty: "none".
    std::optional<std::string> setNotificationsDeliveryMethod(const std::optional<std::string>& method);
    std::optional<std::string> getRateLimitStatus();
    std::optional<std::string> getFavoriteUpdatesFor(const std::optional<std::string>& username, int page);
    std::optional<std::string> markUpdate(uint32_t updateID, bool asFavorite);
    std::optional<std::string> enableNotificationsFor(const std::optional<std::string>& username);
    std::optional<std::string> disableNotificationsFor(const std::optional<std::string>& username);
    std::optional<std::string> block(const std::optional<std::string>& username);
    std::optional<std::string> unblock(const std::optional<std::string>& username);
    std::optional<std::string> testService();
    std::optional<std::string> getDowntimeSchedule();

    // --- Search, trends and pictures.
    std::optional<std::string> getSearchResultsForQuery(const std::optional<std::string>& query);
    std::optional<std::string> getSearchResultsForQuery(const std::optional<std::string>& query, uint32_t sinceID,
                                                        int page, int count);
    std::optional<std::string> getSearchResultsForQuery(const std::optional<std::string>& query, uint32_t sinceID,
                                                        int page, int count,
                                                        const std::optional<std::string>& geocode);
    std::optional<std::string> getCurrentTrends();
    // A plain GET of the address, unsigned, delivered as a picture; the text
    // is escaped first, so a link with spaces loads.
    std::optional<std::string> getImageAtURL(const std::string& urlString);

    // --- What the connections report (XTTwitterHTTPURLConnection).
    virtual void connectionDidReceiveAuthenticationChallenge(URLConnection& connection,
                                                             const URLAuthenticationChallenge& challenge);
    void connectionDidReceiveResponse(XTTwitterHTTPURLConnection& connection, const URLResponse& response);
    void connectionDidFinishLoading(XTTwitterHTTPURLConnection& connection);
    void connectionDidFailWithError(XTTwitterHTTPURLConnection& connection, const ErrorPtr& error);

    // The value as one query or form value: all but the unreserved
    // characters escaped, so "a b&c" is "a%20b%26c".
    static std::string encodeString(std::string_view value);
    // base, then the pairs (values encoded, names not) after "?" when
    // prefixed, joined by "&".
    static std::string queryString(std::string_view base, const Parameters& parameters, bool prefixed);
    // The first `units` UTF-16 units of the text, cut before a character
    // that would not fit whole.
    static std::string textCutToUTF16Length(std::string_view text, size_t units);

protected:
    struct RequestDescription {
        std::string method;  // "GET" or "POST"
        std::string path;
        Parameters query;
        std::optional<std::string> body;
        XTRequestType requestType;
        XTResponseType responseType;
    };

    std::optional<std::string> sendRequest(const RequestDescription& description);
    // The address of a request's path and query.
    virtual std::optional<URL> requestURL(const std::string& pathAndQuery, XTRequestType requestType) const;
    // The composed request as it goes out: here with HTTP Basic when both
    // user name and password are known; nullopt sends nothing.
    virtual std::optional<URLRequest> authorizedRequest(URLRequest request);
    std::string scheme() const { return secureConnection_ ? "https" : "http"; }
    // Held for the length of a call: a delegate may drop itself in one.
    std::shared_ptr<XTTwitterEngineDelegate> delegate() const { return delegate_.lock(); }

private:
    // Its time-out becomes the whole load's, and the reply is bounded.
    std::optional<std::string> start(URLRequest request, XTRequestType requestType, XTResponseType responseType);
    void deliverParsed(const Value& objects, XTResponseType responseType, const std::string& identifier);
    void parseDataForConnection(const XTTwitterHTTPURLConnection& connection);
    void deliverImage(const XTTwitterHTTPURLConnection& connection);
    // Drops the connection and tells connectionFinished.
    void finish(XTTwitterHTTPURLConnection& connection);
    // Whether the connection is still this engine's: a delegate may have
    // closed it during a callback. Ask only while the engine's guard holds.
    bool isOpen(const XTTwitterHTTPURLConnection& connection) const;
    std::optional<std::string> get(const std::string& path, Parameters query, XTRequestType requestType,
                                   XTResponseType responseType);
    std::optional<std::string> post(const std::string& path, Parameters query, std::optional<std::string> body,
                                    XTRequestType requestType, XTResponseType responseType);
    // A POST about another user, answered by that user; nothing without one.
    std::optional<std::string> postForUser(const std::string& path, const std::optional<std::string>& username,
                                           XTRequestType requestType);
    std::string bodyWithSourceToken(const std::optional<std::string>& body) const;

    std::weak_ptr<XTTwitterEngineDelegate> delegate_;
    std::string username_;
    std::string password_;
    std::map<std::string, std::shared_ptr<XTTwitterHTTPURLConnection>> connections_;
    std::string clientName_ = "XTTwitterEngine";
    std::string clientVersion_ = "1.0";
    std::string clientURL_ = "http://www.example.com/xttwitterengine";
    std::string clientSourceToken_ = "xttwitterengine";
    std::string APIDomain_;
    std::string searchDomain_;
    bool secureConnection_;
    bool clearsCookies_ = false;
    int deliveryOptions_ = 1;
    bool credentialAnswered_ = false;
    // Ends with the engine: a reply stops at once when a callback dropped it.
    LoopAttachment attachment_;
};

}  // namespace hv
