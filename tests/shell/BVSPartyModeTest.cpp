/*
 * Checks what the party mode queries answer for different stored settings. Each row is written
 * over the registered defaults, then the three blocking queries and the hidden menu items are
 * compared with it. The partyModeEnabled switch gates them all: when it is missing or has a wrong
 * type, nothing is blocked or hidden. The raw block list is read without that gate.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Classes/appstate/AppState.h"
#include "Classes/appstate/BVSPartyMode.h"
#include "Classes/appstate/BVSettings.h"
#include "ShellFixture.h"

namespace hv {
namespace {

struct PartyCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    Value stored;  // key -> value, in the user defaults
    bool blockPlay;
    bool blockPlaylist;
    bool blockPlayerManagement;
    // In alphabetical order, because the fixture sorts the ids before they are compared.
    std::vector<std::string> hidden;
    // Whether _ignoreItems() gives a dictionary, which it does even in rows where party mode is
    // off.
    bool storedListIsDictionary;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside PartyCase.
// Without it a failure would print the row's raw bytes.
void PrintTo(const PartyCase& row, std::ostream* out) { *out << row.name; }

const Value kBlockList = Value::dictionary({{"myMusicAlbums", Value::dictionary({{"text", "Albums"}})}});

// The queries over the stored settings, as the launch registers their
// defaults (player management blocked unless switched off).
class BVSPartyModeTest : public ShellTest, public testing::WithParamInterface<PartyCase> {
protected:
    // setDefaults also writes the first block list, so it must run before a row is stored: a row
    // with its own list replaces that one, and a row without keeps it.
    void SetUp() override {
        ShellTest::SetUp();
        BVSettings::setDefaults();
    }
    static std::vector<std::string> hidden() {
        std::vector<std::string> ids;
        for (const Value& key : BVSPartyMode::ignoreItems().allKeys()) ids.push_back(key.string());
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_P(BVSPartyModeTest, TheQueriesFollowTheStoredSettings) {
    // AppState::add takes the value first and the key second.
    for (const auto& [key, value] : GetParam().stored.entries()) AppState::add(value, key);
    EXPECT_EQ(BVSPartyMode::blockPlay(), GetParam().blockPlay);
    EXPECT_EQ(BVSPartyMode::blockPlaylist(), GetParam().blockPlaylist);
    EXPECT_EQ(BVSPartyMode::blockPlayerManagement(), GetParam().blockPlayerManagement);
    EXPECT_EQ(hidden(), GetParam().hidden);
    EXPECT_EQ(bool(BVSPartyMode::_ignoreItems()), GetParam().storedListIsDictionary);
    // A new dictionary each time: changing it changes nothing stored.
    BVSPartyMode::ignoreItems().setObject(Value::dictionary(), "extra");
    // Had ignoreItems() handed out a shared dictionary, "extra" would turn up here.
    EXPECT_EQ(hidden(), GetParam().hidden);
}

// The "settingsPlayer" item comes from blocked player management, not from the block list, so it
// shows even when the list is a plain string. The kids mode row switches that management off and
// stores no list, which leaves the six items that setDefaults wrote.
INSTANTIATE_TEST_SUITE_P(
    Settings, BVSPartyModeTest,
    testing::Values(
        PartyCase{"OffWhateverTheSwitchesSay",
                  Value::dictionary({{"PartyModeKidsMode", "0"},
                                     {"PartyModeBlockPlaylistManagement", "1"},
                                     {"partyModeIgnoreItems", kBlockList}}),
                  false, false, false, {}, true},
        PartyCase{"OnWithTheDefaults", Value::dictionary({{"partyModeEnabled", Value::boolean(true)},
                                                          {"partyModeIgnoreItems", kBlockList}}),
                  true, false, true, {"myMusicAlbums", "settingsPlayer"}, true},
        PartyCase{"KidsModeLetsItPlay",
                  Value::dictionary({{"partyModeEnabled", "1"},
                                     {"PartyModeKidsMode", "1"},
                                     {"PartyModeBlockPlaylistManagement", "1"},
                                     {"PartyModeBlockPlayerManagement", "0"}}),
                  false, true, false,
                  {"dynamicplaylist", "opmlappgallery", "pluginFoobarActivateSomething", "pluginSrvrPowerCtrlMenu",
                   "pluginSynchronizer", "randomplay"},
                  true},
        PartyCase{"AWrongTypeCountsAsOff",
                  Value::dictionary({{"partyModeEnabled", Value::dictionary()}, {"partyModeIgnoreItems", kBlockList}}),
                  false, false, false, {}, true},
        PartyCase{"ABlockListThatIsNoDictionaryHidesNothing",
                  Value::dictionary({{"partyModeEnabled", 1}, {"partyModeIgnoreItems", "not a dictionary"}}), true,
                  false, true, {"settingsPlayer"}, false}),
    [](const testing::TestParamInfo<PartyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hv
