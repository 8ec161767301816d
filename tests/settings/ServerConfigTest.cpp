/*
 * Tests the configuration screen of a server against a fake music server: its address, port and
 * wake fields, the scanner controls, the polling of scan progress, and the ways to reach the
 * screen. SetUp pushes the screen and waits for its first progress query, so the counts in the
 * tests start from one. Fields and switches are mostly driven by calling the screen's handlers
 * directly, while scanner tests change the fake's state and wait for the next poll to bring it to
 * the screen. Popping the screen runs its leaving steps, which end the polling and may wake the
 * server.
 */
#include <gtest/gtest.h>

#include "Classes/server/HVServer.h"
#include "Classes/browse/BVMenu.h"
#include "Classes/browse/BVMenuPad.h"
#include "Classes/settings/HVServerConfig.h"
#include "Classes/app/PlayersPageScreens.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/tablescreen/MPRootIpad.h"
#include "Classes/tutorials/HVHMultiPlayer.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ProgressView.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/TextField.h"
#include "tests/tablescreen/ListScreenTestSupport.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

// Written with one-digit parts on purpose: the label repeats it as it is, while the field pads it
// to 02:FC:00:00:00:01.
const std::string kDetectedMAC = "2:fc:0:0:0:1";

// The configuration screen of the current server on the fake music
// server, shown in a tab; the fake's scanner answers its status queries.
class ServerConfigTest : public ListScreenTest {
protected:
    void SetUp() override {
        ListScreenTest::SetUp();
        if (HasFatalFailure()) return;
        // Set before the screen is made, so that the screen has a detected address to show.
        server->setMAC(Value(kDetectedMAC));
        config = HVServerConfig::configMenuForServer(*server);
        ASSERT_TRUE(config);
        // An empty screen lies at the bottom of the stack, so that leave() has something to pop
        // back to.
        navigation = showInTab(std::make_shared<ViewController>());
        navigation->pushViewController(config, false);
        advance(0.1);
        // Waits for the query sent on showing. Tests that count queries rely on exactly one having
        // been made by now.
        ASSERT_TRUE(runUntil([&] { return progressQueries() == 1; }));
    }
    void TearDown() override {
        // The base TearDown comes last: the alerts are found through the window, and the screen
        // refers to the server.
        dismissAlerts();
        config.reset();
        navigation.reset();
        ListScreenTest::TearDown();
    }

    // The field's text typed, then Return pressed.
    bool enter(TextField& field, const std::string& text, HVServerConfig* screen = nullptr) {
        // Setting the text starts no editing, so just the Return handler runs. Its result is not
        // simply "accepted": it is false for refused text, but also when the address field is
        // emptied.
        field.setText(text);
        return (screen ? *screen : *config).textFieldShouldReturn(field);
    }
    // The messages of the alerts shown, which are closed.
    std::vector<std::string> dismissAlerts() {
        std::vector<std::string> messages;
        // TearDown runs even after a failed SetUp, when there may be no window yet.
        if (!window) return messages;
        // Loops over a copy, because closing an alert may change the window's own list of
        // subviews.
        for (const auto& view : std::vector<std::shared_ptr<View>>(window->subviews()))
            if (auto alert = std::dynamic_pointer_cast<AlertView>(view)) {
                messages.push_back(alert->message());
                alert->dismissWithClickedButtonIndex(0);
            }
        return messages;
    }
    int progressQueries() {
        int queries = 0;
        // The request's second element is the command as an array, whose first word names it;
        // other traffic is passed over.
        for (const FakeBayeuxMessage& message : fake.cometdMessages())
            if (message.message["data"]["request"].objectAtIndex(1).objectAtIndex(0).stringValue() == "rescanprogress")
                ++queries;
        return queries;
    }
    void leave() {
        navigation->popViewControllerAnimated(false);
        advance(0.1);
    }
    // The next poll, 10 s on, has been answered.
    bool polledAgain() {
        int before = progressQueries();
        // The extra 0.1 s carries the clock past the moment the timer is due. Then two waits
        // follow: one for the query to reach the fake, one for the traffic to settle so that the
        // reply has been handled.
        advance(HVServerConfig::kPollInterval + 0.1);
        return runUntil([&] { return progressQueries() > before; }) && waitUntilQuiet(fake, *server);
    }

