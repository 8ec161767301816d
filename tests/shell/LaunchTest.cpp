/*
 * Runs a real app launch on a clock the tests advance themselves, and checks the steps taken, the
 * screens shown and the state stored. The delegate under test writes its steps and server probes
 * into a locked log, because some of them run on background threads. A test first puts its stored
 * state in place, then launches, then lets the threads and the main loop finish before it counts
 * log entries. Later tests drive the search bar through taps and typing, and the final one checks
 * the choice of servers to probe as a plain function, without a launch.
 */
#include <mutex>

#include "Classes/app/Hovra4iPadAppDelegate.h"
#include "Classes/browse/BVNewMusicPad.h"
#include "Classes/tutorials/HVHPadMain.h"
#include "Classes/tutorials/Tutorials.h"
#include "Classes/app/HovraMenuItems.h"
#include "Classes/app/HovraScript.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "Classes/views/HVUISplitMenuMenuController.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/SearchBar.h"
#include "Platform/UI/SharedApplication.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewControllerRegistry.h"
#include "Platform/UI/ViewDriver.h"
#include "Platform/UI/Window.h"
#include "StandInSearchScreens.h"
#include "tests/server/ServerTestSupport.h"

namespace hv {
namespace {

// The delegate with its steps and probes written into a log instead of
// reaching servers.
class LoggingDelegate : public Hovra4iPadAppDelegate {
public:
    // The wait has to happen in this destructor: once its body ends, mutex_ and calls_ are
    // destroyed and virtual calls no longer reach these overrides, so a thread still probing would
    // log into dead members.
    ~LoggingDelegate() override { waitForThreads(); }
    // The entry is written before the real work starts, so the log holds the order in which steps
    // begin, and a step called from within this one is listed after it.
    bool reloadAppData() override {
        log("reloadAppData");
        return Hovra4iPadAppDelegate::reloadAppData();
    }
    void getPreferences() override {
        log("getPreferences");
        Hovra4iPadAppDelegate::getPreferences();
    }
    // Overrides that only log replace the real step entirely: a test can see that the step was
    // asked for, but none of its effects take place.
    void parseTXT2GlobalDict4CurrentLanguage() override { log("parseStrings"); }
    void makeMainMenu(const std::string& tab) override { log("makeMainMenu " + tab); }
    void addDiscovery() override { log("addDiscovery"); }
    void presentMainTutorial() override {
        log("tutorial");
        Hovra4iPadAppDelegate::presentMainTutorial();
    }
    void restoreLastServer(const std::string& url) override { log("restore " + url); }
    // The address is logged exactly as received, so tests can tell which spelling of a host was
    // chosen.
    std::string reachSCThread(const std::string& url) override {
        log("probe " + url);
        return {};
    }
    void reachSNThread() override { log("probe account service"); }

    void log(const std::string& call) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(call);
    }
    // Hands out a copy made under the lock, so a test can walk it while launch threads go on
    // appending.
    std::vector<std::string> calls() {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    // Matches the whole entry, argument and letter case included: "probe Music.Local" and "probe
    // music.local" are counted apart.
    size_t count(const std::string& call) {
        auto all = calls();
        return size_t(std::count(all.begin(), all.end(), call));
    }

private:
    // Guards calls_, which launch threads and the test's own thread both use.
    std::mutex mutex_;
    std::vector<std::string> calls_;
};

class LaunchTest : public ServerTest {
protected:
    // The order matters: threads end first, then transitions run out, and only then is the
    // delegate released. The null check covers a test that ended before launch().
    void TearDown() override {
        if (delegate) delegate->waitForThreads();
        // Transitions still under way end while the window exists: the
        // process's animator, its timer dropped with the loop's at the end,
        // would stay busy into the next test.
        advance(1.0, 0.1);
        delegate.reset();
        // The idle timer and proximity settings belong to process-wide objects, and a launch with
        // "preventSleep" or "useProximitySensing" turns them on, so they are put back for the next
        // test.
        SharedApplication::shared().setIdleTimerDisabled(false);
        Device::currentDevice().setProximityMonitoringEnabled(false);
        ViewControllerRegistry::resetForTesting();
        ServerTest::TearDown();
    }
    // State the launch reads must be stored before this call. A failed ASSERT here leaves only
    // this helper, not the calling test.
    void launch() {
        delegate = std::make_shared<LoggingDelegate>();
        ASSERT_TRUE(delegate->didFinishLaunching());
    }
    // The preferences thread ends, the stored servers' probes start on the
    // main loop, and they end too.
    void settleThreads() {
        delegate->waitForThreads();
        advance(0.01, 0.01);
        delegate->waitForThreads();
    }

