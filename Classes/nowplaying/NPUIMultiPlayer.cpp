/*
 * Runs a table page with three sections: the current server's synced players, unconnected players,
 * and a list of music sources that can be folded away. Table rows are translated by
 * playerIndexForTableIndex into model paths whose second index is the row kind, and that kind
 * picks the cell, the height and the player or server behind the row. Controls go the other way,
 * from view to cell to model path, and then send a command. Changes come back as notifications,
 * which schedule a deferred reload, or through per-key observers, which touch visible cells alone.
 * Control lookups and row selections are dropped while rowsLagBehindModel() holds.
 */
#include "NPUIMultiPlayer.h"

#include <cmath>

#include "HVNowPlayingPad.h"
#include "MultiPlayerScreens.h"
#include "NPUIMultiStateButton.h"
#include "NPUISmallVolumeSlider.h"
#include "NowPlayingViewController.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/BVSPartyMode.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/views/HVImageControl.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Classes/tablescreen/MPRootIpad.h"
#include "Classes/tablescreen/SharedScreens.h"
#include "Classes/tablescreen/UIViewControllerHovra.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/TableCellButton.h"

namespace hv {

namespace {

// Holds the inverse of showServers_: true is stored when the server list is folded away.
constexpr const char* kHideServersKey = "hideServers";
constexpr int kPlayerEvents = PlayerEventChange | PlayerEventAdded | PlayerEventRemoved | PlayerEventReordered;
constexpr unsigned kPageServerEvents = HVServer::EventCurrentServerChanged | HVServer::EventServerAdded |
                                       HVServer::EventServerRemoved | HVServer::EventServerNameChanged;

// The help overlay is asked for once per run, whichever page asks.
bool multiPlayerHelpAsked = false;

// The kind is a set of bits, tested with & as well as ==. A missing or short path gives -1, which
// has every bit set and so passes any & test; code that must tell a missing row apart has to check
// for a negative kind first, as sectionZeroHeight and playerKeyChanged do.
int multiPlayerKind(const std::optional<IndexPath>& rowPath) {
    return rowPath && rowPath->size() >= 2 ? (*rowPath)[1] : -1;
}

// Both bits must be set; a server with kWolOn alone does not count.
bool multiPlayerWakesOnRequest(const HVServer* server) {
    int both = MPBase::kWolOn | MPBase::kWolOnRequest;
    return server && (server->useWOL() & both) == both;
}

// The label carries kNameTag so that refreshHeader can find it and fill in the text. Its user
// interaction is off so that a touch on the text reaches the control lying behind it in the header
// of section 2.
std::shared_ptr<Label> multiPlayerHeaderLabel(double x, double size, TextAlignment alignment) {
    auto label = std::make_shared<Label>(Rect{x, 0, 291, NPUIMultiPlayer::kHeaderHeight});
    label->setTag(MPBase::kNameTag);
    label->setTextColor(Color::whiteColor());
    label->setBackgroundColor(Color::clear());
    label->setFont(Font::boldSystemFontOfSize(size));
    label->setTextAlignment(alignment);
    label->setUserInteractionEnabled(false);
    MPBase::castTextShadow(*label, Color::darkGray());
    return label;
}

}  // namespace

// The four deferred tasks test their conditions when they fire, not when they are scheduled, so a
// view, button or player that has gone in the meantime is simply skipped. Server events are
// registered here already, which lets the page start observing players on a server change before
// its view exists.
NPUIMultiPlayer::NPUIMultiPlayer()
    : reload_([this] {
          if (isViewLoaded() && !holdsReloads()) tableView().reloadData();
      }),
      stepRepeat_([this] {
          // stepVolume schedules this task again itself, so a button that was destroyed while held
          // ends the repetition: the weak pointer locks to null and no further step is planned.
          if (auto button = std::dynamic_pointer_cast<Control>(heldStepButton_.lock())) stepVolume(*button, stepUp_);
      }),
      mpVolume_([this] {
          // Reads the value at firing time, so what is sent is the last position doMPVolume
          // stored.
          if (auto player = mpVolumePlayer_.lock()) player->doVolumeWithNumber(Value(mpVolumeValue_));
      }),
      help_([this] { showSplashHelp(); }) {
    showServers_ = !AppState::get(Value(kHideServersKey)).boolValue();
    serverEvents_ = HVServer::registerServerNotifier(this, kPageServerEvents);
    navigationItem().setTitle(pageTitle());
}

NPUIMultiPlayer::~NPUIMultiPlayer() = default;

// ---- page ----

std::optional<std::string> NPUIMultiPlayer::universalPageTitle() const {
    // lastOpenedPlayer_ is just a marker that a player screen was opened last; the name comes from
    // the current player. If the screen was opened for player A and B is current now, the title is
    // B's name. With no current player the result is empty and the server is not tried.
    if (!lastOpenedPlayer_.expired()) {
        HVPlayer* current = HVPlayer::currentPlayer();
        return current ? std::optional<std::string>(current->name()) : std::nullopt;
    }
    if (auto server = lastOpenedServer_.lock()) return server->name();
    return std::nullopt;
}

void NPUIMultiPlayer::setNowPlayingController(std::weak_ptr<NowPlayingViewController> panel) {
    nowPlaying_ = std::move(panel);
}

// The lock is released on return, so the raw pointer keeps nothing alive. Use it at once and do
// not store it.
NowPlayingViewController* NPUIMultiPlayer::nowPlaying() const { return nowPlaying_.lock().get(); }

void NPUIMultiPlayer::lendLevelDisplay(NPUISliderLook& slider) {
    // Other kinds of panel have no level display to lend, and the slider is then left as it is.
    auto* pad = dynamic_cast<HVNowPlayingPad*>(nowPlaying());
    if (!pad) return;
    slider.setLevelText(pad->levelText());
    slider.setLevelDisplay(pad->levelView());
}

void NPUIMultiPlayer::loadView() {
    MPBase::loadView();
    view().setBackgroundColor(cellBackgroundColor());
    tableView().setAllowsSelectionDuringEditing(true);
    makeToolbarItems();
}

void NPUIMultiPlayer::viewDidLoad() {
    MPBase::viewDidLoad();
    // Covers the players that are already known; later ones arrive through announcePlayerAdded or
    // with the next server change.
    observeCurrentServerPlayers();
    playerEvents_ = HVPlayer::registerPlayerNotifier(this, kPlayerEvents);
    // One registration for all of the page's server events: a token takes all of a target's.
    serverEvents_ = Registration();
    serverEvents_ = HVServer::registerServerNotifier(this, kPageServerEvents | HVServer::EventPlayersCheckNumber);
}

void NPUIMultiPlayer::viewWillAppear(bool animated) {
    if (auto selected = tableView().indexPathForSelectedRow()) tableView().deselectRowAtIndexPath(*selected, false);
    MPBase::viewWillAppear(animated);
    // Decided anew on each appearance, so a change of party mode shows up the next time the page
    // comes on screen.
    navigationItem().setRightBarButtonItem(BVSPartyMode::blockPlayerManagement() ? nullptr : editButtonItem());
    // A picker popped off the page leaves its toolbar shown.
    if (NavigationController* navigation = navigationController()) navigation->setToolbarHidden(!tableIsEditing(), false);
    askForHelpOnce();
}

void NPUIMultiPlayer::viewWillDisappear(bool animated) {
    // Editing ends before the page leaves, so viewWillAppear finds the table out of edit mode on
    // return and hides the toolbar.
    setEditing(false, true);
    MPBase::viewWillDisappear(animated);
}

void NPUIMultiPlayer::reload() {
    // Before the view is loaded there is nothing to refresh; the table asks for its data when it
    // is first shown.
    if (isViewLoaded()) reload_.schedule();
}

// ---- table ----

int NPUIMultiPlayer::numberOfSectionsInTableView(TableView&) {
    // A table reload begins by asking for the section count, so this is the place where a changed
    // number of rows also leads to a new popover size.
    if (inPopoverWrapper()) schedulePopoverSizing();
    return 3;
}

int NPUIMultiPlayer::numberOfRowsInSection(TableView&, int section) {
    switch (section) {
    case 0: return HVSyncedPlaylist::rows();
    case 1: return HVPlayer::unconRows();
    // A folded list reports no rows although the model still has them. Code that compares with the
    // table must go through this method, not HVServer::rows().
    case 2: return showServers_ ? HVServer::rows() : 0;
    default: return 0;
    }
}

std::string NPUIMultiPlayer::titleForHeaderInSection(TableView&, int section) {
    switch (section) {
    case 0: {
        HVServer* server = HVServer::currentServer();
        return server ? server->name() : "No Server Found";
    }
    case 1: return HVPlayer::unconRows() > 0 ? "Unconnected Players" : "";
    case 2: return StringTable::text("MUSICSOURCE", "Music Source");
    default: return {};
    }
}

std::shared_ptr<View> NPUIMultiPlayer::viewForHeaderInSection(TableView& table, int section) {
    // Sections outside 0 to 2 have height 0, so this return also keeps the index into
    // sectionHeaders_ within those three.
    if (heightForHeaderInSection(table, section) == 0) return nullptr;
    // The header view is built once per section and then reused; refreshHeader brings its changing
    // parts up to date on each request.
    auto& header = sectionHeaders_[size_t(section)];
    if (!header) header = makeHeader(section);
    refreshHeader(*header, section);
    return header;
}

double NPUIMultiPlayer::heightForHeaderInSection(TableView&, int section) {
    // Section 1 disappears together with its title when there are no unconnected players.
    bool shown = section == 0 || section == 2 || (section == 1 && HVPlayer::unconRows() > 0);
    return shown ? kHeaderHeight : 0;
}

std::shared_ptr<View> NPUIMultiPlayer::makeHeader(int section) {
    // Builds the fixed parts alone. Subviews added later lie in front, so the background goes in
    // first. Whatever depends on the server or on showServers_ is set by refreshHeader, which
    // finds the parts by tag.
    auto header = std::make_shared<View>(Rect{0, 0, kPopoverWidth, kHeaderHeight});
    if (section == 0) {
        auto background = std::make_shared<ImageView>(namedImage("MPserverhead_blauer_hg.png"));
        background->setFrame({0, 0, kPopoverWidth, kHeaderHeight});
        header->addSubview(background);
        header->addSubview(multiPlayerHeaderLabel(11, 14, TextAlignment::Left));
        auto details = std::make_shared<TableCellButton>(TableCellButton::Kind::DetailDisclosure);
        double side = TableCellButton::kDiameter;
        // Subtracting the diameter keeps the button's right edge at 340 whatever its size.
        details->setFrame({340 - side, 4, side, side});
        details->setTag(kDetailsTag);
        details->addTarget(this, &NPUIMultiPlayer::configMenu4CurrentServer, TouchUpInside);
        details->setAccessibilityLabel("Configure Music Source");
        header->addSubview(details);
        auto wol = std::make_shared<NPUIMultiStateButton>(Rect{10, 4, 30, 28});
        // This tag is also how doSelectWol tells the header's button from one in a server row.
        wol->setTag(kHeaderWolTag);
        // Both modes share one handler; they differ in image and in the spoken label, which names
        // the action a tap offers.
        for (const char* mode : {"WOL_ON", "WOL_OFF"})
            wol->addStateWithMode(Value(mode), this, [this](Control& sender) { doSelectWol(sender); },
                                  namedImage(mode == std::string("WOL_ON") ? "smallOn.png"
                                                                                          : "smallOff.png"));
        wol->setAccessibilityLabelForMode("Suspend server", Value("WOL_ON"));
        wol->setAccessibilityLabelForMode("Wake up server", Value("WOL_OFF"));
        wol->setMode(Value("WOL_OFF"));
        header->addSubview(wol);
        return header;
    }
    Rect band{0, 0, kPopoverWidth, 39};
    if (section == 1) {
        auto background = std::make_shared<ImageView>(namedImage("MPhg_blau_verlauf4.png"));
        background->setFrame(band);
        header->addSubview(background);
        header->addSubview(multiPlayerHeaderLabel(45, 18, TextAlignment::Right));
        return header;
    }
    // The background is itself a control, so a tap anywhere on the band folds the list, not just
    // one on the arrow. Both controls must stay direct subviews of the header, because
    // toggleServerDisplay takes the sender's superview to be the header.
    auto background = std::make_shared<HVImageControl>(band);
    background->setImage(namedImage("MPhg_blau_verlauf4.png"));
    background->addTarget(this, &NPUIMultiPlayer::toggleServerDisplay, TouchUpInside);
    header->addSubview(background);
    auto label = multiPlayerHeaderLabel(45, 18, TextAlignment::Right);
    // The label takes no touches, but a screen reader has to announce it as something that can be
    // activated.
    label->setAccessibilityTraits(TraitButton);
    header->addSubview(label);
    auto image = namedImage("DetailsUp.png");
    // Without the image the button gets size zero, and the band alone does the toggling.
    auto details = std::make_shared<Button>(Rect{{10, 4}, image ? image->size() : Size{}});
    details->setTag(kDetailsTag);
    details->addTarget(this, &NPUIMultiPlayer::toggleServerDisplay, TouchUpInside);
    header->addSubview(details);
    return header;
}

void NPUIMultiPlayer::refreshHeader(View& header, int section) {
    auto* label = dynamic_cast<Label*>(header.viewWithTag(kNameTag));
    if (label) label->setText(titleForHeaderInSection(tableView(), section));
    if (section == 0) {
        bool wakes = multiPlayerWakesOnRequest(HVServer::currentServer());
        if (label) {
            label->setAccessibilityHint(StringTable::text("MUSICSOURCE", "Music Source"));
            Rect frame = label->frame();
            // The wake button covers x 10 to 40, so the name starts at 45 while the button is
            // shown and moves back to 11 when it is hidden.
            frame.origin.x = wakes ? 45 : 11;
            label->setFrame(frame);
        }
        if (auto* wol = dynamic_cast<NPUIMultiStateButton*>(header.viewWithTag(kHeaderWolTag))) {
            wol->setHidden(!wakes);
            // The header view is reused, so the mode is put back each time instead of keeping what
            // an earlier server or tap left.
            if (wakes) wol->setMode(Value("WOL_OFF"));
        }
    }
    if (section == 2) showServerToggle(header);
}

void NPUIMultiPlayer::showServerToggle(View& header) {
    if (auto* label = dynamic_cast<Label*>(header.viewWithTag(kNameTag))) {
        label->setAccessibilityHint(showServers_ ? "Double tap to hide other Servers"
                                                 : "Double tap to show other Servers");
        label->setAccessibilityLabel(showServers_ ? "Other Music Sources. Shown" : "Other Music Sources. Hidden");
    }
    if (auto* details = dynamic_cast<Button*>(header.viewWithTag(kDetailsTag))) {
        details->setImage(namedImage(showServers_ ? "DetailsUp.png" : "DetailsDown.png"), StateNormal);
        details->setAccessibilityLabel(showServers_ ? "Hide other Music Sources" : "Show other Music Sources");
    }
}

std::string NPUIMultiPlayer::identifierForRow(const IndexPath& tablePath) const {
    // Unconnected players have one cell type, so the model path is not needed here.
    if (tablePath[0] == 1) return kUnconPlayerCell;
    // The last-row bit is masked off, so a member that closes its group gets the same cell as the
    // other members. Rows that match no case below become empty cells, which serve as spacers and
    // closing rows.
    int kind = multiPlayerKind(playerIndexForTableIndex(tablePath)) & ~HVSyncedPlaylist::kRowLast;
    if (tablePath[0] == 0) {
        if (kind == HVSyncedPlaylist::kRowGroup) return kSyncedListCell;
        if (kind == HVSyncedPlaylist::kRowMember) return kPlayerCell;
        return kEmptyCell;
    }
    if (tablePath[0] == 2) {
        if (kind == HVServer::kRowHeader) return kServerCell;
        if (kind == HVServer::kRowPlayer) return kServerPlayerCell;
    }
    return kEmptyCell;
}

std::shared_ptr<TableViewCell> NPUIMultiPlayer::cellForRowAtIndexPath(TableView&, const IndexPath& path) {
    return cellForKind(identifierForRow(path), playerIndexForTableIndex(path));
}

double NPUIMultiPlayer::heightForRowAtIndexPath(TableView&, const IndexPath& path) {
    switch (path[0]) {
    case 0: return sectionZeroHeight(playerIndexForTableIndex(path));
    case 1: return kServerPlayerHeight;
    case 2: return sectionTwoHeight(playerIndexForTableIndex(path));
    default: return kSpacerHeight;
    }
}

double NPUIMultiPlayer::sectionZeroHeight(const std::optional<IndexPath>& rowPath) const {
    int kind = multiPlayerKind(rowPath);
    // Must come before the bit test for members, which a missing path (-1) would pass.
    if (kind < 0 || kind == HVSyncedPlaylist::kRowLast) return kClosingHeight;
    if (kind == HVSyncedPlaylist::kRowGroup) return kTitleHeight;
    // Tested by bit and not by equality, so a member row that is also marked as last gets the full
    // player height.
    if (kind & HVSyncedPlaylist::kRowMember) return tableIsEditing() ? kEditingPlayerHeight : kPlayerHeight;
    return kSpacerHeight;
}

double NPUIMultiPlayer::sectionTwoHeight(const std::optional<IndexPath>& rowPath) const {
    int kind = multiPlayerKind(rowPath);
    if (kind == HVServer::kRowHeader) return serverHeaderHeight();
    // A server header that is also the last row has no player rows below it and gets a height of
    // its own.
    if (kind == (HVServer::kRowHeader | HVServer::kRowLast)) return serverHeight();
    if (kind & HVServer::kRowPlayer) return kServerPlayerHeight;
    if (kind == HVServer::kRowLast) return kClosingHeight;
    return tableIsEditing() ? kEditingEndHeight : kSpacerHeight;
}

// ---- row hooks ----

HVPlayer* NPUIMultiPlayer::serverPlayer4IndexPath(const std::optional<IndexPath>& rowPath) const {
    return HVServer::player4IndexPath(rowPath);
}

HVServer* NPUIMultiPlayer::server4IndexPath(const std::optional<IndexPath>& rowPath) const {
    return HVServer::server4IndexPath(rowPath);
}

HVPlayer* NPUIMultiPlayer::listPlayer4IndexPath(const std::optional<IndexPath>& rowPath) const {
    return HVSyncedPlaylist::player4IndexPath(rowPath);
}

HVPlayer* NPUIMultiPlayer::unconPlayer4IndexPath(const std::optional<IndexPath>& rowPath) const {
    // This lookup takes a plain path, unlike its three siblings, so the empty case is handled
    // here.
    return rowPath ? HVPlayer::unconPlayer4IndexPath(*rowPath) : nullptr;
}

// ---- controls ----

std::optional<IndexPath> NPUIMultiPlayer::rowPathOfSubview(View* view, int section) {
    TableViewCell* cell = cellForSubview(view);
    // While the table still shows old rows, an index taken from it could name a different row in
    // the model, and a command would go to the wrong player. No path is returned then, and the
    // callers do nothing.
    if (!cell || !isViewLoaded() || rowsLagBehindModel()) return std::nullopt;
    std::optional<IndexPath> path = tableView().indexPathForCell(*cell);
    // The section check stops a control in another section from being read as a row of this one,
    // since row numbers repeat between sections.
    if (!path || (*path)[0] != section) return std::nullopt;
    return playerIndexForTableIndex(*path);
}

HVPlayer* NPUIMultiPlayer::player4Subview(View* view) {
    // An empty path leads to a null player, which the control handlers below test before they act.
    return HVSyncedPlaylist::player4IndexPath(rowPathOfSubview(view, 0));
}

HVServer* NPUIMultiPlayer::server4Subview(View* view) { return HVServer::server4IndexPath(rowPathOfSubview(view, 2)); }

void NPUIMultiPlayer::doPower(Control& sender) {
    HVPlayer* player = player4Subview(&sender);
    auto* button = dynamic_cast<NPUIMultiStateButton*>(&sender);
    if (!player || !button) return;
    // The button's mode is the state it shows, so the command is the opposite: mode "off" sends
    // {"power", 1}. Only the selected look changes here; the mode follows in update_power when the
    // player's value changes.
    bool on = button->mode().str() == "off";
    player->requestCMD(Value::array({"power", on ? 1 : 0}));
    button->setSelected(on);
    button->setAccessibilityTraits(TraitButton | (on ? TraitSelected : TraitNone));
}

void NPUIMultiPlayer::doMute(Control& sender) {
    HVPlayer* player = player4Subview(&sender);
    if (!player) return;
    HVServer* server = HVServer::currentServer();
    // Toggles, with one limit: unmuting is possible at any time, but muting needs a current server
    // that allows it. SwitchOn therefore gives false, and another state gives true just when
    // canMute() holds.
    bool mute = player->mute() != SwitchOn && server && server->canMute();
    player->doMute(mute);
    if (auto* slider = dynamic_cast<NPUISlider*>(&sender))
        slider->visualize(mute ? SwitchOn : SwitchOff, player == HVPlayer::currentPlayer());
}

void NPUIMultiPlayer::doVolume(Control& sender) {
    HVPlayer* player = player4Subview(&sender);
    auto* slider = dynamic_cast<Slider*>(&sender);
    // The slider moves continuously, but whole steps are sent: 42.6 goes out as 43.
    if (player && slider) player->doVolume(float(std::round(slider->value())));
}

void NPUIMultiPlayer::cancelVolume(Control& sender) {
    HVPlayer* player = player4Subview(&sender);
    auto* slider = dynamic_cast<Slider*>(&sender);
    // Drops the position the finger reached and goes back to the volume the player holds.
    if (player && slider) slider->setValue(player->volume());
}

void NPUIMultiPlayer::doVolumeDown(Control& sender) { stepVolume(sender, false); }

void NPUIMultiPlayer::doVolumeUp(Control& sender) { stepVolume(sender, true); }

// One step on the touch and one every kStepRepeat while the button is held.
void NPUIMultiPlayer::stepVolume(Control& button, bool up) {
    // The highlight stands for the finger still being on the button. Letting go or sliding off
    // clears it, and the next repeat stops here without scheduling another.
    if (!button.isHighlighted()) return;
    // The player is looked up again on each step, because the row may have changed while the
    // button is held. If none is found, the step is skipped but the repetition goes on.
    if (HVPlayer* player = player4Subview(&button)) up ? player->doVolumeUp(kVolumeStep) : player->doVolumeDown(kVolumeStep);
    heldStepButton_ = button.weak_from_this();
    stepUp_ = up;
    stepRepeat_.schedule(kStepRepeat);
}

void NPUIMultiPlayer::doMPVolume(Control& sender) {
    HVPlayer* player = player4Subview(&sender);
    if (!player) return;
    NowPlayingViewController* panel = nowPlaying();
    HVSyncedFeatures* group = player->syncedPlaylist();
    // The now playing panel shows this volume too if the player is current or if the panel is
    // showing the same sync group. Its own volume updates are then held back before the new value
    // is sent, so that they do not work against the drag.
    bool panelFollows = player == HVPlayer::currentPlayer() || (panel && group && panel->syncSource() == group);
    if (panelFollows) NowPlayingViewController::beginBlockVolumeUpdates();
    auto* slider = dynamic_cast<Slider*>(&sender);
    // The maximum is the divisor below, so zero or less ends the call.
    if (!slider || slider->maximumValue() <= 0) return;
    // Turns the position into a percentage of the slider's range: 20 on a slider that ends at 40
    // gives 50.
    mpVolumeValue_ = float(slider->value() / slider->maximumValue() * 100);
    mpVolumePlayer_ = player->weak_from_this();
    // Sending is deferred, and a further move overwrites the stored value and player before the
    // task fires.
    mpVolume_.schedule();
}

void NPUIMultiPlayer::doPlayPause(Control& sender) {
    HVPlayer* master = player4Subview(&sender);
    auto* button = dynamic_cast<NPUIMultiStateButton*>(&sender);
    if (!master || !button) return;
    // Here the mode names the action offered, not the state as in doPower. Mode "play" sends play,
    // and the spoken label becomes the next action, "Pause".
    bool play = button->mode().str() == "play";
    master->requestCMD(play ? Value::array({"play"}) : Value::array({"pause", 1}));
    button->setAccessibilityLabel(play ? StringTable::text("PAUSE", "Pause") : StringTable::text("PLAY", "Play"));
}

void NPUIMultiPlayer::doSelectWol(Control& sender) {
    // The header's button sits in no table cell, so the lookup through the row would find no
    // server for it.
    HVServer* server = sender.tag() == kHeaderWolTag ? HVServer::currentServer() : server4Subview(&sender);
    if (server) server->doWOL(true);
}

// ---- selection and settings ----

void NPUIMultiPlayer::didSelectRowAtIndexPath(TableView& table, const IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    // The highlight is cleared in any case, but a tap on outdated rows must not be translated into
    // a model row.
    if (rowsLagBehindModel()) return;
    switch (path[0]) {
    case 0: selectPlayerAtIndexPath(path); break;
    case 1: selectUnconPlayerAtIndexPath(path); break;
    case 2: doSelectServerAtIndexPath(path); break;
    default: break;
    }
}

// A spacer or closing row has no player: it changes nothing.
void NPUIMultiPlayer::selectPlayerAtIndexPath(const IndexPath& tablePath) {
    HVPlayer* player = HVSyncedPlaylist::player4IndexPath(playerIndexForTableIndex(tablePath));
    if (!player) return;
    HVPlayer* previous = HVPlayer::currentPlayer();
    HVPlayer::setCurrentPlayer(player);
    // Cells look different for the current player, so the row that just lost that role is
    // configured again. This has to follow setCurrentPlayer, or the cell would still see the old
    // player as current.
    if (previous && previous != player) announcePlayerUpdated(previous);
}

void NPUIMultiPlayer::directPlayWithIndexPath(const IndexPath& path) {
    if (rowsLagBehindModel()) return;
    if (path[0] == 0) {
        HVPlayer* player = HVSyncedPlaylist::player4IndexPath(playerIndexForTableIndex(path));
        if (!player) return;
        // A tap on the player that is already current opens its menu, as selecting it again would
        // change nothing. Other rows fall through to the normal selection.
        if (player == HVPlayer::currentPlayer()) return doContextMenuAtIndexPath(path);
    }
    didSelectRowAtIndexPath(tableView(), path);
}

void NPUIMultiPlayer::accessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath& path) {
    if (path[0] == 0) return doContextMenuAtIndexPath(path);
    if (path[0] != 2) return;
    std::optional<IndexPath> rowPath = playerIndexForTableIndex(path);
    // Server settings open from a server's header row, not from the player rows listed under it.
    if (multiPlayerKind(rowPath) & HVServer::kRowPlayer) return;
    HVServer* server = HVServer::server4IndexPath(rowPath);
    MultiPlayerScreens* screens = MultiPlayerScreens::installed();
    if (!server) return;
    // Setting one of the two markers clears the other. universalPageTitle asks for the player
    // first, so a leftover player would hide the server's name.
    lastOpenedPlayer_.reset();
    lastOpenedServer_ = server->weak_from_this();
    if (screens) pushSettings(screens->otherConfigMenu(*server));
}

