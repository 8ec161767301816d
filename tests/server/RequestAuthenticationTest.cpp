#include <gtest/gtest.h>

#include <functional>

#include "Classes/server/HVCometdRequest.h"
#include "Classes/server/HVImageLoader.h"
#include "Classes/server/HVJSONRPCRequest.h"
#include "Classes/app/HVUIPassword.h"
#include "Classes/appstate/PasswordPrompt.h"
#include "Platform/Net/URLCredential.h"
#include "Platform/Net/URLCredentialStorage.h"
#include "RequestTestSupport.h"

namespace hv {
namespace {

const URLCredential kGood("user", "secret", URLCredential::Persistence::ForSession);
const URLCredential kWrong("user", "wrong", URLCredential::Persistence::ForSession);

// A server that wants HTTP Basic credentials, and a password prompt the test
// answers in place of the user.
class RequestAuthenticationTest : public RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        fake.requireBasicAuth("user", "secret");
        fake.scriptCommand({"version"}, Value::dictionary({{"_version", "7.9.1"}}));
    }
    void TearDown() override {
        promptProvider_.reset();
        URLCredentialStorage::shared().removeAllCredentials(space());
        RequestTest::TearDown();
    }
    URLProtectionSpace space() const {
        return URLProtectionSpace("127.0.0.1", fake.port(), "http", "Logitech Media Server",
                                  URLProtectionSpace::AuthenticationMethod::HTTPBasic);
    }
    void offerPrompt() {
        promptProvider_ = PasswordPrompt::setProvider([this]() -> HVUIPassword* {
            ++promptsShown;
            return &prompt;
        });
    }
    std::shared_ptr<HVJSONRPCRequest> send() {
        auto request = HVJSONRPCRequest::create(server.get(), nullptr, Value::array({"version", "?"}), true);
        request->setTarget(&recorder, recorder.resultSelector(), recorder.errorSelector());
        request->call();
        return request;
    }
    // The "Authorization" of every request on the path, in arrival order.
    std::vector<std::string> authorizationsTo(const std::string& path) const {
        std::vector<std::string> sent;
        for (const FakeAuthentication& request : fake.authentications())
            if (request.path == path) sent.push_back(request.authorization);
        return sent;
    }
    std::vector<std::string> authorizations() const { return authorizationsTo("/jsonrpc.js"); }
    void logIn() {
        server->setURLCredential(kGood);
        auto request = send();
        ASSERT_TRUE(runUntil([&] { return recorder.calls() == 1; }));
        ASSERT_EQ(recorder.results.size(), 1u);
        fake.clearRecords();
    }

    // One exchange of each kind of request a server makes through the
    // request layer, sent and run to its end: it returns the path it asked.
    struct Kind {
        const char* name;
        std::function<std::string(RequestAuthenticationTest&)> exchange;
    };
    static std::vector<Kind> kinds() {
        auto runToEnd = [](RequestAuthenticationTest& test, const std::shared_ptr<HVJSONRPCRequest>& request) {
            request->call();
            EXPECT_TRUE(test.runUntil([&] { return !request->busy(); }));
        };
        return {
            {"JSON-RPC",
             [=](RequestAuthenticationTest& test) {
                 Value command = Value::array({"version", "?"});
                 runToEnd(test, HVJSONRPCRequest::create(test.server.get(), nullptr, command, true));
                 return std::string("/jsonrpc.js");
             }},
            {"CometD",
             [=](RequestAuthenticationTest& test) {
                 test.server->setClientId("c0ffee00");
                 auto request = HVCometdRequest::create(test.server.get(), nullptr, true, true);
                 request->addRequestWithJSONFragment(Value::array({"version", "?"}));
                 runToEnd(test, request);
                 return std::string("/cometd");
             }},
            {"image",
             [=](RequestAuthenticationTest& test) {
                 test.fake.serveFile("/music/12/cover.png", "image/png", "not an image");
                 runToEnd(test, HVImageLoader::create(test.server.get(), "music/12/cover.png", true));
                 return std::string("/music/12/cover.png");
             }},
        };
    }

    HVUIPassword prompt;
    int promptsShown = 0;
    Registration promptProvider_;
};

TEST_F(RequestAuthenticationTest, TheServersCredentialAnswersTheFirstChallenge) {
    server->setURLCredential(kGood);
    auto request = send();
    ASSERT_TRUE(runUntil([&] { return recorder.calls() == 1; }));
    ASSERT_EQ(recorder.results.size(), 1u);
    EXPECT_EQ(authorizations(), (std::vector<std::string>{"", kGood.basicAuthorization()}));
    EXPECT_EQ(promptsShown, 0);
}

// Once a server has accepted a credential, each later request of every kind
// carries it from the start: one exchange, no 401.
TEST_F(RequestAuthenticationTest, AnAcceptedCredentialGoesWithEveryLaterRequestAtOnce) {
    logIn();
    for (const Kind& kind : kinds()) {
        std::string path = kind.exchange(*this);
        EXPECT_EQ(authorizationsTo(path), std::vector<std::string>{kGood.basicAuthorization()}) << kind.name;
    }
    EXPECT_EQ(promptsShown, 0);
}

