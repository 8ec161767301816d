/*
 * Tests party mode from its password gate to the list of hidden menus. The fixture shows the
 * general settings; most tests push the party-mode screen on their navigation controller, drive it
 * with taps and typed keys, pop it and then read what was stored. Password and switch live in
 * AppState under "PartyModePassword" and "partyModeEnabled", which outlast a single table case, so
 * the tables set or remove them before each run. Calls to advance() let pending turns run before a
 * result is read.
 */
#include <gtest/gtest.h>

#include "Classes/library/HVMenu.h"
#include "Classes/settings/HVAlertPrompt.h"
#include "Classes/settings/PartyModeGate.h"
#include "Classes/settings/PartyModeScreen.h"
#include "Classes/appstate/BVSPartyMode.h"
#include "Platform/UI/PickerView.h"
#include "Platform/UI/TextField.h"
#include "SettingsTestSupport.h"

namespace hv {
namespace {

// Section numbers of the screen's table, used as the first half of a {section, row} path.
constexpr int kPassword = 1;
constexpr int kBlocked = 2;

// What the gate's answers reached: "action" or "error", in order.
class GateTarget : public std::enable_shared_from_this<GateTarget> {
public:
    Selector<void()> action() {
        // The lambda holds a bare this, so the watch is what keeps a late answer from running on a
        // destroyed target.
        return Selector<void()>([this] { answers.push_back("action"); }, watch(this));
    }
    Selector<void()> error() {
        return Selector<void()>([this] { answers.push_back("error"); }, watch(this));
    }
    std::vector<std::string> answers;
};

class PartyModeTest : public SettingsScreenTest {
protected:
    void SetUp() override {
        SettingsScreenTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before the screen is used.
        if (HasFatalFailure()) return;
        root = showScreen();
        navigation = root->navigationController();
    }
    // The party-mode screen pushed onto the general settings.
    std::shared_ptr<PartyModeScreen> pushPartyMode() {
        auto party = std::dynamic_pointer_cast<PartyModeScreen>(
            ViewControllerRegistry::makeWithRootTitle("BVSPartyMode", "", Value()));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so does not
        // compile in a function that returns one.
        EXPECT_TRUE(party);
        navigation->pushViewController(party, false);
        advance(0.1);
        return party;
    }
    // Goes through a real tap and real keys, with Return at the end, so the field's own editing
    // steps run. A failed ASSERT leaves only this helper; the calling test goes on.
    void typePassword(PartyModeScreen& party, const std::string& text) {
        auto* field = dynamic_cast<TextField*>(cellAt(party, {kPassword, 0}).viewWithTag(-2));
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(driver->tap(*field)) << driver->problem();
        // Emptied first so that the typed text replaces what the field holds: "other" must not end
        // up as "pwother".
        field->setText("");
        ASSERT_TRUE(driver->typeText(text + "\n")) << driver->problem();
    }
    static Value storedPassword() { return AppState::get(Value("PartyModePassword")); }

