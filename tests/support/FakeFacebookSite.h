#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Platform/Foundation/Registration.h"
#include "tests/support/FakeMusicServer.h"

namespace hv {

// How the site answers "/method/auth.expireSession".
enum class FakeExpireSessionReply {
    True,         // "true"
    ErrorObject,  // {"error_code":102,"error_msg":...}
    NotJson,      // an HTML page
};

// The Facebook mobile site, Graph API, REST API and log-in host in one, on
// 127.0.0.1 on the fake music server's HTTP plumbing:
// - "/": the mobile site's root page;
// - "/dialog/oauth": a log-in form ("Log In") that sets a cookie and whose
//   submit redirects to the scripted address (the success redirect with
//   token T and expires_in 0 unless scripted); "Cancel" redirects to
//   "fbconnect://cancel";
// - "/dialog/feed": a post form: "Share" redirects to
//   "fbconnect://success?post_id=1", "Cancel" to "fbconnect://cancel";
// - "/method/auth.expireSession": the scripted reply;
// - any path scripted to answer 500 or never to answer.
// Every request is recorded with its parameters. Any thread.
class FakeFacebookSite {
public:
    static constexpr const char* kSuccessRedirect = "fbconnect://success#access_token=T&expires_in=0";
    static constexpr const char* kLoginCookie = "datr=fake-login";
    // Where nothing listens: a refused connection.
    static constexpr const char* kRefusedAddress = "http://127.0.0.1:9";

    FakeFacebookSite();
    // The server stops before the routes' state goes.
    ~FakeFacebookSite() { server_.stop(); }
    bool start();
    // "http://127.0.0.1:PORT", the address to give every Facebook role.
    std::string baseAddress() const;
    FakeMusicServer& server() { return server_; }

    // Points every Facebook role of ServiceAddresses here while the token lives.
    [[nodiscard]] Registration serveAllRoles();

    void scriptLoginRedirect(std::string location);
    void scriptExpireSession(FakeExpireSessionReply reply);
    void answerServerError(const std::string& path);
    void neverAnswer(const std::string& path);

    // The requests for a path (query aside), and a query parameter
    // (percent-decoded) of the last of them: "<none>" without one.
    std::vector<FakeHttpRequest> requestsFor(const std::string& path) const;
    std::string lastParam(const std::string& path, const std::string& name) const;
    bool waitForRequestTo(const std::string& path);

private:
    bool route(FakeHttpConnection& connection, const FakeHttpRequest& request);
    std::string expireSessionReply() const;

    FakeMusicServer server_;
    mutable std::mutex mutex_;
    std::string loginRedirect_ = kSuccessRedirect;
    FakeExpireSessionReply expireSessionReply_ = FakeExpireSessionReply::True;
    std::set<std::string> serverErrors_;
    std::set<std::string> silent_;
    std::vector<std::shared_ptr<FakeHttpConnection>> held_;
};

}  // namespace hv
