/*
 * Tests URLConnection against a TestHttpServer on loopback. A RecordingDelegate turns each
 * callback into a short text, and most tests compare that list with the expected order of events.
 * Callbacks arrive while the test turns the main run loop, whereas the server's handlers run on
 * its own threads, so state the two share is atomic or a synchronisation object. Time-outs follow
 * a ManualClock that moves only when a test advances it. Credentials and verdicts on them are kept
 * in process-wide objects, which the fixture or the tests clean up.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <semaphore>
#include <thread>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Net/CredentialVerdicts.h"
#include "Platform/Net/URLConnection.h"
#include "Platform/Net/URLCredentialStorage.h"
#include "Platform/Net/URLError.h"
#include "tests/Net/TestHttpServer.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

using test::TestHttpReply;
using test::TestHttpRequest;
using test::TestHttpServer;

// Writes down every callback, in order, and answers as scripted.
class RecordingDelegate : public URLConnectionDelegate {
public:
    std::optional<URLRequest> willSendRequest(URLConnection& connection, const URLRequest& request,
                                              const URLResponse& redirectResponse) override {
        events.push_back("redirect " + std::to_string(redirectResponse.statusCode()));
        // A script that returns nullopt refuses the redirect; without a script the base class
        // decides.
        if (onRedirect) return onRedirect(request);
        return URLConnectionDelegate::willSendRequest(connection, request, redirectResponse);
    }
    void didReceiveAuthenticationChallenge(URLConnection& connection,
                                           const std::shared_ptr<URLAuthenticationChallenge>& challenge) override {
        events.push_back("challenge");
        // Recorded before the script runs, so a script can count the current challenge. The shared
        // pointer also lets a test answer after the callback has returned.
        challenges.push_back(challenge);
        if (onChallenge) {
            onChallenge(connection, challenge);
        } else {
            URLConnectionDelegate::didReceiveAuthenticationChallenge(connection, challenge);
        }
    }
    void didReceiveResponse(URLConnection& connection, const URLResponse& received) override {
        events.push_back("response " + std::to_string(received.statusCode()));
        response = received;
        if (onResponse) onResponse(connection);
    }
    void didReceiveData(URLConnection&, const std::vector<uint8_t>& bytes) override {
        // One entry is made per call, so a test that compares the whole list also expects the body
        // to arrive in a single piece.
        events.push_back("data");
        data.append(bytes.begin(), bytes.end());
    }
    void didFinishLoading(URLConnection&) override { events.push_back("finish"); }
    void didFailWithError(URLConnection&, const ErrorPtr& failure) override {
        events.push_back("fail " + std::to_string(failure->code()));
        error = failure;
    }

    bool done() const {
        // Only the last event is looked at. The rfind from position 0 is a prefix test, so "fail
        // -1001" matches whatever its code.
        return !events.empty() && (events.back() == "finish" || events.back().rfind("fail", 0) == 0);
    }

    std::vector<std::string> events;
    std::optional<URLResponse> response;
    std::string data;
    ErrorPtr error;
    std::vector<std::shared_ptr<URLAuthenticationChallenge>> challenges;
    std::function<std::optional<URLRequest>(const URLRequest&)> onRedirect;
    std::function<void(URLConnection&, const std::shared_ptr<URLAuthenticationChallenge>&)> onChallenge;
    std::function<void(URLConnection&)> onResponse;
};

class URLConnectionTest : public testing::Test {
protected:
    // Each test a new run, which has heard no server's verdict on a credential.
    void SetUp() override {
        // Installed before the test creates any connection, so that its time-outs are measured on
        // the manual clock.
        Clock::install(clock);
        CredentialVerdicts::shared().resetForTesting();
    }
    void TearDown() override {
        // Pending work on the shared main loop is dropped before this test's clock is taken out.
        loop.discardPending();
        Clock::install(nullptr);
    }

    URLRequest request(const TestHttpServer& server, const std::string& path) {
        // The result of URL::create is dereferenced unchecked, so path must give a valid URL.
        return URLRequest(*URL::create(server.url(path)));
    }
    // Runs a request to its end with the current delegate. A test that loads more than once must
    // put a fresh recorder into delegate first: the old one already ends in "finish" or "fail", so
    // the wait would be over at once. The failures are EXPECTs because ASSERT can't be used in a
    // function that returns a value.
    std::shared_ptr<URLConnection> load(const URLRequest& request) {
        auto connection = URLConnection::create(request, delegate);
        EXPECT_NE(connection, nullptr);
        EXPECT_TRUE(loop.runUntil([&] { return delegate->done(); }, kPatience));
        return connection;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    RunLoop& loop = RunLoop::main();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TestHttpReply plain(const std::string& body) {
    return TestHttpReply::with(200, "OK", {{"Content-Type", "text/plain; charset=utf-8"}, {"X-Reply", "yes"}}, body);
}

// The "Basic user:secret" the server of these tests wants.
const char* const kGoodAuthorization = "Basic dXNlcjpzZWNyZXQ=";

TestHttpReply basicProtected(const TestHttpRequest& request) {
    // An absent header is an empty optional, which equals no string, so a request without
    // credentials gets the 401 too.
    if (request.header("Authorization") == kGoodAuthorization) return plain("welcome");
    return TestHttpReply::with(401, "Unauthorized", {{"WWW-Authenticate", "Basic realm=\"SqueezeCenter\""}}, "denied");
}

TEST_F(URLConnectionTest, GetDeliversResponseDataAndFinishInOrder) {
    TestHttpServer server([](const TestHttpRequest&) { return plain("hello"); });
    load(request(server, "/status.html?x=1"));

    EXPECT_EQ(delegate->events, (std::vector<std::string>{"response 200", "data", "finish"}));
    EXPECT_EQ(delegate->data, "hello");
    // Asked for in lower case although the server sends "X-Reply": the lookup must ignore case.
    EXPECT_EQ(delegate->response->valueForHTTPHeaderField("x-reply"), "yes");
    // The 5 is the Content-Length the server counted for "hello"; type and charset below are the
    // two halves of the one Content-Type header.
    EXPECT_EQ(delegate->response->expectedContentLength(), 5);
    EXPECT_EQ(delegate->response->MIMEType(), "text/plain");
    EXPECT_EQ(delegate->response->textEncodingName(), "utf-8");
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].target, "/status.html?x=1");
}

TEST_F(URLConnectionTest, PostSendsItsHeadersAndBody) {
    TestHttpServer server([](const TestHttpRequest&) { return plain("{\"result\":1}"); });
    URLRequest post = request(server, "/jsonrpc.js");
    post.setHTTPMethod("POST");
    post.setValue("text/json", "Content-Type");
    post.setValue("EN", "Accept-Language");
    post.setHTTPBody(std::string_view("{\"id\":1,\"method\":\"slim.request\"}"));
    load(post);

    ASSERT_EQ(server.requestCount(), 1u);
    TestHttpRequest received = server.requests()[0];
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.header("Content-Type"), "text/json");
    EXPECT_EQ(received.header("Accept-Language"), "EN");
    // curl can add "Expect: 100-continue" to a POST by itself. This server sends no interim 100
    // reply, so a client waiting for one would be held up.
    EXPECT_EQ(received.header("Expect"), std::nullopt);
    EXPECT_EQ(received.body, "{\"id\":1,\"method\":\"slim.request\"}");
    EXPECT_EQ(delegate->data, "{\"result\":1}");
}

TEST_F(URLConnectionTest, ChunkedBodyArrivesWholeWithUnknownLength) {
    TestHttpServer server([](const TestHttpRequest&) { return TestHttpReply::chunked({"one ", "two ", "three"}); });
    load(request(server, "/"));

    EXPECT_EQ(delegate->data, "one two three");
    // A chunked reply has no Content-Length, which shows as -1. The number of "data" events isn't
    // checked, since it depends on how the chunks arrive.
    EXPECT_EQ(delegate->response->expectedContentLength(), -1);
    EXPECT_EQ(delegate->events.back(), "finish");
}

TEST_F(URLConnectionTest, RedirectsAreFollowedWithTheMethodHTTPWants) {
    struct Case {
        int status;
        const char* method;
        const char* body;
    };
    // After 302 and 303 the POST becomes a GET without a body, while 307 repeats method and body
    // unchanged.
    for (Case c : {Case{302, "GET", ""}, Case{303, "GET", ""}, Case{307, "POST", "payload"}}) {
        SCOPED_TRACE(c.status);
        // A recorder from the previous case would already count as done and end the wait in load
        // at once.
        delegate = std::make_shared<RecordingDelegate>();
        TestHttpServer server([&](const TestHttpRequest& received) {
            if (received.target == "/old")
                return TestHttpReply::with(c.status, "Moved", {{"Location", "/new"}}, "moved");
            return plain("arrived");
        });
        URLRequest post = request(server, "/old");
        post.setHTTPMethod("POST");
        post.setHTTPBody(std::string_view("payload"));
        load(post);

        // The redirect's own body, "moved", must not reach the delegate: there is one "data"
        // event, and it belongs to the final reply.
        EXPECT_EQ(delegate->events,
                  (std::vector<std::string>{"redirect " + std::to_string(c.status), "response 200", "data", "finish"}));
        EXPECT_EQ(delegate->data, "arrived");
        // The response must name the address that was finally loaded, not the one first asked for.
        EXPECT_EQ(delegate->response->url().absoluteString(), server.url("/new"));
        ASSERT_EQ(server.requestCount(), 2u);
        EXPECT_EQ(server.requests()[1].target, "/new");
        EXPECT_EQ(server.requests()[1].method, c.method);
        EXPECT_EQ(server.requests()[1].body, c.body);
    }
}

TEST_F(URLConnectionTest, RefusedRedirectDeliversTheRedirectResponse) {
    TestHttpServer server([](const TestHttpRequest&) {
        // Nothing needs to answer at the Location, because the delegate refuses to go there.
        return TestHttpReply::with(302, "Found", {{"Location", "http://127.0.0.1:1/elsewhere"}}, "see elsewhere");
    });
    delegate->onRedirect = [](const URLRequest& proposed) -> std::optional<URLRequest> {
        EXPECT_EQ(proposed.url().absoluteString(), "http://127.0.0.1:1/elsewhere");
        return std::nullopt;
    };
    load(request(server, "/"));

    // After a refusal the 302 itself becomes the response, body included, and the request count
    // stays at 1.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"redirect 302", "response 302", "data", "finish"}));
    EXPECT_EQ(delegate->data, "see elsewhere");
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(URLConnectionTest, ChallengeCarriesItsSpaceAndFailuresAndACredentialAnswersIt) {
    TestHttpServer server(basicProtected);
    std::vector<URLCredential> answers = {URLCredential("user", "wrong", URLCredential::Persistence::ForSession),
                                          URLCredential("user", "secret", URLCredential::Persistence::ForSession)};
    delegate->onChallenge = [&](URLConnection& connection, const std::shared_ptr<URLAuthenticationChallenge>& challenge) {
        // The recorder has already stored this challenge, so the first call sees size 1 and takes
        // answer 0, the wrong password; the second takes answer 1.
        size_t round = delegate->challenges.size() - 1;
        EXPECT_EQ(challenge->sender().get(), &connection);
        connection.useCredential(answers.at(round), *challenge);
    };
    load(request(server, "/jsonrpc.js"));

    ASSERT_EQ(delegate->challenges.size(), 2u);
    const auto& first = *delegate->challenges[0];
    EXPECT_EQ(first.protectionSpace().host(), "127.0.0.1");
    EXPECT_EQ(first.protectionSpace().port(), server.port());
    EXPECT_EQ(first.protectionSpace().protocol(), "http");
    EXPECT_EQ(first.protectionSpace().realm(), "SqueezeCenter");
    EXPECT_EQ(first.protectionSpace().authenticationMethod(), URLProtectionSpace::AuthenticationMethod::HTTPBasic);
    EXPECT_EQ(first.previousFailureCount(), 0);
    EXPECT_EQ(first.proposedCredential(), std::nullopt);
    EXPECT_EQ(first.failureResponse().statusCode(), 401);
    // The second challenge reports the one failed try and proposes the credential that failed, so
    // a delegate can tell what was refused.
    EXPECT_EQ(delegate->challenges[1]->previousFailureCount(), 1);
    EXPECT_EQ(delegate->challenges[1]->proposedCredential(), answers[0]);

    EXPECT_EQ(delegate->events, (std::vector<std::string>{"challenge", "challenge", "response 200", "data", "finish"}));
    EXPECT_EQ(delegate->data, "welcome");
    // The three requests are one without credentials, one with the wrong password and one with the
    // right one.
    ASSERT_EQ(server.requestCount(), 3u);
    EXPECT_EQ(server.requests()[0].header("Authorization"), std::nullopt);
    EXPECT_EQ(server.requests()[2].header("Authorization"), kGoodAuthorization);
    // The accepted credential is the space's default from now on.
    EXPECT_EQ(URLCredentialStorage::shared().defaultCredentialForProtectionSpace(first.protectionSpace()), answers[1]);
}

TEST_F(URLConnectionTest, ChallengeAnsweredLaterKeepsTheConnectionWaiting) {
    TestHttpServer server(basicProtected);
    // Returning without an answer leaves the challenge open; the connection must wait for one
    // rather than fail.
    delegate->onChallenge = [](URLConnection&, const std::shared_ptr<URLAuthenticationChallenge>&) {};
    auto connection = URLConnection::create(request(server, "/"), delegate);
    connection.reset();  // the waiting connection keeps itself
    ASSERT_TRUE(loop.runUntil([&] { return delegate->challenges.size() == 1; }, kPatience));
    // A password prompt takes its time; the request's timeout does not run meanwhile.
    clock->advance(600);
    loop.drain();
    auto challenge = delegate->challenges[0];
    // The test has given up its own pointer, so a sender that is still there shows that the
    // connection is alive.
    ASSERT_NE(challenge->sender(), nullptr);
    challenge->sender()->useCredential(URLCredential("user", "secret", URLCredential::Persistence::None), *challenge);
    ASSERT_TRUE(loop.runUntil([&] { return delegate->done(); }, kPatience));
    EXPECT_EQ(delegate->data, "welcome");
}

TEST_F(URLConnectionTest, CancelledChallengeFailsAsCancelledAndEndsThere) {
    TestHttpServer server(basicProtected);
    delegate->onChallenge = [](URLConnection& connection, const std::shared_ptr<URLAuthenticationChallenge>& challenge) {
        connection.cancelAuthenticationChallenge(*challenge);
    };
    auto connection = load(request(server, "/"));
    // Turns the loop once more after the failure, so that any further callback would show up in
    // the events below.
    loop.drain();

    EXPECT_EQ(delegate->events, (std::vector<std::string>{"challenge", "fail -1012"}));
    EXPECT_EQ(delegate->error->domain(), URLError::Domain);
    EXPECT_EQ(delegate->error->code(), URLError::UserCancelledAuthentication);
    // A late answer to the old challenge changes nothing.
    connection->useCredential(URLCredential("user", "secret", URLCredential::Persistence::None),
                              *delegate->challenges[0]);
    loop.drain();
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(delegate->events.size(), 2u);
}

TEST_F(URLConnectionTest, DefaultHandlingUsesAStoredCredentialOnceElseThe401IsTheResponse) {
    TestHttpServer server(basicProtected);
    URLProtectionSpace space("127.0.0.1", server.port(), "http", "SqueezeCenter",
                             URLProtectionSpace::AuthenticationMethod::HTTPBasic);
    // Each run uses a new recorder and returns it, so the outcomes of several loads can be
    // compared afterwards.
    auto run = [&] {
        // Without onChallenge the recorder leaves the answer to the base class.
        delegate = std::make_shared<RecordingDelegate>();
        load(request(server, "/"));
        return delegate;
    };

    // Nothing is stored for the space yet, so the default handling lets the 401 through after a
    // single request.
    auto without = run();
    EXPECT_EQ(without->events, (std::vector<std::string>{"challenge", "response 401", "data", "finish"}));
    EXPECT_EQ(without->data, "denied");

    // A stored credential the server refuses is tried once, then the 401
    // stands; later in the run it is not tried at all.
    URLCredentialStorage::shared().setDefaultCredential(
        URLCredential("user", "stale", URLCredential::Persistence::ForSession), space);
    auto refused = run();
    // The first challenge is answered with the stored "stale" password, the second reports its
    // refusal, and then the 401 is delivered: two requests.
    EXPECT_EQ(refused->events, (std::vector<std::string>{"challenge", "challenge", "response 401", "data", "finish"}));
    auto refusedBefore = run();
    EXPECT_EQ(refusedBefore->events, without->events);
    // One request for the run without a credential, two for the refused one, and one for the run
    // that no longer tries it: 4 so far.
    EXPECT_EQ(server.requestCount(), 1u + 2u + 1u);

    URLCredentialStorage::shared().setDefaultCredential(
        URLCredential("user", "secret", URLCredential::Persistence::ForSession), space);
    auto stored = run();
    // The proposal must be the newly stored password; the verdict on "stale" must not rule out
    // another credential for the same space.
    EXPECT_EQ(stored->challenges[0]->proposedCredential()->password(), "secret");
    EXPECT_EQ(stored->data, "welcome");
    // The new credential costs two requests, one that meets the 401 and one that carries the
    // password, which makes 6.
    EXPECT_EQ(server.requestCount(), 1u + 2u + 1u + 2u);
    // The storage is shared by the whole process, so the entry is removed lest a later test find
    // it.
    URLCredentialStorage::shared().removeAllCredentials(space);
}

// Once the server accepted a Basic credential, each later request to it
// carries it from the start, unless it brings its own authorization; a 401
// to such a request is the credential's failure, and it is not sent again.
TEST_F(URLConnectionTest, AnAcceptedCredentialGoesAtOnceUntilTheServerRefusesIt) {
    // Atomic because the test writes it on its own thread while the handler reads it on a
    // connection's thread.
    std::atomic<bool> changed{false};
    TestHttpServer server([&](const TestHttpRequest& received) {
        // Once changed is set, an empty request is judged in place of the real one. It has no
        // Authorization, so the answer is a 401 whatever the client sent.
        return changed ? basicProtected(TestHttpRequest()) : basicProtected(received);
    });
    const URLCredential secret("user", "secret", URLCredential::Persistence::ForSession);
    delegate->onChallenge = [&](URLConnection& connection, const std::shared_ptr<URLAuthenticationChallenge>& challenge) {
        connection.useCredential(secret, *challenge);
    };
    load(request(server, "/"));
    ASSERT_EQ(delegate->data, "welcome");
    // What the load's first request carried.
    auto run = [&](const URLRequest& sent) {
        // A load may send several requests. The count before it is the index of its first one,
        // which is the one whose header is returned.
        size_t before = server.requestCount();
        delegate = std::make_shared<RecordingDelegate>();
        load(sent);
        return server.requests().at(before).header("Authorization");
    };

    EXPECT_EQ(run(request(server, "/")), kGoodAuthorization);
    // No "challenge" comes first: the credential went out with the first request and was accepted.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"response 200", "data", "finish"}));
    URLRequest withItsOwn = request(server, "/");
    withItsOwn.setValue("OAuth token", "Authorization");
    // An Authorization the request brings itself must not be replaced by the remembered
    // credential.
    EXPECT_EQ(run(withItsOwn), "OAuth token");

    changed = true;
    size_t before = server.requestCount();
    EXPECT_EQ(run(request(server, "/")), kGoodAuthorization);
    ASSERT_EQ(delegate->challenges.size(), 1u);
    // The count is already 1 at the first challenge, because the credential sent at the start was
    // this load's failed try.
    EXPECT_EQ(delegate->challenges[0]->previousFailureCount(), 1);
    EXPECT_EQ(delegate->challenges[0]->proposedCredential(), secret);
    // The refusal has made the connection forget its verdict, so the next load starts without an
    // Authorization header.
    EXPECT_EQ(run(request(server, "/")), std::nullopt);
    // Two loads, two requests: neither sent the refused credential a second time.
    EXPECT_EQ(server.requestCount(), before + 2);
    URLCredentialStorage::shared().removeAllCredentials(delegate->challenges[0]->protectionSpace());
}

// A credential the delegate gives for one answer only (persistence None)
// is kept nowhere, yet once the server accepted it, it goes at once with the
// requests that follow, as any other: the server's 401 comes once.
TEST_F(URLConnectionTest, ACredentialForOneAnswerOnceAcceptedAlsoGoesAtOnce) {
    TestHttpServer server(basicProtected);
    for (int round = 0; round < 3; ++round) {
        delegate = std::make_shared<RecordingDelegate>();
        delegate->onChallenge = [](URLConnection& connection, const std::shared_ptr<URLAuthenticationChallenge>& challenge) {
            connection.useCredential(URLCredential("user", "secret", URLCredential::Persistence::None), *challenge);
        };
        load(request(server, "/"));
        ASSERT_EQ(delegate->data, "welcome") << round;
    }
    std::vector<TestHttpRequest> requests = server.requests();
    // A missing header differs from the constant as well, so this counts the requests that met a
    // 401. Round 0 sends two requests and the later rounds one each: 4 in all, 1 of them refused.
    // A credential that was not remembered would give 6 and 3.
    auto refused = std::ranges::count_if(
        requests, [](const TestHttpRequest& sent) { return sent.header("Authorization") != kGoodAuthorization; });
    EXPECT_EQ(refused, 1) << requests.size() << " requests";
}

TEST_F(URLConnectionTest, DigestChallengeIsAnsweredByCurlsSecondRound) {
    TestHttpServer server([](const TestHttpRequest& received) {
        auto authorization = received.header("Authorization").value_or("");
        // Only the scheme and the user name are checked, not the digest itself, so this test
        // covers how the challenge is handled and not the hash.
        if (authorization.rfind("Digest username=\"user\"", 0) == 0) return plain("digested");
        return TestHttpReply::with(401, "Unauthorized",
                                   {{"WWW-Authenticate", "Digest realm=\"music\", nonce=\"abc123\", qop=\"auth\""}},
                                   "denied");
    });
    delegate->onChallenge = [](URLConnection& connection, const std::shared_ptr<URLAuthenticationChallenge>& challenge) {
        EXPECT_EQ(challenge->protectionSpace().authenticationMethod(),
                  URLProtectionSpace::AuthenticationMethod::HTTPDigest);
        EXPECT_EQ(challenge->protectionSpace().realm(), "music");
        connection.useCredential(URLCredential("user", "secret", URLCredential::Persistence::None), *challenge);
    };
    load(request(server, "/"));

    // The delegate sees one challenge; the exchange that follows its answer stays hidden until the
    // 200.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"challenge", "response 200", "data", "finish"}));
    EXPECT_EQ(delegate->data, "digested");
}

TEST_F(URLConnectionTest, CancelledConnectionCallsNothingEvenWhenTheReplyComesLater) {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    TestHttpServer server([&](const TestHttpRequest&) {
        // Holds the reply back on the connection's thread. The server records a request before it
        // calls the handler, so requestCount reaches 1 while no byte of the reply can have been
        // sent.
        opened.wait();
        return plain("too late");
    });
    auto connection = URLConnection::create(request(server, "/"), delegate);
    ASSERT_TRUE(loop.runUntil([&] { return server.requestCount() == 1; }, kPatience));
    connection->cancel();
    // Opened only after the cancel, so the reply is certain to come too late. The server's
    // destructor joins the waiting thread and could not finish with the gate shut.
    gate.set_value();
    // Shows that cancelling really dropped the TCP connection and did not merely silence the
    // callbacks.
    ASSERT_TRUE(loop.runUntil([&] { return server.closedConnections() == 1; }, kPatience));
    // Moves well ahead and turns the loop, so that a timer left over from the cancelled load would
    // show up as an event.
    clock->advance(120);
    loop.drain();
    EXPECT_TRUE(delegate->events.empty());
}

// A connection counts as unfinished from its start to its end, however it
// ends: finished, failed, cancelled, or after a challenge's answer.
TEST_F(URLConnectionTest, ConnectionsCountAsUnfinishedFromTheirStartToTheirEnd) {
    TestHttpServer server(basicProtected);
    // Later counts are compared with this value rather than with 0, so connections left on this
    // thread by others don't matter.
    size_t before = URLConnection::unfinishedOnCurrentThread();
    // The last argument keeps the connection from starting. It must not be counted, and cancelling
    // it must not lower the count either.
    auto unstarted = URLConnection::create(request(server, "/"), delegate, false);
    unstarted->cancel();
    EXPECT_EQ(URLConnection::unfinishedOnCurrentThread(), before);

    delegate->onChallenge = [](URLConnection&, const std::shared_ptr<URLAuthenticationChallenge>&) {};
    auto waiting = URLConnection::create(request(server, "/"), delegate);
    auto cancelled = URLConnection::create(request(server, "/"), std::make_shared<RecordingDelegate>());
    // Has no delegate and nothing to connect to, and must still be counted from its start until it
    // fails.
    auto refused = URLConnection::create(URLRequest(*URL::create("http://127.0.0.1:1/")), nullptr);
    EXPECT_EQ(URLConnection::unfinishedOnCurrentThread(), before + 3);
    cancelled->cancel();
    // The second cancel must change nothing: the count goes from before + 3 to before + 2, not to
    // before + 1.
    cancelled->cancel();
    EXPECT_EQ(URLConnection::unfinishedOnCurrentThread(), before + 2);
    ASSERT_TRUE(loop.runUntil([&] { return delegate->challenges.size() == 1; }, kPatience));
    // The load to port 1 fails by itself, which leaves only the one whose challenge is still open.
    ASSERT_TRUE(loop.runUntil([&] { return URLConnection::unfinishedOnCurrentThread() == before + 1; }, kPatience));
    auto challenge = delegate->challenges[0];
    challenge->sender()->useCredential(URLCredential("user", "secret", URLCredential::Persistence::None), *challenge);
    ASSERT_TRUE(loop.runUntil([&] { return delegate->done(); }, kPatience));
    EXPECT_EQ(URLConnection::unfinishedOnCurrentThread(), before);
}

TEST_F(URLConnectionTest, CancelInsideACallbackStopsTheRestOfTheBody) {
    TestHttpServer server([](const TestHttpRequest&) { return TestHttpReply::chunked({"first", "second", "third"}); });
    // Cancels from within the connection's own callback, which must return into a connection that
    // is already cancelled.
    delegate->onResponse = [](URLConnection& connection) { connection.cancel(); };
    auto connection = URLConnection::create(request(server, "/"), delegate);
    ASSERT_TRUE(loop.runUntil([&] { return server.closedConnections() == 1; }, kPatience));
    loop.drain();
    // The body's chunks may have arrived by then, yet neither "data" nor "finish" may follow the
    // cancel.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"response 200"}));
}

TEST_F(URLConnectionTest, RefusedPortFailsWithCannotConnect) {
    // Finds a port with no listener: the kernel assigns a free one to this socket, which never
    // listens and is closed before the load.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);  // nobody listens there now

    load(URLRequest(*URL::create("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/")));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"fail -1004"}));
    // The error must carry the address that failed, port and trailing slash included.
    EXPECT_EQ(delegate->error->userInfo()[URLError::FailingURLStringKey].stringValue(),
              "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/");
}

TEST_F(URLConnectionTest, AnOptionCurlRefusesFailsTheLoadAndNamesTheOption) {
    // curl takes no text longer than 8 000 000 bytes as an option; nothing is sent.
    URLRequest refused(*URL::create("http://127.0.0.1:9/"));
    // One byte above the limit named above. The method's text is what curl is given as
    // CURLOPT_CUSTOMREQUEST, the option the reason must name.
    refused.setHTTPMethod(std::string(8'000'001, 'X'));
    load(refused);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"fail -1"}));
    std::string reason = delegate->error->userInfo()[Error::kLocalizedFailureReasonKey].stringValue();
    EXPECT_NE(reason.find("CURLOPT_CUSTOMREQUEST"), std::string::npos) << reason;
}

TEST_F(URLConnectionTest, SilentServerTimesOutAfterTheRequestsIntervalOnTheClock) {
    TestHttpServer server([](const TestHttpRequest&) { return TestHttpReply::never(); });
    URLRequest slow = request(server, "/");
    slow.setTimeoutInterval(30);
    auto connection = URLConnection::create(slow, delegate);
    // The clock moves only after the server has read the request, so the interval is tested on a
    // sent request and not on the connecting.
    ASSERT_TRUE(loop.runUntil([&] { return server.requestCount() == 1; }, kPatience));
    // 29 s is below the interval of 30, so nothing may happen yet; the further 1.5 s make 30.5 and
    // end the load.
    clock->advance(29);
    loop.drain();
    EXPECT_TRUE(delegate->events.empty());
    clock->advance(1.5);
    ASSERT_TRUE(loop.runUntil([&] { return delegate->done(); }, kPatience));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"fail -1001"}));
    // A time-out must also close the connection, not just report the failure.
    ASSERT_TRUE(loop.runUntil([&] { return server.closedConnections() == 1; }, kPatience));
}

// A body is read up to the request's limit and no further: past it, or
// announced past it, the load fails and says so in one log line; the limit
// itself is no failure, nor the length a HEAD's answer names.
TEST_F(URLConnectionTest, ABodyLongerThanTheRequestAllowsFailsTheLoad) {
    // Announces 10 GiB, a length that doesn't fit in 32 bits.
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 10737418240\r\n\r\n";
    struct Case {
        const char* name;
        const char* method;
        TestHttpReply reply;
        bool fails;
    };
    // With a limit of 999, 600 + 400 bytes are one too many and 600 + 399 are just allowed. The
    // announced case sends a mere 100 bytes and closes, so the failure with the expected code has
    // to come from the header. The HEAD case names the same length but has no body to exceed the
    // limit.
    const std::vector<Case> cases = {
        {"counted", "GET", TestHttpReply::chunked({std::string(600, 'x'), std::string(400, 'x')}), true},
        {"announced", "GET", TestHttpReply{{head, std::string(100, 'x')}, false, true}, true},
        {"the limit itself", "GET", TestHttpReply::chunked({std::string(600, 'x'), std::string(399, 'x')}), false},
        {"a HEAD's length", "HEAD", TestHttpReply{{head}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer server([&](const TestHttpRequest&) { return c.reply; });
        URLRequest limited = request(server, "/long");
        limited.setHTTPMethod(c.method);
        limited.setMaximumBodyLength(999);
        delegate = std::make_shared<RecordingDelegate>();
        LogCapture log;
        load(limited);
        // Holds for the failing cases too: the delegate never gets more than the limit, even when
        // the load breaks off midway.
        EXPECT_LE(delegate->data.size(), 999u);
        EXPECT_EQ(delegate->events.back(), c.fails ? "fail -1103" : "finish");
        EXPECT_EQ(log.count("longer than 999 bytes"), c.fails ? 1u : 0u) << testing::PrintToString(log.lines());
    }
}

// The overall time-out ends a load that bytes keep alive: each comes well
// within the idle interval, and still nothing runs past the time allowed.
TEST_F(URLConnectionTest, ATrickleEndsAtTheOverallTimeOut) {
    std::counting_semaphore<> nextByte(0);
    TestHttpServer server([&](const TestHttpRequest&) {
        TestHttpReply trickle = TestHttpReply::chunked(std::vector<std::string>(20, "x"));
        // Each release lets one piece go. The head is the first piece and needs none, so the
        // response arrives before the clock moves. The wait is bounded because the server's
        // destructor joins this thread: if the test stopped early, an unlimited wait would hang
        // it.
        trickle.beforeEachPiece = [&] { (void)nextByte.try_acquire_for(std::chrono::duration<double>(kPatience)); };
        return trickle;
    });
    URLRequest slow = request(server, "/trickle");
    slow.setTimeoutInterval(10);
    slow.setOverallTimeoutInterval(30);
    LogCapture log;
    TimeInterval started = clock->now();
    auto connection = URLConnection::create(slow, delegate);
    ASSERT_TRUE(loop.runUntil([&] { return delegate->response.has_value(); }, kPatience));
    // Each step adds 4 s, below the idle interval of 10. Bytes 1 to 7 arrive at 4 to 28 s and the
    // load must still be running; at the eighth step 32 s have passed, more than the 30 allowed.
    for (size_t byte = 1; byte <= 8; ++byte) {
        clock->advance(4);
        nextByte.release();
        // Either outcome ends the wait, since the load may time out before the eighth byte is
        // delivered.
        ASSERT_TRUE(loop.runUntil([&] { return delegate->data.size() == byte || delegate->done(); }, kPatience));
        loop.drain();
        TimeInterval elapsed = clock->now() - started;
        EXPECT_EQ(delegate->done(), elapsed >= 30) << elapsed << " s";
    }
    EXPECT_EQ(delegate->events.back(), "fail -1001");
    EXPECT_EQ(log.count("took longer than 30 s"), 1u) << testing::PrintToString(log.lines());
    // Frees the server's thread at once: the 20 chunks and the closing one need at most 21
    // releases, and 8 + 20 have been given.
    nextByte.release(20);
}

TEST_F(URLConnectionTest, NoConnectionForAURLItCannotLoad) {
    // For a scheme it doesn't load, create returns null instead of a connection that fails later,
    // so callers must check the result.
    EXPECT_EQ(URLConnection::create(URLRequest(*URL::create("ftp://127.0.0.1/file")), delegate), nullptr);
    EXPECT_EQ(URLConnection::create(URLRequest(*URL::create("file:///etc/hosts")), delegate), nullptr);
}

TEST_F(URLConnectionTest, SynchronousRequestReturnsTheWholeReplyWithoutTurningTheCallersLoop) {
    TestHttpServer server([](const TestHttpRequest&) { return plain("synchronous"); });
    bool mainLoopRan = false;
    // A marker on the main loop: if the synchronous call turned this loop while waiting, the flag
    // would be set before the call returned.
    loop.post([&] { mainLoopRan = true; });

    auto result = URLConnection::sendSynchronousRequest(request(server, "/"), 10);

    EXPECT_EQ(result.error, nullptr);
    ASSERT_TRUE(result.response);
    EXPECT_EQ(result.response->statusCode(), 200);
    EXPECT_EQ(std::string(result.data.begin(), result.data.end()), "synchronous");
    EXPECT_FALSE(mainLoopRan);
    // Shows that the marker was only waiting and had not been lost during the call.
    loop.drain();
    EXPECT_TRUE(mainLoopRan);
}

TEST_F(URLConnectionTest, SynchronousRequestGivesUpAtItsTimeout) {
    TestHttpServer server([](const TestHttpRequest&) { return TestHttpReply::never(); });
    URLRequest patient = request(server, "/");
    patient.setTimeoutInterval(0);  // only the call's own limit applies
    // The synchronous call blocks this thread, so another one has to move the clock. It waits
    // until the server has the request, for about 10 s at least if none comes, and then goes 6 s
    // ahead, past the limit of 5.
    std::thread advancer([&] {
        // Real time passes only while the request travels over loopback.
        for (int i = 0; i < 10000 && server.requestCount() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        clock->advance(6);
    });
    auto result = URLConnection::sendSynchronousRequest(patient, 5);
    // Joined before the first ASSERT, which returns on failure; destroying a thread that is still
    // joinable would terminate the process.
    advancer.join();

    ASSERT_NE(result.error, nullptr);
    EXPECT_EQ(result.error->code(), URLError::TimedOut);
    EXPECT_FALSE(result.response);
}

}  // namespace
}  // namespace hv
