#include <gtest/gtest.h>

#include "Classes/library/HVMenu.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVSqueezeNetwork.h"
#include "Classes/settings/HVAlertPrompt.h"
#include "Classes/settings/HVServerConfig.h"
#include "Classes/settings/PartyModeGate.h"
#include "Classes/appstate/BVSPartyMode.h"
#include "Classes/appstate/AppDelegate.h"
#include "Platform/UI/ActionSheet.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/SharedApplication.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/TextView.h"
#include "SettingsTestSupport.h"

namespace hv {
namespace {

constexpr int kGeneral = 0;
constexpr int kServers = 2;
constexpr int kPreventSleep = 0;
constexpr int kEnablePlayback = 2;
constexpr int kPartyMode = 10;

// The running delegate's part here: the addresses it was asked to probe,
// and what to tell of each once it has been looked up.
class ProbeRecorder : public AppDelegate {
public:
    void probeServer(const std::string& url, Probed told) override {
        probed.push_back(url);
        answers.push_back(std::move(told));
    }
    // The last probe's answer: why the server cannot be added, empty when it joined.
    void answer(const std::string& problem) {
        ASSERT_FALSE(answers.empty());
        Probed told = std::move(answers.back());
        answers.pop_back();
        told(problem);
    }
    std::vector<std::string> probed;
    std::vector<Probed> answers;
};

class GeneralSettingsTest : public SettingsScreenTest {
protected:
    void SetUp() override {
        SettingsScreenTest::SetUp();
        if (!HasFatalFailure()) screen = showScreen();
    }
    void TearDown() override {
        SharedApplication::shared().setIdleTimerDisabled(false);
        SettingsScreenTest::TearDown();
    }
    TextField& addField() {
        int row = int(GeneralSettingsScreen::additionalServers().size());
        auto* field = dynamic_cast<TextField*>(cellAt(*screen, {kServers, row}).viewWithTag(-2));
        EXPECT_NE(field, nullptr);
        return *field;
    }
    void typeServer(const std::string& text) {
        ASSERT_TRUE(driver->tap(addField())) << driver->problem();
        ASSERT_TRUE(driver->typeText(text)) << driver->problem();
    }
    // The party-mode switch moved on with the password asked for.
    HVAlertPrompt& askedForPartyMode() {
        EXPECT_TRUE(setSwitch(switchAt(*screen, {kGeneral, kPartyMode}), true)) << driver->problem();
        advance(0.1);
        HVAlertPrompt* prompt = PartyModeGate::shared().prompt();
        EXPECT_NE(prompt, nullptr);
        return *prompt;
    }

