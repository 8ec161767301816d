#include "Hovra4iPadAppDelegate.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "Classes/Facebook/HVFacebook.h"
#include "Classes/Twitter/LocalTwitterStorageDelegate.h"
#include "Classes/Twitter/LocalTwitterUIDelegate.h"
#include "Classes/Twitter/TwitterManager.h"
#include "Classes/help/HVSplashHelp.h"
#include "Classes/localplayer/SqueezeController.h"
#include "Classes/library/HVMenu.h"
#include "Classes/nowplaying/HVNowPlayingPad.h"
#include "Classes/server/HVServerDiscoverer.h"
#include "Classes/server/HVSqueezeNetwork.h"
#include "Classes/server/HVUDAP.h"
#include "Classes/tablescreen/MPRootIpad.h"
#include "Classes/appstate/AppState.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "Classes/views/HovraColors.h"
#include "Classes/tutorials/Tutorials.h"
#include "HVUIPassword.h"
#include "LaunchInterfaceFiles.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DeferredRelease.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Net/URLCredentialStorage.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/InterfaceFile.h"
#include "Platform/UI/Label.h"
#include "Classes/browse/BVNewMusicPad.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/SearchBar.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/ViewControllerRegistry.h"
#include "Platform/UI/Window.h"

namespace hv {

namespace {

constexpr int kWakeOnLAN = 0x100;
constexpr TimeInterval kPasswordDelay = 0.5;
constexpr TimeInterval kSplashHelpDelay = 0.2;
constexpr TimeInterval kSplashHelpRetry = 0.5;
constexpr int kSearchTabTag = 1;
// The program's consumer at the Twitter service.
constexpr const char* kTwitterConsumerKey = "Qw7TzR2kLp9XvN4bHd";
constexpr const char* kTwitterConsumerSecret = "Vb3nK8sLq2Wd7FhJ5tRz9XcP4mG6yHa1eUo0iNkTr5E";
const Color kSearchNavigationTint = Color::rgb255(145, 181, 225);

Value stateString(const char* key) {
    Value value = AppState::get(key);
    return value.isString() ? value : Value();
}

// Empty where no text is stored (a missing value's description would read "(null)").
std::string stateText(const char* key) {
    Value value = stateString(key);
    return value.isString() ? value.stringValue() : std::string();
}

bool stateFlag(const char* key) { return AppState::get(key).boolValue(); }

std::shared_ptr<NavigationController> searchNavigation(const std::shared_ptr<ViewController>& screen,
                                                       const std::string& title) {
    auto navigation = std::make_shared<NavigationController>(screen);
    navigation->tabBarItem() = TabBarItem{title, nullptr, kSearchTabTag};
    navigation->navigationBar().setTintColor(kSearchNavigationTint);
    return navigation;
}

}  // namespace

Hovra4iPadAppDelegate::Hovra4iPadAppDelegate()
    : makeMainMenuSoon_([this] { makeMainMenu(openTab_); }),
      splashHelpTimer_([this] { showSplashHelp(); }),
      showPasswordTimer_([this] { doShowPwdController(); }),
      storedServersProbe_([this] { probeStoredServers(); }),
      linkOpener_([this](const std::shared_ptr<ViewController>& menu) { showContextMenu(menu); }),
      globalSearchButton_(std::make_shared<BarButtonItem>("Global", BarButtonItemStyle::Bordered, this,
                                                          [this](BarButtonItem&) { toggleGlobalSearchButton(); })),
      searchBar_(std::make_shared<SearchBar>(Rect{0, 0, 0, SearchBar::kHeight})),
      sharedScreensInstalled_(SharedScreens::install(&sharedScreens_)),
      forceSuspendTimer_([this] { forceSuspend(); }),
      updateSleepStateTimer_([this] { updateSleepState(); }),
      checkCacheTimer_([this] { checkCache(); }),
      findPlayerTimer_([this] { didAppFindPlayer(); }),
      stopSilenceTimer_([this] { avStartSilentPlayback(false); }),
      resumeTimer_([this] { resumePlayPause(resumingPlayerId_); }),
      activateAudioSoon_([this] { activateAudio(); }) {
    LaunchInterfaceFiles::registerAll();
}

// A background task still held would call back into a freed delegate.
Hovra4iPadAppDelegate::~Hovra4iPadAppDelegate() {
    BackgroundExecution::endTask(bgTaskId_);
    stopThreads();
}

// Where no view covers the window (below the main view, behind a screen
// still coming in) it shows the lists' pale background, never the desktop's black.
Window& Hovra4iPadAppDelegate::window() {
    if (!window_) {
        window_ = std::make_shared<Window>();
        window_->setBackgroundColor(HovraColors::paleBackground());
    }
    return *window_;
}

HVUINoTabBarController& Hovra4iPadAppDelegate::tabBarController() {
    if (!mainViewController_) mainViewController_ = std::make_shared<HVUINoTabBarController>("HovraMainWindow");
    return *mainViewController_;
}

bool Hovra4iPadAppDelegate::didFinishLaunching() {
    SharedApplication::shared().setStatusBarStyle(StatusBarStyle::BlackTranslucent, false);
    reloadAppData();
    getPreferences();
    parseTXT2GlobalDict4CurrentLanguage();
    // Before the first menus: they ask whether Twitter is enabled.
    initTwitter();
    mainMenuTabs();
    window().setRootViewController(tabBarController().shared_from_this());
    initHovraMenuItems(HovraMenuItems::kLaunchMask);
    if (HVServer* current = HVServer::currentServer()) initHovraMenuItems(current->getHovraMenuItems());
    HVMenu::menusMaster();
    initSearchMenus();
    Value openTab = stateString("openTab");
    openTab_ = openTab.isString() ? openTab.stringValue() : "settings";
    makeMainMenuSoon_.schedule();
    menuRegistration_ = HVMenu::menuListeners().registerNotifier(this, ListEventMenuChanged);
    serverRegistration_ = HVServer::registerServerNotifier(this, 0x100);
    failedPlayerMoves_ = tellFailedPlayerMoves();
    setGlobalSearchButton();
    window().makeKeyAndVisible();
    takeRemoteControlEvents();
    // A later start asks for no rating: the program is in no store where
    // the user could rate it.
    if (stateText("lastStartupVersion") != "1.0") {
        presentSplash();
        addAppState("1.0", "lastStartupVersion");
    }
    splashHelpTimer_.schedule(kSplashHelpDelay);
    return true;
}

MainMenuTabs& Hovra4iPadAppDelegate::mainMenuTabs() {
    if (!mainMenuTabs_)
        mainMenuTabs_ = std::make_unique<MainMenuTabs>(tabBarController(), [this] { return NPviewController_; }, false);
    return *mainMenuTabs_;
}

std::string Hovra4iPadAppDelegate::openOwnTab(const std::string& menuId) {
    return mainMenuTabs().openEntry(menuId);
}

void Hovra4iPadAppDelegate::initTwitter() {
    twitterStorage_ = std::make_shared<LocalTwitterStorageDelegate>();
    TwitterManager::setOAuthKey(kTwitterConsumerKey, kTwitterConsumerSecret);
    const std::shared_ptr<TwitterManager>& manager = TwitterManager::getInstance();
    manager->setStorageDelegate(twitterStorage_);
    manager->setUiDelegate(LocalTwitterUIDelegate::getInstance());
}

void Hovra4iPadAppDelegate::detachTwitter() {
    const std::shared_ptr<TwitterManager>& manager = TwitterManager::getInstance();
    manager->setStorageDelegate({});
    manager->setUiDelegate({});
    twitterStorage_.reset();
}

bool Hovra4iPadAppDelegate::handleOpenURL(const std::string& url) {
    if (url.starts_with(HVFacebook::HovraAppUrl())) return HVFacebook::sharedInstance()->handleOpenURL(url);
    return linkOpener_.handleOpenURL(url);
}

void Hovra4iPadAppDelegate::presentSplash() {
    auto splash = std::make_shared<HVSplashHelp>();
    splash->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    tabBarController().presentModalViewController(splash, true);
}

void Hovra4iPadAppDelegate::showSplashHelp() {
    splashSheetWait_.reset();
    if (Tutorials::wasShown(Tutorial::MainScreen)) return;
    if (tabBarController().modalViewController()) {
        splashSheetWait_ = retryWhenSheetGone(splashHelpTimer_, kSplashHelpRetry);
        return;
    }
    presentMainTutorial();
}

Registration Hovra4iPadAppDelegate::retryWhenSheetGone(TimerEvent& retry, TimeInterval delay) {
    return NotificationCenter::defaultCenter().addObserver(
        this, ViewController::kModalDismissedNotification, &tabBarController(),
        [&retry, delay](const Notification&) { retry.schedule(delay); });
}

void Hovra4iPadAppDelegate::presentMainTutorial() {
    Tutorials::present(Tutorial::MainScreen, tabBarController());
}

void Hovra4iPadAppDelegate::makeMainMenu(const std::string& openTab) {
    mainMenuTabs().makeStartMenu(openTab);
}

void Hovra4iPadAppDelegate::announceMenuChanged(const Value& nodes) {
    setGlobalSearchButton();
    mainMenuTabs().announceMenuChanged(nodes);
}

void Hovra4iPadAppDelegate::getPreferences() {
    startPrefsThread(false);
    if (stateFlag("preventSleep")) SharedApplication::shared().setIdleTimerDisabled(true);
    if (stateFlag("useProximitySensing")) Device::currentDevice().setProximityMonitoringEnabled(true);
}

// The server registry belongs to the main thread: what the preferences
// thread needs of it is read here, before and after it runs. The servers
// come once the stored credentials are known: a server's challenge met
// before the keyring has answered would ask for a password it holds. A
// wake while the launch still waits adds nothing: the launch's thread,
// discovery included, is still to come.
void Hovra4iPadAppDelegate::startPrefsThread(bool again) {
    if (credentialsWait_.isHeld()) return;
    credentialsWait_ = URLCredentialStorage::shared().whenReady([this, again] {
        credentialsWait_.reset();
        bool restore = !(again && HVServer::currentServer());
        probeAgain_ = again;
        threads_.start("preferences", [this, again, restore] { getPrefsThread(again, restore); });
    });
}

// The last server is looked for, but its address stays stored until another
// server becomes current (which stores its own): an unreachable server is
// tried again at the next start rather than forgotten.
void Hovra4iPadAppDelegate::getPrefsThread(bool again, bool restore) {
    if (restore) restoreLastServer(stateText("server_URL"));
    if (threads_.ending()) return;
    if (!again || !HVSqueezeNetwork::findSqueezeNetwork()) threads_.start("account probe", [this] { reachSNThread(); });
    storedServersProbe_.schedule();
}

// Once the last server was looked for (and joined the registry when found),
// each other stored server not known yet is probed; at the first run
// discovery starts.
void Hovra4iPadAppDelegate::probeStoredServers() {
    auto known = [](const std::string& url) { return HVServer::findServer(Value(url)) != nullptr; };
    for (const std::string& url : serversToProbe(probeAgain_, getAppStateForKey("additionalServers"),
                                                 getAppStateForKey("serverconfigs"), known)) {
        probeServer(url, {});
    }
    if (!probeAgain_) addDiscovery();
}

void Hovra4iPadAppDelegate::restoreLastServer(const std::string& url) {
    if (HVSqueezeNetwork::isSqueezeNetwork(Value(url))) {
        auto service = HVSqueezeNetwork::reachableSqueezeNetwork();
        RunLoop::performOnMain([service] { HVServer::setCurrentServer(service.get()); }, false);
        return;
    }
    if (!url.empty()) HVServer::reachableServer(url, Value(), true);
}

std::string Hovra4iPadAppDelegate::normalizedForComparison(std::string url) {
    if (url.size() > 1 && url.back() == '/') url.pop_back();
    if (url.size() > 5 && url.ends_with(":9000")) url.resize(url.size() - 5);
    if (url.starts_with("http://")) url.erase(0, 7);
    std::transform(url.begin(), url.end(), url.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return url;
}

std::vector<std::string> Hovra4iPadAppDelegate::serversToProbe(
    bool again, const Value& additionalServers, const Value& serverConfigs,
    const std::function<bool(const std::string&)>& known) {
    std::vector<std::string> probes;
    std::vector<std::string> additional;
    if (additionalServers.isArray()) {
        for (const Value& entry : additionalServers.items()) {
            if (!entry.isString()) continue;
            additional.push_back(normalizedForComparison(entry.stringValue()));
            if (!known(entry.stringValue())) probes.push_back(entry.stringValue());
        }
    }
    if (!serverConfigs.isArray()) return probes;
    for (const Value& config : serverConfigs.items()) {
        if (!config.isDictionary() || !config["URL"].isString() || !(config["useWOL"].intValue() & kWakeOnLAN))
            continue;
        std::string url = normalizedForComparison(config["URL"].stringValue());
        if (url.empty() || std::find(additional.begin(), additional.end(), url) != additional.end()) continue;
        if (std::find(probes.begin(), probes.end(), url) != probes.end()) continue;
        if (again && known(url)) continue;
        probes.push_back(url);
    }
    return probes;
}

std::string Hovra4iPadAppDelegate::reachSCThread(const std::string& url) {
    if (HVSqueezeNetwork::isTestSN(Value(url))) {
        HVSqueezeNetwork::reachableTestSqueezeNetwork();
        return {};
    }
    std::string problem;
    HVServer::reachableServer(url, Value(), false, &problem);
    return problem;
}

void Hovra4iPadAppDelegate::probeServer(const std::string& url, Probed probed) {
    threads_.start("server probe", [this, url, probed = std::move(probed)] {
        std::string problem = reachSCThread(url);
        if (!probed) return;
        if (!problem.empty()) HVLog("Server %s not added: %s", url.c_str(), problem.c_str());
        RunLoop::performOnMain([probed, problem] { probed(problem); }, false);
    });
}

void Hovra4iPadAppDelegate::reachSNThread() { HVSqueezeNetwork::reachableSqueezeNetwork(); }

void Hovra4iPadAppDelegate::addDiscovery() {
    if (!discovery_) discovery_ = std::make_unique<HVServerDiscoverer>();
    HVUDAP::sharedUDAP().callDiscoveryIfSuspended();
}

void Hovra4iPadAppDelegate::stopThreads() { threads_.end(INFINITY); }

void Hovra4iPadAppDelegate::waitForThreads() { threads_.waitForAll(); }

bool Hovra4iPadAppDelegate::endRun(WorkerThreads::Deadline deadline) {
    // Told now, the threads end while the state is stored.
    threads_.beginEnd();
    WorkerThreads::shared().beginEnd();
    SharedApplication::shared().terminate();
    // The player's stream runs on threads of its own: it ends before the rest.
    SqueezeController::sharedSqueezeController().finishStreams();
    HVUDAP::sharedUDAP().suspendUDAP();
    storeAppData();
    // A password typed just before the end is kept, in the file where the
    // keyring has not taken it by then.
    URLCredentialStorage::shared().finish(deadline);
    bool ownEnded = threads_.end(deadline).empty();
    WorkerThreads::shared().end(deadline);
    return ownEnded;
}

PasswordPrompt* Hovra4iPadAppDelegate::showPasswordQuest() {
    if (tabBarController().modalViewController()) return nullptr;
    HVUIPassword& prompt = passwordController();
    if (prompt.isActive()) return nullptr;
    showPasswordTimer_.schedule(kPasswordDelay);
    prompt.setActive(true);
    return &prompt;
}

HVUIPassword& Hovra4iPadAppDelegate::passwordController() {
    if (!passwordController_) {
        passwordController_ = std::make_shared<HVUIPassword>();
        pwdParent_ = std::make_shared<NavigationController>(passwordController_);
        pwdParent_->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    }
    return *passwordController_;
}

// A modal screen that came up since the prompt was handed out keeps it off
// the screen: its challenge is cancelled then, so the prompt does not stay
// active with nobody to answer it.
void Hovra4iPadAppDelegate::doShowPwdController() {
    if (!passwordController_ || !passwordController_->isActive()) return;
    if (tabBarController().modalViewController()) {
        passwordController_->cancel();
        return;
    }
    tabBarController().presentModalViewController(pwdParent_, true);
}

View* Hovra4iPadAppDelegate::spinner() {
    if (spinner_) return spinner_.get();
    ViewController owner("SpinnerPad");  // wires nothing the spinner needs
    spinner_ = InterfaceFile::load("SpinnerPad", owner);
    if (!spinner_) return nullptr;
    if (auto* text = dynamic_cast<Label*>(spinner_->viewWithTag(2)))
        text->setText(globalDictString("LOADING", "Loading..."));
    return spinner_.get();
}

// In the popover wrapper, as every context menu: the menu sizes the popover
// to its rows, and a choice that ends the menu closes it. A menu still
// shown gives way to the new one.
void Hovra4iPadAppDelegate::showContextMenu(const std::shared_ptr<ViewController>& screen) {
    if (popover_) {
        popover_->dismissPopoverAnimated(false);
        DeferredRelease::onMainLoop().keep(std::move(popover_));
    }
    auto wrapper = std::make_shared<MPRootIpad>(screen);
    popover_ = std::make_shared<PopoverController>(wrapper);
    wrapper->setPopoverController(popover_);
    screen->view().setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // The user's dismissal releases it on the next turn, not from inside its
    // own call; a menu that gave way is released already.
    popover_->setDidDismissHandler(this, [this](PopoverController& gone) {
        if (&gone == popover_.get()) DeferredRelease::onMainLoop().keep(std::move(popover_));
    });
    // No tab bar to point at: an empty rectangle at the origin.
    popover_->presentPopoverFromRect({}, window(), PopoverArrowAny, true);
}

void Hovra4iPadAppDelegate::initSearchMenus() {
    std::string title = globalDictString("SEARCH", "Search");
    standardSearchVC_ = ViewControllerRegistry::makeWithRootTitle("BVSearchPad", title, Value());
    globalSearchVC_ = ViewControllerRegistry::makeWithRootTitle("BVGlobalSearchPad", title, Value());
    searchNavigations_.clear();
    for (const auto& screen : {standardSearchVC_, globalSearchVC_}) {
        if (screen) searchNavigations_.push_back(searchNavigation(screen, title));
    }
}

bool Hovra4iPadAppDelegate::useGlobalSearch(const Value& mode, bool accountService, bool canGlobalsearch) {
    std::string text = mode.isString() ? mode.stringValue() : mode.description();
    bool wanted = text != "local" || accountService;
    return wanted && canGlobalsearch;
}

void Hovra4iPadAppDelegate::setGlobalSearchButton() {
    HVServer* server = HVServer::currentServer();
    searchesGlobally_ = useGlobalSearch(getAppStateForKey("HovraSearchMode"),
                                        dynamic_cast<HVSqueezeNetwork*>(server) != nullptr,
                                        server && server->canGlobalsearch());
    globalSearchButton_->setStyle(searchesGlobally_ ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered);
    const std::shared_ptr<ViewController>& screen = searchesGlobally_ ? globalSearchVC_ : standardSearchVC_;
    const std::shared_ptr<ViewController>& other = searchesGlobally_ ? standardSearchVC_ : globalSearchVC_;
    auto taking = std::dynamic_pointer_cast<SearchBarDelegate>(screen);
    std::shared_ptr<SearchBarDelegate> giving = searchBar_->delegate().lock();
    searchBar_->setDelegate(taking);
    if (taking && giving && giving != taking) handSearchOver(*other, *screen, *taking);
}

// The results on the screen are always those of the field's text in the
// mode selected: the search that takes the bar over shows where the one
// it replaces showed, and searches what the bar holds (typed while the
// mode changed under it).
void Hovra4iPadAppDelegate::handSearchOver(const ViewController& from, ViewController& to, SearchBarDelegate& taking) {
    NavigationController* shown = from.navigationController();
    NavigationController* showing = to.navigationController();
    if (shown && showing && tabBarController().shownViewController() == shown)
        tabBarController().setSelectedViewController(showing->shared_from_this());
    taking.searchBarHandedOver(*searchBar_);
}

void Hovra4iPadAppDelegate::toggleGlobalSearchButton() {
    bool globalActive = globalSearchButton_->style() == BarButtonItemStyle::Done;
    addAppState(globalActive ? "local" : "global", "HovraSearchMode");
    setGlobalSearchButton();
}

void Hovra4iPadAppDelegate::willEnterForeground() { BVNewMusicPad::rePopulateMenus(); }

std::shared_ptr<ViewController> Hovra4iPadAppDelegate::getNowPlaying() {
    if (NPviewController_) return NPviewController_;
    NPviewController_ = std::make_shared<HVNowPlayingPad>();
    NPviewController_->setHidesBottomBarWhenPushed(true);
    return NPviewController_;
}

bool Hovra4iPadAppDelegate::npVisible() {
    if (!NPviewController_) return false;
    ViewController* holder = NPviewController_->navigationController();
    if (!holder) holder = tabBarController().selectedViewController();
    auto* navigation = dynamic_cast<NavigationController*>(holder);
    return navigation && navigation->topViewController() == NPviewController_.get();
}

void Hovra4iPadAppDelegate::notifyServerChange(const Notification&) {
    bool wasOnTop = npOnTop_;
    npOnTop_ = npVisible();
    if (!wasOnTop && npOnTop_) HVLog("ServerChange creates NPOnTop Override");
    setGlobalSearchButton();
}

}  // namespace hv
