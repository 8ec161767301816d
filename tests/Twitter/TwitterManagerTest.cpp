/*
 * Drives a TwitterManager through logging in and out, reading timelines, tweeting and working
 * without delegates, against the fake service and a recording UI. The log-in tests put values in
 * the store or open the PIN page, cause one event, and compare the manager's state, the stored
 * flag and token, and the exact order of UI calls. The timeline tests start logged in and turn the
 * run loop until replies have arrived. Tests that loop over cases in the log-in group call renew()
 * for each, so that no case sees what the one before it left behind.
 */
#include <algorithm>
#include <functional>
#include <optional>

#include "Classes/JSON/NSObject_ZBJSON.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/Foundation/Log.h"
#include "tests/Twitter/TwitterManagerTestSupport.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

constexpr const char* kToken = LocalTwitterStorageDelegate::kAccessTokenKey;
constexpr const char* kFlag = LocalTwitterStorageDelegate::kAutoLoginKey;

using Calls = std::vector<std::string>;

// --- The log-in's states.

enum class From { LoggedOut, StoredToken, EnabledWithToken, EnabledWithoutToken, LoggedIn, PinPage };
// The last three act on the open log-in page, so they need a starting state that has one, as
// From::PinPage does.
enum class Event { LogIn, LogOut, AutoLogIn, PinTaken, Refused, Cancelled };

// One row of the log-in table: a starting state, one event, and what must hold afterwards. A token
// of "" differs from none: logging out while logged in leaves "", while logging out with nothing
// stored leaves none.
struct Transition {
    const char* name;
    From from;
    Event event;
    bool loggedIn;
    std::optional<bool> flag;          // none: nothing stored
    std::optional<std::string> token;  // none: nothing stored
    Calls shown;
};

}  // namespace

class TwitterLogInStatesTest : public TwitterManagerTest {
protected:
    // Brings the manager to the starting state. The stored states only write to the store, so the
    // manager itself is still logged out until the event makes it read them.
    void enter(From from) {
        switch (from) {
        case From::LoggedOut: return;
        case From::StoredToken: return store(kToken, Value(storedLogIn()));
        case From::EnabledWithToken:
            store(kToken, Value(storedLogIn()));
            return store(kFlag, Value::boolean(true));
        case From::EnabledWithoutToken: return store(kFlag, Value::boolean(true));
        case From::LoggedIn: return logInFromStore();
        case From::PinPage: return openPinPage();
        }
    }
    void happen(Event event) {
        switch (event) {
        case Event::LogIn: return manager->logIn();
        case Event::LogOut: return manager->logOut();
        case Event::AutoLogIn: return manager->doAutoLoginIfNecessary();
        // The page is used without a null check, so a row that pairs this event with a state
        // without a page would crash.
        case Event::PinTaken: return ui->loginPage->gotPin(Service::Pin);
        case Event::Refused: return ui->loginPage->denied();
        case Event::Cancelled: return ui->loginPage->cancel();
        }
    }
    // After a PIN log-in the stored text also carries the verifier, so it differs from the text
    // that storedLogIn() gives.
    static std::string tokenFromPin() { return storedLogIn() + "&oauth_verifier=" + Service::Pin; }
    static std::optional<bool> storedFlag() {
        Value flag = stored(kFlag);
        // The condition asks whether a value is there at all, not whether it is true: a stored
        // false comes back as false, and only a missing flag as nullopt.
        return flag ? std::optional<bool>(flag.boolValue()) : std::nullopt;
    }
    static std::optional<std::string> storedToken() {
        Value token = stored(kToken);
        // Likewise a stored "" comes back as "", which the log-out row relies on.
        return token ? std::optional<std::string>(token.stringValue()) : std::nullopt;
    }
};