    std::shared_ptr<GeneralSettingsScreen> screen;
};

// With nothing stored only "Enable Playback", "NowPlaying on Play" and
// "Use Real PlayNext" are on; a switch stored as the text "1" or the number
// 1 shows on alike.
TEST_F(GeneralSettingsTest, SwitchesShowTheStoredSettingsAndTheDefaults) {
    screen.reset();
    AppState::add(Value("1"), Value("albumsortAlbum"));
    AppState::add(Value(1), Value("inhibitPushout"));
    screen = showScreen();
    const std::vector<int> on = {2, 4, 5, 6, 7};
    for (int row = 0; row < 11; ++row) {
        bool expected = std::find(on.begin(), on.end(), row) != on.end();
        EXPECT_EQ(switchAt(*screen, {kGeneral, row}).isOn(), expected) << BVSettings::general()[size_t(row)].text;
    }
    EXPECT_EQ(cellAt(*screen, {kGeneral, kEnablePlayback}).accessibilityLabel(), "Enable Playback. On");
}

TEST_F(GeneralSettingsTest, PreventSleepModeKeepsTheScreenAwakeAndIsAnnouncedByTheScreen) {
    announced.clear();
    ASSERT_TRUE(setSwitch(switchAt(*screen, {kGeneral, kPreventSleep}), true)) << driver->problem();
    EXPECT_TRUE(SharedApplication::shared().isIdleTimerDisabled());
    EXPECT_EQ(announced, (std::vector<SettingAnnouncement>{{"preventSleep", 1, screen.get(), Value("1")}}));
    EXPECT_EQ(cellAt(*screen, {kGeneral, kPreventSleep}).accessibilityLabel(), "Prevent Sleep Mode. On");

    ASSERT_TRUE(setSwitch(switchAt(*screen, {kGeneral, kPreventSleep}), false)) << driver->problem();
    EXPECT_FALSE(SharedApplication::shared().isIdleTimerDisabled());
}

// The local player's class applies "Enable Playback": announced before it
// is stored and once more after.
TEST_F(GeneralSettingsTest, EnablePlaybackIsAnnouncedTwiceAroundItsStoring) {
    announced.clear();
    ASSERT_TRUE(setSwitch(switchAt(*screen, {kGeneral, kEnablePlayback}), false)) << driver->problem();
    EXPECT_EQ(announced, (std::vector<SettingAnnouncement>{{"enablePlayback", 0, nullptr, Value(1)},
                                                          {"enablePlayback", 0, nullptr, Value::boolean(false)}}));
}

TEST_F(GeneralSettingsTest, TheInfoButtonShowsTheRowsHelpReadOnly) {
    View* info = inside(cellAt(*screen, {kGeneral, kPreventSleep}), "Prevent Sleep Mode Information");
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(driver->tap(*info)) << driver->problem();
    ViewController* page = screen->navigationController()->topViewController();
    ASSERT_NE(page, screen.get());
    EXPECT_EQ(page->navigationItem().title(), "Prevent Sleep Mode");
    auto* text = dynamic_cast<TextView*>(&page->view());
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->isEditable());
    EXPECT_EQ(text->text(), BVSettings::general()[kPreventSleep].help);
}

// The host is looked up by the running delegate's probe threads, never on
// the main thread, once however often the address is committed meanwhile
// (Return ends the field's editing as well). A server that cannot be added
// says why, in an alert, and is neither listed nor kept: its address stays
// in the field, to be corrected. One that joins is listed and kept once,
// also when the screen has gone before the answer came; an empty text or
// one listed already is not looked up.
TEST_F(GeneralSettingsTest, AnAddedServerIsListedAndKeptOnlyOnceItJoins) {
    auto recorder = std::make_shared<ProbeRecorder>();
    AppDelegate::setAppDelegate(recorder);
    std::string address = "127.0.0.1:" + std::to_string(fake.port() + 1);
    auto commit = [&] {
        View* insert = inside(cellAt(*screen, {kServers, int(GeneralSettingsScreen::additionalServers().size())}), "Insert");
        ASSERT_NE(insert, nullptr);
        ASSERT_TRUE(driver->tap(*insert)) << driver->problem();
    };

    typeServer(address);
    ASSERT_TRUE(driver->typeText("\n")) << driver->problem();
    commit();
    EXPECT_EQ(recorder->probed, std::vector<std::string>{address});
    EXPECT_EQ(HVServer::findServer(Value(address)), nullptr);
    recorder->answer("no network of this machine reaches 127.0.0.1");
    View* why = driver->findByText("This server cannot be added: no network of this machine reaches 127.0.0.1.");
    ASSERT_NE(why, nullptr);
    auto* alert = dynamic_cast<AlertView*>(why->superview()->superview());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), address);
    alert->dismissWithClickedButtonIndex(0);
    EXPECT_TRUE(GeneralSettingsScreen::additionalServers().empty());
    EXPECT_EQ(defaultsOnDiskServers(), Value());
    EXPECT_EQ(screen->tableView().numberOfRowsInSection(kServers), 1);
    EXPECT_EQ(addField().text(), address);

    commit();
    ASSERT_EQ(recorder->probed, std::vector<std::string>(2, address));
    recorder->answer("");
    EXPECT_EQ(GeneralSettingsScreen::additionalServers(), std::vector<std::string>{address});
    EXPECT_EQ(defaultsOnDiskServers(), Value::array({address}));
    EXPECT_EQ(screen->tableView().numberOfRowsInSection(kServers), 2);
    EXPECT_EQ(cellAt(*screen, {kServers, 0}).textLabel().text(), address);
    EXPECT_EQ(addField().text(), "");

    for (const std::string& text : {address, std::string()}) {
        typeServer(text);
        commit();
        EXPECT_EQ(addField().text(), "");
    }
    EXPECT_EQ(recorder->probed.size(), 2u);

    std::string later = "127.0.0.2:9000";
    typeServer(later);
    commit();
    tabs().setViewControllers({});
    navigations.clear();
    screen.reset();
    advance(0.1);
    recorder->answer("");
    EXPECT_EQ(GeneralSettingsScreen::additionalServers(), (std::vector<std::string>{address, later}));
}

