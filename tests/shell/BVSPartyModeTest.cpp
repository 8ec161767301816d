#include <gtest/gtest.h>

#include <algorithm>

#include "Classes/shell/state/BVSPartyMode.h"
#include "ShellFixture.h"

namespace hv {
namespace {

using Delegate = HovraAppAppDelegate;

class BVSPartyModeTest : public ShellTest {
protected:
    static void store(const char* key, const Value& value) { Delegate::addAppState(value, Value(key)); }
    static std::vector<std::string> hidden() {
        std::vector<std::string> ids;
        for (const Value& key : BVSPartyMode::ignoreItems().allKeys()) ids.push_back(key.string());
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

// Off, party mode restricts nothing, whatever its switches say.
TEST_F(BVSPartyModeTest, OffRestrictsNothing) {
    store("PartyModeKidsMode", Value("0"));
    store("PartyModeBlockPlayerManagement", Value("1"));
    store("partyModeIgnoreItems", Value::dictionary({{"myMusicAlbums", Value::dictionary()}}));
    EXPECT_FALSE(BVSPartyMode::isEnabled());
    EXPECT_FALSE(BVSPartyMode::blockPlay());
    EXPECT_FALSE(BVSPartyMode::blockPlayerManagement());
    EXPECT_TRUE(hidden().empty());
}

// On, with nothing else switched: playing and player management are
// blocked, the stored entries and the player's settings hidden.
TEST_F(BVSPartyModeTest, OnBlocksPlayingAndPlayerManagementByDefault) {
    store("partyModeEnabled", Value::boolean(true));
    store("partyModeIgnoreItems", Value::dictionary({{"myMusicAlbums", Value::dictionary({{"text", "Albums"}})}}));
    EXPECT_TRUE(BVSPartyMode::blockPlay());
    EXPECT_TRUE(BVSPartyMode::blockPlayerManagement());
    EXPECT_EQ(hidden(), (std::vector<std::string>{"myMusicAlbums", "settingsPlayer"}));
    // A new dictionary each time: changing it changes nothing stored.
    BVSPartyMode::ignoreItems().setObject(Value::dictionary(), "extra");
    EXPECT_EQ(hidden().size(), 2u);
}

TEST_F(BVSPartyModeTest, SwitchesNarrowWhatIsBlocked) {
    store("partyModeEnabled", Value("1"));
    store("PartyModeKidsMode", Value("1"));
    store("PartyModeBlockPlayerManagement", Value("0"));
    store("partyModeIgnoreItems", Value("not a dictionary"));
    EXPECT_TRUE(BVSPartyMode::isEnabled());
    EXPECT_FALSE(BVSPartyMode::blockPlay());
    EXPECT_FALSE(BVSPartyMode::blockPlayerManagement());
    EXPECT_TRUE(hidden().empty());
}

}  // namespace
}  // namespace hv
