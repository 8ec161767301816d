/*
 * Follows the Twitter log-in page from its creation to its dismissal and checks which end the
 * delegate hears. The fixture starts the fake service, points the Twitter address at it, and only
 * then makes the engine that the page works with. A test reaches an end through the page's own
 * elements, a text put on the pasteboard, or Cancel. The PIN is either found in the page's text or
 * copied by the user; the engine exchanges it and hands the resulting log-in to its keeper, while
 * the record lists the delegate calls in order.
 */
#include <functional>

#include "Classes/Twitter/Libraries/SAOAuthTwitterEngine/SA_OAuthTwitterController.h"
#include "Platform/UI/Pasteboard.h"
#include "tests/Twitter/TwitterEngineTestSupport.h"
#include "tests/UI/UITestSupport.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

using Service = FakeTwitterService;

// How the log-in page ended, in order.
struct LogInRecord : SA_OAuthTwitterControllerDelegate {
    // The name goes into the entry, so comparing the list checks the kind of end, the user and the
    // number of calls together.
    void OAuthTwitterControllerAuthenticatedWithUsername(SA_OAuthTwitterController&, const std::string& name) override {
        calls.push_back("authenticated " + name);
    }
    void OAuthTwitterControllerFailed(SA_OAuthTwitterController&) override { calls.push_back("failed"); }
    void OAuthTwitterControllerCanceled(SA_OAuthTwitterController&) override { calls.push_back("canceled"); }
    std::vector<std::string> calls;
};

// The page presented as a form sheet over a window, against the fake
// service on loopback; time on the driven clock.
class LogInPageTest : public DrivenUITest {
protected:
    // If the service does not start, the fatal assertion ends SetUp and gtest skips the test body,
    // but TearDown still runs, with the page, presenter and engine pointers still null.
    void SetUp() override {
        DrivenUITest::SetUp();
        ASSERT_TRUE(service.start());
        address = ServiceAddresses::setAddress(ServiceRole::Twitter, service.baseAddress());
        // The general pasteboard is shared between tests, and a PIN left on it by one could reach
        // the next one's page.
        Pasteboard::general().setString("");
        presenter = std::make_shared<ViewController>();
        presenter->view().setFrame(window->bounds());
        window->addSubview(presenter->viewPointer());
        engine = std::make_shared<SA_OAuthTwitterEngine>(keeper);
        engine->setConsumerKey(Service::ConsumerKey);
        engine->setConsumerSecret(Service::ConsumerSecret);
    }
    // The page, its presenter and the engine go first, while the service they talk to is still
    // running.
    void TearDown() override {
        page.reset();
        presenter.reset();
        engine.reset();
        DrivenUITest::TearDown();
        service.stop();
    }
    // The page made for the engine and shown, its first page loaded.
    void open() {
        page = SA_OAuthTwitterController::controllerToEnterCredentialsWithTwitterEngine(engine, record);
        // The factory gives null for an engine that is already authorised, so this also checks
        // that the test starts logged out.
        ASSERT_TRUE(page);
        page->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
        presenter->presentModalViewController(page, true);
        ASSERT_TRUE(pageShows("Authorize Hovra"));
    }
    bool pageShows(const std::string& text) {
        std::string shown;
        // Asks for the body's text on each turn and drains the loop so that the answer can arrive.
        // Loading must also be over, because the text of the page being left can still be read
        // while the next one loads.
        bool found = RunLoop::main().runUntil(
            [&] {
                page->webView().evaluateScript("document.body.innerText", [&](const std::string& body) { shown = body; });
                RunLoop::main().drain();
                return !page->webView().isLoading() && shown.find(text) != std::string::npos;
            }, kPatience);
        // Moves the driven clock on so that the frames and fades checked afterwards have reached
        // their final state.
        advance(0.5);
        return found;
    }
    // Returns at the first call heard, so tests compare the whole list or its size afterwards to
    // notice a second one.
    bool ended() {
        return RunLoop::main().runUntil([&] { return !record->calls.empty(); }, kPatience);
    }

    FakeTwitterService service;
    Registration address;
    std::shared_ptr<RecordingEngineDelegate> keeper = std::make_shared<RecordingEngineDelegate>();
    std::shared_ptr<LogInRecord> record = std::make_shared<LogInRecord>();
    std::shared_ptr<ViewController> presenter;
    std::shared_ptr<SA_OAuthTwitterEngine> engine;
    std::shared_ptr<SA_OAuthTwitterController> page;
};

