#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/FakeMusicServer.h"
#include "tests/support/OAuthSignatureCheck.h"

namespace hv {

// One status of the fake timeline.
struct FakeTweet {
    uint64_t id = 0;  // 0: the next free id
    std::string text;
    std::string authorName = "Hovra Listener";
    std::string screenName = "listener";
    std::string pictureURL;  // empty: the author's picture on this service
    std::string createdAt = "Mon Dec 14 01:20:25 +0000 2026";
    std::vector<std::string> urls;  // the entities' links, as expanded
};

// What a path answers in place of its usual reply, once scripted.
enum class FakeTwitterReply {
    Usual,
    NotModified,   // 304
    Unauthorized,  // 401
    ServerError,   // 500
    Dropped,       // the connection closes without a byte
    NotJson,       // 200 with a text that is no JSON
    Object,        // 200 with a JSON object where an array belongs
    Empty,         // 200 with no body
    RedirectLoop,  // 302 back to the same address, for ever
};

// The Twitter service on 127.0.0.1, on the fake music server's HTTP
// plumbing. Every request but the authorisation page and the pictures must
// carry a valid OAuth signature (OAuthSignatureCheck over what arrived),
// else 401. It serves the request token, the authorisation page (a form
// "Authorize app" shows a page without forms holding the seven-digit PIN,
// or, when refusing, a form whose "Deny" posts "cancel="; the first page
// shows a seven-digit request number too), the access token for that
// PIN (with "screen_name"), pages of "statuses/home_timeline.json", posts
// to "statuses/update.json" (recorded) and the authors' pictures. Every
// method may be called from the test's thread.
class FakeTwitterService {
public:
    static constexpr const char* ConsumerKey = "Qw7TzR2kLp9XvN4bHd";
    static constexpr const char* ConsumerSecret = "Vb3nK8sLq2Wd7FhJ5tRz9XcP4mG6yHa1eUo0iNkTr5E";
    static constexpr const char* RequestToken = "rq7Hk2NwP5";
    static constexpr const char* RequestSecret = "rs9Lm4Qx8TzB3v";
    static constexpr const char* AccessToken = "12345-at6Gd3Jk9";
    static constexpr const char* AccessSecret = "as2Vn8Wq5Ry7Uc";
    static constexpr const char* Pin = "4906172";
    static constexpr const char* ScreenName = "hovra";
    static constexpr const char* TimelinePath = "/statuses/home_timeline.json";
    static constexpr const char* UpdatePath = "/statuses/update.json";
    static constexpr const char* RequestTokenPath = "/oauth/request_token";
    static constexpr const char* AuthorizePath = "/oauth/authorize";
    static constexpr const char* AccessTokenPath = "/oauth/access_token";
    static constexpr int DefaultCount = 20;

    FakeTwitterService();
    // The server stops before the routes' state goes.
    ~FakeTwitterService() { stop(); }
    FakeTwitterService(const FakeTwitterService&) = delete;
    FakeTwitterService& operator=(const FakeTwitterService&) = delete;

    bool start(uint16_t port = 0);
    void stop();
    // "http://127.0.0.1:PORT", the address to give ServiceAddresses.
    std::string baseAddress() const;
    std::string url(const std::string& path) const { return baseAddress() + path; }
    FakeMusicServer& server() { return server_; }

    // --- The timeline, newest first: a status added goes on top.
    void addStatus(FakeTweet tweet);
    // `count` statuses "Status N" by one author, each with one link.
    void addStatuses(size_t count);
    // Every timeline page is this JSON text, as written (statuses the fake
    // cannot make); the empty text restores the timeline.
    void setTimelineBody(std::string body);
    // --- Scripting: the path answers so until scripted back to Usual.
    void scriptReply(const std::string& path, FakeTwitterReply reply);
    // The authorisation form refuses: its submit posts "cancel=".
    void setRefusesAuthorization(bool refuses);
    // Whether the access-token reply names the user ("screen_name").
    void setNamesUser(bool names);
    // The PIN page ends with the PIN, where no scan of its text takes it.
    void setShowsPinLast(bool last);

    // --- What arrived.
    // The "status" of every accepted post, decoded, in order.
    std::vector<std::string> postedStatuses() const;
    std::vector<FakeHttpRequest> requestsFor(const std::string& path) const { return server_.requestsFor(path); }
    // Requests answered 401 for their signature, and why the last one was.
    size_t rejectedSignatures() const;
    std::string lastRejection() const;
    std::string picturePath(const std::string& screenName) const { return "/pictures/" + screenName + ".png"; }

private:
    bool route(FakeHttpConnection& connection, const FakeHttpRequest& request);
    bool signatureIsValid(const FakeHttpRequest& request);
    std::string usualReply(const FakeHttpRequest& request);
    std::string scriptedReply(FakeTwitterReply reply, const FakeHttpRequest& request) const;
    std::string authorizePage(const FakeHttpRequest& request) const;
    std::string accessTokenReply(const FakeHttpRequest& request) const;
    std::string timelinePage(const FakeHttpRequest& request) const;
    std::string acceptUpdate(const FakeHttpRequest& request);
    Value statusObject(const FakeTweet& tweet) const;

    FakeMusicServer server_;
    OAuthSignatureCheck check_;
    mutable std::mutex mutex_;
    std::deque<FakeTweet> timeline_;  // newest first
    std::string timelineBody_;
    uint64_t nextId_ = 1000;
    std::map<std::string, FakeTwitterReply> scripted_;
    bool refusesAuthorization_ = false;
    bool namesUser_ = true;
    bool showsPinLast_ = false;
    std::vector<std::string> posted_;
    size_t rejected_ = 0;
    std::string lastRejection_;
};

}  // namespace hv
