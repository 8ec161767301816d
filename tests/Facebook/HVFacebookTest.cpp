// The program's session: what a log-in and a log-out store and switch, and
// what a new run restores.
#include <gtest/gtest.h>

#include "FacebookSessionTest.h"
#include "Platform/Foundation/Log.h"

namespace hv {
namespace {

using HVFacebookTest = FacebookSessionTest;

// One run carries a whole session through log-in, restart, second log-in and two log-outs. The
// rebuild count shows that only a change of the enabled state announces the server: it goes to 1
// at the first log-in, stays there at the second, goes to 2 at the first log-out and stays there
// at the second.
TEST_F(HVFacebookTest, LogInSwitchesFacebookOnOnceAndLogOutSwitchesItOffTheTokenInNoLogLine) {
    // Capturing starts before the log-in, so the search at the end covers every step that handles
    // a token.
    LogCapture log;
    site.scriptLoginRedirect("fbconnect://success#access_token=SecretToken42");
    ASSERT_TRUE(logInOnThePage());
    EXPECT_EQ(site.lastParam("/dialog/oauth", "scope"), "read_stream,publish_stream,offline_access");
    EXPECT_EQ(AppState::get(HVFacebook::kTokenKey), Value("SecretToken42"));
    EXPECT_EQ(AppState::get(HVFacebook::kExpirationKey), Value(kFacebookDistantFuture))
        << "a log-in without an expiry never expires";
    EXPECT_TRUE(HVFacebook::isEnabled());
    EXPECT_EQ(rebuilds.count, 1);

    // This drops the instance but leaves the stored keys alone, unlike forgetSession, so the token
    // read next can only come from AppState.
    HVFacebook::resetForTesting();
    EXPECT_EQ(HVFacebook::sharedInstance()->accessToken(), "SecretToken42") << "a new run restores the session";
    EXPECT_TRUE(HVFacebook::sharedInstance()->isSessionValid());

    const std::string callback = HVFacebook::HovraAppUrl() + "://authorize#access_token=SecondToken77&expires_in=3600";
    EXPECT_TRUE(HVFacebook::sharedInstance()->handleOpenURL(callback));
    EXPECT_EQ(AppState::get(HVFacebook::kTokenKey), Value("SecondToken77"));
    // The comparison is exact: expires_in counts seconds from the moment the callback is handled,
    // so the clock must not move between that call and this line.
    EXPECT_EQ(AppState::get(HVFacebook::kExpirationKey), Value(Clock::shared().date() + 3600));
    EXPECT_EQ(rebuilds.count, 1) << "a log-in while enabled rebuilds nothing";

    HVFacebook::sharedInstance()->logout();
    // The request has to reach the site before its parameters can be read.
    ASSERT_TRUE(site.waitForRequestTo("/method/auth.expireSession"));
    EXPECT_EQ(site.lastParam("/method/auth.expireSession", "access_token"), "SecondToken77");
    EXPECT_FALSE(AppState::get(HVFacebook::kTokenKey));
    EXPECT_FALSE(AppState::get(HVFacebook::kExpirationKey));
    // The token and the date are removed at log-out, but the enabled key stays, holding an
    // explicit false.
    EXPECT_EQ(AppState::get(HVFacebook::kEnabledKey), Value::boolean(false));
    EXPECT_EQ(rebuilds.count, 2);
    HVFacebook::sharedInstance()->logout();
    EXPECT_EQ(rebuilds.count, 2) << "a log-out while disabled rebuilds nothing";

    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("SecretToken42"), std::string::npos) << line;
        EXPECT_EQ(line.find("SecondToken77"), std::string::npos) << line;
    }
}

// The steps of logInOnThePage are spelled out here because that helper waits for a valid session,
// which a cancelled log-in never brings. The dialog's dismissal marks the end instead.
TEST_F(HVFacebookTest, ACancelledLogInChangesNothing) {
    site.scriptLoginRedirect("fbconnect://cancel");
    HVFacebook::sharedInstance()->authorize();
    auto dialog = HVFacebook::sharedInstance()->loginDialog();
    ASSERT_TRUE(dialog && waitForPage(*dialog, "Log In"));
    ASSERT_TRUE(dialog->webView().activateElement("Log In"));
    ASSERT_TRUE(waitFor([&] { return dialog->isDismissed(); }));
    EXPECT_FALSE(HVFacebook::isEnabled());
    EXPECT_FALSE(AppState::get(HVFacebook::kTokenKey));
    EXPECT_EQ(rebuilds.count, 0);
}

TEST_F(HVFacebookTest, ASessionIsRestoredOnlyWithATokenAndADate) {
    struct Case {
        Value token;
        Value date;
        bool restored;
    };
    // A day ahead, so that no row fails merely because its date has passed.
    const double tomorrow = Clock::shared().date() + 86400;
    // Only a string token with a numeric date restores. A text, a boolean or a dictionary in the
    // date's place counts as no date, and the number 42 is not taken as a token.
    const std::vector<Case> cases = {
        {Value("Stored"), Value(tomorrow), true},
        {Value("Stored"), Value(), false},
        {Value("Stored"), Value("tomorrow"), false},
        {Value("Stored"), Value::boolean(true), false},
        {Value("Stored"), Value::dictionary({{"date", tomorrow}}), false},
        {Value(), Value(tomorrow), false},
        {Value(42), Value(tomorrow), false},
    };
    for (const Case& each : cases) {
        // The order matters: the old instance and keys go first, then the row is stored, and only
        // then does sharedInstance build a session that reads it.
        forgetSession();
        AppState::add(each.token, HVFacebook::kTokenKey);
        AppState::add(each.date, HVFacebook::kExpirationKey);
        auto session = HVFacebook::sharedInstance();
        EXPECT_EQ(session->isSessionValid(), each.restored) << each.token.description() << " " << each.date.description();
        EXPECT_EQ(session->accessToken().has_value(), each.restored) << each.token.description() << " " << each.date.description();
    }
}

}  // namespace
}  // namespace hv
