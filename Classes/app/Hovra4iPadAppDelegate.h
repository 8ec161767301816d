#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/library/ListListener.h"
#include "Classes/server/HVServer.h"
#include "AppSharedScreens.h"
#include "HVLinkOpener.h"
#include "MainMenuTabs.h"
#include "HovraAppAppDelegate.h"
#include "Platform/Audio/AudioPlayer.h"
#include "Platform/Audio/AudioSession.h"
#include "Platform/Foundation/BackgroundExecution.h"
#include "Platform/Foundation/DeferEvent.h"
#include "Platform/Foundation/InjectEvent.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/TimerEvent.h"
#include "Platform/Foundation/WorkerThreads.h"
#include "Platform/UI/SharedApplication.h"

namespace hv {

class HVPlayer;
class HVServerDiscoverer;
class HVUINoTabBarController;
class HVUIPassword;
class LocalTwitterStorageDelegate;
class BarButtonItem;
class NavigationController;
class PopoverController;
class SearchBar;
class SearchBarDelegate;
class View;
class Window;

// The running application delegate: the launch (stored state, preferences,
// the servers known from the last runs probed on their own threads, the
// main window with the tab container, the first-start splash), the shared
// screens it hands out (the password prompt, the loading view), and the
// life cycle: how much keeps running while the application is inactive or
// away (the sleep states), waking, the audio session with its silent sound
// and interruptions. Main thread only, but
// for the preferences and probe threads, which only read string keys and
// probe servers.
class Hovra4iPadAppDelegate : public HovraAppAppDelegate,
                              public ApplicationDelegate,
                              public ServerAnnounce,
                              public ListListener,
                              public AudioSessionDelegate,
                              public AudioPlayerDelegate {
public:
    Hovra4iPadAppDelegate();
    ~Hovra4iPadAppDelegate() override;

    // The launch, in the platform's order; answers true.
    bool didFinishLaunching() override;
    Window& window();
    HVUINoTabBarController& tabBarController();
    // The home menu's tabs on the tab container; the container's delegate.
    MainMenuTabs& mainMenuTabs();

    // The prompt when one can be shown now: nullptr while a modal screen is
    // up or the prompt is on the screen. It is presented 0.5 s later; it
    // counts as active from then until it is answered.
    PasswordPrompt* showPasswordQuest() override;
    HVUIPassword& passwordController();
    void doShowPwdController();
    // The shared "Loading..." view from "SpinnerPad".
    View* spinner();

    // The servers a preferences run probes on threads of their own, in
    // order: the hand-added ones the registry does not know, then the
    // servers configured for Wake-on-LAN that are not among those (nor,
    // again, known). known() tells whether the registry has a server.
    static std::vector<std::string> serversToProbe(bool again, const Value& additionalServers,
                                                   const Value& serverConfigs,
                                                   const std::function<bool(const std::string&)>& known);
    // The comparison form of a server address: one trailing "/", a trailing
    // ":9000" and a leading "http://" dropped, lower-cased.
    static std::string normalizedForComparison(std::string url);
    // The main-screen tutorial, once no modal sheet is up: while one is, it
    // tries again a step after the sheet has gone.
    void showSplashHelp();
    // Waits for the preferences and probe threads of this delegate.
    void waitForThreads();
    // Tells them to start nothing more, then waits for them: at the end,
    // when the main loop no longer answers them.
    void stopThreads();
    // The end of the run, once the main loop has stopped for good (its
    // functions are dropped, and a thread waiting for it is let go): every
    // thread the program started is told at once to stop, or to start
    // nothing more, the state is stored for the next run, and the threads
    // end before the statics go: the local player's streams, then the
    // preferences and probe threads and the program's workers and loader
    // thread (WorkerThreads::shared()), waited for until the deadline, as is
    // the keyring for the credentials it was given (those it has not taken
    // by then are kept in the credentials file). Those still running then
    // are left to the exit, their results going nowhere.
    // False when one of them is the delegate's own: it runs in the delegate,
    // which must then outlive it, to the process's exit.
    [[nodiscard]] bool endRun(WorkerThreads::Deadline deadline);
    // How long the program's end waits for its threads, from the moment the
    // main loop stops: with the stores before and the teardown after, the
    // whole end stays within 1.5 s, whatever a name server is doing.
    static constexpr TimeInterval kThreadsEndWithin = 0.5;

    // Opened links and the pasteboard (after a wake-up) lead to context menus.
    // A Facebook log-in coming back goes to the session; every other URL
    // to the link opener.
    bool handleOpenURL(const std::string& url) override;
    void handlePasteboardURL() { linkOpener_.handlePasteboardURL(); }
    HVLinkOpener& linkOpener() { return linkOpener_; }
    // Shows the screen in a popover over the main screen, until the user dismisses it.
    void showContextMenu(const std::shared_ptr<ViewController>& screen);
    PopoverController* contextMenuPopover() const { return popover_.get(); }

    // The local and the global search screens, made by class name
    // ("BVSearchPad", "BVGlobalSearchPad"), each the root of a navigation
    // controller of its own titled "Search" in the menu column's colours;
    // none for a class no library registered.
    void initSearchMenus();
    const std::shared_ptr<ViewController>& standardSearchVC() const { return standardSearchVC_; }
    const std::shared_ptr<ViewController>& globalSearchVC() const { return globalSearchVC_; }
    // Where the search goes: the global search when "HovraSearchMode" is
    // not "local" or the server is the account service, and the server can
    // search globally; else the local search.
    static bool useGlobalSearch(const Value& mode, bool accountService, bool canGlobalsearch);
    // The button shows the choice and the bar's typing goes to the chosen
    // screen (to none while that screen is not made). A screen that takes
    // the bar from the other searches the bar's text, in front where the
    // other was.
    void setGlobalSearchButton();
    void toggleGlobalSearchButton();
    const std::shared_ptr<BarButtonItem>& globalSearchButton() const { return globalSearchButton_; }
    bool searchesGlobally() const { return searchesGlobally_; }
    // The main screen's search bar, which "HovraMainWindow" puts above the
    // menu column with the button beside it.
    const std::shared_ptr<SearchBar>& searchBar() const { return searchBar_; }

    // The now-playing screen: the one set, else an HVNowPlayingPad
    // ("NPMainWindow") made on first use, kept for the run and hiding the
    // bottom bar when pushed.
    std::shared_ptr<ViewController> getNowPlaying();
    const std::shared_ptr<ViewController>& NPviewController() const { return NPviewController_; }
    void setNPviewController(std::shared_ptr<ViewController> controller) { NPviewController_ = std::move(controller); }
    // Selects the tab of an entry of the home menu; an entry of the tree
    // that is no tab (a node's menu, an own entry's screen made by class
    // name, a server entry's menu) shows alone in the content area. The
    // problem when there is none such, else "".
    std::string openOwnTab(const std::string& menuId);

    // Whether now playing is the top screen; the now-playing views set it.
    bool npOnTop() const { return npOnTop_; }
    void setNpOnTop(bool onTop) { npOnTop_ = onTop; }
    // A new current player keeps now playing on top, else follows what shows.
    void announcePlayerChange() { npOnTop_ = npOnTop_ || npVisible(); }

    void notifyServerChange(const Notification&) override;
    // The search is chosen again, then the tabs follow the tree.
    void announceMenuChanged(const Value& nodes) override;
    // The life cycle. Resigning suspends, keeping the connection when
    // "keepConnection" asks; the background decides again without it and
    // stores what must survive (the selected tab, the catalogue lists, the
    // application data), as ending does. The new music may have changed
    // while away; becoming active wakes.
    void willResignActive() override { suspendApp(true); }
    void didEnterBackground() override;
    void willEnterForeground() override;
    void didBecomeActive() override { wakeApp(); }
    void willTerminate() override;
    void didReceiveMemoryWarning() override;
    void storeTabState() { mainMenuTabs().storeTabState(); }

    // Sleep control: see the sleep states of HovraAppAppDelegate. States 2
    // and 3 are checked again every 59 s while playback goes on, state 1
    // while tasks run; 530 s without playback force the sleep.
    void suspendApp(bool keepConnectionAllowed) override;
    void wakeApp();
    void updateSleepState();
    void forceSuspend();
    void toggleKeepalive(bool on) override;
    void rcWakeMe() override;
    void rcSleepMe() override;
    // After a wake: the artists are refreshed once the current server's
    // stream is connected; the players popover shows when no player is
    // current.
    void checkCache();
    void didAppFindPlayer();
    // The window, first responder from the launch on, hands remote-control
    // events to the now-playing controller.
    void takeRemoteControlEvents();
    BackgroundExecution::TaskIdentifier bgTaskId() const { return bgTaskId_; }
    bool startedBefore() const { return startedBefore_; }

    // The audio session and its silent sound, which keeps it playing while
    // the connection is kept (state 3) or tasks run (state 1).
    void activateAudio();
    void registerAudioSession();
    void avStartSilentPlayback(bool start);
    void playIfNeeded();
    AudioPlayer* silentPlayer() const { return silentPlayer_.get(); }
    // Interruptions pause the playing local player (or, with "pauseOnCall",
    // the current one) and resume it afterwards, trying for 10 s until it
    // is reachable; the player is looked up by its id at each try.
    void beginInterruption() override;
    void endInterruption() override;
    void endInterruptionWithFlags(uint32_t flags) override;
    void resumePlayPause(const std::string& playerId);
    bool interruptedPlayback() const { return interruptedPlayback_; }
    void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) override;
    void audioPlayerDecodeErrorDidOccur(AudioPlayer& player, const Error& error) override;
    void audioPlayerEndInterruption(AudioPlayer& player) override;
    // A server's hand-over of the local player that could not be followed
    // is told in an alert; the server model takes the player back.
    [[nodiscard]] Registration tellFailedPlayerMoves();

protected:
    // The launch's steps that reach beyond the shell, one call each, so
    // their order is one list.
    virtual void getPreferences();
    virtual void makeMainMenu(const std::string& openTab);
    virtual void addDiscovery();
    virtual void presentMainTutorial();
    // The preferences thread (started on the main thread once the stored
    // credentials are known), its body, and the probes of the stored
    // servers (back on the main thread).
    void startPrefsThread(bool again);
    void getPrefsThread(bool again, bool restore);
    void probeStoredServers();
    virtual void restoreLastServer(const std::string& url);
    // Why the server cannot be added; empty once it is.
    virtual std::string reachSCThread(const std::string& url);
    virtual void reachSNThread();
    void probeServer(const std::string& url, Probed probed) override;

private:
    // Schedules the retry a delay after the tab controller's modal sheet
    // has gone; the token ends the wait. A wait, not a poll: nothing wakes
    // the program while the sheet stays up.
    [[nodiscard]] Registration retryWhenSheetGone(TimerEvent& retry, TimeInterval delay);
    void storeForNextRun();
    void handSearchOver(const ViewController& from, ViewController& to, SearchBarDelegate& taking);
    // The sleep check's two recurring steps: checking again in 59 s, and
    // the forced sleep 530 s later unless it is armed already.
    void recheckLater();
    void scheduleRecheck();
    void armSuspendTimeout();
    void cancelSleepChecks();
    // The system music volume goes back to the one recorded, when it moved.
    void restoreStartupVolume();
    void stopDiscovery();
    void backgroundTimeExpired();
    HVPlayer* playerToPauseOnInterruption() const;
    // The local player's HVPlayer plays now.
    static bool localPlayerPlays();
    // The now-playing screen is the top of its navigation stack (or of the
    // selected tab's, when it is in none).
    bool npVisible();
    void presentSplash();
    // Gives the Twitter manager the program's consumer and its delegates.
    void initTwitter();
    // The manager keeps no delegate past the end of the run.
    void detachTwitter();