    // The scanner button pressed: the fake heard the command, and the
    // status after it came.
    void startStop(const std::string& command) {
        // Counted before the press, so that the wait ends on this command and not on an earlier
        // one.
        size_t before = fake.rescan().commandsHeard().size();
        config->scannerStartStop();
        ASSERT_TRUE(fake.waitFor([&] { return fake.rescan().commandsHeard().size() == before + 1; }));
        EXPECT_EQ(fake.rescan().commandsHeard().back(), command);
        // The screen learns the new state from a status reply, so its labels and flags are worth
        // reading only after the next poll.
        ASSERT_TRUE(polledAgain());
    }

    std::shared_ptr<HVServerConfig> config;
    std::shared_ptr<NavigationController> navigation;
};

// An address needs six parts of one or two hexadecimal digits. The field shows them padded and in
// capitals, while the server gets 0:1b:2c:3d:4e:5f without the padding.
TEST_F(ServerConfigTest, HardwareAddressesAreTakenWholeAndShownAsTwoDigitParts) {
    EXPECT_EQ(config->detectedMAC()->text(), "MAC: " + kDetectedMAC);
    EXPECT_EQ(config->MAC()->text(), "02:FC:00:00:00:01");
    TextField& field = *config->MAC();

    EXPECT_TRUE(enter(field, "0:1b:2c:3d:4e:5f"));
    EXPECT_EQ(field.text(), "00:1B:2C:3D:4E:5F");
    EXPECT_EQ(server->WOLMAC(), "0:1b:2c:3d:4e:5f");
    EXPECT_TRUE(config->wolChanged());

    const std::string refused = "A MAC address has to contain 6 hexadecimal digits separated by \":\"s";
    // In order: five parts, a part of three digits, a letter that is not hexadecimal, digits
    // followed by other letters, a colon at the end, and an empty part.
    for (const char* text : {"12:34:56:78:9a", "12:34:56:78:9a:1ff", "1g:34:56:78:9a:bc", "12zz:34:56:78:9a:bc",
                             "12:34:56:78:9a:bc:", "12::56:78:9a:bc"}) {
        EXPECT_FALSE(enter(field, text)) << text;
        EXPECT_EQ(dismissAlerts(), std::vector<std::string>{refused}) << text;
        // A refused text is replaced by the last accepted address, and the server keeps that one
        // too.
        EXPECT_EQ(field.text(), "00:1B:2C:3D:4E:5F") << text;
        EXPECT_EQ(server->WOLMAC(), "0:1b:2c:3d:4e:5f") << text;
    }

    EXPECT_TRUE(enter(field, "12:3:45:67:89:ab"));
    EXPECT_EQ(field.text(), "12:03:45:67:89:AB");
    // The detected address is no override: a new detection shows through.
    EXPECT_TRUE(enter(field, "02:FC:00:00:00:01"));
    // The address just entered equals the detected 2:fc:0:0:0:1 once both are brought to the same
    // form, so it was not kept as an override. The new one comes back as 2:fc:0:0:0:2, without its
    // leading zeros.
    server->setMAC(Value("02:fc:00:00:00:02"));
    EXPECT_EQ(server->WOLMAC(), "2:fc:0:0:0:2");
    // Emptying the field fills in the detected address again.
    EXPECT_FALSE(enter(field, ""));
    EXPECT_EQ(field.text(), "02:FC:00:00:00:02");
}