// A run of digits is judged whole: 490617 is too short, and 49061723 is passed over rather than
// cut to its first seven. In the fourth case 2026, 490617 and 49061723 are skipped and 1234567 is
// taken because "!" ends it. In "ends with 4906172" nothing ends the run, so there is no PIN.
TEST(SA_OAuthTwitterControllerPin, TheFirstRunOfExactlySevenDigitsThatANonDigitEnds) {
    struct Case {
        const char* text;
        std::optional<std::string> pin;
    };
    const std::vector<Case> cases = {
        {"Your PIN: 4906172 ", "4906172"},
        {"4906172\n", "4906172"},
        {"PIN:4906172.", "4906172"},
        {"year 2026, code 490617 then 49061723 then 1234567!", "1234567"},
        {"six 490617 only", std::nullopt},
        {"eight 49061723 only", std::nullopt},
        {"ends with 4906172", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(SA_OAuthTwitterController::authPinInText(c.text), c.pin) << c.text;
}

TEST_F(LogInPageTest, AStoredLogInNeedsNoPage) {
    keeper->stored = std::string("oauth_token=") + Service::AccessToken + "&oauth_token_secret=" + Service::AccessSecret;
    // Null here means that the user is already logged in, not that making the page failed; the
    // stored token and secret suffice, and no request is sent.
    EXPECT_EQ(SA_OAuthTwitterController::controllerToEnterCredentialsWithTwitterEngine(engine, record), nullptr);
    EXPECT_TRUE(service.server().requests().empty());
}

TEST_F(LogInPageTest, ThePageSitsUnderTheTwitterInfoBarAndItsFirstPageIsNeverScanned) {
    open();
    EXPECT_EQ(page->view().frame().size, (Size{540, 620}));
    EXPECT_EQ(page->navigationBar().title(), "Twitter Info");
    EXPECT_EQ(page->navigationBar().frame().size.height, 44);
    // The bar's 44 points come off the sheet's 620, which leaves 576 for the web view.
    EXPECT_EQ(page->webView().frame(), (Rect{0, 44, 540, 576}));
    EXPECT_EQ(page->webView().alpha(), 1);
    EXPECT_NE(driver->findByLabel("Cancel"), nullptr);
    // The first page's request number is no PIN.
    EXPECT_TRUE(service.requestsFor(Service::AccessTokenPath).empty());
    EXPECT_TRUE(record->calls.empty());
}

TEST_F(LogInPageTest, ThePinOnTheServicesPageLogsInAndThePageLeavesASecondLater) {
    open();
    ASSERT_TRUE(page->webView().activateElement("Authorize app"));
    ASSERT_TRUE(ended());
    EXPECT_EQ(record->calls, std::vector<std::string>{"authenticated hovra"});
    // The service's reply is stored as it came, with the PIN added at its end as the verifier.
    EXPECT_EQ(keeper->stored, std::string("oauth_token=") + Service::AccessToken + "&oauth_token_secret=" +
                                  Service::AccessSecret + "&user_id=12345&screen_name=hovra&oauth_verifier=" +
                                  Service::Pin);
    // 0.9 and then 1.1 seconds lie on either side of the one-second delay. The delegate has heard
    // the end before the page goes, and the dismissal adds no second call.
    advance(0.9);
    EXPECT_EQ(presenter->modalViewController(), page);
    advance(0.2);
    EXPECT_EQ(presenter->modalViewController(), nullptr);
    EXPECT_EQ(record->calls.size(), 1u);
}

TEST_F(LogInPageTest, APinPageTheScanMissesAsksForThePinToBeCopied) {
    // Makes the service show its PIN where the scan does not find it, which leaves the pasteboard
    // as the way to log in.
    service.setShowsPinLast(true);
    open();
    ASSERT_TRUE(page->webView().activateElement("Authorize app"));
    ASSERT_TRUE(pageShows("Your PIN is"));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return driver->findByLabel("Select and Copy the PIN"); }, kPatience));
    advance(0.5);
    // The prompt's resting place, right below the navigation bar.
    EXPECT_EQ(page->pinCopyPromptBar().frame().origin.y, 44);
    EXPECT_TRUE(record->calls.empty());

    // Near misses: six digits, eight digits, and seven characters with a letter O among them. Each
    // must leave the log-in open for the real PIN that follows.
    for (const char* ignored : {"490617", "49061723", "49O6172"}) {
        Pasteboard::general().setString(ignored);
        EXPECT_TRUE(record->calls.empty()) << ignored;
    }
    Pasteboard::general().setString(Service::Pin);
    EXPECT_EQ(record->calls, std::vector<std::string>{"authenticated hovra"});
    // The same PIN copied again must not log in twice.
    Pasteboard::general().setString(Service::Pin);
    EXPECT_EQ(record->calls.size(), 1u);
}

TEST_F(LogInPageTest, APinTheServiceRefusesEndsInFailureNotSuccess) {
    open();
    // Seven digits have the form of a PIN, so this text is sent to the service and refused there,
    // unlike the near misses that the page ignores. The result is read right after setString,
    // without running the loop.
    Pasteboard::general().setString("1234567");
    EXPECT_EQ(record->calls, std::vector<std::string>{"failed"});
    EXPECT_EQ(keeper->stored, std::nullopt);
    advance(1.1);
    EXPECT_EQ(presenter->modalViewController(), nullptr);
}

TEST_F(LogInPageTest, TheUsersRefusalFailsAndThePageLeavesASecondLater) {
    service.setRefusesAuthorization(true);
    open();
    ASSERT_TRUE(page->webView().activateElement("Deny"));
    ASSERT_TRUE(ended());
    EXPECT_EQ(record->calls, std::vector<std::string>{"failed"});
    advance(0.9);
    EXPECT_EQ(presenter->modalViewController(), page);
    advance(0.2);
    EXPECT_EQ(presenter->modalViewController(), nullptr);
    // A refusal leaves no PIN to exchange, so the failure comes without an access token request.
    EXPECT_TRUE(service.requestsFor(Service::AccessTokenPath).empty());
}

