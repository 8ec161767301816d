/*
 * Checks the engine that logs a user in to Twitter with a PIN: which stored texts count as a
 * log-in, what an exchange stores, and what is left when a step fails. A log-in runs in a fixed
 * order: consumer key and secret, requestRequestToken, setPin, requestAccessToken, and after that
 * the engine signs its calls. The delegate supplies the stored text, receives the new one and
 * hears of failed exchanges, while the fake service scripts the replies and keeps the requests for
 * checking. The last two tests need no service and check how names and digits are read from text.
 */
#include "Classes/Twitter/Libraries/SAOAuthTwitterEngine/NSString_TwitterOAuth.h"
#include "Platform/Foundation/Log.h"
#include "tests/Twitter/TwitterEngineTestSupport.h"
#include "tests/support/UrlQueryFields.h"

namespace hv {
namespace {

using Service = FakeTwitterService;

// Authorisation needs both the token and its secret, while the name is read on its own: the second
// case lacks the secret and is not authorised, yet still gives "hovra". The last case mixes
// invalid bytes, stray separators and keys without values, and must read as no log-in.
TEST_F(TwitterEngineTest, AStoredTextWithKeyAndSecretAuthorisesWithoutAnyRequest) {
    struct Case {
        std::optional<std::string> stored;
        bool authorised;
        const char* username;
    };
    const std::vector<Case> cases = {
        {storedLogIn(), true, "hovra"},
        {std::string("oauth_token=") + Service::AccessToken + "&screen_name=hovra", false, "hovra"},
        {std::string("oauth_token_secret=") + Service::AccessSecret, false, ""},
        {std::string(""), false, ""},
        {std::nullopt, false, ""},
        {std::string("\xff\xfe&&==&oauth_token&=oauth_token_secret&screen_name==x=\r\n"), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("<none>"));
        auto keeper = std::make_shared<RecordingEngineDelegate>();
        keeper->stored = c.stored;
        SA_OAuthTwitterEngine fresh(keeper);
        EXPECT_EQ(fresh.isAuthorized(), c.authorised);
        EXPECT_EQ(fresh.username(), c.username);
        // Reading a stored log-in leaves this false; in the PIN log-in test it is true after
        // requestRequestToken.
        EXPECT_FALSE(fresh.OAuthSetup());
    }
    EXPECT_TRUE(service.server().requests().empty());
}

TEST_F(TwitterEngineTest, ThePinLogInStoresTheReplyWithTheVerifierAndSignsFromThenOn) {
    EXPECT_FALSE(engine->isAuthorized());
    engine->requestRequestToken();
    EXPECT_TRUE(engine->OAuthSetup());
    std::optional<URLRequest> page = engine->authorizeURLRequest();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url().absoluteString(), service.url("/oauth/authorize?oauth_token=") + Service::RequestToken);
    // The page's request carries the token in its URL and is not signed.
    EXPECT_FALSE(page->valueForHTTPHeaderField("Authorization"));

    engine->setPin(Service::Pin);
    EXPECT_TRUE(engine->requestAccessToken());
    EXPECT_EQ(delegate->stored, storedLogIn() + "&oauth_verifier=" + Service::Pin);
    EXPECT_EQ(delegate->storedFor, std::vector<std::string>{"hovra"});
    EXPECT_EQ(engine->username(), "hovra");
    EXPECT_TRUE(engine->isAuthorized());

    ASSERT_TRUE(finishes(engine->sendUpdate(std::string("Logged in"))));
    EXPECT_EQ(service.postedStatuses(), std::vector<std::string>{"Logged in"});
    // The service checks signatures, so no rejections means that the update was signed with the
    // newly received token.
    EXPECT_EQ(service.rejectedSignatures(), 0u) << service.lastRejection();

