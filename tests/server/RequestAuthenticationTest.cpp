#include <gtest/gtest.h>

#include "Classes/server/HVJSONRPCRequest.h"
#include "Classes/app/HVUIPassword.h"
#include "Classes/appstate/PasswordPrompt.h"
#include "Platform/Net/URLCredential.h"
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
        RequestTest::TearDown();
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
    std::vector<std::string> authorizations() const {
        std::vector<std::string> sent;
        for (const FakeHttpRequest& request : requestsTo("/jsonrpc.js")) sent.push_back(request.header("Authorization"));
        return sent;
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

TEST_F(RequestAuthenticationTest, ARepeatedFailureGoesToThePromptWhichAnswersIt) {
    offerPrompt();
    server->setURLCredential(kWrong);
    auto request = send();
    ASSERT_TRUE(runUntil([&] { return promptsShown == 1; }));
    // The stored credential once, then the one that failed once more.
    EXPECT_EQ(authorizations(), (std::vector<std::string>{"", kWrong.basicAuthorization(), kWrong.basicAuthorization()}));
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
    EXPECT_EQ(requestsTo("/jsonrpc.js").size(), 3u);
    EXPECT_FALSE(server->URLCredential());
}

}  // namespace
}  // namespace hv
