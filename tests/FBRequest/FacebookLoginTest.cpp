// The session: log-in through the log-in dialog against the fake site,
// its failures, the callback URL, log-out and the log-in host's cookies.
#include <gtest/gtest.h>

#include "Classes/FBRequest/FBLoginDialog.h"
#include "Classes/links/ServiceAddresses.h"
#include "tests/FBRequest/FBDialogTestSupport.h"

namespace hv {
namespace {

// Drives a Facebook session from log-in to log-out and checks what its delegate hears and which
// token and expiry are left. Most tests open the log-in dialog, wait for the fake site's page,
// press its button and let a scripted redirect decide the outcome. Others pass a callback URL
// straight to handleOpenURL, break the page, or read parameters out of redirect URLs. The
// session's event list is shared between rounds, so loops clear it before they start a new log-in.
class FacebookLoginTest : public FacebookUITest {
protected:
    // Shows the log-in dialog and waits for its page.
    std::shared_ptr<FBDialog> startLogin() {
        // The permissions go out in this order, joined by commas, as the "scope" parameter checked
        // below.
        facebook->authorize({"read_stream", "publish_stream", "offline_access"}, session);
        auto dialog = facebook->loginDialog();
        // A function that returns a value can't use ASSERT, so a failure is recorded and the
        // dialog is returned all the same.
        EXPECT_TRUE(dialog && waitForPage(*dialog, "Log In"));
        return dialog;
    }
    bool waitForSession() {
        // Any event ends the wait, also one left over from earlier, so a repeated log-in needs an
        // emptied list.
        return waitFor([&] { return !session->events.empty(); });
    }
    bool hasLoginCookie() const { return !HTTPCookieStorage::shared().cookiesForURL(*URL::create(site.baseAddress() + "/")).empty(); }
};

TEST_F(FacebookLoginTest, SuccessRedirectHandsTheTokenOverAndLogOutEndsTheSession) {
    auto dialog = startLogin();
    EXPECT_EQ(site.lastParam("/dialog/oauth", "client_id"), "482915730046621");
    EXPECT_EQ(site.lastParam("/dialog/oauth", "type"), "user_agent");
    EXPECT_EQ(site.lastParam("/dialog/oauth", "redirect_uri"), "fbconnect://success");
    EXPECT_EQ(site.lastParam("/dialog/oauth", "display"), "touch");
    EXPECT_EQ(site.lastParam("/dialog/oauth", "scope"), "read_stream,publish_stream,offline_access");
    EXPECT_TRUE(hasLoginCookie()) << "the log-in page set its cookie";

    ASSERT_TRUE(dialog->webView().activateElement("Log In"));
    ASSERT_TRUE(waitForSession());
    // The cookie set by the page must come back with the submitted form, which shows that the web
    // view and the shared storage work together.
    EXPECT_EQ(site.requestsFor("/dialog/oauth/submit").front().header("Cookie"), FakeFacebookSite::kLoginCookie)
        << "the form goes back with the cookie";
    EXPECT_EQ(session->events, std::vector<std::string>{"login"});
    EXPECT_EQ(facebook->accessToken(), "T");
    EXPECT_EQ(facebook->expirationDate(), kFacebookDistantFuture) << "expires_in 0 never expires";
    EXPECT_TRUE(facebook->isSessionValid());
    EXPECT_TRUE(gone(*dialog));

    facebook->logout(session);
    // The list still begins with "login", so only its last entry is looked at.
    EXPECT_EQ(session->events.back(), "logout");
    EXPECT_FALSE(facebook->accessToken());
    EXPECT_FALSE(facebook->isSessionValid());
    EXPECT_FALSE(hasLoginCookie()) << "the log-in host's cookies are deleted";
    // The local token is already gone at this point, yet the request that reaches the site must
    // still carry "T".
    ASSERT_TRUE(site.waitForRequestTo("/method/auth.expireSession"));
    EXPECT_EQ(site.lastParam("/method/auth.expireSession", "access_token"), "T")
        << "sent while the session was valid";
}

TEST_F(FacebookLoginTest, RedirectsDecideTheOutcome) {
    struct Case {
        std::string redirect;
        std::string event;
        bool valid;
    };
    // A redirect to success counts as a log-in only with a token that isn't empty; otherwise it is
    // a cancellation, and "xaccess_token" doesn't pass for the real name. A redirect to cancel
    // becomes a failure once it brings an error_code.
    const std::vector<Case> cases = {
        {"fbconnect://success#access_token=T&expires_in=3600", "login", true},
        // Without an expiry the token never expires, as the callback URL reads it.
        {"fbconnect://success#access_token=T", "login", true},
        {"fbconnect://success#xaccess_token=X", "cancelled", false},
        {"fbconnect://success#access_token=&expires_in=0", "cancelled", false},
        {"fbconnect://success#expires_in=0", "cancelled", false},
        {"fbconnect://cancel", "cancelled", false},
        {"fbconnect://cancel?error_code=190&error_msg=Nope", "failed", false},
    };
    for (const Case& each : cases) {
        session->events.clear();
        // Drops the token of the round before. Without this a cancelled round could still find the
        // session valid.
        facebook->setAccessToken(std::nullopt);
        site.scriptLoginRedirect(each.redirect);
        auto dialog = startLogin();
        ASSERT_TRUE(dialog->webView().activateElement("Log In"));
        ASSERT_TRUE(waitForSession()) << each.redirect;
        EXPECT_EQ(session->events, std::vector<std::string>{each.event}) << each.redirect;
        EXPECT_EQ(facebook->isSessionValid(), each.valid) << each.redirect;
        EXPECT_TRUE(gone(*dialog)) << each.redirect;
    }
    // The comparison is exact, so it relies on the shared clock giving the same time to both
    // reads.
    EXPECT_EQ(FBLoginDialog::expirationDateFrom("3600"), Clock::shared().date() + 3600);
    EXPECT_EQ(FBLoginDialog::expirationDateFrom(std::nullopt), kFacebookDistantFuture);
}

TEST(FBDialogRedirectValue, ANameCountsOnlyAtAParametersStart) {
    struct Case {
        std::string url;
        std::string needle;
        std::optional<std::string> value;
    };
    // A needle includes its equals sign and must follow the mark that starts a parameter. In
    // "xaccess_token=X&access_token=T" the first hit comes after an x and is passed over, so the
    // value is T. Values are percent-decoded, A%2FB to A/B, and %FF, which is no valid UTF-8,
    // gives no value.
    const std::vector<Case> cases = {
        {"fbconnect://success#access_token=T&expires_in=0", "access_token=", "T"},
        {"fbconnect://success#expires_in=0&access_token=A%2FB", "access_token=", "A/B"},
        {"fbconnect://success#xaccess_token=X&access_token=T", "access_token=", "T"},
        {"fbconnect://success#xaccess_token=X", "access_token=", std::nullopt},
        {"fbconnect://cancel?error_code=190&error_msg=No%20way", "error_msg=", "No way"},
        {"fbconnect://cancel?my_error_code=1", "error_code=", std::nullopt},
        {"fbconnect://success#access_token=%FF", "access_token=", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(FBDialog::getStringFromUrl(c.url, c.needle), c.value) << c.url;
}

TEST_F(FacebookLoginTest, BrokenPagesEndInFailureNeverAHang) {
    for (const std::string fault : {"500", "never", "refused"}) {
        session->events.clear();
        // Declared outside the condition so that the refused address lasts through the whole
        // round; inside it, the registration would be destroyed before the dialog opens.
        Registration refused;
        if (fault == "500") site.answerServerError("/dialog/oauth");
        if (fault == "never") site.neverAnswer("/dialog/oauth");
        if (fault == "refused") refused = ServiceAddresses::setAddress(ServiceRole::Facebook, FakeFacebookSite::kRefusedAddress);
        facebook->authorize({}, session);
        auto dialog = facebook->loginDialog();
        // The request must have arrived and nothing been reported yet, so that the failure can
        // only come from the time-out. The clock is then moved one second past the default
        // interval.
        if (fault == "never") {
            ASSERT_TRUE(site.waitForRequestTo("/dialog/oauth"));
            EXPECT_TRUE(session->events.empty());
            advance(URLRequest::DefaultTimeoutInterval + 1, 1.0);
        }
        ASSERT_TRUE(waitForSession()) << fault;
        EXPECT_EQ(session->events, std::vector<std::string>{"failed"}) << fault;
        EXPECT_TRUE(gone(*dialog)) << fault;
    }
}

TEST_F(FacebookLoginTest, CallbackURLsOfThisApplication) {
    struct Case {
        std::string url;
        bool handled;
        std::vector<std::string> events;
        std::optional<std::string> token;
        // Empty unless a row says otherwise: a callback that brings no token must leave no expiry
        // either.
        std::optional<TimeInterval> expiry = std::nullopt;
    };
    const std::string own = "fb482915730046621://authorize";
    const TimeInterval inAnHour = Clock::shared().date() + 3600;
    // When both parts of the URL carry a token the fragment wins: F with no expiry, not Q with an
    // hour. A URL with another application's number is not handled and causes no event.
    // "access_denied" alone is a cancellation, but with an error_code it is a failure, as is any
    // other error such as "other".
    const std::vector<Case> cases = {
        {own + "#access_token=A%2FB&expires_in=0", true, {"login"}, "A/B", kFacebookDistantFuture},
        {own + "#access_token=H&expires_in=3600", true, {"login"}, "H", inAnHour},
        {own + "#access_token=N", true, {"login"}, "N", kFacebookDistantFuture},
        {own + "?access_token=Q&expires_in=3600#access_token=F&expires_in=0", true, {"login"}, "F",
         kFacebookDistantFuture},
        {"fb999://authorize#access_token=X", false, {}, std::nullopt},
        {own + "?error=access_denied", true, {"cancelled"}, std::nullopt},
        {own + "?error=access_denied&error_code=200", true, {"failed"}, std::nullopt},
        {own + "#error=other", true, {"failed"}, std::nullopt},
        {own + "#access_token=&expires_in=0", true, {"cancelled"}, std::nullopt},
    };
    for (const Case& each : cases) {
        session->events.clear();
        // A new object for each row, so no token or expiry carries over. As authorize is not
        // called here, the delegate has to be set by hand.
        facebook = std::make_shared<Facebook>("482915730046621");
        facebook->setSessionDelegate(session);
        EXPECT_EQ(facebook->handleOpenURL(each.url), each.handled) << each.url;
        EXPECT_EQ(session->events, each.events) << each.url;
        EXPECT_EQ(facebook->accessToken(), each.token) << each.url;
        EXPECT_EQ(facebook->expirationDate(), each.expiry) << each.url;
    }
    // This error ends nothing: the URL counts as handled and the log-in dialog opens in its place.
    EXPECT_TRUE(facebook->handleOpenURL(own + "?error=service_disabled"));
    ASSERT_TRUE(facebook->loginDialog()) << "the log-in starts again in the dialog";
    EXPECT_TRUE(waitForPage(*facebook->loginDialog(), "Log In"));
}

TEST_F(FacebookLoginTest, ASecondDialogReplacesTheFirstWhichStaysUntilDismissed) {
    facebook->dialog("feed", dialogDelegate);
    auto first = facebook->fbDialog();
    facebook->dialog("feed", dialogDelegate);
    // fbDialog() now gives the second dialog, while the first is still in the window and can load
    // its page. Cancelling the first must leave the second where it is.
    EXPECT_NE(facebook->fbDialog(), first);
    EXPECT_EQ(first->window(), window.get());
    ASSERT_TRUE(waitForPage(*first, "Post to Your Wall"));
    first->cancel();
    EXPECT_TRUE(gone(*first));
    EXPECT_EQ(facebook->fbDialog()->window(), window.get());
}

}  // namespace
}  // namespace hv