void NPUIMultiPlayer::doContextMenuAtIndexPath(const IndexPath&) {
    // The path is not used: the menu is built for the current player.
    HVPlayer* current = HVPlayer::currentPlayer();
    if (!current) return;
    lastOpenedServer_.reset();
    lastOpenedPlayer_ = current->weak_from_this();
    if (MultiPlayerScreens* screens = MultiPlayerScreens::installed())
        pushSettings(screens->menuWithNodes(current->name(), "settingsPlayer"));
}

void NPUIMultiPlayer::configMenu4CurrentServer(Control&) {
    // Party mode can lock playback or player management, and either lock keeps these settings
    // closed.
    if (BVSPartyMode::blockPlay() || BVSPartyMode::blockPlayerManagement()) return;
    HVServer* server = HVServer::currentServer();
    if (!server) return;
    lastOpenedPlayer_.reset();
    lastOpenedServer_ = server->weak_from_this();
    if (MultiPlayerScreens* screens = MultiPlayerScreens::installed()) pushSettings(screens->activeConfigMenu(*server));
}

void NPUIMultiPlayer::pushSettings(std::shared_ptr<ViewController> screen) {
    NavigationController* navigation = navigationController();
    if (screen && navigation) navigation->pushViewController(std::move(screen), true);
}

