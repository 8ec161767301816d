// The share screen: the feed parameters of an item, the feed dialog over
// the window, and the screen closing however the dialog ends.
#include <gtest/gtest.h>

#include "Classes/Facebook/FBShareController.h"
#include "Classes/Facebook/FacebookScreens.h"
#include "Classes/browse/BVRadios.h"
#include "Classes/sharing/FBWebsiteView.h"
#include "FacebookSessionTest.h"
#include "Platform/UI/ViewControllerRegistry.h"
#include "Platform/UI/ViewRenderer.h"

namespace hv {
namespace {

// Shares an item on Facebook and checks the way from its values to the feed dialog's request. An
// item is turned into feed parameters by setupMessage, and the share screen, made through the
// registry by name, opens the dialog with them. The fixture registers the screens, installs their
// hooks and gives the shared HVFacebook a valid token. However the dialog ends, the screen must
// close by itself, so the tests watch the root controller's modal screen.
class FBShareControllerTest : public FacebookSessionTest {
protected:
    void SetUp() override {
        FacebookSessionTest::SetUp();
        // The screens must be registered before a test asks the registry for one by name.
        FacebookScreens::registerAll();
        hooks = FacebookScreens::installHooks();
        root = std::make_shared<ViewController>();
        navigation = showInNavigation(*window, root);
        // With a token that doesn't expire the feed dialog can open without a log-in, and the site
        // can check that the token is sent.
        HVFacebook::sharedInstance()->setAccessToken("PostToken");
        HVFacebook::sharedInstance()->setExpirationDate(kFacebookDistantFuture);
    }
    void TearDown() override {
        // Hooks go first, then the controllers, then the registry is reset so that nothing
        // registered here reaches another test. The base class comes last.
        hooks.clear();
        navigation.reset();
        root.reset();
        ViewControllerRegistry::resetForTesting();
        FacebookSessionTest::TearDown();
    }
    std::vector<Registration> hooks;
    std::shared_ptr<ViewController> root;
    std::shared_ptr<NavigationController> navigation;
};

// Has a title, an artist and a public link, so the message, the attachment and the link are all
// filled from it.
const Value kTrack = Value::dictionary({{"title", "Study in A"}, {"artist", "Peer Tone Ensemble"},
                                        {"url", "http://radio.example/live.mp3"}});

TEST_F(FBShareControllerTest, FeedParametersOfAnItem) {
    struct Case {
        const char* what;
        Value item;
        Value expected;
    };
    const std::vector<Case> cases = {
        {"a public link is the link and the attachment's address, not in the message", kTrack,
         Value::dictionary({{"user_message_prompt", "Share on Facebook"},
                            {"message", "♪ I'm listening to Peer Tone Ensemble, Study in A"},
                            {"attachment", "{\"name\":\"Study in A\",\"description\":\"♪ I'm listening to Peer Tone Ensemble, "
                                           "Study in A\",\"href\":\"http://radio.example/live.mp3\"}"},
                            {"link", "http://radio.example/live.mp3"}})},
        {"an application link goes into the message only",
         Value::dictionary({{"text", "Late Radio"}, {"url", "napster://track/42"}}),
         Value::dictionary({{"user_message_prompt", "Share on Facebook"},
                            {"message", "♪ I'm listening to Late Radio\nhovra://napster://track/42"},
                            {"attachment", "{\"name\":\"Late Radio\",\"description\":\"♪ I'm listening to Late "
                                           "Radio\\nhovra://napster://track/42\"}"}})},
        {"a title that is a number is named by its text", Value::dictionary({{"title", 7}, {"text", "Seven"}}),
         Value::dictionary({{"user_message_prompt", "Share on Facebook"},
                            {"message", "♪ I'm listening to Seven"},
                            {"attachment", "{\"name\":\"7\",\"description\":\"♪ I'm listening to Seven\"}"}})},
        {"a text that is a number is named by its text", Value::dictionary({{"text", 12}}),
         Value::dictionary({{"user_message_prompt", "Share on Facebook"},
                            {"message", "♪ I'm listening to 12"},
                            {"attachment", "{\"name\":\"12\",\"description\":\"♪ I'm listening to 12\"}"}})},
        {"an item that tells nothing leaves the prompt and the link",
         Value::dictionary({{"url", "http://radio.example/live.mp3"}}),
         Value::dictionary({{"user_message_prompt", "Share on Facebook"}, {"link", "http://radio.example/live.mp3"}})},
    };
    for (const Case& each : cases)
        EXPECT_EQ(FBShareController::setupMessage(each.item).description(), each.expected.description()) << each.what;
}

TEST_F(FBShareControllerTest, NoItemMakesNoScreen) {
    // Both ways of making the screen refuse: the registry on an empty value, and the controller
    // itself on a plain text, which is no item.
    EXPECT_FALSE(ViewControllerRegistry::makeWithData("FBShareController", Value()));
    EXPECT_FALSE(FBShareController::initWithData(Value("text")));
}

TEST_F(FBShareControllerTest, TheFeedDialogPostsTheItemAndTheScreenClosesHoweverItEnds) {
    // The first two are also the labels of the page's buttons, so they are passed on to
    // activateElement. "fail" stands last because its server error isn't taken back within the
    // loop.
    for (const std::string ending : {"Share", "Cancel", "fail"}) {
        if (ending == "fail") site.answerServerError("/dialog/feed");
        auto screen = ViewControllerRegistry::makeWithData("FBShareController", kTrack);
        ASSERT_TRUE(screen);
        root->presentModalViewController(screen, true);
        // Gives the animated presentation time to run before the dialog's request is looked for.
        advance(0.5);
        ASSERT_TRUE(site.waitForRequestTo("/dialog/feed")) << ending;
        auto dialog = HVFacebook::sharedInstance()->fbDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(site.lastParam("/dialog/feed", "access_token"), "PostToken");
        EXPECT_EQ(site.lastParam("/dialog/feed", "message"), "♪ I'm listening to Peer Tone Ensemble, Study in A");
        EXPECT_EQ(site.lastParam("/dialog/feed", "link"), "http://radio.example/live.mp3");
        // After a server error there is no page with buttons to wait for; the dialog has to end
        // without a press.
        if (ending != "fail") {
            ASSERT_TRUE(waitForPage(*dialog, "Post to Your Wall")) << ending;
            ASSERT_TRUE(dialog->webView().activateElement(ending)) << ending;
        }
        // Nobody dismisses the screen here: the test only waits until the root has no modal screen
        // left, then checks that the dialog is gone too.
        ASSERT_TRUE(waitFor([&] { return !root->modalViewController(); })) << ending;
        EXPECT_TRUE(gone(*dialog)) << ending;
        EXPECT_EQ(driver->findByText("Error"), nullptr) << "no message for a failed post";
    }
}

TEST_F(FBShareControllerTest, TheShareMenuOffersFacebookOnlyWhileEnabledAndTheSitesComposeButtonOpensTheFeed) {
    auto offersFacebook = [] {
        // Asks for the menu anew at every call, so the same lambda sees the flag change between
        // the two checks. The entries stay in a local variable, which keeps them alive while the
        // loop goes through them.
        Value entries = BVRadios::shareCommand(kTrack);
        for (const Value& entry : entries.items())
            if (entry["text"].stringValue() == "Share on Facebook") return true;
        return false;
    };
    EXPECT_FALSE(offersFacebook());
    AppState::add(Value::boolean(true), HVFacebook::kEnabledKey);
    EXPECT_TRUE(offersFacebook());

    FBWebsiteView page;
    // No item is given here, so the prompt is the parameter to look for.
    page.createNewPost();
    ASSERT_TRUE(site.waitForRequestTo("/dialog/feed"));
    EXPECT_EQ(site.lastParam("/dialog/feed", "user_message_prompt"), "Share on Facebook");
    ASSERT_TRUE(HVFacebook::sharedInstance()->fbDialog());
    EXPECT_TRUE(waitForPage(*HVFacebook::sharedInstance()->fbDialog(), "Post to Your Wall"));
}

}  // namespace
}  // namespace hv