    // Null until launch() creates it.
    std::shared_ptr<LoggingDelegate> delegate;
};

TEST_F(LaunchTest, TheFirstStartRunsInOrderShowsTheSplashAndTheTutorialWaitsForIt) {
    launch();
    auto calls = delegate->calls();
    // Guards the begin() + 2 below. Only the first two entries are compared by position; later
    // ones are checked by count.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 2),
              (std::vector<std::string>{"reloadAppData", "getPreferences"}));
    EXPECT_EQ(SharedApplication::shared().statusBarStyle(), StatusBarStyle::BlackTranslucent);
    EXPECT_EQ(delegate->count("parseStrings"), 1u);
    EXPECT_TRUE(delegate->window().isKeyWindow());
    EXPECT_TRUE(delegate->tabBarController().view().window());
    EXPECT_FALSE(Device::currentDevice().isProximityMonitoringEnabled());

    auto splash = delegate->tabBarController().modalViewController();
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->modalPresentationStyle(), ModalPresentationStyle::FormSheet);
    // The launch has recorded the version by now. Tests that store "1.0" under this key beforehand
    // count as later starts and get no splash.
    EXPECT_EQ(HovraAppAppDelegate::getAppStateForKey("lastStartupVersion").stringValue(), "1.0");
    EXPECT_FALSE(HovraAppAppDelegate::getAppStateForKey("HovraRatingQuestion").isDictionary());

    settleThreads();
    EXPECT_EQ(delegate->count("makeMainMenu settings"), 1u);
    EXPECT_EQ(delegate->count("addDiscovery"), 1u);
    advance(1.2, 0.1);
    EXPECT_EQ(delegate->count("tutorial"), 0u);
    // Checks how the tutorial waits, not just that it does: a repeating check every second or less
    // would leave a deadline within 1.0 of now and fail here.
    EXPECT_GT(RunLoop::main().nextTimerDeadline() - clock->now(), 1.0) << "the tutorial waits without a timer";
    // The driver is given a way to advance the clock, so time can pass during its taps.
    ViewDriver driver(delegate->window(), [this](TimeInterval t) { advance(t, 0.1); });
    View* close = driver.findByText("Thank You!");
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(driver.tap(*close)) << driver.problem();
    EXPECT_FALSE(delegate->tabBarController().modalViewController());
    // The splash is gone right after the tap, but the tutorial gets half a second of clock time to
    // follow it.
    advance(0.5, 0.1);
    EXPECT_EQ(delegate->count("tutorial"), 1u);

    // The tutorial marks itself shown, and goes with Skip Help.
    auto tutorial = delegate->tabBarController().modalViewController();
    ASSERT_TRUE(std::dynamic_pointer_cast<HVHPadMain>(tutorial));
    EXPECT_EQ(tutorial->modalPresentationStyle(), ModalPresentationStyle::FormSheet);
    EXPECT_TRUE(Tutorials::wasShown(Tutorial::MainScreen));
    View* skip = driver.findByText("Skip Help");
    ASSERT_NE(skip, nullptr);
    ASSERT_TRUE(driver.tap(*skip)) << driver.problem();
    EXPECT_FALSE(delegate->tabBarController().modalViewController());
    // Asking again must not present it again, since it is now marked as shown; the count would
    // otherwise be 2.
    delegate->showSplashHelp();
    EXPECT_EQ(delegate->count("tutorial"), 1u);
}