TEST_F(TwitterLogInStatesTest, EachTransitionStoresAndShowsWhatItShould) {
    const std::string stored = storedLogIn();
    // Each row reads: name, starting state, event, logged in, flag, token, UI calls. For example,
    // cancelling the PIN page stores the flag as false though none was there before, while a plain
    // log-in that merely opens the page stores nothing.
    const std::vector<Transition> table = {
        {"log in, nothing stored", From::LoggedOut, Event::LogIn, false, std::nullopt, std::nullopt, {"PIN page"}},
        {"log in, a usable stored token", From::StoredToken, Event::LogIn, true, true, stored,
         {"menus on", "status on", "alert Log In: You logged in during a previous session"}},
        {"the PIN page succeeds", From::PinPage, Event::PinTaken, true, true, tokenFromPin(),
         {"menus on", "status on"}},
        {"the PIN page fails", From::PinPage, Event::Refused, false, false, std::nullopt,
         {"menus off", "alert Error: You failed to log in!"}},
        {"the PIN page is cancelled", From::PinPage, Event::Cancelled, false, false, std::nullopt, {"menus off"}},
        {"auto log-in, flag and token", From::EnabledWithToken, Event::AutoLogIn, true, true, stored, {"status on"}},
        {"auto log-in, flag without token", From::EnabledWithoutToken, Event::AutoLogIn, false, true, std::nullopt,
         {}},
        {"auto log-in, no flag", From::StoredToken, Event::AutoLogIn, false, std::nullopt, stored, {}},
        {"auto log-in while logged in", From::LoggedIn, Event::AutoLogIn, true, true, stored, {}},
        {"log in while logged in", From::LoggedIn, Event::LogIn, true, true, stored,
         {"status on", "alert Log In: You are already logged in.", "menus on"}},
        {"log out while logged in", From::LoggedIn, Event::LogOut, false, false, "", {"menus off", "status off"}},
        {"log out while logged out", From::LoggedOut, Event::LogOut, false, false, std::nullopt,
         {"menus off", "status off", "alert Log Out: You are already logged out."}},
    };
    for (const Transition& row : table) {
        SCOPED_TRACE(row.name);
        // Without a fresh start, a token stored by one row would turn the next row's "nothing
        // stored" into a silent log-in.
        renew();
        enter(row.from);
        // Opened after the state is entered, so that only what the event itself logs is counted.
        LogCapture log;
        happen(row.event);
        EXPECT_EQ(manager->isLoggedIn(), row.loggedIn);
        EXPECT_EQ(storedFlag(), row.flag);
        EXPECT_EQ(storedToken(), row.token);
        // Compares the whole list, so an extra call or a changed order fails too. The PIN page
        // rows do not list "PIN page", as that belongs to entering the state.
        EXPECT_EQ(ui->calls, row.shown);
        // An equality works both ways: the row with a flag but no token must log the failure, and
        // no other row may.
        EXPECT_EQ(log.contains("Failed to automatically log in"), row.from == From::EnabledWithoutToken);
    }
}

TEST_F(TwitterLogInStatesTest, APinThatBuysNoAccessTokenIsAFailedLogIn) {
    struct Case {
        const char* name;
        FakeTwitterReply reply;
    };
    for (const Case& c : {Case{"refused", FakeTwitterReply::Unauthorized}, Case{"no token", FakeTwitterReply::Object},
                          Case{"dropped", FakeTwitterReply::Dropped}}) {
        SCOPED_TRACE(c.name);
        renew();
        // Only the second exchange is scripted to go wrong; the page is still opened as usual, and
        // the failure comes when the PIN is handed in.
        service.scriptReply(Service::AccessTokenPath, c.reply);
        openPinPage();
        ui->loginPage->gotPin(Service::Pin);
        // Checked without turning the run loop, so the exchange has to be over by the time gotPin
        // returns.
        EXPECT_FALSE(manager->isLoggedIn());
        // An optional compared with false also fails when it is empty, so this demands that false
        // was really written.
        EXPECT_EQ(storedFlag(), false);
        EXPECT_EQ(storedToken(), std::nullopt);
        EXPECT_EQ(ui->calls, (Calls{"menus off", "alert Error: You failed to log in!"}));
    }
}