void NPUIMultiPlayer::toggleServerDisplay(Control& sender) {
    View* header = sender.superview();
    if (!header || !isViewLoaded()) return;
    // The flag must flip before the update block. At endUpdates the table checks that the old
    // count plus the inserted rows matches what numberOfRowsInSection now returns: with 5 server
    // rows, showing needs 0 + 5 = 5, and hiding needs 5 - 5 = 0.
    showServers_ = !showServers_;
    AppState::add(Value::boolean(!showServers_), Value(kHideServersKey), true);
    std::vector<IndexPath> rows;
    for (int row = 0; row < HVServer::rows(); ++row) rows.push_back(IndexPath{2, row});
    TableView& table = tableView();
    table.beginUpdates();
    if (showServers_) table.insertRowsAtIndexPaths(rows, TableViewRowAnimation::Bottom);
    else table.deleteRowsAtIndexPaths(rows, TableViewRowAnimation::Bottom);
    table.endUpdates();
    // After unfolding, the first server row is brought into view; after folding, the last row of
    // section 0. The counts are tested because scrolling to a row in an empty section is an error.
    if (showServers_ && table.numberOfRowsInSection(2) > 0) {
        table.scrollToRowAtIndexPath(IndexPath{2, 0}, TableViewScrollPosition::Middle, true);
    } else {
        int last = std::max(0, table.numberOfRowsInSection(0) - 1);
        if (table.numberOfRowsInSection(0) > 0)
            table.scrollToRowAtIndexPath(IndexPath{0, last}, TableViewScrollPosition::Middle, true);
    }
    // The header on screen is changed directly instead of waiting for the table to request it
    // through refreshHeader.
    showServerToggle(*header);
    checkToolbarItems();
    if (inPopoverWrapper()) schedulePopoverSizing();
}

