/*
 * Checks when the home menu offers the Twitter timeline and when sharing a song offers a tweet.
 * Unlike the manager's own tests, these go through TwitterManager::getInstance(), which outlives a
 * test, so SetUp lends it the fixture's storage and TearDown has to undo that. Each check rebuilds
 * the menu after the stored values have changed and then looks up the entry.
 */
#include "Classes/Twitter/TwitterScreens.h"
#include "Classes/browse/BVRadios.h"
#include "Classes/library/HVMenu.h"
#include "Classes/app/HovraMenuItems.h"
#include "Classes/Twitter/TwitterLoginViewController.h"
#include "tests/Twitter/TwitterManagerTestSupport.h"

namespace hv {
namespace {

// The home-menu builder and the share menu ask the run's manager, with
// the application state's storage, whether Twitter is enabled.
class TwitterHomeEntryTest : public TwitterManagerTest {
protected:
    void SetUp() override {
        TwitterManagerTest::SetUp();
        TwitterManager::getInstance()->setStorageDelegate(storage);
        hooks = TwitterScreens::installHooks();
    }
    void TearDown() override {
        const std::shared_ptr<TwitterManager>& shared = TwitterManager::getInstance();
        // Logging out comes before the storage is detached, so that it can still write there. It
        // is skipped when nobody is logged in, as there is nothing to undo.
        if (shared->isLoggedIn()) shared->logOut();
        shared->setStorageDelegate({});
        hooks.clear();
        HVMenu::resetClassStateForTesting();
        TwitterManagerTest::TearDown();
    }
    static Value timelineEntry() {
        // The entries are removed and built again so that the answer reflects what is stored now,
        // not at an earlier build. An empty Value means there is no timeline entry.
        HovraMenuItems::removeHovraMenuItems(HovraMenuItems::Apps);
        HovraMenuItems::initHovraMenuItems(HovraMenuItems::Apps);
        return HVMenu::allMenus()["hovratwitter"];
    }
    static bool sharedOnTwitter() {
        Value entries = BVRadios::shareCommand(Value::dictionary({{"title", "Song"}}));
        for (const Value& entry : entries.items())
            if (entry["class"].stringValue() == "TweetViewController") return true;
        return false;
    }

    std::vector<Registration> hooks;
};

TEST_F(TwitterHomeEntryTest, TheTimelineEntryFollowsTheEnabledStateAndTheHomeSwitch) {
    EXPECT_FALSE(timelineEntry());
    EXPECT_FALSE(sharedOnTwitter());
    // The setup entry is there even while Twitter is disabled.
    EXPECT_TRUE(HVMenu::allMenus()["twittersetup"]);

    // Enabled with a stored log-in: restored silently, entered in My Apps.
    store(LocalTwitterStorageDelegate::kAutoLoginKey, Value::boolean(true));
    store(LocalTwitterStorageDelegate::kAccessTokenKey, Value(storedLogIn()));
    Value entry = timelineEntry();
    ASSERT_TRUE(entry);
    EXPECT_TRUE(TwitterManager::getInstance()->isLoggedIn());
    EXPECT_EQ(entry["node"].stringValue(), "opmlmyapps");
    EXPECT_EQ(entry["weight"].intValue(), 0);
    EXPECT_EQ(entry["class"].stringValue(), "TimelineViewController");
    EXPECT_EQ(entry["text"].stringValue(), "Twitter");
    EXPECT_TRUE(entry["icon"].isObject());
    EXPECT_TRUE(sharedOnTwitter());

    // Only the home switch changes here: the entry moves from opmlmyapps with weight 0 to home
    // with weight 46.
    store(TwitterLoginViewController::kOnHomeKey, Value::boolean(true));
    entry = timelineEntry();
    EXPECT_EQ(entry["node"].stringValue(), "home");
    EXPECT_EQ(entry["weight"].intValue(), 46);

    // Enabled without a usable log-in: the entry stays, the user logged out.
    TwitterManager::getInstance()->logOut();
    // Logging out has cleared the flag and the token, so setting the flag alone gives an enabled
    // state with nothing to log in with.
    store(LocalTwitterStorageDelegate::kAutoLoginKey, Value::boolean(true));
    EXPECT_TRUE(timelineEntry());
    EXPECT_FALSE(TwitterManager::getInstance()->isLoggedIn());
}

}  // namespace
}  // namespace hv
