#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MPBase.h"
#include "NowPlayingPlayersPage.h"
#include "fwdMultiPlayerParams.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/tablescreen/HVNowPlayingPage.h"
#include "Platform/Foundation/DeferEvent.h"
#include "Platform/Foundation/DelayedCalls.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/TimerEvent.h"

namespace hv {

class ActionSheet;
class MPAVSelectBase;
class BarButtonItem;
class NPUIMultiStateButton;
class NowPlayingViewController;
class View;

// The players page of the now-playing panel's players popover: in section
// 0 the current server's sync groups (a spacer, a title row with what the
// master plays, one row per player with its controls), in section 1 the
// receivers waiting for set-up, in section 2 the other servers with their
// players (hidden at the user's wish, kept in "hideServers"). It follows
// player and server events and ten keys of every player of the current
// server; a key change redraws the visible rows it concerns. A tap makes
// a player current or opens a picker, a long press on the current
// player's row its settings. Main thread only.
class NPUIMultiPlayer : public MPBase,
                        public PlayerAnnounce,
                        public ServerAnnounce,
                        public NowPlayingPlayersPage,
                        public HVNowPlayingPage {
public:
    // Row heights.
    static constexpr double kSpacerHeight = 2;
    static constexpr double kTitleHeight = 24;
    static constexpr double kPlayerHeight = 64;
    static constexpr double kEditingPlayerHeight = 53;
    static constexpr double kClosingHeight = 13;
    static constexpr double kServerPlayerHeight = 53;
    static constexpr double kEditingEndHeight = 38;
    static constexpr double kHeaderHeight = 36;
    // The volume steps of the softer and louder buttons, and their repeat.
    static constexpr float kVolumeStep = 5;
    static constexpr double kStepRepeat = 0.2;
    // The help overlay: asked for this long after the page first shows,
    // and again at this interval while a modal screen is up.
    static constexpr double kHelpDelay = 0.2;
    static constexpr double kHelpRetry = 0.5;

    NPUIMultiPlayer();
    ~NPUIMultiPlayer() override;

    // ---- page ----

    std::string pageName() const override { return "Multi Player"; }
    std::string pageTitle() const override { return "MultiPlayer Control"; }
    // The name of what the page opened settings for last: the current
    // player's for a player, the server's for a server; none once it is gone.
    std::optional<std::string> universalPageTitle() const override;
    void reloadPlayers() override { reload(); }
    // The panel whose sync source and level display the rows use.
    void setNowPlayingController(std::weak_ptr<NowPlayingViewController> panel) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- table ----

    int numberOfSectionsInTableView(TableView& table) override;
    int numberOfRowsInSection(TableView& table, int section) override;
    std::string titleForHeaderInSection(TableView& table, int section) override;
    std::shared_ptr<View> viewForHeaderInSection(TableView& table, int section) override;
    double heightForHeaderInSection(TableView& table, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    bool hasRowHeights(TableView&) override { return true; }
    double heightForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void accessoryButtonTappedForRowWithIndexPath(TableView& table, const IndexPath& path) override;
    void directPlayWithIndexPath(const IndexPath& path) override;
    // The reuse identifier of a table row.
    std::string identifierForRow(const IndexPath& tablePath) const;

    // ---- row hooks ----

    HVPlayer* serverPlayer4IndexPath(const std::optional<IndexPath>& rowPath) const override;
    HVServer* server4IndexPath(const std::optional<IndexPath>& rowPath) const override;
    HVPlayer* listPlayer4IndexPath(const std::optional<IndexPath>& rowPath) const override;
    HVPlayer* unconPlayer4IndexPath(const std::optional<IndexPath>& rowPath) const override;
    void lendLevelDisplay(NPUISliderLook& slider) override;
    double serverHeight() const override { return 38; }
    double serverHeaderHeight() const override { return 37; }
    bool supportsServerConfig() const override { return true; }

    // ---- controls ----

    void doPower(Control& sender) override;
    void doVolume(Control& sender) override;
    void cancelVolume(Control& sender) override;
    void doMute(Control& sender) override;
    void doVolumeDown(Control& sender) override;
    void doVolumeUp(Control& sender) override;
    void doMPVolume(Control& sender) override;
    bool answersPlayPause() const override { return true; }
    void doPlayPause(Control& sender) override;
    bool answersSelectWol() const override { return true; }
    void doSelectWol(Control& sender) override;
    // The player of a section-0 row holding the view (a title row: the
    // master); the server of a section-2 row. nullptr elsewhere.
    HVPlayer* player4Subview(View* view);
    HVServer* server4Subview(View* view);

    // ---- selection and settings ----

    void selectPlayerAtIndexPath(const IndexPath& tablePath);
    void selectUnconPlayerAtIndexPath(const IndexPath& tablePath);
    void doSelectServerAtIndexPath(const IndexPath& tablePath);
    // The current player's settings menu ("settingsPlayer").
    void doContextMenuAtIndexPath(const IndexPath& tablePath);
    // The current server's settings (the section-0 header's detail button).
    void configMenu4CurrentServer(Control& sender);
    // Shows or hides the other servers (section 2's header).
    void toggleServerDisplay(Control& sender);
    bool showsServers() const { return showServers_; }
    void showSplashHelp();
    // Forgets that a page asked for the help overlay, as a new run does.
    static void resetClassStateForTesting();

    // ---- events ----

    void notifyServerChange(const Notification& notification) override;
    void notifyServerAdded(const Notification&) override { reload(); }
    void notifyServerRemoved(const Notification&) override { reload(); }
    void notifyServerNameChanged(const Notification&) override { reload(); }
    void notifyPlayersCheckNumber(const Notification& notification) override;
    void announcePlayerChange(HVPlayer* player) override { announcePlayerUpdated(player); }
    void announcePlayerAdded(HVPlayer* player) override;
    void announcePlayerRemoved(HVPlayer* player) override;
    void announcePlayersReordered() override { reload(); }
    // Every visible player row of that player is configured again.
    void announcePlayerUpdated(HVPlayer* player) override;

    // The table reloads on the next turn, when the view is loaded.
    void reload();

    // ---- editing: check marks, the toolbar, the pickers and dragging ----
    // Entering or leaving clears the marks, shows or hides the toolbar,
    // takes the panel's controls away or gives them back, and reloads
    // every row 0.3 s later.
    void setEditing(bool editing, bool animated) override;
    // No editing while party mode keeps the players as they are.
    bool answersToggleEdit() const override;
    void doToggleEdit() override;
    // "Edit", or "Done Editing" while editing (the edit button's label).
    std::optional<std::string> getEditLabel() const override;
    bool isChecked(const std::string& playerID) const override;
    bool setCheckedState(bool checked, const std::string& playerID) override;
    // Enables the toolbar's items for the checked players and steps the
    // select button past a step with nothing to select.
    void checkToolbarItems() override;
    void doSelectAll() override;
    // The current server's players; then those of the other servers and
    // the receivers.
    void doSelectTop();
    void doSelectBottom();
    // The pickers get the marks; the page starts afresh.
    void doSyncAll();
    void doMoveAll();
    void _doMoveSelection(const Value& selections);
    // Asks before unsynchronising the checked players.
    void doUnsyncAll();
    void finalizeUnsyncAll(const Value& selections);
    // Moves the player (over UDAP for a receiver) to the server: at once
    // when the server's stream is connected, else after the user agrees.
    void prepareMove(HVPlayer* player, HVServer* server, bool useUdap);
    // What the confirmation sheet on show runs on OK; empty without one.
    ActionSheet* pendingConfirmation() const { return confirmation_.get(); }
    // True while a dragged row waits for its drop: a reload then would move
    // the rows under the drop's update, so it waits until after it.
    bool holdsReloads();

    bool canEditRowAtIndexPath(TableView& table, const IndexPath& path) override;
    bool canMoveRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void moveRowAtIndexPath(TableView& table, const IndexPath& from, const IndexPath& to) override;
    bool shouldIndentWhileEditingRowAtIndexPath(TableView& table, const IndexPath& path) override;
    TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;
    IndexPath targetIndexPathForMoveFromRowAtIndexPath(TableView& table, const IndexPath& from,
                                                       const IndexPath& proposed) override;


private:
    // The model changed and the table has not reloaded yet: a row may show
    // a player that is gone or has moved, so its touches act on nobody.
    bool rowsLagBehindModel() const { return reload_.isPending() || reloadHeld_; }

    using KeyHandler = void (NPUIMultiPlayer::*)(const fwdMultiPlayerParams& params);
    struct ObservedKey {
        std::string_view key;
        KeyHandler handler;
    };
    static const std::vector<ObservedKey>& observedKeys();

    void observePlayer(HVPlayer* player);
    void observeCurrentServerPlayers();
    void stopObserving(HVPlayer* player);
    void playerKeyChanged(HVPlayer* player, KeyHandler handler);

    // ---- key handlers (each checks the row it is given) ----
    void update_volume(const fwdMultiPlayerParams& params);
    void update_digitalVolumeControl(const fwdMultiPlayerParams& params);
    void update_volFeatures(const fwdMultiPlayerParams& params);
    void update_power(const fwdMultiPlayerParams& params);
    void update_mute(const fwdMultiPlayerParams& params);
    void update_name(const fwdMultiPlayerParams& params);
    void update_sleep(const fwdMultiPlayerParams& params);
    void update_alarm_state(const fwdMultiPlayerParams& params);
    void update_mode(const fwdMultiPlayerParams& params);
    void update_currentTrack(const fwdMultiPlayerParams& params);
    static bool isPlayerRowOf(const fwdMultiPlayerParams& params);

    // The row path of the row of that section holding the view; nullopt elsewhere.
    std::optional<IndexPath> rowPathOfSubview(View* view, int section);
    double sectionZeroHeight(const std::optional<IndexPath>& rowPath) const;
    double sectionTwoHeight(const std::optional<IndexPath>& rowPath) const;
    std::shared_ptr<View> makeHeader(int section);
    void refreshHeader(View& header, int section);
    void showServerToggle(View& header);
    void stepVolume(Control& button, bool up);
    NowPlayingViewController* nowPlaying() const;
    void pushSettings(std::shared_ptr<ViewController> screen);
    void askForHelpOnce();

    std::array<std::shared_ptr<View>, 3> sectionHeaders_;
    bool showServers_ = true;
    std::weak_ptr<HVPlayer> lastOpenedPlayer_;
    std::weak_ptr<HVServer> lastOpenedServer_;
    std::weak_ptr<NowPlayingViewController> nowPlaying_;
    // The observations of each observed player's keys; the player is
    // watched, so one gone unannounced is observed anew should its address
    // come back.
    struct Observation {
        std::weak_ptr<HVPlayer> player;
        std::vector<Registration> tokens;
    };
    std::map<const HVPlayer*, Observation> observations_;
    Registration serverEvents_;
    Registration playerEvents_;
    DeferEvent reload_;
    TimerEvent stepRepeat_;
    std::weak_ptr<View> heldStepButton_;
    bool stepUp_ = false;
    DeferEvent mpVolume_;
    float mpVolumeValue_ = 0;
    std::weak_ptr<HVPlayer> mpVolumePlayer_;
    TimerEvent help_;

    // ---- editing ----
    void makeToolbarItems();
    void addSelectMode(const char* mode, const char* image, const char* label, void (NPUIMultiPlayer::*action)());
    std::shared_ptr<BarButtonItem> imageItem(const char* image, const std::string& label,
                                             void (NPUIMultiPlayer::*action)());
    void showEditingOnRows(TableView& table, bool editing);
    void showCheckMark(TableViewCell& cell, bool checked);
    void checkOnly(const std::function<bool(const HVPlayer*)>& wanted, const char* nextMode);
    void openPicker(const std::shared_ptr<MPAVSelectBase>& picker);
    void confirm(const std::string& title, std::function<void()> action);
    // A player row of the groups or the other servers, or a receiver.
    bool playerCellAtIndexPath(const IndexPath& path) const;
    HVPlayer* checkablePlayer(const IndexPath& path) const;
    void doMoveRow(const IndexPath& from, const IndexPath& to);
    HVServer* dropServer(const IndexPath& from, const IndexPath& to, const std::optional<IndexPath>& destination);
    void undoTableMove(TableView& table, const IndexPath& from, const IndexPath& to,
                       const std::function<void()>& command);
    void doSyncPlayer(TableView& table, const std::optional<IndexPath>& source,
                      const std::optional<IndexPath>& destination, const IndexPath& from, const IndexPath& to);

    std::shared_ptr<NPUIMultiStateButton> barSelect_;
    std::shared_ptr<BarButtonItem> barSelectItem_;
    std::shared_ptr<BarButtonItem> barUnselect_;
    std::shared_ptr<BarButtonItem> barSync_;
    std::shared_ptr<BarButtonItem> barUnsync_;
    std::shared_ptr<BarButtonItem> barMove_;
    std::shared_ptr<ActionSheet> confirmation_;
    int pendingDrops_ = 0;
    bool reloadHeld_ = false;
    DelayedCalls editingCalls_;
};

}  // namespace hv