// ---- help ----

void NPUIMultiPlayer::askForHelpOnce() {
    if (multiPlayerHelpAsked) return;
    // Set whether or not the help is then scheduled, so the stored value is looked up just for the
    // first page that asks.
    multiPlayerHelpAsked = true;
    if (AppState::get(Value(MultiPlayerScreens::kHelpKey)).str() != "1.0") help_.schedule(kHelpDelay);
}

void NPUIMultiPlayer::resetClassStateForTesting() { multiPlayerHelpAsked = false; }

void NPUIMultiPlayer::showSplashHelp() {
    SharedScreens* shared = SharedScreens::installed();
    HVUINoTabBarController* tabs = shared ? shared->tabBarController() : nullptr;
    if (!tabs) return;
    // A second modal screen cannot be presented over the tab controller while one is up, so the
    // task schedules itself again until the way is free. Without a tab controller it gives up.
    if (tabs->modalViewController()) return help_.schedule(kHelpRetry);
    MultiPlayerScreens* screens = MultiPlayerScreens::installed();
    auto help = screens ? screens->multiPlayerHelp() : nullptr;
    if (!help) return;
    help->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    tabs->presentModalViewController(std::move(help), true);
}

// ---- events ----

void NPUIMultiPlayer::notifyServerChange(const Notification&) {
    // A new current server brings other players. Those already observed are skipped, so repeating
    // the call does no harm.
    observeCurrentServerPlayers();
    reload();
}