TEST_F(ServerConfigTest, PortsOutsideTheRangeOrNoNumberAreRefusedAndStoreNothing) {
    TextField& field = *config->port();
    EXPECT_EQ(field.text(), "3483");
    EXPECT_TRUE(enter(field, "9"));
    EXPECT_EQ(server->WOLPort(), 9);

    const std::string refused = "A Port number has to be between 0 and 65535";
    // 65536 is the first number past the range, and "12ab" shows that leading digits are not
    // enough: the whole text has to be a number.
    for (const char* text : {"70000", "-1", "abc", "12ab", "65536"}) {
        EXPECT_FALSE(enter(field, text)) << text;
        EXPECT_EQ(dismissAlerts(), std::vector<std::string>{refused}) << text;
        EXPECT_EQ(field.text(), "9") << text;
        // The end of editing that follows stores nothing over the stored port.
        config->textFieldDidEndEditing(field, EditingEnd::Committed);
        EXPECT_EQ(server->WOLPort(), 9) << text;
    }
    // An empty field is no error but a return to the default port, 3483, without an alert.
    EXPECT_TRUE(enter(field, ""));
    EXPECT_EQ(server->WOLPort(), 3483);
    EXPECT_TRUE(dismissAlerts().empty());
}

// Escape leaves the server as it was: nothing is checked, stored or woken,
// and the field shows the stored value again.
TEST_F(ServerConfigTest, EscapeInAFieldStoresNothingAndShowsTheStoredValue) {
    struct Case {
        const char* name;
        TextField* field;
        const char* typed;
    };
    // "zz" would raise the address alert if Escape checked the text, so the absence of alerts
    // below means something for this case.
    const Case cases[] = {
        {"name", config->serverName(), " Two"},
        {"hardware address", config->MAC(), "0:1b:2c:3d:4e:5f"},
        {"hardware address refused were it kept", config->MAC(), "zz"},
        {"port", config->port(), "9"},
    };
    const std::string name = server->configuredName();
    const std::string mac = server->WOLMAC();
    const int port = server->WOLPort();
    // The whole stored configuration is compared at the end, which also catches a write that the
    // three getters would not show.
    const Value stored = AppState::get(Value("serverconfigs"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = c.field->text();
        // Unlike enter(), this runs a real editing session through the window, since Escape has to
        // end one.
        ASSERT_TRUE(c.field->becomeFirstResponder());
        window->typeText(c.typed);
        window->typeEscape();
        EXPECT_FALSE(c.field->isEditing());
        EXPECT_EQ(c.field->text(), before);
        EXPECT_TRUE(dismissAlerts().empty());
    }
    EXPECT_EQ(server->configuredName(), name);
    EXPECT_EQ(server->WOLMAC(), mac);
    EXPECT_EQ(server->WOLPort(), port);
    EXPECT_EQ(AppState::get(Value("serverconfigs")), stored);
    EXPECT_FALSE(config->wolChanged());
}

TEST_F(ServerConfigTest, LeavingAfterAWakeChangeWakesTheServerUnlessWakeOnLanIsOff) {
    // The fake listens on a port of its own choosing, which is entered below as the server's wake
    // port so that the packets reach it.
    uint16_t wakePort = fake.listenForWakeOnLan();
    ASSERT_NE(wakePort, 0);
    auto flip = [&](HVServerConfig& screen, Switch& which, bool on) {
        // Setting the switch in code does not stand for a user's flip, so the handler is called as
        // well.
        which.setOn(on);
        screen.doSwitch(which);
    };
    flip(*config, *config->useWOL(), true);
    EXPECT_TRUE(config->MAC()->isEnabled());
    enter(*config->port(), std::to_string(wakePort));
    enter(*config->MAC(), "02:11:22:33:44:55");
    // The address and port were changed while waking was on; switching it off before leaving must
    // hold the wake back.
    flip(*config, *config->useWOL(), false);
    EXPECT_FALSE(config->MAC()->isEnabled());
    EXPECT_FALSE(config->port()->isEnabled());
    // The setting is a set of bits; just the "on" bit matters here.
    EXPECT_EQ(server->useWOL() & HVServer::kWOLOn, 0);
    leave();

    // A wake for another address, sent now, is the first one heard: leaving sent none.
    server->setWOLMAC(Value("02:99:99:99:99:99"));
    // That nothing was sent cannot be waited for, so the order of arrival is tested instead: a
    // wake sent on leaving would stand before this one. The address is set first so that this wake
    // carries it.
    server->setUseWOL(HVServer::kWOLOn);
    ASSERT_TRUE(fake.waitFor([&] { return !fake.wakeOnLanMACs().empty(); }));
    EXPECT_EQ(fake.wakeOnLanMACs().front(), "02:99:99:99:99:99");

    // With Wake-on-LAN on, leaving after a change wakes the server.
    auto again = HVServerConfig::configMenuForServer(*server);
    navigation->pushViewController(again, false);
    advance(0.1);
    // The new screen is passed along because enter() otherwise calls the handler of the fixture's
    // first screen.
    enter(*again->MAC(), "02:11:22:33:44:55", again.get());
    leave();

    // The last wake is looked at, since the one for 02:99:99:99:99:99 is still at the front of the
    // list.
    ASSERT_TRUE(fake.waitFor([&] { return fake.wakeOnLanMACs().back() == "02:11:22:33:44:55"; }));
}

TEST_F(ServerConfigTest, TheScanShowsItsElapsedTimeStepAndProgressAndEndsAsRescan) {
    // The step discovering_files is shown by the text stored under its name in capitals with
    // _PROGRESS added.
    StringTable::add(Value::dictionary({{"DISCOVERING_FILES_PROGRESS", "Discovering files"}}));
    // Two steps are reported, one finished and one at 40. The screen follows the last, so the bar
    // stands at 40 / 100 = 0.4 and not at the finished step's 1.
    fake.rescan().setProgress("00:01:05", {{"directory", 100}, {"discovering_files", 40}});
    ASSERT_TRUE(polledAgain());
    EXPECT_TRUE(config->scanRunning());
    EXPECT_EQ(config->scannerElapsed()->text(), "00:01:05");
    EXPECT_FALSE(config->scannerElapsed()->isHidden());
    EXPECT_DOUBLE_EQ(config->scannerProgress()->progress(), 0.4);
    EXPECT_EQ(config->scannerDescription()->text(), "Discovering files");
    EXPECT_EQ(config->scannerButton()->titleForState(StateNormal), "Abort scan");

    fake.rescan().finish();
    // The end of the scan, too, reaches the screen with a poll; until then it would still show the
    // scan running.
    ASSERT_TRUE(polledAgain());
    EXPECT_FALSE(config->scanRunning());
    EXPECT_TRUE(config->scannerElapsed()->isHidden());
    EXPECT_TRUE(config->scannerProgress()->isHidden());
    EXPECT_TRUE(config->scannerDescription()->isHidden());
    EXPECT_EQ(config->scannerButton()->titleForState(StateNormal), "Rescan");
}

TEST_F(ServerConfigTest, TheButtonSendsTheCommandOfTheStateAndKindAndAFullRescanIsReportedOnce) {
    struct Case {
        int segment;
        const char* heard;
        const char* description;
    };
    // Segment 1, the full rescan, sends "wipecache" and is the one kind that the server object is
    // told about.
    for (const Case& c : {Case{0, "rescan", "Look for new and changed music"},
                          Case{2, "rescan playlists", "Only rescan playlists"},
                          Case{1, "wipecache", "Clear library and rescan everything"}}) {
        config->scannerMode()->setSelectedSegmentIndex(c.segment);
        // The handler is called by hand after the segment is set; it brings the description in
        // line with the new kind.
        config->changeScannerMode();
        EXPECT_EQ(config->scannerModeDesc()->text(), c.description);
        startStop(c.heard);
        EXPECT_TRUE(config->scanRunning()) << c.heard;
        // The server object hears of a full rescan once it shows running.
        EXPECT_EQ(server->doingFullRescan(), c.segment == HVServerConfig::ScanEverything) << c.heard;
        // The same button now stops the scan: while one runs, the command is "abortscan" whatever
        // kind is selected.
        startStop("abortscan");
        EXPECT_FALSE(config->scanRunning()) << c.heard;
    }
}

TEST_F(ServerConfigTest, OnePollIsPendingEveryTenSecondsAndNoneAfterLeaving) {
    EXPECT_TRUE(config->pollPending());
    ASSERT_TRUE(polledAgain());
    // One query from SetUp and one from the poll above make two. Nine more seconds stay short of
    // the 10 s period, so a third would mean a second timer.
    advance(HVServerConfig::kPollInterval - 1);
    EXPECT_TRUE(waitUntilQuiet(fake, *server));
    EXPECT_EQ(progressQueries(), 2);

    leave();
    EXPECT_FALSE(config->pollPending());
    // Three whole periods, so that a timer left running would have had time to show itself.
    advance(3 * HVServerConfig::kPollInterval);
    EXPECT_TRUE(waitUntilQuiet(fake, *server));
    EXPECT_EQ(progressQueries(), 2);
}

// A failing server is asked once more at once, then only at the 10 s pace.
TEST_F(ServerConfigTest, AFailingStatusRequestIsRepeatedOnceAPeriod) {
    fake.scriptCommand({"rescanprogress"}, [](const FakeCommand&) { return FakeReply::notDispatchable(); });
    for (int period = 1; period <= 2; ++period) {
        ASSERT_TRUE(polledAgain());
        // polledAgain() can return after the first of a period's two queries, so this waits for
        // the second. Its result is not checked because the exact count below is: 1 + 2 = 3 after
        // the first period, 5 after the second.
        runUntil([&] { return progressQueries() >= 1 + 2 * period; }, kPatience);
        EXPECT_TRUE(waitUntilQuiet(fake, *server));
        EXPECT_EQ(progressQueries(), 1 + 2 * period);
        EXPECT_TRUE(config->pollPending());
    }
}

TEST_F(ServerConfigTest, RepliesOfAnyShapeNeverLeaveTheProgressOutsideZeroToOne) {
    struct Case {
        const char* name;
        Value reply;
        double progress;
        bool running;
    };
    auto data = [](std::initializer_list<Value::Entry> entries) { return Value::dictionary(entries); };
    // The order matters, as a reply without usable progress keeps what was shown. "rescan as text"
    // sets 50 / 100 = 0.5; the array after it changes nothing, and "rescan 0" ends the scan but
    // leaves the bar at 0.5. Before that, 250 is cut to 1, while -5 and "lots" give 0.
    for (const Case& c : {Case{"no steps", data({{"rescan", 1}, {"totaltime", "00:00:01"}}), 0, true},
                          Case{"above 100", data({{"rescan", 1}, {"steps", "a"}, {"a", 250}}), 1, true},
                          Case{"no number", data({{"rescan", 1}, {"steps", "a"}, {"a", "lots"}}), 0, true},
                          Case{"negative", data({{"rescan", 1}, {"steps", "a"}, {"a", -5}}), 0, true},
                          Case{"rescan as text", data({{"rescan", "1"}, {"steps", "a"}, {"a", 50}}), 0.5, true},
                          Case{"no dictionary", Value::array({1, 2}), 0.5, true},
                          Case{"rescan 0", data({{"rescan", 0}}), 0.5, false}}) {
        fake.scriptCommand({"rescanprogress"}, c.reply);
        ASSERT_TRUE(polledAgain()) << c.name;
        EXPECT_DOUBLE_EQ(config->scannerProgress()->progress(), c.progress) << c.name;
        EXPECT_EQ(config->scanRunning(), c.running) << c.name;
    }
}

// The server's information menu is lettered by its rows' texts: rows that
// come in text order stand under their first letters, with the letters at
// the side, rather than in numbered runs of 25.
TEST_F(ServerConfigTest, TheServerInformationMenuIsLetteredByItsRowsTexts) {
    Value rows = Value::array();
    for (int row = 0; row < 30; ++row) {
        std::string text = std::string(1, char('A' + row / 2)) + "-line " + std::to_string(row % 2 + 1);
        rows.addObject(Value::dictionary({{"text", text}, {"style", "itemNoAction"}}));
    }
    fake.scriptCommand({"systeminfo", "items"}, Value::dictionary({{"count", int(rows.count())}, {"item_loop", rows}}));
    // Makes menus of the kind that the shown screen is cast to below; the registration is held in
    // a local until the test ends.
    Registration maker = HVServerConfig::setServerMenuMaker(
        [](const std::string& title, const Value& query, const Value& menuId, int sortOrder) {
            return BVMenu::initWithTitle<BVMenuPad>(title, query, Value(), menuId, sortOrder);
        });
    View* button = driver->findByText("Server Information");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(driver->tap(*button)) << driver->problem();
    advance(0.5);
    auto* info = dynamic_cast<BVMenuPad*>(navigation->topViewController());
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(loaded(*info));
    EXPECT_EQ(info->navigationItem().title(), "Server Information");
    EXPECT_EQ(info->parentId(), Value("settingsInformation"));
    EXPECT_EQ(info->sectionIndexTitlesForTableView(info->tableView()), HVBaseList::letterIndex());
    const auto& sections = info->list()->indexes();
    ASSERT_GT(sections.size(), 15u);
    // Section 0 comes before the letters, so A to O are sections 1 to 15, with two rows in each.
    for (size_t letter = 1; letter <= 15; ++letter) EXPECT_EQ(sections[letter]->count(), 2) << letter;
}

TEST_F(ServerConfigTest, InsideThePlayersPopoverTheScreenIsDark) {
    EXPECT_EQ(config->bvBackgroundColor(), Color::rgb255(243, 247, 252));
    auto dark = HVServerConfig::configMenuForServer(*server);
    // The screen is wrapped before its view is first asked for, since its colours depend on where
    // it sits.
    auto wrapper = std::make_shared<MPRootIpad>(dark);
    wrapper->view();
    dark->view();
    EXPECT_EQ(dark->bvBackgroundColor(), Color::rgb255(23, 59, 102));
    EXPECT_EQ(dark->bvTextColor(), Color::whiteColor());
    EXPECT_EQ(dark->mainView()->backgroundColor(), Color::rgb255(23, 59, 102));
}

TEST_F(ServerConfigTest, ThePlayersPageReachesTheScreenThroughTheShellsHook) {
    // Nothing may be installed beforehand, or the test would not show that the hook below does it.
    EXPECT_EQ(MultiPlayerScreens::installed(), nullptr);
    Registration hook = PlayersPageScreens::installShared();
    MultiPlayerScreens* screens = MultiPlayerScreens::installed();
    ASSERT_TRUE(screens);
    for (auto made : {screens->activeConfigMenu(*server), screens->otherConfigMenu(*server)}) {
        auto shown = std::dynamic_pointer_cast<HVServerConfig>(made);
        ASSERT_TRUE(shown);
        // Addresses are compared: the screen must work on this very server object, not on an equal
        // one.
        EXPECT_EQ(&shown->server(), server.get());
    }
    EXPECT_TRUE(std::dynamic_pointer_cast<BVMenu>(screens->menuWithNodes("Kitchen", "settingsPlayer")));
    EXPECT_TRUE(std::dynamic_pointer_cast<HVHMultiPlayer>(screens->multiPlayerHelp()));
}

}  // namespace
}  // namespace hv