TEST_F(GeneralSettingsTest, DeletingAServerSwitchesItsWakeOnLanOffAndRemovesOnlyItsEntry) {
    screen.reset();
    std::string kept = "remote.example:9000";
    AppState::add(Value::array({fake.baseURL(), kept}), Value("additionalServers"), true);
    server->setUseWOL(HVServer::kWOLOn);
    screen = showScreen();

    View* remove = inside(cellAt(*screen, {kServers, 0}), "Delete");
    ASSERT_NE(remove, nullptr);
    ASSERT_TRUE(driver->tap(*remove)) << driver->problem();
    View* confirm = inside(cellAt(*screen, {kServers, 0}), "Delete", true);
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(driver->tap(*confirm)) << driver->problem();

    EXPECT_EQ(server->useWOL(), 0);
    EXPECT_EQ(GeneralSettingsScreen::additionalServers(), std::vector<std::string>{kept});
    EXPECT_EQ(defaultsOnDiskServers(), Value::array({kept}));
    EXPECT_EQ(HVServer::findServer(Value(fake.baseURL())).get(), server.get());
}

// A hand-added server's disclosure opens its configuration; one the
// registry does not know opens nothing.
TEST_F(GeneralSettingsTest, AnAddedServersDisclosureOpensItsConfiguration) {
    screen.reset();
    AppState::add(Value::array({"unknown.example", fake.baseURL()}), Value("additionalServers"));
    screen = showScreen();
    for (int row : {0, 1}) {
        View* disclosure = inside(cellAt(*screen, {kServers, row}), "More Info");
        ASSERT_NE(disclosure, nullptr);
        ASSERT_TRUE(driver->tap(*disclosure)) << driver->problem();
    }
    auto* configuration = dynamic_cast<HVServerConfig*>(screen->navigationController()->topViewController());
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(screen->navigationController()->viewControllers().size(), 2u);
}

// The account service's test instance, added by hand under its address,
// has no configuration: its disclosure asks the user to register the
// device with it.
TEST_F(GeneralSettingsTest, AHandAddedTestAccountServicesDisclosureOpensItsSetUpWindow) {
    struct SetupWindows : HVSqueezeNetwork::SetupWindowPresenter {
        bool presentsModalScreen() const override { return false; }
        void presentModally(const HVSqueezeNetwork::SetupWindow& window) override { titles.push_back(window.title); }
        std::vector<std::string> titles;
    } windows;
    Registration presenter = HVSqueezeNetwork::setSetupWindowPresenter(&windows);
    struct SiteRestorer {
        HVSqueezeNetwork::Site saved = HVSqueezeNetwork::testSite();
        ~SiteRestorer() { HVSqueezeNetwork::setTestSite(saved); }
    } restorer;
    // Nothing listens there: its stream waits for a retry the clock holds.
    HVSqueezeNetwork::setTestSite({"127.0.0.1", 2, "127.0.0.1:2", "test.squeezenetwork.invalid"});
    ASSERT_TRUE(HVSqueezeNetwork::initTestSN());
    screen.reset();
    AppState::add(Value::array({"127.0.0.1:2"}), Value("additionalServers"));
    screen = showScreen();

    View* disclosure = inside(cellAt(*screen, {kServers, 0}), "More Info");
    ASSERT_NE(disclosure, nullptr);
    ASSERT_TRUE(driver->tap(*disclosure)) << driver->problem();
    EXPECT_EQ(windows.titles, std::vector<std::string>{"Squeezebox Account"});
    EXPECT_EQ(screen->navigationController()->viewControllers().size(), 1u);
}