void NPUIMultiPlayer::notifyPlayersCheckNumber(const Notification& notification) {
    if (!isViewLoaded()) return;
    auto* server = notification.objectAs<HVServer>();
    TableView& table = tableView();
    if (server && server == HVServer::currentServer()) {
        // The model's count is compared with what the table shows now, and equal counts need no
        // reload. This keeps frequent check events from redrawing the page.
        if (HVSyncedPlaylist::rows() == table.numberOfRowsInSection(0)) return;
        HVLogLine("Update rows, current server");
        return reload();
    }
    for (const auto& known : HVServer::registry()) {
        // The server is matched by address against the registry, so one that is not registered is
        // ignored and its pointer is never followed.
        if (known.get() != server) continue;
        // The page's own count is 0 while the list is folded, so changes in hidden servers cause
        // no reload.
        if (numberOfRowsInSection(table, 2) == table.numberOfRowsInSection(2)) return;
        HVLogLine("Update rows, other servers");
        return reload();
    }
}

void NPUIMultiPlayer::announcePlayerAdded(HVPlayer* player) {
    observePlayer(player);
    reload();
}

void NPUIMultiPlayer::announcePlayerRemoved(HVPlayer* player) {
    // The entry and its tokens go first, so no key handler for this player stays registered from
    // here.
    stopObserving(player);
    MPBase::announcePlayerRemovedOfClass(player);
    reload();
}