    engine->clearAccessToken();
    // Clearing reaches the delegate's copy too; otherwise an engine made later would read the old
    // log-in and come up authorised.
    EXPECT_EQ(delegate->stored, "");
    EXPECT_FALSE(engine->isAuthorized());
}

TEST_F(TwitterEngineTest, AnAccessTokenWithoutTheUsersNameIsUsedButNotStored) {
    // The reply then has no user name to store the log-in under. The token still works in this
    // engine, as the timeline call shows, but the delegate gets nothing to keep.
    service.setNamesUser(false);
    engine->requestRequestToken();
    engine->setPin(Service::Pin);
    EXPECT_TRUE(engine->requestAccessToken());
    EXPECT_EQ(delegate->stored, std::nullopt);
    EXPECT_EQ(engine->username(), "");
    ASSERT_TRUE(finishes(engine->getFollowedTimelineSinceID(0, 1, 20)));
    EXPECT_EQ(delegate->names().front(), "succeeded");
}

// Two kinds of failure are told apart. A dropped connection reaches the delegate and the log; a
// refusal or an unreadable reply shows only in the false result and the missing log-in.
TEST_F(TwitterEngineTest, AFailedExchangeLeavesNoLogInAndNeverCrashes) {
    struct Case {
        const char* path;
        FakeTwitterReply reply;
        const char* pin;
        bool transportFailure;
    };
    const std::vector<Case> cases = {
        {Service::RequestTokenPath, FakeTwitterReply::Unauthorized, Service::Pin, false},
        {Service::AccessTokenPath, FakeTwitterReply::Unauthorized, Service::Pin, false},
        {Service::AccessTokenPath, FakeTwitterReply::Usual, "1234567", false},
        {Service::AccessTokenPath, FakeTwitterReply::Dropped, Service::Pin, true},
        {Service::RequestTokenPath, FakeTwitterReply::Dropped, Service::Pin, true},
        {Service::AccessTokenPath, FakeTwitterReply::NotJson, Service::Pin, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(int(c.reply)) + " " + c.pin);
        auto keeper = std::make_shared<RecordingEngineDelegate>();
        SA_OAuthTwitterEngine fresh(keeper);
        fresh.setConsumerKey(Service::ConsumerKey);
        fresh.setConsumerSecret(Service::ConsumerSecret);
        // The service is shared by the cases, so both paths go back to their usual replies before
        // one is changed; otherwise an earlier failure would carry over.
        service.scriptReply(Service::RequestTokenPath, FakeTwitterReply::Usual);
        service.scriptReply(Service::AccessTokenPath, FakeTwitterReply::Usual);
        service.scriptReply(c.path, c.reply);
        // Made anew for each case, so that a line logged for an earlier dropped connection is not
        // found again.
        LogCapture log;
        fresh.requestRequestToken();
        fresh.setPin(c.pin);
        EXPECT_FALSE(fresh.requestAccessToken());
        EXPECT_FALSE(fresh.isAuthorized());
        EXPECT_EQ(keeper->stored, std::nullopt);
        // Both steps run in every case, even after the first has failed. With the request token
        // dropped the count is still one, so the second step must not report another failure.
        EXPECT_EQ(keeper->exchangeFailures.size(), c.transportFailure ? 1u : 0u);
        EXPECT_EQ(log.contains("Error in OAuth negotiation: "), c.transportFailure);
    }
}

TEST_F(TwitterEngineTest, WithoutTheRequestTokenThePageStillOpensForTheUserToCancel) {
    service.scriptReply(Service::RequestTokenPath, FakeTwitterReply::Unauthorized);
    engine->requestRequestToken();
    std::optional<URLRequest> page = engine->authorizeURLRequest();
    ASSERT_TRUE(page);
    // The token is simply empty in the URL, so getting a request back from authorizeURLRequest
    // does not prove that a request token was received.
    EXPECT_EQ(page->url().absoluteString(), service.url("/oauth/authorize?oauth_token="));
}

TEST_F(TwitterEngineTest, AnEmptyConsumerKeyOrSecretSendsNothingAndSaysSo) {
    for (auto [key, secret] : {std::pair{"", Service::ConsumerSecret}, std::pair{Service::ConsumerKey, ""}}) {
        auto keeper = std::make_shared<RecordingEngineDelegate>();
        keeper->stored = storedLogIn();
        SA_OAuthTwitterEngine unusable(keeper);
        unusable.setConsumerKey(key);
        unusable.setConsumerSecret(secret);
        LogCapture log;
        unusable.requestRequestToken();
        EXPECT_EQ(keeper->exchangeFailures.size(), 1u);
        EXPECT_TRUE(log.contains("Error in OAuth negotiation: "));
        // Being authorised depends on the stored log-in alone, so this engine says yes although it
        // cannot sign. The call below then returns no identifier instead of sending an unsigned
        // request.
        EXPECT_TRUE(unusable.isAuthorized());
        EXPECT_EQ(unusable.getFollowedTimelineSinceID(0, 1, 20), std::nullopt);
        EXPECT_TRUE(log.contains("OAuth: no consumer key or secret"));
    }
    // Waits for things to settle first, so that a request still on its way would be counted.
    EXPECT_TRUE(settled());
    EXPECT_TRUE(service.server().requests().empty());
}

TEST_F(TwitterEngineTest, NoLogLineShowsASecretATokenOrThePin) {
    LogCapture log;
    engine->requestRequestToken();
    engine->setPin(Service::Pin);
    ASSERT_TRUE(engine->requestAccessToken());
    service.scriptReply(Service::TimelinePath, FakeTwitterReply::Object);
    ASSERT_TRUE(finishes(engine->getFollowedTimelineSinceID(0, 1, 20)));
    // Proves that the capture holds lines from the exchange; with an empty log the search below
    // would pass without checking anything.
    EXPECT_TRUE(log.contains("OAuth: about to fetch: "));
    for (const char* secret : {Service::ConsumerSecret, Service::RequestToken, Service::RequestSecret,
                               Service::AccessToken, Service::AccessSecret, Service::Pin})
        for (const std::string& line : log.lines()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

// The body is split into pairs, and one with a second "=" is not whole: "screen_name=x=y" is
// passed over and "second" is taken. The value comes back undecoded, so "a%20b" keeps its escape,
// and a key without a value gives no name.
TEST(SA_OAuthTwitterEngineNames, TheUsersNameIsTheFirstWholeScreenNamePair) {
    struct Case {
        std::optional<std::string> body;
        std::optional<std::string> name;
    };
    const std::vector<Case> cases = {
        {std::string("oauth_token=a&screen_name=hovra&user_id=1"), std::string("hovra")},
        {std::string("screen_name=a%20b"), std::string("a%20b")},
        {std::string("screen_name=x=y&screen_name=second"), std::string("second")},
        {std::string("screen_name"), std::nullopt},
        {std::string("user_id=1"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SA_OAuthTwitterEngine::extractUsernameFromHTTPBody(c.body), c.name) << c.body.value_or("<none>");
}

// An empty text passes because no character in it breaks the rule, so a caller that needs a PIN
// must check the length as well. The last text holds full-width digits, which do not count as
// digits here.
TEST(NSString_TwitterOAuth, OnlyDigitsAreNumeric) {
    EXPECT_TRUE(oauthtwitter_isNumeric("4906172"));
    EXPECT_TRUE(oauthtwitter_isNumeric(""));
    EXPECT_FALSE(oauthtwitter_isNumeric("49061a2"));
    EXPECT_FALSE(oauthtwitter_isNumeric(" 490617"));
    EXPECT_FALSE(oauthtwitter_isNumeric("４９"));
}

}  // namespace
}  // namespace hv
