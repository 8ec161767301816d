/*
 * Answers HTTP requests in the role of Twitter, with OAuth log-in, timeline pages, status posts
 * and author pictures. The constructor registers the keys with check_ and hands incoming requests
 * to route(), which holds mutex_ while it picks a scripted or a usual reply and writes it. The
 * usual path checks the signature before it looks at the signed endpoints. Posts land in the same
 * timeline_ that the pages are cut from, so an accepted post heads the next first page. The
 * setters and getters take the same mutex_, so the helpers below route() must not call them.
 */
#include "tests/support/FakeTwitterService.h"

#include "Classes/JSON/NSObject_ZBJSON.h"
#include "tests/support/FakeHttpResponses.h"
#include "tests/support/FakeImages.h"
#include "tests/support/UrlQueryFields.h"

namespace hv {

namespace {

constexpr const char* PicturesPrefix = "/pictures/";

// Form bodies have the shape of a query string, so a leading "?" lets queryField read them. Plus
// signs become spaces before the percent decoding, otherwise an encoded plus would be lost:
// "a+b%2Bc" gives "a b+c". An absent field and an empty one both give "".
std::string formValue(const std::string& body, const std::string& name) {
    std::string value = queryField("?" + body, name);
    if (value == "<none>") return "";
    for (char& c : value)
        if (c == '+') c = ' ';
    return percentDecoded(value);
}

// The fallback covers an absent field only. Text that is no number gives 0 from atoi, so
// "count=abc" ends up as 1 in timelinePage, not as DefaultCount.
int queryNumber(const std::string& target, const std::string& name, int fallback) {
    std::string value = queryField(target, name);
    return value == "<none>" ? fallback : std::atoi(value.c_str());
}

std::string json(int status, const std::string& body) {
    return FakeHttpResponses::plain(status, "application/json; charset=utf-8", body);
}

std::string form(const std::string& body) { return FakeHttpResponses::plain(200, "text/html; charset=utf-8", body); }

std::string html(const std::string& body) {
    return FakeHttpResponses::plain(200, "text/html; charset=utf-8", "<html><body>" + body + "</body></html>");
}

// The request as the signature check reads it.
OAuthReceivedRequest received(const FakeHttpRequest& request) {
    // An OAuth signature covers the method, the address with its query and the parameters of a
    // form body, so the full target, the Host header and the content type go along with the body.
    return {request.method, "http", request.header("Host"), request.target, request.header("Content-Type"),
            request.body, request.header("Authorization")};
}

}  // namespace

FakeTwitterService::FakeTwitterService() {
    // Both token pairs are known from the start, so a test can sign with the access token without
    // going through the log-in.
    check_.addConsumer(ConsumerKey, ConsumerSecret);
    check_.addToken(RequestToken, RequestSecret);
    check_.addToken(AccessToken, AccessSecret);
    // The handler uses this object's state. server_ is declared first and so destroyed last, which
    // is why the destructor has to stop it before the other members go.
    server_.setHttpRouter([this](FakeHttpConnection& connection, const FakeHttpRequest& request) {
        return route(connection, request);
    });
}

bool FakeTwitterService::start(uint16_t port) { return server_.start(port); }

void FakeTwitterService::stop() { server_.stop(); }

// Takes no lock: statusObject gets here through url() while route() holds mutex_, which is not
// recursive.
std::string FakeTwitterService::baseAddress() const { return "http://127.0.0.1:" + std::to_string(server_.port()); }

void FakeTwitterService::addStatus(FakeTweet tweet) {
    std::lock_guard lock(mutex_);
    // Free ids count up from 1000. An id given by the test is kept and does not move nextId_, so
    // chosen ids should stay clear of that range.
    if (tweet.id == 0) tweet.id = nextId_++;
    timeline_.push_front(std::move(tweet));
}

void FakeTwitterService::addStatuses(size_t count) {
    // Each status goes on top of the one before, so addStatuses(3) leaves "Status 3", "Status 2",
    // "Status 1" from the top. addStatus takes the lock for each one; holding it here too would
    // deadlock.
    for (size_t i = 1; i <= count; ++i) {
        FakeTweet tweet;
        tweet.text = "Status " + std::to_string(i);
        tweet.urls = {"http://example.org/track" + std::to_string(i) + ".mp3"};
        addStatus(std::move(tweet));
    }
}

void FakeTwitterService::setTimelineBody(std::string body) {
    std::lock_guard lock(mutex_);
    timelineBody_ = std::move(body);
}

void FakeTwitterService::scriptReply(const std::string& path, FakeTwitterReply reply) {
    std::lock_guard lock(mutex_);
    scripted_[path] = reply;
}

void FakeTwitterService::setRefusesAuthorization(bool refuses) {
    std::lock_guard lock(mutex_);
    refusesAuthorization_ = refuses;
}

void FakeTwitterService::setShowsPinLast(bool last) {
    std::lock_guard lock(mutex_);
    showsPinLast_ = last;
}

void FakeTwitterService::setNamesUser(bool names) {
    std::lock_guard lock(mutex_);
    namesUser_ = names;
}

std::vector<std::string> FakeTwitterService::postedStatuses() const {
    std::lock_guard lock(mutex_);
    return posted_;
}

size_t FakeTwitterService::rejectedSignatures() const {
    std::lock_guard lock(mutex_);
    return rejected_;
}

std::string FakeTwitterService::lastRejection() const {
    std::lock_guard lock(mutex_);
    return lastRejection_;
}

bool FakeTwitterService::route(FakeHttpConnection& connection, const FakeHttpRequest& request) {
    std::lock_guard lock(mutex_);
    // The script is looked up before the signature check. A scripted path therefore answers
    // unsigned requests as well, counts no rejection and records no post.
    auto scripted = scripted_.find(request.path);
    FakeTwitterReply reply = scripted == scripted_.end() ? FakeTwitterReply::Usual : scripted->second;
    if (reply == FakeTwitterReply::Dropped) {
        connection.close();
        return true;
    }
    connection.write(reply == FakeTwitterReply::Usual ? usualReply(request) : scriptedReply(reply, request));
    connection.closeWhenFlushed();
    return true;
}

// The user's pages and the pictures are opened by a browser or a plain
// load, never signed; everything else is.
std::string FakeTwitterService::usualReply(const FakeHttpRequest& request) {
    if (request.path == AuthorizePath) return authorizePage(request);
    if (request.path.starts_with(PicturesPrefix)) {
        std::string name = request.path.substr(std::string(PicturesPrefix).size());
        return FakeHttpResponses::plain(200, "image/png",
                                        FakeImages::encode(FakeImageFormat::Png, 48, 48, FakeImages::colorOf(name)));
    }
    // This comes before the remaining paths are compared, so an unsigned request for an unknown
    // path gets 401, not 404.
    if (!signatureIsValid(request)) return json(401, "{\"error\":\"Could not authenticate you.\"}");
    if (request.path == RequestTokenPath)
        return form("oauth_token=" + std::string(RequestToken) + "&oauth_token_secret=" + RequestSecret +
                    "&oauth_callback_confirmed=true");
    if (request.path == AccessTokenPath) return accessTokenReply(request);
    if (request.path == TimelinePath) return timelinePage(request);
    // Another method on this path falls through to the 404.
    if (request.path == UpdatePath && request.method == "POST") return acceptUpdate(request);
    return json(404, "{\"error\":\"Not found\"}");
}

std::string FakeTwitterService::scriptedReply(FakeTwitterReply reply, const FakeHttpRequest& request) const {
    switch (reply) {
    case FakeTwitterReply::NotModified: return FakeHttpResponses::plain(304, "", "");
    case FakeTwitterReply::Unauthorized: return json(401, "{\"error\":\"Could not authenticate you.\"}");
    case FakeTwitterReply::ServerError: return json(500, "{\"error\":\"Something is broken.\"}");
    case FakeTwitterReply::NotJson: return html("Over capacity");
    case FakeTwitterReply::Object: return json(200, "{\"error\":\"not an array\"}");
    case FakeTwitterReply::Empty: return json(200, "");
    case FakeTwitterReply::RedirectLoop:
        // The target still carries its query, so a client that follows it asks for the same path
        // and meets the same script again.
        return "HTTP/1.1 302 Found\r\nLocation: " + request.target + "\r\nContent-Length: 0\r\n\r\n";
    case FakeTwitterReply::Usual:
    // route() deals with these two before it calls here; they are listed so that the switch names
    // every reply.
    case FakeTwitterReply::Dropped: break;
    }
    return "";
}

// Leaves a trace of a failure for the test to read. lastRejection_ keeps its text when later
// requests pass, so read it together with the count.
bool FakeTwitterService::signatureIsValid(const FakeHttpRequest& request) {
    OAuthVerdict verdict = check_.check(received(request));
    if (verdict.valid) return true;
    ++rejected_;
    lastRejection_ = verdict.reason;
    return false;
}

std::string FakeTwitterService::authorizePage(const FakeHttpRequest& request) const {
    // A POST gets the PIN page whatever its body holds; the "cancel" field is not read here.
    if (request.method == "POST") {
        // This page leaves out the closing tags that html() would add, so the PIN is the very end
        // of the body.
        if (showsPinLast_)
            return FakeHttpResponses::plain(200, "text/html; charset=utf-8",
                                            "<html><body>Your PIN is " + std::string(Pin));
        return html("<h1>Hovra is authorised</h1><p>Enter this PIN in Hovra: <code>" + std::string(Pin) +
                    "</code> to complete the log-in.</p>");
    }
    std::string token = queryField(request.target, "oauth_token");
    std::string buttons = refusesAuthorization_
                              ? "<input type=\"hidden\" name=\"cancel\" value=\"Deny\">"
                                "<input type=\"submit\" value=\"Deny\">"
                              : "<input type=\"submit\" value=\"Authorize app\">";
    // The request number has as many digits as the PIN, so a client that looks for seven digits
    // must tell the two pages apart. This one has a form, the PIN page has none.
    return html("<h1>Authorize Hovra to use your account?</h1><p>Request 8120345 of application Hovra.</p>"
                "<form method=\"post\" action=\"" + std::string(AuthorizePath) +
                "\"><input type=\"hidden\" name=\"oauth_token\" value=\"" + token + "\">" + buttons + "</form>");
}

std::string FakeTwitterService::accessTokenReply(const FakeHttpRequest& request) const {
    // usualReply has already accepted the signature; the check runs again to get at the parsed
    // fields. A request signed with the access token passes there but is refused here, since its
    // token is not RequestToken.
    OAuthVerdict verdict = check_.check(received(request));
    if (verdict.field("oauth_token") != RequestToken || verdict.field("oauth_verifier") != Pin)
        return json(401, "{\"error\":\"Invalid request token or verifier.\"}");
    std::string body = "oauth_token=" + std::string(AccessToken) + "&oauth_token_secret=" + AccessSecret +
                       "&user_id=12345";
    return form(namesUser_ ? body + "&screen_name=" + ScreenName : body);
}

std::string FakeTwitterService::timelinePage(const FakeHttpRequest& request) const {
    // A set body replaces every page and ignores "page" and "count", so a client that reads on
    // until an empty page will not reach one.
    if (!timelineBody_.empty()) return json(200, timelineBody_);
    int page = std::max(1, queryNumber(request.target, "page", 1));
    int count = std::max(1, queryNumber(request.target, "count", DefaultCount));
    Value statuses = Value::array();
    // Both numbers are at least 1 here, so the subtraction cannot wrap. With 45 statuses and a
    // count of 20, page 2 takes indexes 20 to 39, page 3 takes 40 to 44, and page 4 starts at 60
    // and gives an empty array.
    size_t first = size_t(page - 1) * size_t(count);
    for (size_t i = first; i < timeline_.size() && i < first + size_t(count); ++i)
        statuses.addObject(statusObject(timeline_[i]));
    return json(200, JSONRepresentation(statuses).value_or("[]"));
}

std::string FakeTwitterService::acceptUpdate(const FakeHttpRequest& request) {
    FakeTweet tweet;
    tweet.id = nextId_++;
    // A post without a "status" field is still accepted and recorded, as the empty text.
    tweet.text = formValue(request.body, "status");
    tweet.screenName = ScreenName;
    posted_.push_back(tweet.text);
    // Copied, not moved, because the reply below is built from the same tweet.
    timeline_.push_front(tweet);
    return json(200, JSONRepresentation(statusObject(tweet)).value_or("{}"));
}

Value FakeTwitterService::statusObject(const FakeTweet& tweet) const {
    Value urls = Value::array();
    // The made-up short link joins the status id and the link's index, as in "1000x0", so links
    // stay distinct across statuses with different ids.
    for (size_t i = 0; i < tweet.urls.size(); ++i)
        urls.addObject(Value::dictionary(
            {{"url", "http://t.co/" + std::to_string(tweet.id) + "x" + std::to_string(i)},
             {"expanded_url", tweet.urls[i]}}));
    std::string picture = tweet.pictureURL.empty() ? url(picturePath(tweet.screenName)) : tweet.pictureURL;
    Value user = Value::dictionary(
        {{"name", tweet.authorName}, {"screen_name", tweet.screenName}, {"profile_image_url", picture}});
    // A double holds whole numbers exactly up to 2^53. Above that "id" may be rounded, while
    // "id_str" keeps all the digits.
    return Value::dictionary({{"id", double(tweet.id)},
                              {"id_str", std::to_string(tweet.id)},
                              {"text", tweet.text},
                              {"created_at", tweet.createdAt},
                              {"user", user},
                              {"entities", Value::dictionary({{"urls", urls}})}});
}

}  // namespace hv
