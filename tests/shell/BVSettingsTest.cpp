/*
 * Checks which settings are announced, registered as defaults or really stored. The fixture
 * collects the HovraBoolSettingChanged notifications while a test stores values and then triggers
 * the announcements, the defaults or a whole launch. The collected lists are compared whole, so
 * the order of announcements matters as much as their values.
 */
#include <gtest/gtest.h>

#include <utility>

#include "Classes/appstate/BVSettings.h"
#include "ShellFixture.h"

namespace hv {
namespace {

using Delegate = HovraAppAppDelegate;
using Announcement = std::pair<std::string, Value>;

class BVSettingsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Observing starts after the base SetUp, so announcements made during that setup are not
        // collected.
        heard_ = NotificationCenter::defaultCenter().addObserver(
            this, "HovraBoolSettingChanged", nullptr, [this](const Notification& notification) {
                EXPECT_EQ(notification.object, nullptr);
                announced_.emplace_back(notification.userInfo["HovraSettingName"].string(),
                                        notification.userInfo["HovraSettingValue"]);
            });
    }

    std::vector<Announcement> announced_;
    // Declared after announced_, so it is destroyed before the vector that the callback appends
    // to.
    Registration heard_;
};

const std::vector<Announcement> kDefaultAnnouncements = {
    {"enablePlayback", 1}, {"autoNowPlaying", 1}, {"playNext", 1},
    {"PartyModeBlockPlayerManagement", 1}, {"bitrateLimitWiFi", 0}, {"bitrateLimitCell", 128},
};

TEST_F(BVSettingsTest, StoredGeneralSettingsAreAnnouncedAsNumbers) {
    Delegate::addAppState("0", "enablePlayback");
    Delegate::addAppState(Value::boolean(true), "noSyncControl");
    Delegate::addAppState("1", "partyModeEnabled");
    Delegate::addAppState(Value::array(), "inhibitPushout");
    Delegate::addAppState(64, "bitrateLimitCell");

    BVSettings::notifyAllSettingsKeys();
    // Five settings are stored but three are heard: the array under inhibitPushout and the cell
    // bitrate limit produce no announcement here.
    ASSERT_EQ(announced_, (std::vector<Announcement>{{"enablePlayback", 0}, {"noSyncControl", 1}, {"partyModeEnabled", 1}}));
    // The kind is checked separately, so a boolean or a text cannot pass for the number.
    for (const auto& [key, value] : announced_) EXPECT_EQ(value.kind(), Value::Kind::Integer) << key;
}

TEST_F(BVSettingsTest, DefaultsAreRegisteredNotStoredAndAnnounced) {
    Delegate::addAppState("0", "autoNowPlaying");
    BVSettings::setDefaults();

    // The default is what gets announced, even over a stored value: autoNowPlaying is heard as 1
    // while its state stays "0".
    EXPECT_EQ(announced_, kDefaultAnnouncements);
    EXPECT_EQ(Delegate::getAppStateForKey("bitrateLimitCell"), Value(128));
    EXPECT_EQ(Delegate::getAppStateForKey("enablePlayback"), Value(1));
    EXPECT_EQ(Delegate::getAppStateForKey("autoNowPlaying"), Value("0"));
    EXPECT_TRUE(Delegate::getAppStateForKey("preventSleep").isNil());
    EXPECT_FALSE(UserDefaults::standard().boolForKey("partyModeEnabled"));
    // The first launch's block list of party mode is the one setting written.
    Value written = UserDefaults::standard().dictionaryRepresentation();
    EXPECT_EQ(written["autoNowPlaying"], Value("0"));
    EXPECT_EQ(written["partyModeIgnoreItems"].count(), 6u);
    // The two entries are the test's own autoNowPlaying and the block list. Registered defaults do
    // not show up in this dictionary.
    EXPECT_EQ(written.count(), 2u);
}

TEST_F(BVSettingsTest, LaunchAnnouncesTheStoredSettingsBeforeTheDefaults) {
    Delegate::addAppState("0", "enablePlayback", true);
    Delegate::appDelegate()->reloadAppData();

    // enablePlayback is heard twice, first with the stored 0 and later with the default 1.
    std::vector<Announcement> expected = {{"enablePlayback", 0}};
    expected.insert(expected.end(), kDefaultAnnouncements.begin(), kDefaultAnnouncements.end());
    EXPECT_EQ(announced_, expected);
}

}  // namespace
}  // namespace hv