// The server's password changes while two requests are under way with the
// one it accepted: each carries it once; after the refusal no request of
// any kind sends it, though it stays stored as the space's default, and
// each asks without credentials.
TEST_F(RequestAuthenticationTest, ARefusedCredentialIsSentByNoLaterRequest) {
    logIn();
    fake.requireBasicAuth("user", "changed");
    auto first = send();
    auto second = send();
    ASSERT_TRUE(runUntil([&] { return !first->busy() && !second->busy(); }));
    EXPECT_EQ(authorizations(), (std::vector<std::string>{kGood.basicAuthorization(), kGood.basicAuthorization()}));
    for (const Kind& kind : kinds()) {
        fake.clearRecords();
        std::string path = kind.exchange(*this);
        EXPECT_EQ(authorizationsTo(path), std::vector<std::string>{""}) << kind.name;
    }
    EXPECT_EQ(URLCredentialStorage::shared().defaultCredentialForProtectionSpace(space()), kGood);
    EXPECT_EQ(promptsShown, 0);
}

// A request under way with the old password when the server changed it is
// answered after the refusal: its success does not make the refused
// password good again.
TEST_F(RequestAuthenticationTest, AnAnswerToARequestSentBeforeTheRefusalKeepsItRefused) {
    logIn();
    fake.holdCommands({"version"}, 1);
    server->setClientId("c0ffee00");
    auto underWay = HVCometdRequest::create(server.get(), nullptr, true, true);
    underWay->addRequestWithJSONFragment(Value::array({"version", "?"}));
    underWay->call();
    ASSERT_TRUE(fake.waitFor([&] { return fake.heldCount() == 1; }));
    fake.requireBasicAuth("user", "changed");
    auto refused = send();
    ASSERT_TRUE(runUntil([&] { return !refused->busy(); }));
    fake.requireBasicAuth("user", "secret");
    ASSERT_TRUE(fake.releaseHeld(FakeMusicServer::Held::Oldest));
    ASSERT_TRUE(runUntil([&] { return !underWay->busy(); }));

    fake.clearRecords();
    auto next = send();
    ASSERT_TRUE(runUntil([&] { return !next->busy(); }));
    EXPECT_EQ(authorizations(), std::vector<std::string>{""});
}

// Typed at the prompt, even as the server refused it before (its password
// set back meanwhile), a credential goes again, and once accepted it goes
// with the next request at once.
TEST_F(RequestAuthenticationTest, ThePromptsConfirmationLiftsTheRefusal) {
    logIn();
    fake.requireBasicAuth("user", "changed");
    auto refused = send();
    ASSERT_TRUE(runUntil([&] { return !refused->busy(); }));
    fake.requireBasicAuth("user", "secret");
    offerPrompt();
    fake.clearRecords();
    auto asking = send();
    ASSERT_TRUE(runUntil([&] { return promptsShown == 1; }));
    EXPECT_EQ(authorizations(), std::vector<std::string>{""});
    prompt.confirm("user", "secret");
    ASSERT_TRUE(runUntil([&] { return !asking->busy(); }));
    EXPECT_EQ(authorizations(), (std::vector<std::string>{"", kGood.basicAuthorization()}));

    fake.clearRecords();
    auto next = send();
    ASSERT_TRUE(runUntil([&] { return !next->busy(); }));
    EXPECT_EQ(authorizations(), std::vector<std::string>{kGood.basicAuthorization()});
    EXPECT_EQ(promptsShown, 1);
}

TEST_F(RequestAuthenticationTest, ARepeatedFailureGoesToThePromptWhichAnswersIt) {
    offerPrompt();
    server->setURLCredential(kWrong);
    auto request = send();
    ASSERT_TRUE(runUntil([&] { return promptsShown == 1; }));
    // The stored credential once: refused, it is not tried again.
    EXPECT_EQ(authorizations(), (std::vector<std::string>{"", kWrong.basicAuthorization()}));
    EXPECT_EQ(prompt.server(), server.get());
    EXPECT_EQ(prompt.user(), "user");
    EXPECT_FALSE(server->URLCredential());
    EXPECT_EQ(recorder.calls(), 0u);
    EXPECT_TRUE(request->busy());

    prompt.confirm("user", "secret");
    ASSERT_TRUE(runUntil([&] { return recorder.calls() == 1; }));
    EXPECT_EQ(recorder.results.size(), 1u);
    EXPECT_EQ(authorizations().back(), kGood.basicAuthorization());
    ASSERT_TRUE(server->URLCredential());
    EXPECT_EQ(server->URLCredential()->password(), "secret");
    EXPECT_EQ(promptsShown, 1);
}

TEST_F(RequestAuthenticationTest, ACancelledPromptEndsTheRequestOnce) {
    offerPrompt();
    auto request = send();
    // Nothing to try: the prompt is asked at once.
    ASSERT_TRUE(runUntil([&] { return promptsShown == 1; }));
    prompt.cancel();
    ASSERT_TRUE(runUntil([&] { return !request->busy(); }));
    settle();
    EXPECT_EQ(recorder.errors, std::vector<std::string>{"[CONN] Connect error."});
    EXPECT_EQ(requestsTo("/jsonrpc.js").size(), 1u);
}

TEST_F(RequestAuthenticationTest, WithoutAPromptTheChallengeIsCancelledCleanly) {
    server->setURLCredential(kWrong);
    auto request = send();
    ASSERT_TRUE(runUntil([&] { return !request->busy(); }));
    settle();
    EXPECT_EQ(recorder.errors, std::vector<std::string>{"[CONN] Connect error."});
    EXPECT_TRUE(recorder.results.empty());
    EXPECT_EQ(requestsTo("/jsonrpc.js").size(), 2u);
    EXPECT_FALSE(server->URLCredential());
}

}  // namespace
}  // namespace hv
