/*
 * Serves canned log-in, posting and session pages through a router installed on the fake music
 * server. A request reaches route(), which looks at the scripted failures before the built-in
 * paths, writes one complete response and closes the connection. The script methods and route()
 * share the scripted state under one mutex, so a test can change an answer while the server runs.
 * What was asked is read back from the server's own request record.
 */
#include "tests/support/FakeFacebookSite.h"

#include "Classes/links/ServiceAddresses.h"
#include "tests/support/UrlQueryFields.h"

namespace hv {

namespace {

const char* const kFakeFacebookRoot =
    "<html><head><title>Facebook</title></head><body><h1>News Feed</h1><p>Hovra is listening.</p></body></html>";
// The form actions are relative, so a submit comes back to this site and has to match a path in
// route(). Change the two together.
const char* const kFakeFacebookLogin =
    "<html><head><title>Log In</title></head><body><p>Log in to use your Facebook account with Hovra.</p>"
    "<form method=\"post\" action=\"/dialog/oauth/submit\"><input type=\"text\" name=\"email\" value=\"me@example.org\">"
    "<input type=\"submit\" value=\"Log In\"></form>"
    "<form method=\"post\" action=\"/dialog/cancel\"><input type=\"submit\" value=\"Cancel\"></form>"
    "<a href=\"http://127.0.0.1:9/help\">Help Center</a></body></html>";
const char* const kFakeFacebookFeed =
    "<html><head><title>Post to Your Wall</title></head><body><p>Share on Facebook</p>"
    "<form method=\"post\" action=\"/dialog/feed/submit\"><input type=\"submit\" value=\"Share\"></form>"
    "<form method=\"post\" action=\"/dialog/cancel\"><input type=\"submit\" value=\"Cancel\"></form></body></html>";

// extraHeader is pasted in as it stands, so it must be empty or whole header lines that each end
// in CRLF. Without that ending it would run into Content-Length.
std::string fakeFacebookPage(int status, const std::string& html, const std::string& extraHeader = "") {
    return "HTTP/1.1 " + std::to_string(status) + " Fake\r\nContent-Type: text/html; charset=utf-8\r\n" + extraHeader +
           "Content-Length: " + std::to_string(html.size()) + "\r\nConnection: close\r\n\r\n" + html;
}

std::string fakeFacebookRedirect(const std::string& location) {
    return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

}  // namespace

FakeFacebookSite::FakeFacebookSite() {
    server_.setHttpRouter([this](FakeHttpConnection& connection, const FakeHttpRequest& request) {
        return route(connection, request);
    });
}

bool FakeFacebookSite::start() { return server_.start(); }

std::string FakeFacebookSite::baseAddress() const { return "http://127.0.0.1:" + std::to_string(server_.port()); }

Registration FakeFacebookSite::serveAllRoles() {
    std::vector<Registration> roles;
    // The address is built from the server's port at this moment, so start the server before
    // calling this.
    for (ServiceRole role : {ServiceRole::Facebook, ServiceRole::FacebookGraph, ServiceRole::FacebookRest,
                             ServiceRole::FacebookLogin})
        roles.push_back(ServiceAddresses::setAddress(role, baseAddress()));
    // The closure shares ownership of the four registrations. Clearing the vector destroys them
    // all at once, and going through the pointer lets a non-mutable lambda do it.
    auto held = std::make_shared<std::vector<Registration>>(std::move(roles));
    return Registration([held] { held->clear(); });
}

void FakeFacebookSite::scriptLoginRedirect(std::string location) {
    std::lock_guard lock(mutex_);
    loginRedirect_ = std::move(location);
}

void FakeFacebookSite::scriptExpireSession(FakeExpireSessionReply reply) {
    std::lock_guard lock(mutex_);
    expireSessionReply_ = reply;
}

void FakeFacebookSite::answerServerError(const std::string& path) {
    std::lock_guard lock(mutex_);
    serverErrors_.insert(path);
}

void FakeFacebookSite::neverAnswer(const std::string& path) {
    std::lock_guard lock(mutex_);
    silent_.insert(path);
}

std::vector<FakeHttpRequest> FakeFacebookSite::requestsFor(const std::string& path) const {
    std::vector<FakeHttpRequest> found;
    for (FakeHttpRequest& request : server_.requests())
        if (request.path == path) found.push_back(std::move(request));
    return found;
}

std::string FakeFacebookSite::lastParam(const std::string& path, const std::string& name) const {
    auto found = requestsFor(path);
    return found.empty() ? "<none>" : percentDecoded(queryField(found.back().target, name));
}

bool FakeFacebookSite::waitForRequestTo(const std::string& path) {
    return server_.waitForRequest([&](const FakeHttpRequest& request) { return request.path == path; });
}

bool FakeFacebookSite::route(FakeHttpConnection& connection, const FakeHttpRequest& request) {
    // Held until the reply is written, so one request sees one consistent script. Code called from
    // here must not lock mutex_ again, since std::mutex is not recursive.
    std::lock_guard lock(mutex_);
    std::string reply;
    // Silence is checked first, so a path scripted both ways stays unanswered rather than getting
    // a 500. Both checks come before the built-in pages and so can replace any of them.
    if (silent_.count(request.path)) {
        // Sharing ownership keeps the connection object alive with no reply written. It is kept as
        // long as this site, as nothing empties the list.
        held_.push_back(connection.shared_from_this());
        return true;
    }
    if (serverErrors_.count(request.path)) {
        reply = fakeFacebookPage(500, "<html><head><title>Error</title></head><body>Sorry, something went wrong.</body></html>");
    } else if (request.path == "/") {
        reply = fakeFacebookPage(200, kFakeFacebookRoot);
    } else if (request.path == "/dialog/oauth") {
        reply = fakeFacebookPage(200, kFakeFacebookLogin, std::string("Set-Cookie: ") + kLoginCookie + "; Path=/\r\n");
    } else if (request.path == "/dialog/oauth/submit") {
        reply = fakeFacebookRedirect(loginRedirect_);
    } else if (request.path == "/dialog/feed") {
        reply = fakeFacebookPage(200, kFakeFacebookFeed);
    } else if (request.path == "/dialog/feed/submit") {
        reply = fakeFacebookRedirect("fbconnect://success?post_id=1");
    } else if (request.path == "/dialog/cancel") {
        reply = fakeFacebookRedirect("fbconnect://cancel");
    } else if (request.path == "/method/auth.expireSession") {
        reply = expireSessionReply();
    } else {
        // No reply was written and the connection is untouched, so the router reports the request
        // as not handled.
        return false;
    }
    connection.write(reply);
    connection.closeWhenFlushed();
    return true;
}

// Reads the scripted choice without locking, because route() calls it with mutex_ already held.
std::string FakeFacebookSite::expireSessionReply() const {
    switch (expireSessionReply_) {
    case FakeExpireSessionReply::True: return FakeMusicServer::httpResponse(200, "text/javascript", "true");
    case FakeExpireSessionReply::ErrorObject:
        return FakeMusicServer::httpResponse(
            200, "text/javascript", "{\"error_code\":102,\"error_msg\":\"Session key invalid or no longer valid\"}");
    // The status is 200 here as for the other two replies, so a client can tell this case from the
    // content type or the body, not from the status.
    case FakeExpireSessionReply::NotJson: return fakeFacebookPage(200, "<html><body>Bad Gateway</body></html>");
    }
    return "";
}

}  // namespace hv