TEST_F(TwitterLogInStatesTest, AnAccessTokenWithoutTheUsersNameServesThisRunButIsNotKept) {
    // The service now grants an access token without saying whose it is.
    service.setNamesUser(false);
    service.addStatuses(2);
    openPinPage();
    ui->loginPage->gotPin(Service::Pin);
    EXPECT_TRUE(manager->isLoggedIn());
    EXPECT_EQ(storedFlag(), true);
    // The flag is set but no token is kept, which is the state the second half of this test starts
    // from.
    EXPECT_EQ(storedToken(), std::nullopt);
    manager->getTimeline(25, 1);
    // A page of two statuses shows that the token held in memory still serves requests.
    ASSERT_TRUE(shown("page of 2"));
    // The next run finds the flag but nothing to log in with.
    manager = std::make_shared<TwitterManager>();
    // The new manager shares nothing with the old one but the storage, as after a restart.
    manager->setStorageDelegate(storage);
    manager->doAutoLoginIfNecessary();
    EXPECT_FALSE(manager->isLoggedIn());
}

TEST_F(TwitterLogInStatesTest, ARefusedRequestTokenLeavesTheUserLoggedOut) {
    service.scriptReply(Service::RequestTokenPath, FakeTwitterReply::Unauthorized);
    manager->logIn();
    EXPECT_FALSE(manager->isLoggedIn());
    // Opening the page stores nothing yet; the flag is written once the page ends, here as false
    // by the cancel.
    EXPECT_EQ(storedFlag(), std::nullopt);
    ASSERT_TRUE(ui->loginPage);
    ui->loginPage->cancel();
    EXPECT_EQ(storedFlag(), false);
}

TEST_F(TwitterLogInStatesTest, WithoutAConsumerNothingIsExchangedAndTheLogInFails) {
    // Each pair leaves one half empty, so either half missing has to be enough to stop the
    // exchange.
    for (const auto& [key, secret] : {std::pair<std::string, std::string>{"", Service::ConsumerSecret},
                                      std::pair<std::string, std::string>{Service::ConsumerKey, ""}}) {
        renew();
        TwitterManager::setOAuthKey(key, secret);
        LogCapture log;
        openPinPage();
        ui->loginPage->gotPin(Service::Pin);
        EXPECT_FALSE(manager->isLoggedIn());
        EXPECT_EQ(ui->calls, (Calls{"menus off", "alert Error: You failed to log in!"}));
        // The log names the path and the reason, while the user sees the same alert as for any
        // failed log-in.
        EXPECT_TRUE(log.contains("/oauth/access_token: the consumer key or secret is empty"));
    }
    // Asked once after both cases: neither the request token nor the access token path was ever
    // called.
    EXPECT_TRUE(service.requestsFor(Service::RequestTokenPath).empty());
    EXPECT_TRUE(service.requestsFor(Service::AccessTokenPath).empty());
}

TEST_F(TwitterLogInStatesTest, AGarbledStoredLogInRestoresNothing) {
    // Two texts that hold no usable token, and two values that are not texts at all.
    for (const Value& garbled : {Value("oauth_token=&&==secret"), Value("no pairs at all"), Value(42),
                                 Value::dictionary({{"oauth_token", "x"}})}) {
        SCOPED_TRACE(garbled.description());
        renew();
        store(kFlag, Value::boolean(true));
        store(kToken, garbled);
        LogCapture log;
        manager->doAutoLoginIfNecessary();
        EXPECT_FALSE(manager->isLoggedIn());
        EXPECT_TRUE(log.contains("Failed to automatically log in"));
        // A garbled text does not block a later log-in: the user is sent to the PIN page. As the
        // list holds just that one call, the failed auto log-in showed nothing.
        manager->logIn();
        EXPECT_EQ(ui->calls, Calls{"PIN page"});
    }
}

TEST_F(TwitterLogInStatesTest, TheAutoLogInFlagReadsOnlyWhatAnswersABoolean) {
    struct Case {
        Value stored;
        bool enabled;
    };
    // Booleans, numbers and words such as "YES" and "no" count. An array or a dictionary reads as
    // false even when it has something in it, and so does a flag that was never stored.
    const std::vector<Case> cases = {{Value(), false},         {Value::boolean(true), true}, {Value(1), true},
                                     {Value("YES"), true},     {Value("no"), false},         {Value(0), false},
                                     {Value::array({1}), false}, {Value::dictionary({{"a", 1}}), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.description());
        renew();
        store(kFlag, c.stored);
        EXPECT_EQ(manager->getAutoLoginState(), c.enabled);
    }
}

