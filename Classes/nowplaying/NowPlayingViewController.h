#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/nowplaying/NowPlayingPanelPage.h"
#include "Classes/nowplaying/NowPlayingPlayersPage.h"
#include "Classes/nowplaying/NowPlayingPlaylistPage.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/tablescreen/NowPlayingScreen.h"
#include "Platform/Foundation/DelayedCalls.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/TimerEvent.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/ViewController.h"

namespace hv {

class ActionSheet;
class BarButtonItem;
class Button;
class Control;
class DrawableImage;
class HVImageControl;
class HVImageLoader;
class HVNowPlayingDelegate;
class HVSyncedPlaylist;
class Image;
class ImageView;
class Label;
class NPUIArtworkView;
class NPUIMultiStateButton;
class NPUIProgressSlider;
class NPUISlider;
class NPUIStars;
class Timer;
class View;
struct RemoteControlEvent;

// The now-playing panel: it shows what the current player, or its sync
// group, plays and how it is set, and turns the user's input (its controls,
// the remote-control events and the system volume keys) into player
// commands. It observes the current player, its group and the group's
// master; exactly one panel exists (the iPad refinement HVNowPlayingPad).
// The views it fills come from its interface file's outlets; a view the
// file leaves out is not updated. Main thread only.
class NowPlayingViewController : public ViewController,
                                 public PlayerAnnounce,
                                 public ServerAnnounce,
                                 public NowPlayingScreen {
public:
    // The format with its "%@" replaced by the argument.
    static std::string formatted(const std::string& format, const std::string& argument);

    // ---- class side: the volume-update block ----

    // The next system-volume notification is ignored (its handler lowers
    // the count instead of acting on it): code about to change the device's
    // volume itself calls it first. Sets the block to 1, not an increment.
    static void beginBlockVolumeUpdates();
    static void endBlockVolumeUpdates();
    // 1 while the next notification is blocked, else 0.
    static int blockVolumeUpdates();
    // Has the player model block the next notification whenever it changes
    // the device's volume itself (start-up).
    [[nodiscard]] static Registration installVolumeChangeHook();
    // Makes the context-menu screen of a playlist track from its title, the
    // command, the context and the track (installed at start-up by the
    // program; without it no context menu opens).
    using ContextMenuMaker = std::function<std::shared_ptr<ViewController>(
        const std::string& title, const Value& command, const Value& context, const Value& track)>;
    [[nodiscard]] static Registration setContextMenuMaker(ContextMenuMaker maker);
    // The run's volume-key state (last system volume, throttle and restart
    // times, the block) back to its start.
    static void resetClassStateForTesting();

    // The spoken labels of the repeat and shuffle buttons: a custom
    // button's tooltip, else the text of the value (0, 1, 2; "" otherwise).
    static std::string accLabelRepeat(int value, const Value& customItem);
    static std::string accLabelShuffle(int value, const Value& customItem);

    explicit NowPlayingViewController(std::string interfaceFileName = {});
    ~NowPlayingViewController() override;

    // ---- what the rest of the system asks ----

    // The player play/pause, skip, seek and the elapsed time follow: the
    // current player, or its group's master while the controls act on groups.
    HVPlayer* mainPlayer() override;
    // The target of volume, mute and power: the current player's group while
    // the controls act on groups, else the current player.
    HVSyncedFeatures* syncSource() const;
    HVPlayer* visiblePlayer() const { return visiblePlayer_; }
    bool useSyncedControls() const { return useSyncedControls_; }
    std::shared_ptr<DrawableImage> currentImage() const;
    const std::string& powerIconName() const { return powerIconName_; }
    void presentScreenSaver() override {}
    bool isVisible4NavigationController(NavigationController& navigation) override;
    // The players and playlist pages edit over the panel: while they do, the
    // panel is in editing mode and its own controls wait (false), until
    // they are given back (true).
    void enableMainControls(bool enabled) { setEditing(!enabled, true); }
    // The right button of the panel's navigation item; nullptr without one.
    BarButtonItem* editButton() { return navigationItem().rightBarButtonItem().get(); }

    // Re-applies every displayed value.
    void update_all();
    // Stop the elapsed-time timer, and let it run again while the main
    // player plays (the application suspends and wakes).
    void suspend();
    void wakeup();
    // New server strings: the players page redraws.
    void reInit();

    // The borrower of the panel's content (the screen saver) and the views
    // it lends; none of them is owned.
    void setDelegate(std::weak_ptr<HVNowPlayingDelegate> delegate) { delegate_ = std::move(delegate); }
    void setLandscapeMode(std::weak_ptr<NPUIMultiStateButton> button) { landscapeMode_ = std::move(button); }
    void setLandscapeTitle(std::weak_ptr<Label> label) { landscapeTitle_ = std::move(label); }
    void setLandscapeAlbum(std::weak_ptr<Label> label) { landscapeAlbum_ = std::move(label); }
    void setLandscapeArtist(std::weak_ptr<Label> label) { landscapeArtist_ = std::move(label); }
    void setMirrorImage(std::weak_ptr<NPUIArtworkView> view) { mirrorImage_ = std::move(view); }

    // The pages it owns (the iPad class makes them at load).
    const std::shared_ptr<ViewController>& playersPage() const { return playersPage_.screen(); }
    const std::shared_ptr<ViewController>& playlistPage() const { return playlistPage_.screen(); }

    // ---- commands (the sender is the control) ----

    void doPlayPause(Control& sender);
    // Tag 1 next, tag 2 previous.
    void doSkip(Control& sender);
    void gotoTime(Control& sender);
    // At most one volume command per 0.2 s while dragging; the final
    // position always goes out.
    void doVolume(Control& sender);
    // While the button stays highlighted: a step of 5 now and every 0.2 s.
    void doVolumeUp(Control& sender);
    void doVolumeDown(Control& sender);
    void doMute(Control& sender);
    void doPower(Control& sender);
    // Asks before switching off every player of the current server.
    void doPowerOffAll(Control& sender);
    void finalizePowerOffAll();
    void doRepeat(Control& sender);
    void doShuffle(Control& sender);
    void starsSelected(Control& sender);

    void remoteControlReceivedWithEvent(const RemoteControlEvent& event);
    void avVolumeChanged(const Notification& notification);
    // The mute key of the desktop: the volume slider's double tap.
    void toggleMute();

    // The context menu of a playlist track; nullptr without one (no maker
    // installed, or a track without "url" and "id" on a server without
    // server-side context menus).
    std::shared_ptr<ViewController> createContextMenu4Track(const Value& track, int index);
    void contextMenu4Track(const Value& track, int index);
    // The current track's.
    void doContextMenu();
    // The iPad class shows it in a popover; the base class shows nothing.
    virtual void showContextMenu(std::shared_ptr<ViewController>) {}
    // The command and context a context menu is made from; nil command when
    // there is none.
    struct ContextMenuRequest {
        Value command;
        Value context;
    };
    ContextMenuRequest contextMenuRequest(const Value& track, int index) const;

    // ---- announcements ----

    void announcePlayerChange(HVPlayer* player) override;
    void announcePlayerRemoved(HVPlayer* player) override;
    void announcePlayerAdded(HVPlayer*) override { reInit(); }
    void announcePlayersReordered() override { reInit(); }
    void notifyServerChange(const Notification& notification) override;
    void hvSettingChanged(const Notification& notification);

    void connectOutlet(const std::string& name, const std::shared_ptr<View>& view) override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

protected:
    // Power and group icons by file name; a name the resources lack gives the fallback.
    static std::shared_ptr<DrawableImage> powerImage(const std::string& name, const std::string& fallback);
    // A key's change; a handler given none (a refresh) moves no observers.
    struct KeyChange {
        Value oldValue;
        Value newValue;
    };
    using Handler = void (NowPlayingViewController::*)(HVPlayer* player, const KeyChange* change);

    // The registrations of loading: player and server events, the seconds
    // timer, the sync setting, the notifications and the observers of the
    // current player, when the panel has loaded.
    void registerForUpdates();
    void setPages(NowPlayingPanelPage<NowPlayingPlayersPage> players,
                  NowPlayingPanelPage<NowPlayingPlaylistPage> playlist);

    // Handlers the iPad class replaces or extends.
    virtual void update_power(HVPlayer* player, const KeyChange* change);
    virtual void update_volFeatures(HVPlayer* player, const KeyChange* change);
    virtual void update_useTrackStat(HVPlayer* player, const KeyChange* change);
    // Lays out the artwork when the panel comes on screen.
    virtual void layoutMainArtwork() {}

    // The volume level of what the volume controls act on: syncSource's
    // while the controls act on groups, else the player's; 0 without one.
    int volumeLevel(HVPlayer* player) const;
    // "Group of Players" while the controls act on a group of several,
    // else the player's name.
    std::string powerSubject(HVPlayer* player) const;
    // Sets the button's accessibility value and tells the screen reader,
    // only when the text differs.
    static void setAccessibilityValueIfChanged(View& view, const std::string& value);
    // "Turn Off %@" or "Turn On %@" with the power subject.
    std::string powerText(bool turnsOff, HVPlayer* player) const;
    // The power button's spoken value for syncSource's power (switching off
    // what is partly on) and the player's name or its group.
    void updatePowerText(HVPlayer* player);
    HVNowPlayingDelegate* delegate() const;
    void setPowerIconName(std::string name) { powerIconName_ = std::move(name); }

    // ---- outlets ----
    std::shared_ptr<Label> playerName_;
    std::shared_ptr<Label> lTrack_;
    std::shared_ptr<Label> lArtist_;
    std::shared_ptr<Label> lAlbum_;
    std::shared_ptr<HVImageControl> artwork_;
    std::shared_ptr<NPUIProgressSlider> progressSlider_;
    std::shared_ptr<Label> elapsed_;
    std::shared_ptr<Label> duration_;
    std::shared_ptr<Label> lNumTracks_;
    std::shared_ptr<NPUIMultiStateButton> modeButton_;
    std::shared_ptr<Button> skipNext_;
    std::shared_ptr<Button> skipPrev_;
    std::shared_ptr<NPUIMultiStateButton> powerButton_;
    std::shared_ptr<NPUIMultiStateButton> repeatButton_;
    std::shared_ptr<NPUIMultiStateButton> shuffleButton_;
    std::shared_ptr<NPUISlider> volumeControl_;
    std::shared_ptr<Button> volumeUpControl_;
    std::shared_ptr<Button> volumeDownControl_;
    std::shared_ptr<ImageView> volumeRamp_;
    std::shared_ptr<NPUIStars> ratingStars_;
    std::shared_ptr<View> progressOverlay_;
    std::shared_ptr<View> ratingOverlay_;
    std::shared_ptr<View> landscapeText_;
    std::shared_ptr<View> landscapeBar_;

private:
    struct KeyHandler {
        std::string_view key;
        Handler handler;
    };
    // The observations of one object for one key list.
    struct ObservedSet {
        const Observable* object = nullptr;
        std::vector<Registration> tokens;
    };
    static const std::vector<KeyHandler>& playerKeys();
    static const std::vector<KeyHandler>& groupKeys();
    static const std::vector<KeyHandler>& syncKeys();
    static const std::vector<KeyHandler>& masterKeys();

    void registerObservers();
    void registerSyncObservers(HVPlayer* player);
    void unregisterSyncObservers();
    void unregisterObservers();
    void observe(ObservedSet& set, Observable* object, const std::vector<KeyHandler>& keys);
    void dispatch(const Observable* object, Handler handler, const KeyChange& change);
    Observable* syncObservable(HVPlayer* player) const;
    Observable* masterObservable(HVPlayer* player) const;

    // ---- handlers ----
    void update_name(HVPlayer* player, const KeyChange* change);
    void update_playlist_cur_index(HVPlayer* player, const KeyChange* change);
    void update_playlist_tracks(HVPlayer* player, const KeyChange* change);
    void update_timestamp(HVPlayer* player, const KeyChange* change);
    void update_duration(HVPlayer* player, const KeyChange* change);
    void update_time(HVPlayer* player, const KeyChange* change);
    void update_mode(HVPlayer* player, const KeyChange* change);
    void update_rating(HVPlayer* player, const KeyChange* change);
    void update_currentTrack(HVPlayer* player, const KeyChange* change);
    void update_artwork(HVPlayer* player, const KeyChange* change);
    void update_repeat(HVPlayer* player, const KeyChange* change);
    void update_shuffle(HVPlayer* player, const KeyChange* change);
    void update_syncedPlaylist(HVPlayer* player, const KeyChange* change);
    void update_master(HVPlayer* player, const KeyChange* change);
    void update_playerCount(HVPlayer* player, const KeyChange* change);
    void update_volume(HVPlayer* player, const KeyChange* change);
    void update_mute(HVPlayer* player, const KeyChange* change);
    void update_digitalVolumeControl(HVPlayer* player, const KeyChange* change);

    // ---- display helpers ----
    std::string displayedName(HVPlayer* player) const;
    void updateLandscapeBar(int time, int duration);
    void showBuiltInArtwork(HVPlayer* player, const std::string& name);
    void setLandscapeTrackAccLabel();
    void finalizeArtworkUpdate(const std::shared_ptr<Image>& image);
    void retryArtwork();
    void showArtwork(const std::shared_ptr<DrawableImage>& image);
    void updateRepeatShuffle(HVPlayer* player, bool isRepeat);
    void customRepeatShuffle(const Value& item, bool isRepeat);
    void customImageArrived(const std::shared_ptr<Image>& image, bool isRepeat, const std::string& icon);
    void applyCustomImage(const std::shared_ptr<DrawableImage>& image, bool isRepeat);
    void followPlayMode();
    void secondsTrigger();

    // ---- command helpers ----
    // Whether the server can get a command now; when it cannot, the
    // controls show the server's state again and nothing is sent.
    bool serverTakesCommands();
    HVPlayer* playReceiver();
    HVPlayer* remoteReceiver() const;
    HVSyncedFeatures* volumeKeyReceiver() const;
    // The slider's volume, at most one command per 0.2 s.
    void sendVolume(double value);
    void stepVolume(Control& button, bool up);
    void sendRepeatShuffle(Control& sender, bool isRepeat);
    void sendPendingVolumeKeys();
    void applyVolumeKey(HVSyncedFeatures* receiver, float systemVolume);

    HVPlayer* visiblePlayer_ = nullptr;
    bool useSyncedControls_ = true;
    std::string powerIconName_;
    ObservedSet playerObservations_;
    ObservedSet groupObservations_;
    ObservedSet syncObservations_;
    ObservedSet masterObservations_;
    std::shared_ptr<HVImageLoader> imageRequest_;
    int artworkRetries_ = 0;
    TimerEvent artworkRetry_;
    // By button (true: repeat): the server icon path last requested, "" for a built-in image.
    std::map<bool, std::string> customIconPaths_;
    // Loaded server icons by path, so a rerun with the same icon keeps its image.
    std::map<std::string, std::shared_ptr<DrawableImage>> customIcons_;
    std::unique_ptr<Timer> secondsTimer_;
    bool suspended_ = false;
    std::weak_ptr<HVNowPlayingDelegate> delegate_;
    std::weak_ptr<NPUIMultiStateButton> landscapeMode_;
    std::weak_ptr<Label> landscapeTitle_;
    std::weak_ptr<Label> landscapeAlbum_;
    std::weak_ptr<Label> landscapeArtist_;
    std::weak_ptr<NPUIArtworkView> mirrorImage_;
    NowPlayingPanelPage<NowPlayingPlayersPage> playersPage_;
    NowPlayingPanelPage<NowPlayingPlaylistPage> playlistPage_;
    std::shared_ptr<ActionSheet> powerOffAllSheet_;
    // Throttled volume sends, held step buttons and re-handled volume keys.
    DelayedCalls delayedCalls_;
    Registration playerEvents_;
    Registration serverEvents_;
    Registration settingObserver_;
    Registration volumeObserver_;
    Registration remoteControlReceiver_;
    Registration muteToggle_;
};

}  // namespace hv