// A later start asks for no rating, however many starts came before: the
// program is in no store where the user could rate it.
TEST_F(LaunchTest, ALaterStartAsksNoRatingOpensTheStoredTabAndKeepsSleepAway) {
    HovraAppAppDelegate::addAppState("1.0", "lastStartupVersion");
    HovraAppAppDelegate::addAppState("albums", "openTab");
    HovraAppAppDelegate::addAppState(Value::boolean(true), "preventSleep");
    HovraAppAppDelegate::addAppState(Value::boolean(true), "useProximitySensing");
    // Marks the main tutorial as already shown, which is why its count stays 0 below.
    HovraAppAppDelegate::addAppState("1.0", HVHPadMain::kHelpKey);
    // Fourteen starts of this version counted by a build that asked.
    const Value counted =
        Value::dictionary({{"lastStartVersion", HovraAppAppDelegate::bundleVersion()}, {"startCount", 14}});
    HovraAppAppDelegate::addAppState(counted, "HovraRatingQuestion");
    launch();
    EXPECT_FALSE(delegate->tabBarController().modalViewController());
    EXPECT_TRUE(SharedApplication::shared().isIdleTimerDisabled());
    EXPECT_TRUE(Device::currentDevice().isProximityMonitoringEnabled());
    EXPECT_EQ(ViewDriver(delegate->window(), [](TimeInterval) {}).findByLabel("Rate it!"), nullptr);
    // Compares the whole dictionary, so a launch that raised startCount from 14 to 15 would fail
    // as well as one that removed the entry.
    EXPECT_EQ(HovraAppAppDelegate::getAppStateForKey("HovraRatingQuestion"), counted);
    settleThreads();
    advance(1, 0.1);
    EXPECT_EQ(delegate->count("makeMainMenu albums"), 1u);
    EXPECT_EQ(delegate->count("tutorial"), 0u);
}

// Going to the background or ending stores the selected tab for the next
// start; coming back refills the new-music menus.
TEST_F(LaunchTest, TheSelectedTabIsStoredAtTheBackgroundAndNewMusicRefillsOnReturn) {
    Registration ownEntries = HovraMenuItems::installAsMenuItemsHook();
    auto newMusic = std::make_shared<BVNewMusicPad>("", Value());
    launch();
    // The application gets a raw pointer, so it is cleared at the end of the test, before TearDown
    // releases the delegate.
    SharedApplication::shared().setDelegate(delegate.get());
    // The delegate's own makeMainMenu only logs here, so the real tabs are built directly; without
    // them there would be no tab to select or store.
    delegate->mainMenuTabs().makeMainMenu("settings");
    ASSERT_EQ(delegate->tabBarController().viewControllers().size(), 2u);  // Extras, Settings
    delegate->tabBarController().setSelectedIndex(1);
    SharedApplication::shared().enterBackground();
    EXPECT_EQ(HovraAppAppDelegate::getAppStateForKey("openTab").stringValue(), "settings");
    EXPECT_FALSE(newMusic->list());
    SharedApplication::shared().enterForeground();
    EXPECT_TRUE(newMusic->list());
    // Selecting the other tab makes the second check meaningful: "settings" left over from the
    // background step would not pass as the value stored on termination.
    delegate->tabBarController().setSelectedIndex(0);
    SharedApplication::shared().terminate();
    EXPECT_EQ(HovraAppAppDelegate::getAppStateForKey("openTab").stringValue(), "extras");
    SharedApplication::shared().setDelegate(nullptr);
}

// The restore step is only logged, so no server is ever found; the stored URL must still be there
// after the launch has settled.
TEST_F(LaunchTest, TheLastServerIsLookedForAndStaysStoredWhenItIsNotFound) {
    HovraAppAppDelegate::addAppState("1.0", "lastStartupVersion");
    HovraAppAppDelegate::addAppState("http://192.0.2.7:9000", "server_URL");
    launch();
    settleThreads();
    EXPECT_EQ(delegate->count("restore http://192.0.2.7:9000"), 1u);
    EXPECT_EQ(delegate->count("probe account service"), 1u);
    EXPECT_EQ(HovraAppAppDelegate::getAppStateForKey("server_URL").stringValue(), "http://192.0.2.7:9000");
}

TEST_F(LaunchTest, EachServerIsProbedOnceAtLaunch) {
    HovraAppAppDelegate::addAppState("1.0", "lastStartupVersion");
    HovraAppAppDelegate::addAppState(Value::array({"Music.Local"}), "additionalServers");
    HovraAppAppDelegate::addAppState(
        Value::array({Value::dictionary({{"URL", "http://music.local:9000/"}, {"useWOL", 0x100}}),
                      Value::dictionary({{"URL", "http://den:9000"}, {"useWOL", 0x110}})}),
        "serverconfigs");
    launch();
    settleThreads();
    EXPECT_EQ(delegate->count("probe Music.Local"), 1u);
    EXPECT_EQ(delegate->count("probe den"), 1u);
    EXPECT_EQ(delegate->count("probe music.local"), 0u);
}