// The delegate lets the page go as it hears the end, as a manager that
// holds the only reference may.
TEST_F(LogInPageTest, ADelegateMayDropThePageAsItHearsTheEnd) {
    // The reset comes last in each override because c refers to the very page that held owns. The
    // page may then lose its last outside owner while still inside the method that made the call,
    // so it has to stay alive by itself until that method is done.
    struct Dropping : LogInRecord {
        void OAuthTwitterControllerAuthenticatedWithUsername(SA_OAuthTwitterController& c, const std::string& name) override {
            LogInRecord::OAuthTwitterControllerAuthenticatedWithUsername(c, name);
            held.reset();
        }
        void OAuthTwitterControllerFailed(SA_OAuthTwitterController& c) override {
            LogInRecord::OAuthTwitterControllerFailed(c);
            held.reset();
        }
        void OAuthTwitterControllerCanceled(SA_OAuthTwitterController& c) override {
            LogInRecord::OAuthTwitterControllerCanceled(c);
            held.reset();
        }
        std::shared_ptr<SA_OAuthTwitterController> held;
    };
    // Each entry pairs the one call expected with a way to cause it: cancelling, being denied, a
    // PIN the service refuses and one it accepts.
    const std::vector<std::pair<std::string, std::function<void(SA_OAuthTwitterController&)>>> endings = {
        {"canceled", [](SA_OAuthTwitterController& page) { page.cancel(); }},
        {"failed", [](SA_OAuthTwitterController& page) { page.denied(); }},
        {"failed", [](SA_OAuthTwitterController&) { Pasteboard::general().setString("1234567"); }},
        {"authenticated hovra", [](SA_OAuthTwitterController&) { Pasteboard::general().setString(Service::Pin); }},
    };
    for (const auto& [heard, end] : endings) {
        SCOPED_TRACE(heard);
        // The last two endings leave a text behind, so it is cleared before the next page exists
        // to notice the change.
        Pasteboard::general().setString("");
        auto dropping = std::make_shared<Dropping>();
        dropping->held = SA_OAuthTwitterController::controllerToEnterCredentialsWithTwitterEngine(engine, dropping);
        ASSERT_TRUE(dropping->held);
        std::weak_ptr<SA_OAuthTwitterController> watched = dropping->held;
        end(*dropping->held);
        EXPECT_EQ(dropping->calls, std::vector<std::string>{heard});
        // Being gone already, before the clock moves, shows that the delayed dismissal does not
        // keep the page alive.
        EXPECT_TRUE(watched.expired());
        advance(1.1);
        EXPECT_EQ(dropping->calls.size(), 1u);
        // A successful end leaves the shared engine authorised, and the factory would then return
        // null for any case placed after it.
        engine->clearAccessToken();
    }
}

// A page that cannot be loaded says why in place of "Please Wait…", and
// the log-in stays open for Cancel.
TEST_F(LogInPageTest, APageThatFailsToLoadSaysSoInsteadOfWaiting) {
    service.scriptReply(Service::AuthorizePath, FakeTwitterReply::Dropped);
    // open() cannot be used here, because it waits for the text of a first page that does not
    // arrive.
    page = SA_OAuthTwitterController::controllerToEnterCredentialsWithTwitterEngine(engine, record);
    ASSERT_TRUE(page);
    presenter->presentModalViewController(page, true);
    View* failure = nullptr;
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] {
            failure = driver->findByLabel(SA_OAuthTwitterController::LoadFailureText);
            // Finding the label is not enough, as it may be in the view tree while still hidden.
            return failure && !failure->isHidden();
        }, kPatience));
    advance(0.5);
    EXPECT_NE(failure->displayedText().find("The network connection was lost."), std::string::npos)
        << failure->displayedText();
    View* waiting = driver->findByText("Please Wait…");
    ASSERT_NE(waiting, nullptr);
    // The waiting text stays in the view tree; it is the view around it that has faded out.
    EXPECT_EQ(waiting->superview()->alpha(), 0);
    EXPECT_TRUE(record->calls.empty());
    View* cancel = driver->findByLabel("Cancel");
    ASSERT_TRUE(cancel && driver->tap(*cancel)) << driver->problem();
    EXPECT_EQ(record->calls, std::vector<std::string>{"canceled"});
}

TEST_F(LogInPageTest, CancelTellsTheDelegateAndLeavesAtOnce) {
    open();
    View* cancel = driver->findByLabel("Cancel");
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(driver->tap(*cancel)) << driver->problem();
    EXPECT_EQ(record->calls, std::vector<std::string>{"canceled"});
    // Only pending work is run and the clock does not move, so the page has left without the
    // one-second wait of the other endings.
    RunLoop::main().drain();
    EXPECT_EQ(presenter->modalViewController(), nullptr);
}

}  // namespace
}  // namespace hv