TEST_F(TwitterLogInStatesTest, NoSecretTokenOrPinReachesTheLog) {
    // Opened before the first log-in and kept to the end, so it covers the PIN exchange, a
    // timeline, a tweet, the log-out and the restored log-in.
    LogCapture log;
    service.addStatuses(1);
    openPinPage();
    ui->loginPage->gotPin(Service::Pin);
    manager->getTimeline(25, 1);
    ASSERT_TRUE(shown("page of 1"));
    manager->tweet("Listening");
    // The tweet has to be finished before the log-out, or what is logged at its end might be
    // missed.
    ASSERT_TRUE(settled());
    manager->logOut();
    renew();
    store(kFlag, Value::boolean(true));
    store(kToken, Value(storedLogIn()));
    manager->doAutoLoginIfNecessary();
    ASSERT_TRUE(manager->isLoggedIn());
    // With no lines the loop below would check nothing and pass, so an empty log is a failure.
    ASSERT_FALSE(log.lines().empty());
    for (const std::string& line : log.lines())
        for (const char* secret : {Service::ConsumerSecret, Service::AccessSecret, Service::RequestSecret, Service::Pin,
                                   Service::AccessToken, Service::RequestToken})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

// --- Timeline pages, tweets and link checks.

class TwitterTimelineTest : public TwitterManagerTest {
protected:
    void SetUp() override {
        TwitterManagerTest::SetUp();
        // Logged in from the store, so no test here has to go through the PIN page.
        logInFromStore();
    }
    // One page read from the text the service answers.
    TwitterUIProtocol::Tweets pageOf(const std::string& body) {
        service.setTimelineBody(body);
        manager->getTimeline(25, 1);
        // EXPECT and not ASSERT, since a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(settled());
        // Pages add up over a test, so the last one is the newest. An empty result can also mean
        // that no page was shown at all.
        return ui->pages.empty() ? TwitterUIProtocol::Tweets() : ui->pages.back();
    }
};

TEST_F(TwitterTimelineTest, StatusesBecomeTweetRecordsReadTolerantly) {
    // Eight entries give four records. The first three are not dictionaries and are logged; the
    // fourth has no text and is dropped. The retweet takes text, id, author and link from the
    // inner status, so its id is 2 and not 1. In the last entry the inner status has no text, so
    // the outer one is used and the inner id 9 is ignored.
    const char* body = R"([
      "not a status", 42, [],
      {"user": {"name": "Nobody"}},
      {"text": "RT @origin: the original", "id": 1,
       "entities": {"urls": [{"url": "http://t.co/own", "expanded_url": "http://example.org/own.mp3"}]},
       "user": {"name": "Retweeter"},
       "retweeted_status": {"text": "the original", "id": 2, "created_at": "Mon Dec 14 01:20:25 +0000 2026",
         "user": {"name": "Origin", "profile_image_url": "http://127.0.0.1/pictures/origin.png"},
         "entities": {"urls": [{"url": "http://t.co/r", "expanded_url": "http://example.org/original.mp3"}]}}},
      {"text": "two links", "id": "3", "created_at": "yesterday",
       "entities": {"urls": [{"url": "http://t.co/first", "expanded_url": ""},
                             {"url": "http://t.co/second", "expanded_url": "http://example.org/second.mp3"}]}},
      {"text": 17, "id": {"x": 1}, "user": "someone", "entities": "none", "created_at": 5},
      {"text": "own text", "retweeted_status": {"id": 9}, "entities": {"urls": [{"url": "not a link"}]}}
    ])";
    struct Expected {
        const char* message;
        const char* link;
        const char* id;
        const char* author;
        const char* picture;
        // Seconds since 1970 in UTC: midnight on 14 December 2026 is 1797206400, and 01:20:25 adds
        // 4825, which gives 1797211225. A missing or unreadable date gives none.
        std::optional<TimeInterval> date;
    };
    // "two links" falls back to the short address because its first expanded_url is empty; the
    // second link is not used. The number 17 is read as the text "17", but a dictionary as id
    // gives an empty id.
    const std::vector<Expected> expected = {
        {"the original", "http://example.org/original.mp3", "2", "Origin", "http://127.0.0.1/pictures/origin.png",
         1797211225.0},
        {"two links", "http://t.co/first", "3", "", "", std::nullopt},
        {"17", "", "", "", "", std::nullopt},
        {"own text", "", "", "", "", std::nullopt},
    };
    LogCapture log;
    TwitterUIProtocol::Tweets page = pageOf(body);
    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(page.size(), expected.size());
    for (size_t i = 0; i < page.size(); ++i) {
        SCOPED_TRACE(expected[i].message);
        EXPECT_EQ(page[i]->message(), expected[i].message);
        EXPECT_EQ(page[i]->contentUrl(), expected[i].link);
        EXPECT_EQ(page[i]->twitterId(), expected[i].id);
        EXPECT_EQ(page[i]->author(), expected[i].author);
        EXPECT_EQ(page[i]->authorPicture(), expected[i].picture);
        EXPECT_EQ(page[i]->dateSent(), expected[i].date);
        // Only records with a link are checked and found again.
        EXPECT_EQ(manager->getUpdatedEntryWithLink(page[i]->theId()) != nullptr, *expected[i].link != '\0');
    }
    // Exactly three: the user and entities fields that hold plain text are passed over without
    // this message.
    EXPECT_EQ(log.count("Not a dictionary: "), 3u);
    EXPECT_TRUE(log.contains("Error parsing twitter date 'yesterday'"));
    EXPECT_TRUE(log.contains("Found more than one link, only first one is handled"));
}