// A field can outlive its screen (a caller holding it); its editing then
// ends, returns or begins without reaching the screen, and nothing is added
// or kept.
TEST_F(GeneralSettingsTest, AFieldWhoseEditingEndsAfterItsScreenHasGoneReachesNothing) {
    struct Case {
        const char* className;
        IndexPath row;
        const char* typed;
    };
    for (const Case& c : {Case{"BVSettings", {kServers, 0}, "gone.example"}, Case{"BVSPartyMode", {1, 0}, "gone.example"},
                          Case{"BVSPlaybackSettings", {1, 0}, "320 kbps"}}) {
        SCOPED_TRACE(c.className);
        auto shown = showScreen<BVFundament>(c.className);
        ASSERT_TRUE(shown);
        auto* field = dynamic_cast<TextField*>(cellAt(*shown, c.row).viewWithTag(-2));
        ASSERT_NE(field, nullptr);
        auto kept = std::static_pointer_cast<TextField>(field->shared_from_this());
        kept->removeFromSuperview();
        kept->setText(c.typed);
        std::weak_ptr<ViewController> gone = shown;
        tabs().setViewControllers({});
        navigations.clear();
        shown.reset();
        screen.reset();
        advance(0.1);
        ASSERT_TRUE(gone.expired());

        kept->delegate().didBeginEditing(*kept);
        EXPECT_FALSE(kept->delegate().shouldReturn(*kept));
        kept->delegate().didEndEditing(*kept, EditingEnd::Committed);
    }
    EXPECT_TRUE(GeneralSettingsScreen::additionalServers().empty());
    EXPECT_FALSE(AppState::get(Value("PartyModePassword")));
    EXPECT_EQ(AppState::get(Value("bitrateLimitWiFi")).intValue(), 0);
}

// Escape in a settings field keeps nothing of what was typed: the field
// shows what it held, no server is added and the party-mode password stays
// as stored when its screen leaves.
TEST_F(GeneralSettingsTest, EscapeInASettingsFieldKeepsNothingOfTheTyping) {
    AppState::add(Value("pw"), Value("PartyModePassword"));
    struct Case {
        const char* className;
        IndexPath row;
        const char* shown;
    };
    for (const Case& c : {Case{"BVSettings", {kServers, 0}, ""}, Case{"BVSPartyMode", {1, 0}, "pw"}}) {
        SCOPED_TRACE(c.className);
        auto shown =
            std::dynamic_pointer_cast<BVFundament>(ViewControllerRegistry::makeWithRootTitle(c.className, "", Value()));
        ASSERT_TRUE(shown);
        screen->navigationController()->pushViewController(shown, false);
        advance(0.1);
        auto* field = dynamic_cast<TextField*>(cellAt(*shown, c.row).viewWithTag(-2));
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(driver->tap(*field)) << driver->problem();
        ASSERT_TRUE(driver->typeText("new.example")) << driver->problem();
        window->typeEscape();
        EXPECT_FALSE(field->isEditing());
        EXPECT_EQ(field->text(), c.shown);
        screen->navigationController()->popViewControllerAnimated(false);
        advance(0.1);
    }
    EXPECT_TRUE(GeneralSettingsScreen::additionalServers().empty());
    EXPECT_EQ(AppState::get(Value("PartyModePassword")), Value("pw"));
}

