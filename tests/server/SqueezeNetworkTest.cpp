/*
 * Tests the service's own kind of server: how it is made once and found again, which host and menu
 * rules it answers with, how it signs parameters, and when it opens the set-up window. The fixture
 * points the live and test sites at loopback ports before a service is made and puts its own
 * presenter in place, so that every window request lands in lists the tests can read. A player
 * status passed to updateServerCallback can open that window by itself, but only while the service
 * is the current server. The last group of tests runs the same class against an account service on
 * loopback, where signing, the streaming connection and the pushed statuses work together.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Classes/browse/BVMenuPad.h"
#include "Platform/UI/BarButtonItem.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVSqueezeNetwork.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/Foundation/HostSystem.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Storage/UserDefaults.h"
#include "RequestTestSupport.h"
#include "ServerTestSupport.h"
#include "tests/support/FakeAccountService.h"

namespace hv {
namespace {

using Site = HVSqueezeNetwork::Site;

// Sees every set-up window being made and presented, and can pretend that
// another modal screen is shown.
struct SetupWindows : HVSqueezeNetwork::SetupWindowPresenter {
    // While this is true the service has to hold its window back; a test sets it to false to let
    // the window through.
    bool modalShown = false;
    // Grows together with presented, one entry for each window. An entry is null when the window's
    // query gives no screen, so tests check the pointer before they use it.
    std::vector<std::shared_ptr<BVMenuPad>> made;
    std::vector<HVSqueezeNetwork::SetupWindow> presented;

    bool presentsModalScreen() const override { return modalShown; }
    void presentModally(const HVSqueezeNetwork::SetupWindow& window) override {
        // The description is kept as well as the screen because bar tint, form sheet and animation
        // are read from it, while title, command and menu items are read from the screen.
        presented.push_back(window);
        made.push_back(BVMenuPad::initWithSetupWindow(window));
    }
};

// Counts announcements instead of servers, so a second init that answers with the existing server
// shows up as a count that stays put.
struct AddedRecorder : ServerAnnounce {
    int added = 0;
    void notifyServerAdded(const Notification&) override { ++added; }
};

// The service's two instances on loopback ports where nothing listens (their
// streaming connections fail and wait for a retry the manual clock holds),
// under domains that name exactly those ports.
class SqueezeNetworkTest : public ServerTest {
protected:
    // The sites are static state shared by the whole test program. The old values have to be saved
    // before they are replaced, and the replacements have to stand before a test calls init, which
    // takes its URL from them.
    void SetUp() override {
        ServerTest::SetUp();
        savedLive = HVSqueezeNetwork::liveSite();
        savedTest = HVSqueezeNetwork::testSite();
        HVSqueezeNetwork::setLiveSite({"127.0.0.1", 1, "127.0.0.1:1", "squeezenetwork.invalid"});
        // The test instance needs a port of its own: the registry tells servers apart by URL, and
        // with the same port both instances would be one server.
        HVSqueezeNetwork::setTestSite({"127.0.0.1", 2, "127.0.0.1:2", "test.squeezenetwork.invalid"});
        presenter_ = HVSqueezeNetwork::setSetupWindowPresenter(&windows);
    }
    // The base class is torn down while the presenter and the loopback sites are still in place;
    // only then do the saved sites come back for the tests that follow.
    void TearDown() override {
        ServerTest::TearDown();
        presenter_.reset();
        HVSqueezeNetwork::setLiveSite(savedLive);
        HVSqueezeNetwork::setTestSite(savedTest);
    }

    // Gives null for a plain server as well as for no server, so a check on the result also proves
    // that the special class was made.
    static HVSqueezeNetwork* service(const std::shared_ptr<HVServer>& server) {
        return dynamic_cast<HVSqueezeNetwork*>(server.get());
    }

    // The count is taken from the list itself, so the two entries of a status cannot contradict
    // each other.
    static Value playersStatus(const Value& players) {
        return Value::dictionary({{"player count", int(players.count())}, {"players_loop", players}});
    }

    Site savedLive;
    Site savedTest;
    // Declared before presenter_ and therefore destroyed after it: the registration, which was
    // given the address of this object, goes first.
    SetupWindows windows;
    Registration presenter_;
};

// ---- names ----

TEST(SqueezeNetworkNamesTest, TextsNameTheServiceByEitherDomain) {
    // service and testInstance are separate answers: a text naming the test instance has to
    // satisfy both questions, so no row has testInstance without service.
    struct Case {
        Value text;
        bool service;
        bool testInstance;
    };
    const Case cases[] = {
        {Value("http://www.mysqueezebox.com:9000"), true, false},
        {Value("www.squeezenetwork.com"), true, false},
        {Value("http://www.test.mysqueezebox.com:9000"), true, true},
        {Value("http://www.test.squeezenetwork.com/"), true, true},
        {Value("http://192.168.1.2:9000"), false, false},
        // The comparison is exact.
        {Value("http://www.MySqueezebox.com:9000"), false, false},
        {Value(""), false, false},
        {Value(9000), false, false},
        {Value(), false, false},
    };
    for (const Case& c : cases) {
        // The texts include a number and a nil value, which have to be answered with false just
        // like an unrelated address.
        EXPECT_EQ(HVSqueezeNetwork::isSqueezeNetwork(c.text), c.service) << c.text.description();
        EXPECT_EQ(HVSqueezeNetwork::isTestSN(c.text), c.testInstance) << c.text.description();
    }
}

// ---- construction ----

TEST_F(SqueezeNetworkTest, JoinsTheRegistryOnceWithoutConfigurationOrBecomingCurrent) {
    // A saved configuration for exactly the live URL. An ordinary server could take its name and
    // port from here; the expectations below, an empty configured name and a WOLPort of 0, show
    // that the service does not.
    AppState::add(
        Value::array({Value::dictionary({{"URL", "http://127.0.0.1:1"}, {"configuredName", "Den"}, {"WOLPort", 7}})}),
        Value("serverconfigs"));
    AddedRecorder events;
    Registration heard = HVServer::registerServerNotifier(&events, HVServer::EventServerAdded);

    auto live = HVSqueezeNetwork::init();
    HVSqueezeNetwork* sn = service(live);
    ASSERT_TRUE(sn);
    // The identity is the bare scheme, host and port by which the registry knows the server, while
    // url() carries the path that requests go to.
    EXPECT_EQ(live->urlIdentity(), "http://127.0.0.1:1");
    EXPECT_EQ(live->url().absoluteString(), "http://127.0.0.1:1/jsonrpc.js");
    EXPECT_TRUE(live->notificationStream());
    // Making the service must leave the choice of the current server alone; tests that need it to
    // be current call setCurrentServer themselves.
    EXPECT_EQ(HVServer::currentServer(), nullptr);
    EXPECT_EQ(live->name(), "127.0.0.1:1");
    EXPECT_EQ(live->configuredName(), "");
    EXPECT_EQ(live->WOLPort(), 0);
    EXPECT_EQ(live->contextMenuState(), 0);
    EXPECT_EQ(live->browseagelimit(), 100);
    EXPECT_FALSE(sn->didStartSetup());

    // A second init, a plain lookup by the same address and the search all lead to the one
    // registered object.
    EXPECT_EQ(HVSqueezeNetwork::init(), live);
    EXPECT_EQ(HVServer::initWithURLString("127.0.0.1:1"), live);
    EXPECT_EQ(HVSqueezeNetwork::findSqueezeNetwork(), live);
    auto test = HVSqueezeNetwork::initTestSN();
    ASSERT_TRUE(service(test));
    EXPECT_NE(test, live);
    EXPECT_EQ(HVSqueezeNetwork::initTestSN(), test);
    EXPECT_EQ(HVServer::allServers().size(), 2u);
    // Five calls that could have made a server led to two announcements, one for the live and one
    // for the test instance.
    EXPECT_EQ(events.added, 2);
    // events is a local object, so it has to be taken off the notifier before the function
    // returns.
    HVServer::unregisterNotifiersForTarget(&events);
}

// The URL alone decides. A plain server already registered under it is handed back by init as it
// is, so callers cannot rely on the result being an HVSqueezeNetwork.
TEST_F(SqueezeNetworkTest, AServerAlreadyAtTheServiceURLIsAnsweredInstead) {
    auto plain = HVServer::initWithURLString("127.0.0.1:1");
    EXPECT_EQ(HVSqueezeNetwork::init(), plain);
    EXPECT_EQ(HVSqueezeNetwork::findSqueezeNetwork(), plain);
    EXPECT_EQ(HVServer::allServers().size(), 1u);
}

// The shell makes and looks for the service on threads of its own.
TEST_F(SqueezeNetworkTest, MadeAndFoundFromAnotherThread) {
    std::shared_ptr<HVServer> made;
    std::shared_ptr<HVServer> found;
    // made and found are ordinary pointers written by the other thread. done is set after both,
    // and the thread is joined before they are read, so the expectations see finished values.
    std::atomic<bool> done{false};
    std::thread shell([&] {
        made = HVSqueezeNetwork::init();
        found = HVSqueezeNetwork::findSqueezeNetwork();
        done = true;
    });
    EXPECT_TRUE(runUntil([&] { return done.load(); }));
    shell.join();
    EXPECT_TRUE(service(made));
    EXPECT_EQ(found, made);
    EXPECT_EQ(HVServer::allServers().size(), 1u);
}

// The older domain decides: under the loopback-only network only 127/8 is
// reachable, and numeric hosts need no name lookup.
TEST_F(SqueezeNetworkTest, MadeOnlyWhenTheOlderDomainIsReachable) {
    HVSqueezeNetwork::setLiveSite({"127.0.0.1", 1, "127.0.0.1:1", "192.0.2.1"});
    HVSqueezeNetwork::setTestSite({"127.0.0.1", 2, "127.0.0.1:2", "192.0.2.2"});
    // The first three site fields are still loopback, so the refusal can only come from the
    // fourth, the older domain. A refused call must not leave a server in the registry either.
    EXPECT_EQ(HVSqueezeNetwork::reachableSqueezeNetwork(), nullptr);
    EXPECT_EQ(HVSqueezeNetwork::reachableTestSqueezeNetwork(), nullptr);
    EXPECT_TRUE(HVServer::allServers().empty());

    // Only the test site becomes reachable here. That findSqueezeNetwork still answers null
    // afterwards shows that it looks for the live instance and does not settle for the test one.
    HVSqueezeNetwork::setTestSite({"127.0.0.1", 2, "127.0.0.1:2", "127.0.0.1"});
    auto test = HVSqueezeNetwork::reachableTestSqueezeNetwork();
    ASSERT_TRUE(service(test));
    EXPECT_EQ(test->urlIdentity(), "http://127.0.0.1:2");
    EXPECT_EQ(HVSqueezeNetwork::findSqueezeNetwork(), nullptr);

    // A host name instead of a number: localhost has to be resolved first and then counts as
    // reachable like 127.0.0.1.
    HVSqueezeNetwork::setLiveSite({"127.0.0.1", 1, "127.0.0.1:1", "localhost"});
    auto live = HVSqueezeNetwork::reachableSqueezeNetwork();
    ASSERT_TRUE(service(live));
    EXPECT_EQ(HVSqueezeNetwork::findSqueezeNetwork(), live);
}

// ---- server-type hooks ----

TEST_F(SqueezeNetworkTest, HostIsTheWebHostUnlessTheCurrentServerDoesContextMenus) {
    auto live = HVSqueezeNetwork::init();
    auto test = HVSqueezeNetwork::initTestSN();
    EXPECT_EQ(live->host(), "www.squeezenetwork.invalid");  // no current server
    HVServer::setCurrentServer(live.get());
    EXPECT_EQ(live->host(), "www.squeezenetwork.invalid");
    EXPECT_EQ(test->host(), "www.test.squeezenetwork.invalid");
    // The flag is set on the live instance only, yet the test instance changes its answer too,
    // because the rule asks the current server and not the one whose host is wanted.
    live->setCanContextMenu(true);
    EXPECT_EQ(live->host(), "127.0.0.1");
    EXPECT_EQ(test->host(), "127.0.0.1");
    // Only the host answers differently: the service's URL stays its own.
    EXPECT_EQ(live->url().host(), "127.0.0.1");
}

// Each rule is asked of the service and of a plain server side by side, so that a change to the
// shared base shows up apart from a change to the service's own answers.
TEST_F(SqueezeNetworkTest, MenuRulesDifferFromAMusicServers) {
    auto live = HVSqueezeNetwork::init();
    auto music = HVServer::dummyServer("127.0.0.1:3");
    EXPECT_FALSE(live->hasMyMusic());
    EXPECT_TRUE(music->hasMyMusic());
    EXPECT_EQ(live->getHovraMenuItems(), 0);
    EXPECT_EQ(music->getHovraMenuItems(), 0x9F);
    EXPECT_FALSE(live->hasOtherConfigMenu());
    EXPECT_TRUE(music->hasOtherConfigMenu());
    EXPECT_TRUE(live->menuItemIgnoreList().isEqual(Value::array({"playerpower", "settingsRepeat", "settingsShuffle",
                                                                  "settingsSync", "settingsPlaylistMode",
                                                                  "globalSearch"})));

    // For one menu id, the number each kind of server answers with. Where both columns agree, as
    // with 512 for favorites, the service keeps the common rule.
    struct Replacement {
        const char* id;
        int music;
        int service;
    };
    // radios and podcast go opposite ways: the service answers 128 and 0 where the plain server
    // answers 0 and 256. home stands for an id that neither of them replaces.
    const Replacement replacements[] = {
        {"radios", 0, 128},         {"favorites", 512, 512}, {"myMusicNewMusic", 32, 0},
        {"myMusicMusicFolder", 64, 0}, {"podcast", 256, 0},   {"home", 0, 0},
    };
    for (const Replacement& r : replacements) {
        EXPECT_EQ(music->menuItemReplaceHovra(r.id), r.music) << r.id;
        EXPECT_EQ(live->menuItemReplaceHovra(r.id), r.service) << r.id;
    }

    // Puts a distinct text into the table, so that the opmlappgallery row below proves a lookup of
    // APP_GUIDE and not a fixed wording.
    StringTable::table().setObject("App-Galerie", "APP_GUIDE");
    // The text an item has after the update. All of them start as "Internet Radio", so a row that
    // still shows it, such as favorites, was left untouched.
    struct Rename {
        const char* id;
        const char* music;
        const char* service;
    };
    const Rename renames[] = {
        {"music_stores", "Stores", "Stores"},
        {"radios", "Internet Radio", "Radios"},
        {"opmlappgallery", "App-Galerie", "App-Galerie"},
        {"opmlmyapps", "My Apps", "My Apps"},
        {"favorites", "Internet Radio", "Internet Radio"},
    };
    for (const Rename& r : renames) {
        Value musicItem = Value::dictionary({{"id", r.id}, {"text", "Internet Radio"}});
        // updateNodeforHovra edits the item in place. Without the deep copy the second server
        // could be handed an item the first one has already renamed.
        Value serviceItem = musicItem.deepCopy();
        music->updateNodeforHovra(musicItem);
        live->updateNodeforHovra(serviceItem);
        EXPECT_EQ(musicItem["text"].stringValue(), r.music) << r.id;
        EXPECT_EQ(serviceItem["text"].stringValue(), r.service) << r.id;
    }
}

// Signing adds a sig entry to the dictionary it is given. The plain server accepts the same call
// but leaves its dictionary with the one entry it had.
TEST_F(SqueezeNetworkTest, OnlyTheServiceSignsParameters) {
    auto live = HVSqueezeNetwork::init();
    auto music = HVServer::dummyServer("127.0.0.1:3");
    Value signedParams = Value::dictionary({{"email", "user@example.com"}});
    Value plainParams = signedParams.deepCopy();
    live->signParams(signedParams);
    music->signParams(plainParams);
    // A fixed result for a fixed input: any change in how the parameters are put together before
    // hashing gives another text here.
    EXPECT_EQ(signedParams["sig"].stringValue(), "38cfcdf4a2314e55f89bc1094a207e4823280cbf");
    EXPECT_EQ(plainParams.count(), 1u);
}

TEST_F(SqueezeNetworkTest, NeverStartsTheLocalPlayer) {
    // Playback is switched on in the settings, so that the missing local player is due to the kind
    // of server and not to the user's choice.
    UserDefaults::standard().setObject(Value::boolean(true), "enablePlayback");
    auto live = HVSqueezeNetwork::init();
    HVServer::setCurrentServer(live.get());
    HVServer::connectAudio();
    // Time has to pass before the check, as a start that was merely put off would otherwise go
    // unnoticed.
    advance(3.0);
    EXPECT_EQ(HVPlayer::localAudioController(), nullptr);
    EXPECT_FALSE(live->delayedCalls().has("requestStatusUpdate"));
}

// ---- the set-up window ----

// The server-menu screen the window is made of: none without command words.
TEST(BVMenuPadTest, NoSetupScreenWithoutCommandWords) {
    // Two malformed queries: in the first the command is a string instead of a list of words, in
    // the second the query is a bare list instead of a dictionary. Both have to give null, not an
    // empty screen.
    for (const Value& query : {Value::dictionary({{"cmd", "register"}}), Value::array({"register"})}) {
        HVSqueezeNetwork::SetupWindow window{"Menu", query, Value(), 0, Value(), {}, true, true};
        EXPECT_FALSE(BVMenuPad::initWithSetupWindow(window)) << query.description();
    }
}

TEST_F(SqueezeNetworkTest, ConfigMenusOpenTheRegisterMenuAsAModalWindow) {
    auto live = HVSqueezeNetwork::init();
    HVSqueezeNetwork* sn = service(live);
    // The menu is answered with null because the service shows its own window; the caller gets no
    // screen to push. The window appears during this very call, with no wait in between.
    EXPECT_EQ(sn->activeConfigMenu(), nullptr);
    ASSERT_EQ(windows.made.size(), 1u);
    ASSERT_TRUE(windows.made[0]);
    BVMenuPad& screen = *windows.made[0];
    EXPECT_EQ(screen.title(), "Squeezebox Account");
    EXPECT_EQ(screen.navigationItem().backBarButtonItem()->title(), "Squeezebox Account");
    EXPECT_TRUE(screen.cmd().isEqual(
        Value::dictionary({{"cmd", Value::array({"register", 0, 100, "service:SN"})}})));
    // The window has no fields from a parent menu, and its parent id is a plain 0, because it is
    // not opened from another menu's item.
    EXPECT_FALSE(screen.windowFields());
    EXPECT_TRUE(screen.parentId().isEqual(Value(0)));
    EXPECT_EQ(screen.sortOrder(), 0x20000);
    EXPECT_TRUE(screen.isModal());
    Value customItems = screen.menuList()->customItems();
    ASSERT_EQ(customItems.count(), 1u);
    std::string note = customItems.objectAtIndex(0)["textArea"].stringValue();
    // The note names the device model within a sentence. The check for a leftover %@ makes sure
    // that each placeholder of the text was filled in.
    EXPECT_NE(note.find("this " + HostSystem::current().model() + " "), std::string::npos) << note;
    EXPECT_NE(note.find("UDID"), std::string::npos);
    EXPECT_EQ(note.find("%@"), std::string::npos);

    ASSERT_EQ(windows.presented.size(), 1u);
    const HVSqueezeNetwork::SetupWindow& window = windows.presented[0];
    // The tint is given as fractions of 255: 145/255, 181/255 and 225/255, fully opaque.
    EXPECT_DOUBLE_EQ(window.barTint.red, 0.5686274509803921);
    EXPECT_DOUBLE_EQ(window.barTint.green, 0.7098039215686275);
    EXPECT_DOUBLE_EQ(window.barTint.blue, 0.8823529411764706);
    EXPECT_DOUBLE_EQ(window.barTint.alpha, 1.0);
    EXPECT_TRUE(window.formSheet);
    EXPECT_TRUE(window.animated);

    // The other entry point opens the same kind of window and also answers null. A request made by
    // hand is not limited to one, so the count goes from 1 to 2.
    EXPECT_EQ(sn->otherConfigMenu(), nullptr);
    EXPECT_EQ(windows.presented.size(), 2u);
    // Asked for by hand, the window does not count as the automatic one.
    EXPECT_FALSE(sn->didStartSetup());
}

// On the manual clock: the launch at 0 finds a modal screen, and so do the retries until 2.5. The
// second request at 2.5 moves the next try to 3.5, which is why nothing opens at 3.0 although the
// other screen has gone by then.
TEST_F(SqueezeNetworkTest, WaitsInStepsOfASecondWhileAnotherModalScreenIsShown) {
    auto live = HVSqueezeNetwork::init();
    HVSqueezeNetwork* sn = service(live);
    windows.modalShown = true;
    sn->launchSetupWindow();
    advance(2.5);
    sn->activeConfigMenu();  // asked again meanwhile: still one window to come
    EXPECT_TRUE(windows.made.empty());
    windows.modalShown = false;
    advance(0.5);
    EXPECT_TRUE(windows.made.empty());  // the retry runs a second after the last ask
    advance(0.5);
    EXPECT_EQ(windows.made.size(), 1u);
    EXPECT_EQ(windows.presented.size(), 1u);
    // Five more seconds bring no second window, so the two requests did not leave two retries
    // behind.
    advance(5.0);
    EXPECT_EQ(windows.presented.size(), 1u);
}

TEST_F(SqueezeNetworkTest, WithoutScreensTheWindowLeavesALogLine) {
    // Takes the fixture's presenter away again, so the service has nobody to show its window. The
    // request must then end in the log without making a screen.
    presenter_.reset();
    auto live = HVSqueezeNetwork::init();
    LogCapture log;
    service(live)->launchSetupWindow();
    EXPECT_TRUE(windows.made.empty());
    EXPECT_TRUE(log.contains("Squeezebox Account")) << testing::PrintToString(log.lines());
}

// ---- the registration check ----

TEST_F(SqueezeNetworkTest, TheFirstPlayerThatMustRegisterOpensTheWindowOnce) {
    auto live = HVSqueezeNetwork::init();
    HVSqueezeNetwork* sn = service(live);
    HVServer::setCurrentServer(live.get());
    // must_register counts as the number 1 and as the word "yes". Two players carry it, yet one
    // status may open only one window.
    Value players = Value::array({
        Value::dictionary({{"playerid", "00:04:20:00:00:01"}, {"name", "Kitchen"}, {"must_register", 1}}),
        Value::dictionary({{"playerid", "00:04:20:00:00:02"}, {"name", "Den"}, {"must_register", "yes"}}),
    });
    live->updateServerCallback(playersStatus(players));
    EXPECT_EQ(windows.presented.size(), 1u);
    EXPECT_TRUE(sn->didStartSetup());
    // The status is then handled as any server's.
    EXPECT_EQ(live->numplayers(), 2);
    // The same status again: didStartSetup is already set, so the check does not open the window a
    // second time.
    live->updateServerCallback(playersStatus(players));
    EXPECT_EQ(windows.presented.size(), 1u);
}

TEST_F(SqueezeNetworkTest, OnlyAPlayerThatMustRegisterWhileTheServiceIsCurrentCounts) {
    auto live = HVSqueezeNetwork::init();
    HVSqueezeNetwork* sn = service(live);
    Value mustRegister = Value::array(
        {Value::dictionary({{"playerid", "00:04:20:00:00:01"}, {"name", "Kitchen"}, {"must_register", 1}})});

    // This status would open the window, but the service is not the current server yet. It must
    // not be remembered either, as the expectations after the loop show.
    live->updateServerCallback(playersStatus(mustRegister));  // not current
    // In order: the flag is null, the flag is absent, the player is a string, the player list is a
    // dictionary, the status itself is a list, and no status at all. None of them may open the
    // window or stop the callback.
    const Value ignored[] = {
        playersStatus(Value::array({Value::dictionary(
            {{"playerid", "00:04:20:00:00:01"}, {"name", "Kitchen"}, {"must_register", Value::null()}})})),
        playersStatus(Value::array({Value::dictionary({{"playerid", "00:04:20:00:00:01"}, {"name", "Kitchen"}})})),
        playersStatus(Value::array({"must_register"})),
        Value::dictionary({{"players_loop", Value::dictionary({{"must_register", 1}})}}),
        Value::array({Value::dictionary({{"must_register", 1}})}),
        Value(),
    };
    HVServer::setCurrentServer(live.get());
    for (const Value& status : ignored) live->updateServerCallback(status);
    EXPECT_TRUE(windows.made.empty());
    EXPECT_FALSE(sn->didStartSetup());

    // The status that was ignored at the start now counts. The only difference is that the service
    // has become current, so the earlier statuses did not use up the one automatic window.
    live->updateServerCallback(playersStatus(mustRegister));
    EXPECT_EQ(windows.made.size(), 1u);
    EXPECT_TRUE(sn->didStartSetup());
}

// ---- against the account service on loopback ----

class SqueezeNetworkServiceTest : public SqueezeNetworkTest {
protected:
    void SetUp() override {
        // The base fixture saves the real sites and installs its own. It has to run first, because
        // the live site is replaced once more below and the saved value must be the original one.
        SqueezeNetworkTest::SetUp();
        ASSERT_TRUE(fake.start());
        // The port is known only after the fake has started, so the domain text is built here and
        // not in the base fixture.
        std::string domain = "127.0.0.1:" + std::to_string(fake.port());
        HVSqueezeNetwork::setLiveSite({"127.0.0.1", fake.port(), domain, "localhost"});
    }
    void TearDown() override {
        // The servers and their connections are taken down while the fake still runs; only then is
        // it stopped.
        SqueezeNetworkTest::TearDown();
        fake.stop();
    }

    // The service, current and subscribed on its streaming connection.
    std::shared_ptr<HVServer> connectedService() {
        auto live = HVSqueezeNetwork::init();
        HVServer::setCurrentServer(live.get());
        // Requests go out over the streaming connection, so a test may send only once the stream
        // has reached state 5.
        bool subscribed = runUntil([&] { return live->notificationStream()->sState() == 5; });
        EXPECT_TRUE(subscribed);
        // Null on failure lets the caller's ASSERT_TRUE end the test, instead of leaving it to
        // wait for answers on a dead connection.
        return subscribed ? live : nullptr;
    }

    // An account query as the list loader sends it: its parameters signed by
    // the server, then each turned into a "name:value" word.
    int sendAccountQuery(HVServer& server, Value params, const std::function<void(Value&)>& afterSigning = {}) {
        // params is a copy of the caller's value, so the added signature stays within this call.
        server.signParams(params);
        // Runs between signing and sending, the one moment at which a change makes the signature
        // disagree with the words that arrive.
        if (afterSigning) afterSigning(params);
        Value query = Value::dictionary({{"cmd", Value::array({"register", "service:SN"})}, {"params", params}});
        // The result is the request's number, which is above 0 when the request was accepted for
        // sending. Answers and errors arrive later at the recorder.
        return server.requestCometCMD(query, nullptr, &recorder, recorder.messageSelector(),
                                      recorder.feedbackSelector(), recorder.errorSelector());
    }

    FakeAccountService fake;
    RequestRecorder recorder;
};

TEST_F(SqueezeNetworkServiceTest, SignedAccountRequestsPassTheServicesCheck) {
    auto live = connectedService();
    ASSERT_TRUE(live);
    // The values hold a letter outside ASCII, a space and a colon. The colon matters because
    // parameters travel as "name:value": password:p w:x must be split at its first colon only.
    ASSERT_GT(sendAccountQuery(*live, Value::dictionary({{"email", "jörg@example.de"}, {"password", "p w:x"}})), 0);
    ASSERT_TRUE(fake.waitForAccountRequests(1));
    FakeAccountRequest request = fake.accountRequests()[0];
    EXPECT_TRUE(request.signatureValid) << request.words.description();
    EXPECT_EQ(request.email, "jörg@example.de");
    EXPECT_EQ(request.password, "p w:x");
    EXPECT_EQ(request.clientId, FakeAccountService::ClientId);
    ASSERT_TRUE(runUntil([&] { return !recorder.messages.empty(); }));
    EXPECT_EQ(recorder.messages[0]["data"]["item_loop"].objectAtIndex(0)["text"].stringValue(),
              "This device is registered.");
    EXPECT_TRUE(recorder.errors.empty());
}

TEST_F(SqueezeNetworkServiceTest, TheServiceRefusesWhatWasChangedAfterSigning) {
    auto live = connectedService();
    ASSERT_TRUE(live);
    // The signature is made for hunter2, but hunter3 is sent, so the fake computes another
    // signature than the one it receives.
    sendAccountQuery(*live, Value::dictionary({{"email", "user@example.com"}, {"password", "hunter2"}}),
                     [](Value& params) { params.setObject("hunter3", "password"); });
    ASSERT_TRUE(fake.waitForAccountRequests(1));
    EXPECT_FALSE(fake.accountRequests()[0].signatureValid);
    ASSERT_TRUE(runUntil([&] { return !recorder.errors.empty(); }));
    // rfind with position 0 matches only at the start of the text, so this checks for the [SERVER]
    // prefix that marks the error as the server's answer.
    EXPECT_EQ(recorder.errors[0].rfind("[SERVER]", 0), 0u) << recorder.errors[0];
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(SqueezeNetworkServiceTest, AStatusNamingPlayersThatMustRegisterOpensTheWindowOnce) {
    // Both players are known before the client connects, so the first status after the
    // subscription already names two that must register.
    fake.addPlayer("00:04:20:00:00:01", "Kitchen", true);
    fake.addPlayer("00:04:20:00:00:02", "Den", true);
    auto live = connectedService();
    ASSERT_TRUE(live);
    ASSERT_TRUE(runUntil([&] { return !windows.presented.empty(); }));
    EXPECT_TRUE(service(live)->didStartSetup());

    fake.addPlayer("00:04:20:00:00:03", "Attic", true);  // pushed to the subscription
    // Waiting for the count of 3 proves that the pushed status was handled. Without it the check
    // for a single window could pass before the status had arrived.
    ASSERT_TRUE(runUntil([&] { return live->numplayers() == 3; }));
    EXPECT_EQ(windows.presented.size(), 1u);
}

}  // namespace
}  // namespace hv