TEST_F(TwitterTimelineTest, LinkVerdictsFindTheirRecordsUntilPageOneIsAskedForAgain) {
    service.addStatuses(3);
    manager->getTimeline(25, 1);
    // Waits for the verdicts themselves, one for each of the three links, as they come after the
    // page has been shown.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return ui->links.size() == 3; }, kPatience));
    ASSERT_EQ(ui->pages.size(), 1u);
    // A copy, so the records stay at hand while later requests add pages to the list.
    TwitterUIProtocol::Tweets page = ui->pages[0];
    // The newest status comes first, so three statuses begin with "Status 3".
    EXPECT_EQ(page[0]->message(), "Status 3");
    for (const auto& record : page) {
        // Compares pointers: the manager hands back the very record that the page shows, not an
        // equal one.
        EXPECT_EQ(manager->getUpdatedEntryWithLink(record->theId()), record);
        EXPECT_TRUE(record->musicUrl()) << record->contentUrl();
        EXPECT_NE(std::find(ui->links.begin(), ui->links.end(), record), ui->links.end());
    }
    EXPECT_EQ(manager->getUpdatedEntryWithLink(Value(-1)), nullptr);

    // Page 2 keeps them; page 1 forgets them, and a late verdict is dropped.
    manager->getTimeline(25, 2);
    // Asked before the run loop turns, so this shows that the request for page 2 itself drops
    // nothing.
    EXPECT_EQ(manager->getUpdatedEntryWithLink(page[0]->theId()), page[0]);
    ASSERT_TRUE(settled());
    manager->getTimeline(25, 1);
    // The records are forgotten as soon as page 1 is asked for, not when its reply arrives.
    EXPECT_EQ(manager->getUpdatedEntryWithLink(page[0]->theId()), nullptr);
    LogCapture log;
    // Plays the late verdict by hand. The record is still alive through the copied page, but the
    // manager no longer knows its id, so it logs this and tells the UI nothing.
    manager->getLinkCheckResult(page[0]);
    EXPECT_TRUE(log.contains("Wanted to update link http://example.org/track3.mp3 with ID"));
    EXPECT_EQ(ui->links.size(), 3u);
}