// The registry belongs to the main thread, which may add servers while the
// launch decides which stored servers to probe; the launch reads it there
// (a read from its own thread could walk the registry while it grows).
TEST_F(LaunchTest, ServersJoiningWhileTheLaunchProbesLeaveEachStoredServerProbedOnce) {
    HovraAppAppDelegate::addAppState("1.0", "lastStartupVersion");
    Value stored = Value::array();
    for (int index = 0; index < 200; ++index) stored.addObject("stored" + std::to_string(index) + ".local");
    HovraAppAppDelegate::addAppState(stored, "additionalServers");
    launch();
    for (int index = 0; index < 200; ++index) {
        HVServer::initWithURLString("http://joining" + std::to_string(index) + ".local:9000");
        // One of the stored servers joins the registry halfway through. This happens before
        // settleThreads() runs the main loop, so the launch finds it known when it chooses what to
        // probe.
        if (index == 100) HVServer::initWithURLString("http://stored150.local:9000");
    }
    settleThreads();
    EXPECT_EQ(delegate->count("probe stored0.local"), 1u);
    EXPECT_EQ(delegate->count("probe stored199.local"), 1u);
    EXPECT_EQ(delegate->count("probe stored150.local"), 0u) << "a server known by then is not probed";
    // 200 joining servers plus stored150 make 201; the stored servers that were merely probed are
    // not added to the registry.
    EXPECT_EQ(HVServer::allServers().size(), 201u);
}

// A later start without a server: the search is local, the bar stands
// above the menu column, and typing into it goes where the launch chose.
class SearchBarLaunchTest : public LaunchTest {
protected:
    // Both keys are stored ahead of launch() so that neither the splash nor the tutorial covers
    // the bar.
    void SetUp() override {
        LaunchTest::SetUp();
        HovraAppAppDelegate::addAppState("1.0", "lastStartupVersion");
        HovraAppAppDelegate::addAppState("1.0", HVHPadMain::kHelpKey);
    }
    // Taps the bar and types; false when the driver could not.
    bool typeIntoTheBar(ViewDriver& driver, const std::string& text) {
        View* bar = driver.findByLabel("Search");
        return bar && driver.tap(*bar) && driver.typeText(text);
    }
};

TEST_F(SearchBarLaunchTest, TheBarAndItsButtonStandAboveTheMenuColumnAndTypeIntoTheLocalSearch) {
    // Registration has to come before launch(), which picks up the search screens; without it both
    // stay null, as the last test of this fixture shows.
    registerStandInSearchScreens();
    launch();
    SearchBar& bar = *delegate->searchBar();
    ASSERT_EQ(bar.window(), &delegate->window());
    // Both areas are converted with nullptr as the target, which puts them in the same coordinates
    // and makes them comparable.
    Rect barArea = bar.convertRectTo(bar.bounds(), nullptr);
    HVUISplitMenuMenuController& column = delegate->tabBarController().menuController();
    Rect columnArea = column.view().convertRectTo(column.view().bounds(), nullptr);
    EXPECT_EQ(barArea.origin.x, columnArea.origin.x);
    // The bar may reach at most one unit into the column.
    EXPECT_LE(barArea.origin.y + barArea.size.height, columnArea.origin.y + 1);
    EXPECT_LE(barArea.size.width, HVUINoTabBarController::kMenuWidth);

    ViewDriver driver(delegate->window(), [this](TimeInterval t) { advance(t, 0.1); });
    ASSERT_TRUE(typeIntoTheBar(driver, "Peer")) << driver.problem();
    // Stops the test before the null pointers would be dereferenced below.
    ASSERT_TRUE(standIn(delegate->standardSearchVC()) && standIn(delegate->globalSearchVC()));
    EXPECT_EQ(standIn(delegate->standardSearchVC())->typed, std::vector<std::string>{"Peer"});
    EXPECT_TRUE(standIn(delegate->globalSearchVC())->typed.empty());

    // The button beside it is the toggle: without a server it stores the
    // global mode and the search stays local.
    View* global = driver.findByLabel("Global");
    ASSERT_NE(global, nullptr);
    ASSERT_TRUE(driver.tap(*global)) << driver.problem();
    EXPECT_EQ(HovraAppAppDelegate::getAppStateForKey("HovraSearchMode").stringValue(), "global");
    EXPECT_EQ(delegate->globalSearchButton()->style(), BarButtonItemStyle::Bordered);
}