    std::shared_ptr<GeneralSettingsScreen> root;
    // Not owned: it comes from root, which the fixture keeps alive.
    NavigationController* navigation = nullptr;
    std::shared_ptr<GateTarget> target = std::make_shared<GateTarget>();
};

// One run of the gate. A null answer also says that no prompt may appear.
struct GateCase {
    const char* name;
    const char* stored;  // nullptr: no password stored
    const char* typed;
    const char* answer;  // "OK", "Cancel", "Return", or nullptr when no prompt shows
    const char* heard;
};

// The password is compared with case, so "secreT" fails against "secret". A missing password and a
// stored empty one both mean that there is nothing to ask, and the action runs without a prompt.
TEST_F(PartyModeTest, ThePasswordGateRunsOneOfItsActionsOnTheNextTurn) {
    const GateCase cases[] = {
        {"right", "secret", "secret", "OK", "action"},
        {"Return answers OK", "secret", "secret", "Return", "action"},
        {"wrong", "secret", "secreT", "OK", "error"},
        {"empty", "secret", "", "OK", "error"},
        {"cancelled", "secret", "secret", "Cancel", "error"},
        {"none stored", nullptr, "", nullptr, "action"},
        {"an empty one stored", "", "", nullptr, "action"},
    };
    for (const GateCase& c : cases) {
        target->answers.clear();
        // "" and nullptr are two different states here: the first stores an empty string, the
        // second removes the key left by the case before.
        if (c.stored) {
            AppState::add(Value(c.stored), Value("PartyModePassword"));
        } else {
            AppState::remove(Value("PartyModePassword"));
        }
        PartyModeGate::shared().queryPassword(target->action(), target->error());
        HVAlertPrompt* prompt = PartyModeGate::shared().prompt();
        ASSERT_EQ(prompt != nullptr, c.answer != nullptr) << c.name;
        if (prompt) {
            // Gives the prompt time to take the keyboard focus, which the typed text needs to
            // reach its field.
            advance(0.05);
            EXPECT_EQ(window->firstResponder(), &prompt->textField()) << c.name;
            ASSERT_TRUE(driver->typeText(c.typed)) << driver->problem();
            if (std::string(c.answer) == "Return") {
                ASSERT_TRUE(driver->typeText("\n")) << driver->problem();
            } else {
                View* button = driver->findByText(c.answer);
                ASSERT_NE(button, nullptr) << c.name;
                ASSERT_TRUE(driver->tap(*button)) << driver->problem();
            }
            // It lived while it showed: closed, nothing holds it.
            EXPECT_EQ(PartyModeGate::shared().prompt(), nullptr) << c.name;
        } else {
            // Even with nothing to ask, the action must wait for a later turn, so a caller never
            // hears the answer inside its own call.
            EXPECT_TRUE(target->answers.empty()) << c.name << ": ran at once";
        }
        advance(0.05);
        // Comparing the whole list also catches an answer given twice, or both answers given.
        EXPECT_EQ(target->answers, std::vector<std::string>{c.heard}) << c.name;
    }
}

// A target gone before the answer hears nothing.
TEST_F(PartyModeTest, TheGateDoesNotReachATargetThatHasGone) {
    // Without a password the action is already pending when queryPassword returns, which leaves a
    // gap in which the target can go.
    AppState::remove(Value("PartyModePassword"));
    auto gone = std::make_shared<GateTarget>();
    int heard = 0;
    // The lambda counts in a local and does not touch the target, so a wrong call would show as
    // heard == 1 instead of using freed memory.
    PartyModeGate::shared().queryPassword(Selector<void()>([&] { ++heard; }, watch(gone.get())), nullptr);
    gone.reset();
    advance(0.05);
    EXPECT_EQ(heard, 0);
}

// A stored empty list is a choice, not a missing value: setDefaults must not bring the six default
// entries back over it.
TEST_F(PartyModeTest, TheDefaultBlockListIsWrittenOnceAndAStoredEmptyOneIsKept) {
    Value written = BVSPartyMode::_ignoreItems();
    ASSERT_TRUE(written.isDictionary());
    EXPECT_EQ(written.count(), 6u);
    EXPECT_EQ(written["pluginSynchronizer"], Value::dictionary({{"text", "The Synchronizer"}}));

    BVSPartyMode::_writeIgnoreItems(Value::dictionary());
    BVSPartyMode::setDefaults();
    EXPECT_EQ(BVSPartyMode::_ignoreItems(), Value::dictionary());
}

// One visit to the screen. A typed "" empties the field, while nullptr leaves it alone.
struct PasswordChange {
    const char* name;
    const char* stored;  // nullptr: none
    const char* typed;   // nullptr: the field is not touched
    Value storedAfter;
    bool partyModeAfter;
};

// Leaving the screen stores a changed password and switches party mode off;
// an empty password is the same as none.
TEST_F(PartyModeTest, AChangedPasswordSwitchesPartyModeOffWhenTheScreenLeaves) {
    const PasswordChange cases[] = {
        {"none, left empty", nullptr, "", Value(), true},
        {"none, untouched", nullptr, nullptr, Value(), true},
        {"none, set", nullptr, "pw", Value("pw"), false},
        {"changed", "pw", "other", Value("other"), false},
        {"cleared", "pw", "", Value(), false},
        {"kept", "pw", "pw", Value("pw"), true},
    };
    for (const PasswordChange& c : cases) {
        if (c.stored) {
            AppState::add(Value(c.stored), Value("PartyModePassword"));
        } else {
            AppState::remove(Value("PartyModePassword"));
        }
        // Switched on again for each case, since the one before may have ended with it off.
        AppState::add(Value::boolean(true), Value("partyModeEnabled"));
        auto party = pushPartyMode();
        if (c.typed) typePassword(*party, c.typed);
        // Return has already been pressed in the field, yet nothing may take effect while the
        // screen is still up.
        EXPECT_TRUE(BVSPartyMode::isEnabled()) << c.name << ": stored before leaving";
        navigation->popViewControllerAnimated(false);
        advance(0.1);
        EXPECT_EQ(storedPassword(), c.storedAfter) << c.name;
        EXPECT_EQ(BVSPartyMode::isEnabled(), c.partyModeAfter) << c.name;
    }
}

// The leaving steps run when the screen leaves its stack, whoever still
// holds it, and only then: not while another screen covers it.
TEST_F(PartyModeTest, TheLeavingStepsRunOnceWhenTheScreenLeavesItsStack) {
    AppState::add(Value::boolean(true), Value("partyModeEnabled"));
    auto party = pushPartyMode();
    typePassword(*party, "pw");
    View* info = inside(cellAt(*party, {0, 0}), "Block Player Management Information");
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(driver->tap(*info)) << driver->problem();
    ASSERT_NE(navigation->topViewController(), party.get());
    // The information screen now covers this one; the typed password must still be waiting.
    EXPECT_TRUE(storedPassword().isNil());

    // The first pop uncovers the party-mode screen, the second takes it off the stack.
    navigation->popViewControllerAnimated(false);
    navigation->popViewControllerAnimated(false);
    advance(0.1);
    EXPECT_EQ(storedPassword(), Value("pw"));
    EXPECT_FALSE(BVSPartyMode::isEnabled());

    // Switched on once more as a probe: leaving steps tied to the release of the screen would
    // switch it off again.
    AppState::add(Value::boolean(true), Value("partyModeEnabled"));
    party.reset();
    advance(0.1);
    EXPECT_TRUE(BVSPartyMode::isEnabled());
}

// A hidden menu the current server does not offer is neither shown nor
// forgotten.
TEST_F(PartyModeTest, AHiddenMenuTheServerLacksStaysStoredUnshown) {
    // A deep copy, so that a change made in place to the stored list cannot change the expected
    // value too.
    Value before = BVSPartyMode::_ignoreItems().deepCopy();
    auto party = pushPartyMode();
    EXPECT_TRUE(party->ignoredItems().empty());
    EXPECT_EQ(party->numberOfRowsInSection(party->tableView(), kBlocked), 1);
    EXPECT_EQ(cellAt(*party, {kBlocked, 0}).textLabel().text(), "Add Menu");
    navigation->popViewControllerAnimated(false);
    advance(0.1);
    EXPECT_EQ(BVSPartyMode::_ignoreItems(), before);
}

// "Add Menu" offers the menus that may be hidden in an options picker; the
// one chosen is stored with its texts and, in party mode, leaves the menus.
TEST_F(PartyModeTest, AddMenuHidesTheMenuChosenInAnOptionsPicker) {
    auto entry = [](const char* id, const char* node, const char* text) {
        return Value::dictionary({{"id", id}, {"node", node}, {"text", text}, {"weight", 10}});
    };
    // Two menus under different nodes: the picker must offer the one under "myMusic" and leave out
    // the one under "radios".
    HVMenu::addMenuItem(entry("myMusicAlbums", "myMusic", "Albums"), false);
    HVMenu::addMenuItem(entry("radioBBC", "radios", "BBC"), false);
    auto party = pushPartyMode();
    ASSERT_TRUE(driver->tap(cellAt(*party, {kBlocked, 0}))) << driver->problem();
    PickerView* picker = driver->shownPicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->numberOfRowsInComponent(0), 1);
    EXPECT_EQ(picker->titleForRow(0, 0), "Albums");
    // Done without turning the wheel takes the row already selected, here the only one.
    View* done = driver->findByText("Done");
    ASSERT_NE(done, nullptr);
    ASSERT_TRUE(driver->tap(*done)) << driver->problem();
    advance(1.0);
    EXPECT_EQ(driver->shownPicker(), nullptr);

    EXPECT_EQ(party->ignoredItems(), std::vector<std::string>{"myMusicAlbums"});
    // The entry's weight of 10 is not stored with it; id, node and text are.
    EXPECT_EQ(BVSPartyMode::_ignoreItems()["myMusicAlbums"],
              Value::dictionary({{"id", "myMusicAlbums"}, {"node", "myMusic"}, {"text", "Albums"}}));
    // The new entry takes row 0, where "Add Menu" stood before.
    EXPECT_EQ(cellAt(*party, {kBlocked, 0}).textLabel().text(), "Albums");

    PartyModeGate::shared().enablePartyMode(true);
    Value shownMenus = HVMenu::menuForNodes({"myMusic", "settings"});
    for (const Value& shown : shownMenus.items()) {
        EXPECT_NE(shown["id"].stringValue(), "myMusicAlbums");
        // This one was not chosen in the test, yet it must be missing from the menus as well.
        EXPECT_NE(shown["id"].stringValue(), "settingsPlayer");
    }
}

}  // namespace
}  // namespace hv