TEST_F(TwitterTimelineTest, ATweetsEchoNeverReachesTheTimelineAndAPageInFlightStillDoes) {
    service.addStatuses(2);
    // Left in flight on purpose: the tweet starts before the page has arrived, and the manager has
    // to tell the two replies apart.
    manager->getTimeline(25, 1);
    manager->tweet("Listening to Status 3");
    ASSERT_TRUE(settled());
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !ui->pages.empty(); }, kPatience));
    EXPECT_EQ(ui->pages.size(), 1u);
    EXPECT_EQ(service.postedStatuses(), std::vector<std::string>{"Listening to Status 3"});
    // One switch on and one off for each of the two requests.
    EXPECT_EQ(std::count(ui->calls.begin(), ui->calls.end(), "network on"), 2);
    EXPECT_EQ(std::count(ui->calls.begin(), ui->calls.end(), "network off"), 2);
    EXPECT_EQ(std::count(ui->calls.begin(), ui->calls.end(), "stop loading"), 0);

    // A tweet alone: the indicator goes off and nothing reaches the timeline.
    ui->calls.clear();
    manager->tweet("Another");
    ASSERT_TRUE(settled());
    // No "stop loading" either, since that call belongs to the timeline.
    EXPECT_EQ(ui->calls, (Calls{"network on", "network off"}));
    EXPECT_EQ(ui->pages.size(), 1u);
}

TEST_F(TwitterTimelineTest, LoggedOutTheTimelineAndTweetsAreRefusedAndThePageStopsLoading) {
    manager->logOut();
    // Drops the calls made by the log-out, so that only the two refusals remain to be compared.
    ui->calls.clear();
    manager->getTimeline(25, 1);
    manager->tweet("Nobody hears this");
    EXPECT_EQ(ui->calls, (Calls{"alert Timeline: You are not logged in.", "stop loading",
                                "alert Tweet: You are not logged in."}));
    // Gives a request sent by mistake the time to reach the service before the checks that none
    // did.
    ASSERT_TRUE(settled());
    EXPECT_TRUE(service.requestsFor(Service::TimelinePath).empty());
    EXPECT_TRUE(service.postedStatuses().empty());
}

TEST_F(TwitterTimelineTest, EveryUnusableReplyEndsTheLoadingWithoutATimeline) {
    struct Case {
        const char* name;
        FakeTwitterReply reply;
        // True when the request itself fails; false when a reply arrives but holds no list of
        // statuses.
        bool alert;
    };
    const std::vector<Case> cases = {
        {"401", FakeTwitterReply::Unauthorized, true}, {"500", FakeTwitterReply::ServerError, true},
        {"transport error", FakeTwitterReply::Dropped, true}, {"an object", FakeTwitterReply::Object, false},
        {"no JSON", FakeTwitterReply::NotJson, false},      {"no body", FakeTwitterReply::Empty, false},
        {"a redirect loop", FakeTwitterReply::RedirectLoop, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.scriptReply(Service::TimelinePath, c.reply);
        ui->calls.clear();
        manager->getTimeline(25, 1);
        ASSERT_TRUE(settled());
        ASSERT_TRUE(shown("stop loading"));
        // The pages are not cleared between cases, so a page shown by an earlier one would fail
        // here as well.
        EXPECT_TRUE(ui->pages.empty());
        // The order differs by kind: a failed request stops the loading before the network
        // indicator goes off and then alerts, while an unusable reply switches the indicator off
        // first and stops the loading without an alert.
        Calls expected = c.alert ? Calls{"network on", "stop loading", "network off",
                                         "alert Error: A request to Twitter failed!"}
                                 : Calls{"network on", "network off", "stop loading"};
        EXPECT_EQ(ui->calls, expected);
    }
}

// A server's translation of its "ERROR" leaves the failed request's alert
// with the program's own title.
TEST_F(TwitterTimelineTest, AFailedRequestsAlertIsTitledErrorWhateverTheServerTranslates) {
    // The table is shared by the whole program, so the added word would reach later tests if it
    // were not reset.
    StringTable::add(Value::dictionary({{"ERROR", "Fehler"}}));
    service.scriptReply(Service::TimelinePath, FakeTwitterReply::ServerError);
    ui->calls.clear();
    manager->getTimeline(25, 1);
    // The outcome is kept and asserted only after the reset, as a fatal assertion here would
    // return with the translation still in place.
    bool ended = settled() && shown("stop loading");
    StringTable::resetForTesting();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ui->calls.back(), "alert Error: A request to Twitter failed!");
}