void NPUIMultiPlayer::announcePlayerUpdated(HVPlayer* player) {
    if (!isViewLoaded() || !player) return;
    TableView& table = tableView();
    // Rows off screen need nothing here, as they are configured when the table asks for their
    // cell.
    for (TableViewCell* cell : table.visibleCells()) {
        if (cell->reuseIdentifier() != kPlayerCell) continue;
        std::optional<IndexPath> path = table.indexPathForCell(*cell);
        if (!path || (*path)[0] != 0) continue;
        std::optional<IndexPath> rowPath = playerIndexForTableIndex(*path);
        if (HVSyncedPlaylist::player4IndexPath(rowPath) == player) configurePlayerCell(*cell, rowPath);
    }
}

// ---- observation ----

const std::vector<NPUIMultiPlayer::ObservedKey>& NPUIMultiPlayer::observedKeys() {
    // To watch another key, add a pair here; observePlayer registers whatever this list holds. The
    // list is built on first use and shared by the page's instances.
    static const std::vector<ObservedKey> keys = {
        {"volume", &NPUIMultiPlayer::update_volume},
        {"power", &NPUIMultiPlayer::update_power},
        {"mode", &NPUIMultiPlayer::update_mode},
        {"name", &NPUIMultiPlayer::update_name},
        {"mute", &NPUIMultiPlayer::update_mute},
        {"sleep", &NPUIMultiPlayer::update_sleep},
        {"alarm_state", &NPUIMultiPlayer::update_alarm_state},
        {"digitalVolumeControl", &NPUIMultiPlayer::update_digitalVolumeControl},
        {"volFeatures", &NPUIMultiPlayer::update_volFeatures},
        {"currentTrack", &NPUIMultiPlayer::update_currentTrack},
    };
    return keys;
}