// A script types into the main window's bar as a person does: the tap
// begins editing, each character is a change, return is the Search key and
// clear empties the field at once, as its clear button does.
TEST_F(SearchBarLaunchTest, AScriptsTapTypingReturnAndClearReachTheSearchScreenInOrder) {
    registerStandInSearchScreens();
    launch();
    HovraScript script(delegate->window(), {"tap \"Search\"", "type \"b\"", "type \"e\"", "return", "clear"}, stdout);
    bool finished = false;
    script.whenFinished([&] { finished = true; });
    // Capturing starts before the run, so whatever the script reports on stderr makes the
    // comparison below fail.
    testing::internal::CaptureStderr();
    script.run();
    // Each round advances the clock by 0.1, because the script makes progress only while the loop
    // runs.
    ASSERT_TRUE(runUntil([&] {
        advance(0.1, 0.1);
        return finished;
    }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(standIn(delegate->standardSearchVC()), nullptr);
    // Each change carries the full text of the field, not the new character: typing "b" then "e"
    // gives "text b" and "text be", and clearing gives "text " with nothing after it.
    EXPECT_EQ(standIn(delegate->standardSearchVC())->heard,
              (std::vector<std::string>{"began", "text b", "text be", "search", "text "}));
    EXPECT_EQ(delegate->searchBar()->text(), "");
}

// No screens are registered, so the bar's weak delegate is expired. The field still takes the
// text, and return opens nothing.
TEST_F(SearchBarLaunchTest, WithoutSearchScreensTypingIntoTheBarTellsNobody) {
    launch();
    EXPECT_EQ(delegate->standardSearchVC(), nullptr);
    EXPECT_EQ(delegate->globalSearchVC(), nullptr);
    ViewDriver driver(delegate->window(), [this](TimeInterval t) { advance(t, 0.1); });
    ASSERT_TRUE(typeIntoTheBar(driver, "Peer")) << driver.problem();
    EXPECT_EQ(delegate->searchBar()->text(), "Peer");
    EXPECT_TRUE(delegate->searchBar()->delegate().expired());
    ASSERT_TRUE(driver.typeText("\n")) << driver.problem();
    EXPECT_FALSE(delegate->tabBarController().modalViewController());
}

// One row of the table: the inputs of serversToProbe and the addresses expected back, in order.
// The name is printed when a row fails.
struct ProbeCase {
    const char* name;
    // False for the first run. A configured server to be woken is probed then even if known, but
    // skipped when known on a later run; a known hand-added one is skipped on the first run
    // already.
    bool again;
    Value additional;
    Value configs;
    std::vector<std::string> known;
    std::vector<std::string> probes;
};

TEST(ServersToProbeTest, OneProbePerServerAndNoneForWhatNeedsNoWaking) {
    // The configured URL comes back as "den": scheme, port, slash and capital are dropped. A
    // hand-added "a:9000" is returned unchanged.
    const Value wol = Value::dictionary({{"URL", "http://Den:9000/"}, {"useWOL", 0x100}});
    const ProbeCase cases[] = {
        {"hand-added and unknown", false, Value::array({"a:9000", "b"}), Value(), {"b"}, {"a:9000"}},
        {"woken and hand-added", false, Value::array({"den"}), Value::array({wol}), {}, {"den"}},
        {"woken only", false, Value(), Value::array({wol}), {}, {"den"}},
        {"known, first run", false, Value(), Value::array({wol}), {"den"}, {"den"}},
        {"known, again", true, Value(), Value::array({wol}), {"den"}, {}},
        {"no wake bit", false, Value(),
         Value::array({Value::dictionary({{"URL", "x"}, {"useWOL", 0x10}}), Value::dictionary({{"URL", "y"}})}), {}, {}},
        {"not dictionaries", false, Value::dictionary(), Value::array({"den", 0x100}), {}, {}},
        {"twice configured", false, Value(), Value::array({wol, wol}), {}, {"den"}},
        {"woken without an address", false, Value(), Value::array({Value::dictionary({{"useWOL", 0x100}})}), {}, {}},
    };
    for (const ProbeCase& c : cases) {
        // Stands in for the registry with an exact string match, so each row sets its own known
        // servers and no HVServer is created.
        auto known = [&](const std::string& url) {
            return std::find(c.known.begin(), c.known.end(), url) != c.known.end();
        };
        EXPECT_EQ(Hovra4iPadAppDelegate::serversToProbe(c.again, c.additional, c.configs, known), c.probes) << c.name;
    }
}

}  // namespace
}  // namespace hv