TEST_F(TwitterTimelineTest, AnEmptyPageEndsTheLoadingAndALargeOneArrivesWhole) {
    EXPECT_TRUE(pageOf("[]").empty());
    // An empty list counts as an ordinary end: no alert, and the page is told to stop loading.
    EXPECT_EQ(ui->calls, (Calls{"network on", "network off", "stop loading"}));

    LogCapture undated;
    Value statuses = Value::array();
    // Far more than the 25 asked for, so this shows that the manager does not cut a reply down to
    // the requested count.
    for (int i = 0; i < 10000; ++i)
        statuses.addObject(Value::dictionary({{"text", "Status " + std::to_string(i)}, {"id", i}}));
    TwitterUIProtocol::Tweets page = pageOf(*JSONRepresentation(statuses));
    ASSERT_EQ(page.size(), 10000u);
    EXPECT_EQ(page.back()->message(), "Status 9999");
}

// --- Without delegates.

TEST_F(TwitterManagerTest, EachMissingDelegateIsLoggedAndSkipped) {
    // Both delegates are taken away, so each action has to get by without them and name the one it
    // missed.
    manager->setStorageDelegate({});
    manager->setUiDelegate({});
    struct Case {
        const char* name;
        // The actions capture the test's locals by reference, which holds because they run before
        // the test returns.
        std::function<void()> action;
        Calls lines;
    };
    auto record = std::make_shared<LinkDataTwitter>();
    // An action that needs both delegates logs a line for each: logIn first misses the storage
    // when it looks for a stored text, then the UI when it would show the page.
    const std::vector<Case> cases = {
        {"getAutoLoginState", [&] { EXPECT_FALSE(manager->getAutoLoginState()); },
         {"TwitterManager.getAutoLoginState: no storage delegate"}},
        {"updateAutoLoginState", [&] { manager->updateAutoLoginState(true); },
         {"TwitterManager.updateAutoLoginState: no storage delegate",
          "TwitterManager.updateAutoLoginState: no UI delegate"}},
        {"updateLoginState", [&] { manager->updateLoginState(); }, {"TwitterManager.updateLoginState: no UI delegate"}},
        {"logIn", [&] { manager->logIn(); },
         {"TwitterManager.cachedTwitterOAuthDataForUsername: no storage delegate",
          "TwitterManager.logIn: no UI delegate"}},
        {"logOut", [&] { manager->logOut(); }, {"TwitterManager.logOut: no UI delegate"}},
        {"getTimeline", [&] { manager->getTimeline(25, 1); }, {"TwitterManager.getTimeline: no UI delegate"}},
        {"tweet", [&] { manager->tweet("x"); }, {"TwitterManager.tweet: no UI delegate"}},
        {"stopProgress", [&] { manager->stopProgress(); }, {"TwitterManager.stopProgress: no UI delegate"}},
        {"network", [&] { manager->startNetworkActivity(); manager->stopNetworkActivity(); },
         {"TwitterManager.startNetworkActivity: no UI delegate", "TwitterManager.stopNetworkActivity: no UI delegate"}},
        {"handleMusic", [&] { manager->handleMusic(record, nullptr); }, {"TwitterManager.handleMusic: no UI delegate"}},
        {"store", [&] { manager->storeCachedTwitterOAuthData("text", "hovra"); },
         {"storeCachedTwitterOAuthData: no storage delegate!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so a line logged by an earlier action cannot satisfy this
        // one.
        LogCapture log;
        c.action();
        for (const std::string& line : c.lines) EXPECT_TRUE(log.contains(line)) << line;
    }
    // None of the actions, logIn included, may have logged the user in on the way.
    EXPECT_FALSE(manager->isLoggedIn());
}

}  // namespace hv