struct PasswordCase {
    const char* name;
    const char* typed;
    const char* button;
    bool partyMode;
};

// Switching party mode asks for its password: only the right one switches.
TEST_F(GeneralSettingsTest, APartyModeSwitchRefusedByThePasswordGoesBack) {
    AppState::add(Value("secret"), Value("PartyModePassword"));
    const PasswordCase cases[] = {
        {"wrong", "Secret", "OK", false},
        {"empty", "", "OK", false},
        {"cancelled", "secret", "Cancel", false},
        {"right", "secret", "OK", true},
    };
    for (const PasswordCase& c : cases) {
        HVAlertPrompt& prompt = askedForPartyMode();
        prompt.textField().setText(c.typed);
        View* button = driver->findByText(c.button);
        ASSERT_NE(button, nullptr) << c.name;
        ASSERT_TRUE(driver->tap(*button)) << driver->problem();
        advance(0.1);
        EXPECT_EQ(BVSPartyMode::isEnabled(), c.partyMode) << c.name;
        EXPECT_EQ(switchAt(*screen, {kGeneral, kPartyMode}).isOn(), c.partyMode) << c.name;
    }
}

// Without a password party mode switches at once, and the menus are told
// 0.7 s later that the current server changed: rebuilt then, they lack the
// player settings.
TEST_F(GeneralSettingsTest, PartyModeWithoutPasswordSwitchesAtOnce) {
    HVMenu::addMenuItem(Value::dictionary({{"id", "settingsPlayer"}, {"node", "settings"}, {"text", "Player Settings"},
                                           {"weight", 10}}),
                        false);
    // Wherever the tree moved it.
    std::string node = HVMenu::allMenus()["settingsPlayer"]["node"].stringValue();
    auto offersPlayerSettings = [&] {
        Value shownMenus = HVMenu::menuForNodes({node});
        for (const Value& shown : shownMenus.items())
            if (shown["id"].stringValue() == "settingsPlayer") return true;
        return false;
    };
    ASSERT_TRUE(offersPlayerSettings());
    int changes = 0;
    bool rebuiltWithPlayerSettings = true;
    Registration heard = NotificationCenter::defaultCenter().addObserver(
        this, HVServer::kCurrentServerChanged, nullptr, [&](const Notification&) {
            ++changes;
            rebuiltWithPlayerSettings = offersPlayerSettings();
        });
    announced.clear();
    ASSERT_TRUE(setSwitch(switchAt(*screen, {kGeneral, kPartyMode}), true)) << driver->problem();
    EXPECT_EQ(PartyModeGate::shared().prompt(), nullptr);
    advance(0.05);
    EXPECT_TRUE(BVSPartyMode::isEnabled());
    EXPECT_EQ(heardOf("partyModeEnabled").size(), 2u);
    advance(0.6);
    EXPECT_EQ(changes, 0);
    advance(0.2);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(rebuiltWithPlayerSettings);
}

TEST_F(GeneralSettingsTest, AConfirmedFlushInvalidatesTheServersCaches) {
    int invalidated = 0;
    Registration heard = NotificationCenter::defaultCenter().addObserver(
        this, HVServer::kServerInvalidCache, nullptr, [&](const Notification&) { ++invalidated; });
    for (const char* answer : {"CANCEL", "OK"}) {
        View* flush = inside(cellAt(*screen, {1, 0}), "Flush Cache");
        ASSERT_NE(flush, nullptr);
        ASSERT_TRUE(driver->tap(*flush)) << driver->problem();
        ASSERT_NE(driver->findByText("Do you want to flush the cache?"), nullptr);
        View* button = driver->findByText(answer);
        ASSERT_NE(button, nullptr) << answer;
        ASSERT_TRUE(driver->tap(*button)) << driver->problem();
        advance(0.1);
    }
    EXPECT_EQ(invalidated, 1);
}

}  // namespace
}  // namespace hv
