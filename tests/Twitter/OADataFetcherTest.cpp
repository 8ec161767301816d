/*
 * Exercises OADataFetcher over real HTTP against a small OAuth service on loopback. request builds
 * a POST with consumer and token, fetch hands it to the fetcher and gathers what the callbacks
 * deliver, and answer, on the server's side, recomputes the signature and picks the reply. Tests
 * can thus compare what the caller was told with what the service received. The recorded verdicts
 * are shared between the two sides and guarded by the mutex.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Twitter/Libraries/OADataFetcher.h"
#include "Platform/Foundation/Log.h"
#include "tests/Net/TestHttpServer.h"
#include "tests/support/OAuthSignatureCheck.h"

namespace hv {
namespace {

constexpr const char* ConsumerKey = "Qw7TzR2kLp9XvN4bHd";
constexpr const char* ConsumerSecret = "Vb9sG8zHv2Do7PqI1lHv2YeY2lC8jCa1yEy0uFaOe3N";
// The request token and the access token differ in key and in secret, so a test can tell which of
// them was used or returned.
constexpr const char* RequestToken = "rq7Hk2NwP5";
constexpr const char* RequestSecret = "rs9Lm4Qx8TzB3v";
constexpr const char* AccessToken = "12345-at6Gd3Jk9";
constexpr const char* AccessSecret = "as2Vn8Wq5Ry7Uc";
constexpr const char* Pin = "4906172";

// The service's token endpoints and one resource on loopback: every request
// is checked by the service's own computation of its signature and a bad one
// answered 401, as the real service answers.
class OAuthServiceFixture : public testing::Test {
protected:
    OAuthServiceFixture() : server_([this](const test::TestHttpRequest& request) { return answer(request); }) {
        // Registered before a test sends its first request, because answer reads check_ without
        // taking the lock.
        check_.addConsumer(ConsumerKey, ConsumerSecret);
        check_.addToken(RequestToken, RequestSecret);
        check_.addToken(AccessToken, AccessSecret);
    }

    test::TestHttpReply answer(const test::TestHttpRequest& request) {
        // The check gets the request as it arrived, the query still in the target. A header that
        // is absent is passed as an empty text.
        OAuthVerdict verdict = check_.check({request.method, "http", request.header("Host").value_or(""),
                                             request.target, request.header("Content-Type").value_or(""),
                                             request.body, request.header("Authorization").value_or("")});
        {
            // The verdict is stored before the reply is made, so it is there once fetch returns,
            // for refused requests too. The lock covers just the shared list.
            std::lock_guard lock(mutex_);
            verdicts_.push_back(verdict);
        }
        // The reason becomes the body, where a test reads it back as the outcome's data.
        if (!verdict.valid) return test::TestHttpReply::with(401, "Unauthorized", {}, verdict.reason);
        // Without a question mark find gives npos and the whole target is kept;
        // "/1.1/statuses/update.json?include_entities=true" loses its query.
        std::string path = request.target.substr(0, request.target.find('?'));
        if (path == "/oauth/request_token")
            return form("oauth_token=" + std::string(RequestToken) + "&oauth_token_secret=" + RequestSecret +
                        "&oauth_callback_confirmed=true");
        // A well-signed request with another verifier, or with none, falls through to the 404
        // below.
        if (path == "/oauth/access_token" && verdict.field("oauth_verifier") == Pin)
            return form("oauth_token=" + std::string(AccessToken) + "&oauth_token_secret=" + AccessSecret +
                        "&user_id=12345&screen_name=hovra");
        if (path == "/1.1/statuses/update.json") return test::TestHttpReply::with(200, "OK", {}, "{\"id\":1}");
        return test::TestHttpReply::with(404, "Not Found", {}, "");
    }

    // Form pairs labelled text/html: the caller has to parse the body whatever its content type
    // says.
    static test::TestHttpReply form(const std::string& body) {
        return test::TestHttpReply::with(200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, body);
    }

    // The default token is empty, which makes the first request of the log-in; later steps pass
    // their token in.
    OAMutableURLRequest request(const std::string& path, OAConsumer consumer = {ConsumerKey, ConsumerSecret},
                                OAToken token = {}) {
        OAMutableURLRequest made(*URL::create(server_.url(path)), std::move(consumer), std::move(token));
        made.setHTTPMethod("POST");
        return made;
    }

    struct Outcome {
        std::optional<OAServiceTicket> ticket;
        std::string data;
        ErrorPtr error;
        // Raised by both callbacks, so 1 means that exactly one of them ran, and ran once.
        int calls = 0;
    };

    // The callbacks write into a local by reference and nothing waits after the call, so the
    // fetcher has to call back before fetchDataWithRequest returns. If it did not, calls would
    // still be 0.
    Outcome fetch(OAMutableURLRequest request) {
        Outcome outcome;
        OADataFetcher fetcher;
        fetcher.fetchDataWithRequest(
            std::move(request),
            OADataFetcher::DidFinishSelector(
                [&](const OAServiceTicket& ticket, const std::vector<uint8_t>& data) {
                    outcome.ticket = ticket;
                    outcome.data.assign(data.begin(), data.end());
                    ++outcome.calls;
                },
                TargetWatch()),
            OADataFetcher::DidFailSelector(
                [&](const OAServiceTicket& ticket, const ErrorPtr& error) {
                    outcome.ticket = ticket;
                    outcome.error = error;
                    ++outcome.calls;
                },
                TargetWatch()));
        return outcome;
    }

    std::vector<OAuthVerdict> verdicts() {
        // Hands out a copy made under the lock, so tests can look through it without holding the
        // mutex.
        std::lock_guard lock(mutex_);
        return verdicts_;
    }

    OAuthSignatureCheck check_;
    std::mutex mutex_;
    std::vector<OAuthVerdict> verdicts_;
    // Has to stay the last member. Its handler uses the three above, which are therefore built
    // before the server starts and destroyed after it has gone.
    test::TestHttpServer server_;
};

TEST_F(OAuthServiceFixture, ThePinExchangeGetsARequestTokenThenAnAccessToken) {
    Outcome first = fetch(request("/oauth/request_token"));
    ASSERT_EQ(first.calls, 1);
    ASSERT_FALSE(first.error);
    EXPECT_TRUE(first.ticket->didSucceed());
    EXPECT_EQ(first.ticket->response()->statusCode(), 200);
    OAToken requestToken = OAToken::fromHTTPResponseBody(first.data);
    EXPECT_EQ(requestToken.key(), RequestToken);
    EXPECT_EQ(requestToken.secret(), RequestSecret);

    // The PIN is set on the token, not on the request, and arrives at the service as
    // oauth_verifier.
    requestToken.setPin(Pin);
    Outcome second = fetch(request("/oauth/access_token", {ConsumerKey, ConsumerSecret}, requestToken));
    ASSERT_EQ(second.calls, 1);
    EXPECT_TRUE(second.ticket->didSucceed());
    OAToken accessToken = OAToken::fromHTTPResponseBody(second.data);
    EXPECT_EQ(accessToken.key(), AccessToken);
    EXPECT_EQ(accessToken.secret(), AccessSecret);
    // The ticket keeps the request as it was sent, with the request token and not the access token
    // just received.
    EXPECT_EQ(second.ticket->request().token().key(), RequestToken);

    auto seen = verdicts();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].valid) << seen[0].reason;
    // The field must be absent altogether; one with an empty value would count as 1 here.
    EXPECT_EQ(seen[0].fields.count("oauth_token"), 0u);
    EXPECT_TRUE(seen[1].valid) << seen[1].reason;
    EXPECT_EQ(seen[1].field("oauth_token"), RequestToken);
    EXPECT_EQ(seen[1].field("oauth_verifier"), Pin);
}

// The service signs a POST's query pairs with its form body's.
TEST_F(OAuthServiceFixture, APostWithAQueryAndAFormBodyIsAccepted) {
    OAMutableURLRequest tweet = request("/1.1/statuses/update.json?include_entities=true", {ConsumerKey, ConsumerSecret},
                                        OAToken(AccessToken, AccessSecret));
    // Already encoded, with lower-case escapes such as %2b, so both sides have to normalise the
    // body alike to reach one signature.
    tweet.setHTTPBody("status=Hello%20Ladies%20%2b%20Gentlemen%2c%20a%20signed%20OAuth%20request%21&source=hovra");
    // OAuth signs body pairs only under this content type, so the service needs it to include
    // status and source.
    tweet.setValue("application/x-www-form-urlencoded", "Content-Type");
    Outcome outcome = fetch(std::move(tweet));
    ASSERT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.ticket->didSucceed());
    ASSERT_EQ(verdicts().size(), 1u);
    EXPECT_TRUE(verdicts()[0].valid) << verdicts()[0].reason << "\n" << verdicts()[0].baseString;
}

TEST_F(OAuthServiceFixture, ARefusedSignatureFinishesWithATicketThatDidNotSucceed) {
    // The key is known and only the secret is wrong, so the refusal comes from the signature
    // itself. A 401 is still a complete reply: the finish callback runs, and failure shows in the
    // ticket, not as an error.
    Outcome outcome = fetch(request("/oauth/request_token", {ConsumerKey, "not the secret"}));
    ASSERT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.error);
    ASSERT_TRUE(outcome.ticket);
    EXPECT_FALSE(outcome.ticket->didSucceed());
    EXPECT_EQ(outcome.ticket->response()->statusCode(), 401);
    EXPECT_EQ(outcome.data, "signature mismatch");
}

TEST_F(OAuthServiceFixture, NoReplyFailsWithTheConnectionsError) {
    // Finds a port that refuses connections. The zeroed address asks for port 0, for which the
    // system picks a free one, and getsockname reads back which it was. The socket never listens.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    close(fd);  // nothing listens on the port any more

    // sin_port is in network byte order; without ntohs, port 8080 would read as 36895 on a
    // little-endian machine.
    std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/oauth/request_token";
    OAMutableURLRequest refused(*URL::create(url), OAConsumer(ConsumerKey, ConsumerSecret));
    Outcome outcome = fetch(std::move(refused));
    ASSERT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.error);
    // A ticket is delivered on failure as well, but without a response.
    EXPECT_FALSE(outcome.ticket->didSucceed());
    EXPECT_FALSE(outcome.ticket->response());
}

TEST_F(OAuthServiceFixture, AnEmptyConsumerKeyOrSecretSendsNothingAndFailsWithALogLine) {
    for (const OAConsumer& consumer : {OAConsumer("", ConsumerSecret), OAConsumer(ConsumerKey, "")}) {
        // A new capture for each consumer, so the second round cannot pass on the line logged by
        // the first.
        LogCapture log;
        Outcome outcome = fetch(request("/oauth/request_token", consumer));
        ASSERT_EQ(outcome.calls, 1);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain(), OADataFetcher::ErrorDomain);
        EXPECT_EQ(outcome.error->code(), OADataFetcher::MissingConsumerError);
        EXPECT_FALSE(outcome.ticket->didSucceed());
        EXPECT_TRUE(log.contains("the consumer key or secret is empty")) << testing::PrintToString(log.lines());
    }
    // Checked after both rounds: the fetcher gives up before anything reaches the network.
    EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(OAuthServiceFixture, NoSecretTokenOrVerifierIsEverLogged) {
    LogCapture log;
    OAToken withPin(RequestToken, RequestSecret);
    withPin.setPin(Pin);
    // The four fetches take different paths: two that succeed, a refused signature and a missing
    // consumer key. The last two also carry the token in the query, so that logging a bare URL
    // would be noticed.
    fetch(request("/oauth/request_token"));
    fetch(request("/oauth/access_token", {ConsumerKey, ConsumerSecret}, withPin));
    fetch(request("/oauth/access_token?oauth_token=" + std::string(RequestToken), {ConsumerKey, "wrong"}, withPin));
    fetch(request("/oauth/access_token?oauth_token=" + std::string(RequestToken), {"", ConsumerSecret}, withPin));
    for (const char* secret : {ConsumerSecret, RequestToken, RequestSecret, AccessToken, AccessSecret, Pin})
        EXPECT_FALSE(log.contains(secret)) << secret << " in " << testing::PrintToString(log.lines());
    // Without this the test would also pass if nothing had been logged at all.
    EXPECT_FALSE(log.lines().empty());
}

}  // namespace
}  // namespace hv