void NPUIMultiPlayer::observePlayer(HVPlayer* player) {
    if (!player) return;
    auto known = observations_.find(player);
    // The map is keyed by address, and a new player may be created where a deleted one lay. An
    // expired weak pointer reveals that case: the entry is then replaced and the new player
    // observed, where a test of the key alone would leave it without observers.
    if (known != observations_.end() && !known->second.player.expired()) return;
    Observation& observation = observations_[player];
    // Assigning a fresh Observation discards the tokens of the earlier player at this address.
    observation = Observation{player->weak_from_this(), {}};
    auto& tokens = observation.tokens;
    for (const ObservedKey& observed : observedKeys()) {
        // Copied into a local so that the lambda holds the member pointer itself and not a
        // reference into the key list.
        KeyHandler handler = observed.handler;
        tokens.push_back(player->addObserver(observed.key, this, [this, player, handler](std::string_view, const Value&,
                                                                                         const Value&) {
            playerKeyChanged(player, handler);
        }));
    }
}

void NPUIMultiPlayer::observeCurrentServerPlayers() {
    for (HVPlayer* player : HVPlayer::playersForServer(HVServer::currentServer())) observePlayer(player);
}

void NPUIMultiPlayer::stopObserving(HVPlayer* player) { observations_.erase(player); }

void NPUIMultiPlayer::playerKeyChanged(HVPlayer* player, KeyHandler handler) {
    if (!isViewLoaded()) return;
    TableView& table = tableView();
    // The handler is run for the visible rows of section 0 with the changed player, not just for
    // that player's own row. Each handler decides from the row kind and player whether the cell
    // concerns it.
    for (TableViewCell* cell : table.visibleCells()) {
        std::optional<IndexPath> path = table.indexPathForCell(*cell);
        if (!path || (*path)[0] != 0) continue;
        std::optional<IndexPath> rowPath = playerIndexForTableIndex(*path);
        if (multiPlayerKind(rowPath) < 0) continue;
        (this->*handler)(fwdMultiPlayerParams{cell, player, rowPath});
    }
}