    std::shared_ptr<Window> window_;
    std::shared_ptr<HVUINoTabBarController> mainViewController_;
    std::unique_ptr<MainMenuTabs> mainMenuTabs_;
    std::shared_ptr<View> spinner_;
    std::shared_ptr<ViewController> NPviewController_;
    bool npOnTop_ = false;
    std::shared_ptr<NavigationController> pwdParent_;
    std::shared_ptr<HVUIPassword> passwordController_;
    std::unique_ptr<HVServerDiscoverer> discovery_;
    std::string openTab_;
    DeferEvent makeMainMenuSoon_;
    TimerEvent splashHelpTimer_;
    Registration splashSheetWait_;
    TimerEvent showPasswordTimer_;
    InjectEvent storedServersProbe_;
    Registration credentialsWait_;
    bool probeAgain_ = false;
    HVLinkOpener linkOpener_;
    std::shared_ptr<PopoverController> popover_;
    std::shared_ptr<BarButtonItem> globalSearchButton_;
    bool searchesGlobally_ = false;
    std::shared_ptr<SearchBar> searchBar_;
    std::shared_ptr<ViewController> standardSearchVC_;
    std::shared_ptr<ViewController> globalSearchVC_;
    std::vector<std::shared_ptr<NavigationController>> searchNavigations_;
    Registration menuRegistration_;
    Registration serverRegistration_;
    AppSharedScreens sharedScreens_{*this};
    Registration sharedScreensInstalled_;
    std::shared_ptr<LocalTwitterStorageDelegate> twitterStorage_;
    // The preferences and probe threads.
    WorkerThreads threads_;

    bool startedBefore_ = false;
    bool timeoutArmed_ = false;
    BackgroundExecution::TaskIdentifier bgTaskId_ = BackgroundExecution::InvalidTask;
    std::unique_ptr<AudioPlayer> silentPlayer_;
    Registration windowRemoteControl_;
    Registration audioSessionDelegate_;
    Registration otherAudioListener_;
    bool interruptedPlayback_ = false;
    std::string interruptedPlayerId_;
    std::optional<TimeInterval> resumeStart_;
    std::string resumingPlayerId_;
    TimerEvent forceSuspendTimer_;
    TimerEvent updateSleepStateTimer_;
    TimerEvent checkCacheTimer_;
    TimerEvent findPlayerTimer_;
    Registration findPlayerSheetWait_;
    TimerEvent stopSilenceTimer_;
    TimerEvent resumeTimer_;
    DeferEvent activateAudioSoon_;
    Registration failedPlayerMoves_;
};

}  // namespace hv