bool NPUIMultiPlayer::isPlayerRowOf(const fwdMultiPlayerParams& params) {
    // The bit test also accepts a member marked as last. It would accept a kind of -1 too, which
    // playerKeyChanged has already filtered out.
    return (multiPlayerKind(params.indexPath) & HVSyncedPlaylist::kRowMember) &&
           HVSyncedPlaylist::player4IndexPath(params.indexPath) == params.player;
}

void NPUIMultiPlayer::update_volume(const fwdMultiPlayerParams& params) {
    if (!isPlayerRowOf(params)) return;
    auto* slider = dynamic_cast<NPUISmallVolumeSlider*>(params.cell->viewWithTag(kSliderTag));
    if (!slider) return;
    slider->setValue(params.player->volume());
    // The same condition stands in update_digitalVolumeControl; the two must agree, or the
    // slider's state would depend on which key changed last.
    slider->setEnabled(params.player->volumeFeatureLevel() == 8);
}

void NPUIMultiPlayer::update_digitalVolumeControl(const fwdMultiPlayerParams& params) {
    if (!isPlayerRowOf(params)) return;
    if (auto* slider = dynamic_cast<NPUISmallVolumeSlider*>(params.cell->viewWithTag(kSliderTag)))
        slider->setEnabled(params.player->volumeFeatureLevel() == 8);
}

void NPUIMultiPlayer::update_volFeatures(const fwdMultiPlayerParams& params) {
    if (!isPlayerRowOf(params)) return;
    bool editing = tableIsEditing();
    int level = params.player->volumeFeatureLevel();
    // The local player's row shows the system volume in the slider's place.
    bool systemVolume = params.player->isMyself() && sharedVolumeView();
    // Level 1 swaps the slider for the step buttons, and edit mode hides both. Outside edit mode,
    // level 1 shows the steps, and another level shows the slider unless the system volume takes
    // its place.
    if (auto* slider = dynamic_cast<NPUISmallVolumeSlider*>(params.cell->viewWithTag(kSliderTag)))
        slider->setHidden(editing || level == 1 || systemVolume);
    if (View* steps = params.cell->viewWithTag(kStepsTag)) steps->setHidden(editing || level != 1);
}

void NPUIMultiPlayer::update_power(const fwdMultiPlayerParams& params) {
    if (!isPlayerRowOf(params)) return;
    auto* power = dynamic_cast<NPUIMultiStateButton*>(params.cell->viewWithTag(kPowerTag));
    if (!power) return;
    bool on = params.player->power() != 0;
    // doPower reads this mode back to choose its command, so it must name the player's real state.
    power->setMode(Value(on ? "on" : "off"));
    power->setEnabled(params.player->isplayer());
    power->setAccessibilityTraits(TraitButton | (on ? TraitSelected : TraitNone));
    power->setSelected(on);
}

void NPUIMultiPlayer::update_mute(const fwdMultiPlayerParams& params) {
    if (!isPlayerRowOf(params)) return;
    if (auto* slider = dynamic_cast<NPUISmallVolumeSlider*>(params.cell->viewWithTag(kSliderTag)))
        slider->visualize(params.player->mute(), params.player == HVPlayer::currentPlayer());
}

void NPUIMultiPlayer::update_name(const fwdMultiPlayerParams& params) {
    if (!isPlayerRowOf(params)) return;
    if (auto* name = dynamic_cast<Label*>(params.cell->viewWithTag(kNameTag))) name->setText(params.player->name());
}

void NPUIMultiPlayer::update_sleep(const fwdMultiPlayerParams& params) {
    if (!isPlayerRowOf(params)) return;
    if (View* sleep = params.cell->viewWithTag(kSleepTag)) sleep->setHidden(params.player->sleep() == 0);
}

void NPUIMultiPlayer::update_alarm_state(const fwdMultiPlayerParams& params) {
    if (!isPlayerRowOf(params)) return;
    if (View* alarm = params.cell->viewWithTag(kAlarmTag)) alarm->setHidden(!params.player->alarm_state());
}

void NPUIMultiPlayer::update_mode(const fwdMultiPlayerParams& params) {
    // Only a group's title row has the play button, so member rows are left alone here even if
    // they belong to the same player.
    if (multiPlayerKind(params.indexPath) != HVSyncedPlaylist::kRowGroup) return;
    if (HVSyncedPlaylist::player4IndexPath(params.indexPath) != params.player) return;
    bool playing = params.player->mode() == "play";
    showPlayPauseMode(*params.cell, playing);
    // The spoken label combines the title already in the cell with the new state, so the text
    // label has to be filled before this runs.
    params.cell->setAccessibilityLabel(titleRowLabel(params.cell->textLabel().text(), playing));
}

void NPUIMultiPlayer::update_currentTrack(const fwdMultiPlayerParams& params) {
    // The player is not compared, so a track change on any observed player configures the visible
    // title rows again in full.
    if (multiPlayerKind(params.indexPath) == HVSyncedPlaylist::kRowGroup)
        configureSyncedListCell(*params.cell, params.indexPath);
}

}  // namespace hv
