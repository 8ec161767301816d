/*
 * Keeps a now-playing panel in step with the current player. Four sets of key observers watch the
 * player, its group, the source of volume and power, and the main player; a change goes through
 * dispatch to an update_ handler, which re-reads the model and writes to the outlets, the playlist
 * page and the delegate. With synced controls on, volume and power come from the group, and mode
 * and time from its master. The same handlers serve full redraws through update_all, which passes
 * a null change. Artwork and custom button icons load asynchronously, and a one-second timer
 * advances the elapsed time between status reports.
 */
#include "Classes/nowplaying/NowPlayingViewController.h"

#include <type_traits>

#include "Classes/nowplaying/HVNowPlayingDelegate.h"
#include "Classes/nowplaying/NPUIMultiStateButton.h"
#include "Classes/nowplaying/NPUIProgressSlider.h"
#include "Classes/nowplaying/NPUISlider.h"
#include "Classes/nowplaying/NPUIStars.h"
#include "Classes/server/HVImageLoader.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/values/SharedNames.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/views/HVImageControl.h"
#include "Classes/views/NPUIArtworkView.h"
#include "Platform/Audio/SystemVolume.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/Accessibility.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/MediaKeys.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/SharedApplication.h"

namespace hv {

namespace {

// The setting is a negative one: a true value switches the synced controls off, so both places
// that read it invert it into useSyncedControls_.
constexpr const char* kNoSyncControlKey = "noSyncControl";
constexpr double kNowPlayingSecondsInterval = 1.0;
// Seconds between a failed artwork load and the next attempt; kNowPlayingArtworkRetries limits how
// many such attempts follow the first one.
constexpr double kNowPlayingArtworkRetryDelay = 2.0;
constexpr int kNowPlayingArtworkRetries = 5;
// The phone layout's landscape bar spans the screen's width at full length.
constexpr double kNowPlayingBarWidth = 480;

// What the panel tells while no player is current.
std::string nowPlayingNoPlayerText() { return StringTable::text("NO_PLAYER_FOUND", "no player connected"); }

// A track field as text: a number as its digits, anything else but a text as nothing.
std::string nowPlayingTrackText(const Value& track, const char* key) {
    return idText(nonNullObjextForKey(track, key));
}

// Null when no image of that name is found, so a caller must be ready to pass on a null image.
std::shared_ptr<DrawableImage> nowPlayingStretchable(const std::string& name) {
    std::shared_ptr<DrawableImage> image = DrawableImage::imageNamed(name);
    return image ? image->stretchableImage(0, 0) : nullptr;
}

// The built-in image of a server's custom button icon: the first substring
// in this order that the icon contains.
std::string nowPlayingIconImage(const std::string& icon) {
    // Order matters, because some parts contain others: "love_on" has to be tried before "love",
    // and "_fav_on" before "_fav". An icon "x/love_on.png" thus gives "love_s_on.png"; with the
    // two rows swapped it would match "love" and show the plain heart.
    static const std::pair<const char*, const char*> table[] = {
        {"thumbs_up", "thumbsup.png"}, {"thumbs_down", "thumbsdown.png"}, {"rew", "rewd.png"},
        {"fwd", "ffwd.png"},           {"love_on", "love_s_on.png"},      {"love", "love_s.png"},
        {"_fav_on", "love_s_on.png"},  {"_fav", "love_s.png"},            {"_ban", "ban_s.png"},
        {"ban_", "ban_s.png"}};
    for (const auto& [part, image] : table)
        if (icon.find(part) != std::string::npos) return image;
    // An empty name means that no built-in image fits; customRepeatShuffle then tries the style,
    // and after that an image loaded from the server.
    return {};
}

// "thumbsUpDisabled" contains "thumbsUp", so it must be tested first or a disabled button would
// get the lit image. An unknown style falls through to "thumbsup.png", which means that an item
// with a style gets a built-in image and its icon is not loaded.
std::string nowPlayingStyleImage(const std::string& style) {
    if (style.find("thumbsUpDisabled") != std::string::npos) return "thumbsup.png";
    if (style.find("thumbsUp") != std::string::npos) return "thumbsup_on.png";
    if (style.find("thumbsDown") != std::string::npos) return "thumbsdown.png";
    return "thumbsup.png";
}

// The button mode for the player's repeat number. A number outside 0 to 2 gives an empty text, on
// which updateRepeatShuffle leaves the button's mode as it was.
std::string nowPlayingRepeatMode(int value) {
    switch (value) {
        case 2: return "playlist";
        case 1: return "song";
        case 0: return "none";
        default: return {};
    }
}

// Works like nowPlayingRepeatMode, but 1 and 2 stand for songs and albums here. The texts must
// match the modes the shuffle button and the delegate know.
std::string nowPlayingShuffleMode(int value) {
    switch (value) {
        case 2: return "albums";
        case 1: return "songs";
        case 0: return "none";
        default: return {};
    }
}

using OutletConnector = void (*)(NowPlayingViewController& panel, const std::shared_ptr<View>& view);

// The view into the outlet, as the outlet's type: a view of another type
// leaves it empty, as a file connecting the wrong view would.
template <auto Outlet>
void connectAs(NowPlayingViewController& panel, const std::shared_ptr<View>& view) {
    // The outlet's type is taken from the member pointer, so one template serves outlets of
    // different view classes, and the table in connectOutlet can hold plain function pointers.
    auto& outlet = panel.*Outlet;
    outlet = std::dynamic_pointer_cast<typename std::remove_reference_t<decltype(outlet)>::element_type>(view);
}

}  // namespace

// ---- construction and loading ----

NowPlayingViewController::NowPlayingViewController(std::string interfaceFileName)
    : ViewController(std::move(interfaceFileName)),
      artworkRetry_([this] { retryArtwork(); }, RunLoop::main()),
      delayedCalls_(RunLoop::main()) {}

// An artwork load may still be under way with this controller as its target, so it is cancelled
// before the members go.
NowPlayingViewController::~NowPlayingViewController() {
    if (imageRequest_) imageRequest_->cancel();
}

void NowPlayingViewController::connectOutlet(const std::string& name, const std::shared_ptr<View>& view) {
    using C = NowPlayingViewController;
    // Built once, on the first call, and shared by later ones. A new outlet needs a row here; a
    // name without a row is handed to the base class.
    static const std::map<std::string_view, OutletConnector> outlets = {
        {"playerName", &connectAs<&C::playerName_>},
        {"lTrack", &connectAs<&C::lTrack_>},
        {"lArtist", &connectAs<&C::lArtist_>},
        {"lAlbum", &connectAs<&C::lAlbum_>},
        {"artwork", &connectAs<&C::artwork_>},
        {"progressSlider", &connectAs<&C::progressSlider_>},
        {"elapsed", &connectAs<&C::elapsed_>},
        {"duration", &connectAs<&C::duration_>},
        {"lNumTracks", &connectAs<&C::lNumTracks_>},
        {"modeButton", &connectAs<&C::modeButton_>},
        {"skipNext", &connectAs<&C::skipNext_>},
        {"skipPrev", &connectAs<&C::skipPrev_>},
        {"powerButton", &connectAs<&C::powerButton_>},
        {"repeatButton", &connectAs<&C::repeatButton_>},
        {"shuffleButton", &connectAs<&C::shuffleButton_>},
        {"volumeControl", &connectAs<&C::volumeControl_>},
        {"volumeUpControl", &connectAs<&C::volumeUpControl_>},
        {"volumeDownControl", &connectAs<&C::volumeDownControl_>},
        {"volumeRamp", &connectAs<&C::volumeRamp_>},
        {"ratingStars", &connectAs<&C::ratingStars_>},
        {"progressOverlay", &connectAs<&C::progressOverlay_>},
        {"ratingOverlay", &connectAs<&C::ratingOverlay_>},
        {"landscapeText", &connectAs<&C::landscapeText_>},
        {"landscapeBar", &connectAs<&C::landscapeBar_>},
    };
    auto outlet = outlets.find(name);
    if (outlet != outlets.end()) {
        outlet->second(*this, view);
    } else {
        ViewController::connectOutlet(name, view);
    }
}

void NowPlayingViewController::viewDidLoad() { registerForUpdates(); }

// Power and group icons by file name, looked up once for the run; a name
// the resources lack takes the fallback.
std::shared_ptr<DrawableImage> NowPlayingViewController::powerImage(const std::string& name,
                                                                    const std::string& fallback) {
    // The result is stored under the requested name even when it came from the fallback or is
    // null, so a missing file is looked for only once. It also means that the fallback given in
    // the first call for a name decides what later calls get.
    static std::map<std::string, std::shared_ptr<DrawableImage>> cache;
    auto known = cache.find(name);
    if (known != cache.end()) return known->second;
    std::shared_ptr<DrawableImage> image = DrawableImage::imageNamed(name);
    // The recursion ends after one step, since the inner call has an empty fallback. If
    // "abcOff.png" is missing, "defaultOff.png" is looked up and cached under its own name, then
    // cached again under "abcOff.png".
    if (!image) image = fallback.empty() ? nullptr : powerImage(fallback, {});
    cache.emplace(name, image);
    return image;
}

// Only the first "%@" is replaced, and a format without one comes back unchanged. "Turn Off %@"
// with "Kitchen" gives "Turn Off Kitchen"; a "%@" inside the argument is left alone, because the
// search runs over the format only.
std::string NowPlayingViewController::formatted(const std::string& format, const std::string& argument) {
    size_t at = format.find("%@");
    if (at == std::string::npos) return format;
    return format.substr(0, at) + argument + format.substr(at + 2);
}

void NowPlayingViewController::viewWillAppear(bool) { layoutMainArtwork(); }

void NowPlayingViewController::registerForUpdates() {
    playerEvents_ = HVPlayer::registerPlayerNotifier(this, PlayerEventChange | PlayerEventRemoved);
    serverEvents_ = HVServer::registerServerNotifier(this, 0x100);
    // Must be read before registerObservers below, because the flag decides whether the group or
    // the player itself is observed for volume, power, mode and time.
    useSyncedControls_ = !AppState::get(Value(kNoSyncControlKey)).boolValue();
    NotificationCenter& center = NotificationCenter::defaultCenter();
    settingObserver_ = center.addObserver(this, kSettingChangedNotification, nullptr,
                                          [this](const Notification& note) { hvSettingChanged(note); });
    volumeObserver_ = center.addObserver(this, SystemVolume::kDidChangeNotification, nullptr,
                                         [this](const Notification& note) { avVolumeChanged(note); });
    remoteControlReceiver_ = SharedApplication::shared().setRemoteControlReceiver(
        [this](const RemoteControlEvent& event) { remoteControlReceivedWithEvent(event); });
    muteToggle_ = MediaKeys::setMuteToggle([this] { toggleMute(); });
    // A player may be current before the panel registers, so it is observed right here instead of
    // waiting for an announcement. visiblePlayer_ is set as well, since announcePlayerRemoved
    // compares against it.
    if (HVPlayer* player = HVPlayer::currentPlayer()) {
        registerObservers();
        visiblePlayer_ = player;
    }
    // The main player may already be playing, and then no mode change would come to start the
    // seconds timer.
    followPlayMode();
}

void NowPlayingViewController::setPages(NowPlayingPanelPage<NowPlayingPlayersPage> players,
                                        NowPlayingPanelPage<NowPlayingPlaylistPage> playlist) {
    // The controller must already be owned by a shared_ptr when a players page is passed:
    // shared_from_this throws otherwise, which rules out a call from the constructor.
    playersPage_ = std::move(players);
    playlistPage_ = std::move(playlist);
    if (playersPage_)
        playersPage_->setNowPlayingController(std::static_pointer_cast<NowPlayingViewController>(shared_from_this()));
}

// ---- what the rest of the system asks ----

HVPlayer* NowPlayingViewController::mainPlayer() {
    // The player whose mode and time the panel shows: the group's master with synced controls,
    // else the current player. Without a group or a master it falls back to the current player, so
    // the result is null only when no player is current.
    HVPlayer* player = HVPlayer::currentPlayer();
    if (!player || !useSyncedControls_) return player;
    HVSyncedPlaylist* group = player->syncedPlaylist();
    return group && group->master() ? group->master() : player;
}

// The object whose volume, mute and power are shown. The group and the player share the
// HVSyncedFeatures interface, so handlers need not know which one they read. It is null without a
// player, and with synced controls also when the player has no group; callers test for that.
HVSyncedFeatures* NowPlayingViewController::syncSource() const {
    HVPlayer* player = HVPlayer::currentPlayer();
    if (player && useSyncedControls_) return player->syncedPlaylist();
    return player;
}

std::shared_ptr<DrawableImage> NowPlayingViewController::currentImage() const {
    return artwork_ ? artwork_->image() : nullptr;
}

bool NowPlayingViewController::isVisible4NavigationController(NavigationController& navigation) {
    return navigation.topViewController() == this;
}

void NowPlayingViewController::suspend() {
    // The flag is set before followPlayMode runs, as that method reads it to drop the timer.
    suspended_ = true;
    followPlayMode();
    if (playlistPage_) playlistPage_->suspend();
}

void NowPlayingViewController::wakeup() {
    // Cleared first for the same reason: followPlayMode starts the timer again only if the panel
    // is no longer suspended and the main player plays.
    suspended_ = false;
    followPlayMode();
    if (playlistPage_) playlistPage_->wakeup();
}

void NowPlayingViewController::reInit() {
    // The page is asked to reload only once its view is loaded; one that has not been opened is
    // left untouched.
    if (playersPage_ && playersPage_.screen()->isViewLoaded()) playersPage_->reloadPlayers();
}

// The returned pointer does not keep the delegate alive. Callers fetch it anew for each use and do
// not store it. It is null when no delegate is set or the delegate is gone.
HVNowPlayingDelegate* NowPlayingViewController::delegate() const { return delegate_.lock().get(); }

// ---- observation ----

const std::vector<NowPlayingViewController::KeyHandler>& NowPlayingViewController::playerKeys() {
    using C = NowPlayingViewController;
    // update_all runs the handlers in this order. "currentTrack" stands before "artwork" so that
    // the track's path is already set on the player when update_artwork reads it. The custom and
    // the plain keys for repeat and shuffle share a handler, because either one can change what
    // the button shows.
    static const std::vector<KeyHandler> keys = {
        {"name", &C::update_name},
        {"playlist_tracks", &C::update_playlist_tracks},
        {"shuffle", &C::update_shuffle},
        {"repeat", &C::update_repeat},
        {"playlist_cur_index", &C::update_playlist_cur_index},
        {"duration", &C::update_duration},
        {"useTrackStat", &C::update_useTrackStat},
        {"rating", &C::update_rating},
        {"currentTrack", &C::update_currentTrack},
        {"useCustomRepeat", &C::update_repeat},
        {"useCustomShuffle", &C::update_shuffle},
        {"artwork", &C::update_artwork},
        {"timestamp", &C::update_timestamp},
        {"syncedPlaylist", &C::update_syncedPlaylist}};
    return keys;
}

const std::vector<NowPlayingViewController::KeyHandler>& NowPlayingViewController::groupKeys() {
    using C = NowPlayingViewController;
    static const std::vector<KeyHandler> keys = {{"master", &C::update_master}, {"playerCount", &C::update_playerCount}};
    return keys;
}

const std::vector<NowPlayingViewController::KeyHandler>& NowPlayingViewController::syncKeys() {
    using C = NowPlayingViewController;
    // These keys are observed on the object from syncObservable, which is the group or the player
    // depending on useSyncedControls_.
    static const std::vector<KeyHandler> keys = {{"volume", &C::update_volume},
                                                 {"digitalVolumeControl", &C::update_digitalVolumeControl},
                                                 {"volFeatures", &C::update_volFeatures},
                                                 {"mute", &C::update_mute},
                                                 {"power", &C::update_power}};
    return keys;
}

const std::vector<NowPlayingViewController::KeyHandler>& NowPlayingViewController::masterKeys() {
    using C = NowPlayingViewController;
    // Observed on the main player only: in a group with synced controls it is the master whose
    // mode and time count.
    static const std::vector<KeyHandler> keys = {{"mode", &C::update_mode}, {"time", &C::update_time}};
    return keys;
}

// Must make the same choice as syncSource. If the two differed, the handlers would read values
// from an object whose changes nobody reports.
Observable* NowPlayingViewController::syncObservable(HVPlayer* player) const {
    if (!player || !useSyncedControls_) return player;
    return player->syncedPlaylist();
}

// Unlike mainPlayer, this gives null for a group without a master instead of falling back to the
// player. The master set then stays empty until update_master or a new registration fills it.
Observable* NowPlayingViewController::masterObservable(HVPlayer* player) const {
    if (!player || !useSyncedControls_) return player;
    HVSyncedPlaylist* group = player->syncedPlaylist();
    return group ? group->master() : nullptr;
}

// The tokens of the objects actually observed are kept, so removal always
// takes off what was added, whatever the player or the setting is by then.
void NowPlayingViewController::observe(ObservedSet& set, Observable* object, const std::vector<KeyHandler>& keys) {
    // Clearing comes first, so a set can be pointed at another object in one call. With a null
    // object it stops there, which is how the unregister methods empty a set.
    set.tokens.clear();
    // Kept for comparison: update_syncedPlaylist and update_master use it to tell whether the
    // observed object has really changed.
    set.object = object;
    if (!object) return;
    for (const KeyHandler& key : keys) {
        Handler handler = key.handler;
        set.tokens.push_back(object->addObserver(
            key.key, this, [this, object, handler](std::string_view, const Value& oldValue, const Value& newValue) {
                // The observed object travels along so that dispatch can check whether it still
                // matters. The change is non-null here, in contrast to the calls from update_all.
                dispatch(object, handler, KeyChange{oldValue, newValue});
            }));
    }
}

// Fills the four sets for the current player. Without one, the objects passed are null and the
// sets end up empty.
void NowPlayingViewController::registerObservers() {
    HVPlayer* player = HVPlayer::currentPlayer();
    observe(playerObservations_, player, playerKeys());
    observe(groupObservations_, player ? player->syncedPlaylist() : nullptr, groupKeys());
    registerSyncObservers(player);
}

// These two sets are the ones that depend on useSyncedControls_, which is why they can be renewed
// separately when the setting or the group changes.
void NowPlayingViewController::registerSyncObservers(HVPlayer* player) {
    observe(syncObservations_, syncObservable(player), syncKeys());
    observe(masterObservations_, masterObservable(player), masterKeys());
}

void NowPlayingViewController::unregisterSyncObservers() {
    observe(syncObservations_, nullptr, {});
    observe(masterObservations_, nullptr, {});
}

void NowPlayingViewController::unregisterObservers() {
    observe(playerObservations_, nullptr, {});
    unregisterSyncObservers();
    observe(groupObservations_, nullptr, {});
}

// A late change of a player just left is dropped: only the current player,
// its group and the main player speak.
void NowPlayingViewController::dispatch(const Observable* object, Handler handler, const KeyChange& change) {
    HVPlayer* player = HVPlayer::currentPlayer();
    if (!player) return;
    const Observable* group = player->syncedPlaylist();
    // The object is compared by address and not dereferenced. The handler gets the current player
    // rather than the object that changed: a group's "volume" change calls update_volume with the
    // player, and the handler finds the group again through syncSource.
    if (object != player && object != group && object != mainPlayer()) return;
    (this->*handler)(player, &change);
}

void NowPlayingViewController::update_all() {
    HVPlayer* player = HVPlayer::currentPlayer();
    // The player may be null here, so a handler added to the key tables must cope with that and
    // with a null change. The null change tells update_syncedPlaylist and update_master that this
    // is a mere redraw, and they return without touching the observers.
    for (const auto* keys : {&playerKeys(), &groupKeys(), &syncKeys(), &masterKeys()})
        for (const KeyHandler& key : *keys) (this->*key.handler)(player, nullptr);
}

// ---- announcements ----

void NowPlayingViewController::announcePlayerChange(HVPlayer* player) {
    // registerObservers and update_all ask HVPlayer::currentPlayer() and not the argument, so the
    // new player must already be current when this is called.
    unregisterObservers();
    if (imageRequest_) imageRequest_->cancel();
    // The loader is dropped and not just cancelled: update_artwork returns early if the request's
    // path equals the player's, which would leave the old picture if both players shared a path. A
    // new loader is also bound to the server that is current then.
    imageRequest_.reset();
    artworkRetry_.cancel();
    visiblePlayer_ = player;
    registerObservers();
    update_all();
}

void NowPlayingViewController::announcePlayerRemoved(HVPlayer* player) {
    // Compares with the player last shown, so the removal of another player leaves the panel
    // alone. The stored pointer is cleared because the player is going away. No texts are redrawn
    // here.
    if (!player || player != visiblePlayer_) return;
    unregisterObservers();
    visiblePlayer_ = nullptr;
    followPlayMode();
}

void NowPlayingViewController::notifyServerChange(const Notification& notification) {
    // The object is cast without a check, so the notification must carry an HVServer.
    HVPlayer::flushPlayersForServer(static_cast<HVServer*>(notification.object));
}

void NowPlayingViewController::hvSettingChanged(const Notification& notification) {
    // The notification is shared by different settings, so the others are filtered out by name.
    if (stringForKey(notification.userInfo, kSettingNameKey).stringValue() != kNoSyncControlKey) return;
    bool synced = !notification.userInfo[kSettingValueKey].boolValue();
    if (synced == useSyncedControls_) return;
    unregisterSyncObservers();
    // Has to change before registerSyncObservers, which picks the objects to observe by this flag.
    // The full redraw afterwards is needed because name, volume, power, mode and time may now come
    // from another object.
    useSyncedControls_ = synced;
    registerSyncObservers(HVPlayer::currentPlayer());
    update_all();
}

// ---- handlers: texts ----

std::string NowPlayingViewController::displayedName(HVPlayer* player) const {
    HVSyncedPlaylist* group = player ? player->syncedPlaylist() : nullptr;
    if (useSyncedControls_ && group && group->playerCount() > 1) {
        // Unnamed members are skipped: "Kitchen", "" and "Bath" give "Group (Kitchen, Bath)". If
        // no member has a name, the plain "Group of Players" remains. A group of one does not get
        // here and shows the player's own name.
        std::string names;
        for (HVPlayer* member : group->players())
            if (!member->name().empty()) names += (names.empty() ? "" : ", ") + member->name();
        return names.empty() ? "Group of Players" : formatted("Group (%@)", names);
    }
    // A player with an empty name gets the same text as no player.
    if (player && !player->name().empty()) return player->name();
    return nowPlayingNoPlayerText();
}

// The power button speaks the name too.
void NowPlayingViewController::update_name(HVPlayer* player, const KeyChange*) {
    std::string name = displayedName(player);
    if (playerName_) playerName_->setText(name);
    if (auto* borrower = delegate()) borrower->update_player_name(name);
    updatePowerText(player);
}

void NowPlayingViewController::update_playlist_cur_index(HVPlayer* player, const KeyChange*) {
    int tracks = player ? player->playlist_tracks() : 0;
    int index = player ? player->playlist_cur_index() : 0;
    // The index counts from zero and the text from one: index 2 of 12 tracks reads "3 of 12". An
    // empty playlist is a case of its own and gives "0 of 0", not "1 of 0". The playlist page
    // below still receives the index counted from zero.
    std::string text = std::to_string(tracks == 0 ? 0 : index + 1) + " " + StringTable::text("OUT_OF", "of") + " " +
                       std::to_string(tracks);
    if (lNumTracks_) lNumTracks_->setText(text);
    if (playlistPage_) playlistPage_->updateCurrentTrack(index);
    if (auto* borrower = delegate()) borrower->update_tracks_string(text);
}

void NowPlayingViewController::update_playlist_tracks(HVPlayer* player, const KeyChange* change) {
    // The track count is part of the position text, so that text is redrawn first, also when there
    // is no player.
    update_playlist_cur_index(player, change);
    if (!player) return;
    if (playlistPage_) playlistPage_->checkPlaylistWithTimestamp(player->timestamp(), player->playlist_tracks());
}

void NowPlayingViewController::update_timestamp(HVPlayer* player, const KeyChange*) {
    if (!player || player != HVPlayer::currentPlayer()) return;
    if (playlistPage_) playlistPage_->checkPlaylistWithTimestamp(player->timestamp(), player->playlist_tracks());
}

void NowPlayingViewController::updateLandscapeBar(int time, int duration) {
    if (!landscapeBar_) return;
    // The division is done in floating point, as the bar width is a double: 480 / 240 * 60 gives
    // 120 for one minute of a four-minute track. A length of 0, as for a stream, would divide by
    // zero and gets an empty bar instead.
    double width = duration > 0 ? kNowPlayingBarWidth / duration * time : 0;
    landscapeBar_->setFrame({0, 79, width, 1});
}

void NowPlayingViewController::update_duration(HVPlayer* player, const KeyChange*) {
    int duration = player ? player->duration() : 0;
    if (progressSlider_) progressSlider_->setRange(0, duration);
    // The bar's width depends on the length as well as the time, so it is redrawn here although
    // the time has not moved.
    updateLandscapeBar(player ? player->time() : 0, duration);
    if (duration_) duration_->setText(NPUIProgressSlider::timeText(duration));
    if (auto* borrower = delegate()) borrower->update_duration(duration);
}

void NowPlayingViewController::update_time(HVPlayer*, const KeyChange*) {
    // The player passed in is ignored, since the time shown belongs to the main player, which may
    // be the group's master. The seconds timer also arrives here, through setTime.
    HVPlayer* main = mainPlayer();
    int time = main ? main->time() : 0;
    if (progressSlider_) progressSlider_->setValue(time, true);
    updateLandscapeBar(time, main ? main->duration() : 0);
    if (elapsed_) elapsed_->setText(NPUIProgressSlider::timeText(time));
    if (auto* borrower = delegate()) borrower->update_elapsed(time);
}

void NowPlayingViewController::update_mode(HVPlayer*, const KeyChange*) {
    HVPlayer* main = mainPlayer();
    // The button names what a press would do, not the present state: while playing it is set to
    // "pause". Other modes, and no main player, give "play".
    bool playing = main && main->mode() == "play";
    Value mode(playing ? "pause" : "play");
    std::string label = playing ? StringTable::text("PAUSE", "Pause") : StringTable::text("PLAY", "Play");
    for (NPUIMultiStateButton* button : {modeButton_.get(), landscapeMode_.lock().get()}) {
        if (!button) continue;
        button->setMode(mode);
        button->setAccessibilityLabel(label);
    }
    // The seconds timer depends on the mode, so a start or stop has to be passed on to it here.
    followPlayMode();
}

void NowPlayingViewController::update_rating(HVPlayer* player, const KeyChange*) {
    float rating = player ? player->rating() : 0;
    if (ratingStars_) ratingStars_->setValue(rating);
    if (auto* borrower = delegate()) borrower->update_rating(rating);
}

void NowPlayingViewController::update_useTrackStat(HVPlayer* player, const KeyChange*) {
    bool use = player && player->useTrackStat();
    // The stars appear only together with a visible progress overlay. Without that outlet they
    // stay hidden even if the player uses track statistics.
    if (ratingOverlay_) ratingOverlay_->setHidden(!(use && progressOverlay_ && !progressOverlay_->isHidden()));
    if (auto* borrower = delegate()) borrower->update_use_rating(use);
}

void NowPlayingViewController::setLandscapeTrackAccLabel() {
    if (!landscapeText_) return;
    auto textOf = [](const std::weak_ptr<Label>& label) {
        auto shown = label.lock();
        return shown ? shown->text() : std::string();
    };
    std::string album = textOf(landscapeAlbum_);
    // Reads like "Artist. Title from Album"; without an album the part from "from" on is left out.
    // A label that no longer exists counts as empty text.
    std::string label = textOf(landscapeArtist_) + ". " + textOf(landscapeTitle_);
    if (!album.empty()) label += " " + StringTable::text("FROM", "from") + " " + album;
    landscapeText_->setAccessibilityLabel(label);
}

// ---- handlers: the current track and its artwork ----

namespace {

void nowPlayingSetText(Label* label, const std::string& text) {
    if (label) label->setText(text);
}

// The first rule that applies; "" when none does.
std::string nowPlayingArtworkPath(const Value& track) {
    // The track's own cover comes first, then the track named by "artwork_track_id", then
    // "artwork_url" unchanged. With "coverart" 1 and "id" 42 the path is
    // "/music/42/cover_768x768_F_000000"; with "coverart" 0 the id is passed over even if present.
    static const std::string format = "/music/%@/cover_768x768_F_000000";
    std::string trackID = nowPlayingTrackText(track, "id");
    if (intForKey(track, "coverart") != 0 && !trackID.empty()) return NowPlayingViewController::formatted(format, trackID);
    std::string artworkID = nowPlayingTrackText(track, "artwork_track_id");
    if (!artworkID.empty()) return NowPlayingViewController::formatted(format, artworkID);
    return nowPlayingTrackText(track, "artwork_url");
}

}  // namespace

void NowPlayingViewController::update_currentTrack(HVPlayer* player, const KeyChange*) {
    Value track = player ? player->currentTrack() : Value();
    // From here on anything that is not a dictionary counts as no track, so the test for a null
    // track below covers both cases.
    if (!track.isDictionary()) track = Value();
    if (playlistPage_) playlistPage_->popCurrentTrack(track);
    std::string title = nowPlayingTrackText(track, "title");
    std::string album = nowPlayingTrackText(track, "album");
    // A track without an album shows its "remote_title" in that place instead.
    if (album.empty()) album = nowPlayingTrackText(track, "remote_title");
    std::string artist;
    // The placeholder artist is meant for a track that names none. Without a track the artist
    // stays empty, so an idle panel does not claim to be streaming.
    if (track) {
        artist = nowPlayingTrackText(track, "artist");
        if (artist.empty()) artist = StringTable::text("REMOTE_STREAMING", "Remote-Stream");
    }
    nowPlayingSetText(lTrack_.get(), title);
    nowPlayingSetText(landscapeTitle_.lock().get(), title);
    nowPlayingSetText(lAlbum_.get(), album);
    nowPlayingSetText(landscapeAlbum_.lock().get(), album);
    nowPlayingSetText(lArtist_.get(), artist);
    nowPlayingSetText(landscapeArtist_.lock().get(), artist);
    // Must follow the landscape labels above, because it builds its text from what they show.
    setLandscapeTrackAccLabel();
    if (!track) {
        showBuiltInArtwork(player, "coverDark.png");
        return;
    }
    std::string path = nowPlayingArtworkPath(track);
    if (path.empty()) {
        showBuiltInArtwork(player, intForKey(track, "remote") != 0 ? "radio.png" : "cover.JPG");
        return;
    }
    // A track can only come from a player, so the pointer is not null here. Setting the path
    // triggers the "artwork" handler, which does the loading; an unchanged path is not set again.
    if (player->artwork() != path) player->setArtwork(path);
}

// The player's artwork is cleared first: its handler would otherwise cover
// the built-in image with the dark one.
void NowPlayingViewController::showBuiltInArtwork(HVPlayer* player, const std::string& name) {
    // Clearing the path runs update_artwork, which calls this method again with a null player and
    // the dark cover. The null player ends the recursion. Control then returns here and the image
    // asked for, such as "radio.png", is set last and stays.
    if (player && !player->artwork().empty()) player->setArtwork("");
    // A load or retry still pending would otherwise replace the built-in image with the former
    // track's cover when it finished.
    if (imageRequest_) imageRequest_->cancel();
    artworkRetry_.cancel();
    if (artwork_) artwork_->setImage(nowPlayingStretchable(name));
    // The mirror shows loaded covers only and is emptied for built-in ones, while the delegate
    // gets whatever the artwork view now holds.
    if (auto mirror = mirrorImage_.lock()) mirror->setImage(nullptr);
    if (auto* borrower = delegate()) borrower->update_artwork(currentImage());
}

void NowPlayingViewController::update_artwork(HVPlayer* player, const KeyChange*) {
    std::string path = player ? player->artwork() : std::string();
    if (path.empty()) {
        if (imageRequest_) {
            imageRequest_->cancel();
            // The path is blanked too, so that the same cover is loaded again if it returns later,
            // and retryArtwork has nothing to repeat.
            imageRequest_->setPath("");
        }
        showBuiltInArtwork(nullptr, "coverDark.png");
        return;
    }
    // This path is already loaded, loading or waiting for a retry. Starting over would reset the
    // retry count and fetch the image twice.
    if (imageRequest_ && imageRequest_->path() == path) return;
    HVServer* server = HVServer::currentServer();
    if (!server) return;
    artworkRetry_.cancel();
    // The count belongs to one path, so a new cover gets its full number of retries whatever
    // happened to the last one.
    artworkRetries_ = 0;
    if (imageRequest_) {
        imageRequest_->cancel();
        imageRequest_->setPath(path);
    } else {
        imageRequest_ = HVImageLoader::create(server, path, true);
        imageRequest_->setTarget(this, HV_SELECTOR(this, NowPlayingViewController, finalizeArtworkUpdate), nullptr);
    }
    imageRequest_->call();
}

void NowPlayingViewController::finalizeArtworkUpdate(const std::shared_ptr<Image>& image) {
    if (image) {
        artworkRetries_ = 0;
        showArtwork(std::make_shared<DrawableImage>(image));
        return;
    }
    // A null image means that the load failed. The first call plus five retries make six attempts,
    // each retry two seconds after a failure; then it gives up and leaves the picture on screen as
    // it is.
    if (artworkRetries_ >= kNowPlayingArtworkRetries) return;
    ++artworkRetries_;
    artworkRetry_.schedule(kNowPlayingArtworkRetryDelay);
}

void NowPlayingViewController::retryArtwork() {
    if (imageRequest_ && !imageRequest_->path().empty()) imageRequest_->call();
}

void NowPlayingViewController::showArtwork(const std::shared_ptr<DrawableImage>& image) {
    if (artwork_) artwork_->setImage(image);
    if (auto mirror = mirrorImage_.lock()) mirror->setImage(image);
    if (auto* borrower = delegate()) borrower->update_artwork(image);
}

// ---- handlers: repeat, shuffle and the server's custom buttons ----

void NowPlayingViewController::update_repeat(HVPlayer* player, const KeyChange*) { updateRepeatShuffle(player, true); }

void NowPlayingViewController::update_shuffle(HVPlayer* player, const KeyChange*) {
    updateRepeatShuffle(player, false);
}

std::string NowPlayingViewController::accLabelRepeat(int value, const Value& item) {
    // A custom button is described by the server's own tooltip. The numbers below apply to the
    // built-in modes only, and an unknown one gives an empty label. accLabelShuffle follows the
    // same pattern.
    if (item) return nowPlayingTrackText(item, "tooltip");
    switch (value) {
        case 0: return StringTable::text("REPEAT_OFF", "Repeat off");
        case 1: return StringTable::text("REPEAT_ONE_ABBR", "Repeat Song");
        case 2: return StringTable::text("REPEAT_ALL", "Repeat playlist");
        default: return {};
    }
}

std::string NowPlayingViewController::accLabelShuffle(int value, const Value& item) {
    if (item) return nowPlayingTrackText(item, "tooltip");
    switch (value) {
        case 0: return StringTable::text("SHUFFLE_OFF", "Don't Shuffle Playlist");
        case 1: return StringTable::text("SHUFFLE_ON_SONGS", "Shuffle by Song");
        case 2: return StringTable::text("SHUFFLE_ON_ALBUMS", "Shuffle by Album");
        default: return {};
    }
}

// A custom button that is no dictionary is taken for none: the built-in
// modes stay usable.
void NowPlayingViewController::updateRepeatShuffle(HVPlayer* player, bool isRepeat) {
    Value item = player ? (isRepeat ? player->useCustomRepeat() : player->useCustomShuffle()) : Value();
    if (!item.isDictionary()) item = Value();
    int value = player ? (isRepeat ? player->repeat() : player->shuffle()) : 0;
    // Null if the outlet is not connected; the delegate is still told of the new state in that
    // case.
    NPUIMultiStateButton* button = (isRepeat ? repeatButton_ : shuffleButton_).get();
    if (item) {
        customRepeatShuffle(item, isRepeat);
    } else if (std::string mode = isRepeat ? nowPlayingRepeatMode(value) : nowPlayingShuffleMode(value);
               !mode.empty()) {
        // Reached only for the values 0 to 2. With another number the button and the delegate keep
        // their previous state, while the spoken label set below becomes empty.
        if (button) button->setMode(Value(mode));
        if (auto* borrower = delegate())
            isRepeat ? borrower->update_repeat_state(mode) : borrower->update_shuffle_state(mode);
    }
    if (button) button->setAccessibilityLabel(isRepeat ? accLabelRepeat(value, item) : accLabelShuffle(value, item));
    Accessibility::postLayoutChanged();
}

void NowPlayingViewController::customRepeatShuffle(const Value& item, bool isRepeat) {
    std::string style = nowPlayingTrackText(item, "jiveStyle");
    std::string icon = nowPlayingTrackText(item, "icon");
    // Sources are tried in order: a built-in image by icon name, a built-in one by style, an image
    // loaded earlier, and last a load from the server. Icon "a/thumbs_up.png" settles it at the
    // first step; "a/b.png" with style "thumbsUp" gives "thumbsup_on.png".
    std::string builtIn = nowPlayingIconImage(icon);
    if (builtIn.empty() && !style.empty()) builtIn = nowPlayingStyleImage(style);
    std::shared_ptr<DrawableImage> image;
    if (!builtIn.empty()) {
        image = DrawableImage::imageNamed(builtIn);
    } else if (auto loaded = customIcons_.find(icon); loaded != customIcons_.end()) {
        image = loaded->second;
    }
    // Done even while the image is still null: the "custom" state must exist with its action
    // before the button is switched to it in the next step.
    applyCustomImage(image, isRepeat);
    if (NPUIMultiStateButton* button = (isRepeat ? repeatButton_ : shuffleButton_).get()) button->setMode(Value("custom"));
    if (auto* borrower = delegate())
        isRepeat ? borrower->update_repeat_state("custom") : borrower->update_shuffle_state("custom");
    // The icon last asked for, kept separately for repeat (index 1) and shuffle (index 0).
    // customImageArrived compares against it to recognise a late image.
    std::string& requested = customIconPaths_[isRepeat];
    if (!builtIn.empty()) {
        // With a built-in image in use no loaded one is wanted, and an empty entry keeps a load
        // still under way from replacing it.
        requested.clear();
        return;
    }
    if (icon.empty() || requested == icon) return;
    // Recorded before the return for an image already at hand, so that a slower load of the
    // previous icon is not applied over it.
    requested = icon;
    if (image) return;
    HVServer* server = HVServer::currentServer();
    if (!server) return;
    HVImageLoader* loader = HVImageLoader::ImageLoaderWithServer(server, icon);
    // The icon is captured by value, because the button may have moved on to another one by the
    // time the image arrives.
    HVImageSelector arrived("customImageArrived",
                            [this, isRepeat, icon](const std::shared_ptr<Image>& loadedImage) {
                                customImageArrived(loadedImage, isRepeat, icon);
                            },
                            weak_from_this());
    loader->setTarget(this, std::move(arrived), nullptr);
    loader->call();
}

void NowPlayingViewController::customImageArrived(const std::shared_ptr<Image>& image, bool isRepeat,
                                                  const std::string& icon) {
    // After a failed load the button keeps the state it already has, and nothing is stored for the
    // icon.
    if (!image) return;
    auto drawable = std::make_shared<DrawableImage>(image);
    // Stored even if the icon has been replaced meanwhile: when it comes back, for either button,
    // no new load is needed.
    customIcons_[icon] = drawable;
    // An icon replaced meanwhile keeps the image of its successor.
    if (customIconPaths_[isRepeat] == icon) applyCustomImage(drawable, isRepeat);
}

void NowPlayingViewController::applyCustomImage(const std::shared_ptr<DrawableImage>& image, bool isRepeat) {
    NPUIMultiStateButton* button = (isRepeat ? repeatButton_ : shuffleButton_).get();
    if (button) {
        using C = NowPlayingViewController;
        auto action = isRepeat ? &C::doRepeat : &C::doShuffle;
        // Run again for each new image, so the "custom" state carries the current picture. A press
        // in that state leads to doRepeat or doShuffle, just as the flag says.
        button->addStateWithMode(Value("custom"), this, [this, action](Control& sender) { (this->*action)(sender); },
                                 image);
    }
    if (auto* borrower = delegate())
        isRepeat ? borrower->update_repeat_custom_image(image) : borrower->update_shuffle_custom_image(image);
}

// ---- handlers: groups ----

void NowPlayingViewController::update_syncedPlaylist(HVPlayer* player, const KeyChange* change) {
    // In a full redraw the change is null. The observers are then already in place, and the other
    // handlers do the drawing themselves.
    if (!change || !player) return;
    HVSyncedPlaylist* group = player->syncedPlaylist();
    // The key may be reported although the group is still the same; its observers are then left as
    // they are.
    if (group == groupObservations_.object) return;
    // Without synced controls the sync and master sets watch the player itself, which has not
    // changed, so only the group set has to move.
    if (useSyncedControls_) registerSyncObservers(player);
    observe(groupObservations_, group, groupKeys());
    // From here on the displays that depend on the group are redrawn, since observers on the new
    // group report later changes but not its present values.
    update_name(player, nullptr);
    update_digitalVolumeControl(player, nullptr);
    update_volFeatures(player, nullptr);
    update_volume(player, nullptr);
    update_mute(player, nullptr);
    update_mode(player, nullptr);
    update_power(player, nullptr);
}

void NowPlayingViewController::update_master(HVPlayer* player, const KeyChange* change) {
    // Without synced controls the master plays no part, as the player's own mode and time are
    // shown.
    if (!change || !useSyncedControls_) return;
    Observable* master = masterObservable(player);
    if (master != masterObservations_.object) observe(masterObservations_, master, masterKeys());
    // The new master may be playing where the old one was not, or the reverse, so the timer has to
    // be decided anew.
    followPlayMode();
}

void NowPlayingViewController::update_playerCount(HVPlayer* player, const KeyChange*) {
    // The count decides between the group and the single player's display. When a group shrinks
    // from two members to one, the name changes from "Group (A, B)" to the player's own and the
    // power icons change with it.
    update_name(player, nullptr);
    update_digitalVolumeControl(player, nullptr);
    update_volFeatures(player, nullptr);
    update_volume(player, nullptr);
    update_mute(player, nullptr);
    update_power(player, nullptr);
}

// ---- handlers: volume and power ----

int NowPlayingViewController::volumeLevel(HVPlayer* player) const {
    HVSyncedFeatures* source = syncSource();
    // With synced controls the group's level applies; if there is no group, the player's own is
    // used, and 0 without a player.
    if (useSyncedControls_ && source) return source->volumeFeatureLevel();
    return player ? player->volumeFeatureLevel() : 0;
}

void NowPlayingViewController::update_volume(HVPlayer*, const KeyChange*) {
    HVSyncedFeatures* source = syncSource();
    float volume = source ? source->volume() : 0;
    if (volumeControl_) volumeControl_->setValue(volume, true);
    if (auto* borrower = delegate()) borrower->update_volume(volume);
}

void NowPlayingViewController::update_mute(HVPlayer*, const KeyChange*) {
    HVSyncedFeatures* source = syncSource();
    if (volumeControl_) volumeControl_->visualize(source ? source->mute() : SwitchOff);
}

void NowPlayingViewController::update_digitalVolumeControl(HVPlayer* player, const KeyChange*) {
    // Level 8 is the one at which the slider accepts input; update_volFeatures applies the same
    // rule.
    if (volumeControl_) volumeControl_->setEnabled(volumeLevel(player) == 8);
}

void NowPlayingViewController::update_volFeatures(HVPlayer* player, const KeyChange*) {
    int level = volumeLevel(player);
    // Three cases follow. Level 8 shows the slider, enabled and at the real volume; level 0 shows
    // it disabled and at 0; a level between them, such as 1, hides it and shows the step buttons
    // and the ramp.
    bool steps = level != 8 && level != 0;
    if (volumeUpControl_) volumeUpControl_->setHidden(!steps);
    if (volumeDownControl_) volumeDownControl_->setHidden(!steps);
    if (volumeRamp_) volumeRamp_->setHidden(!steps);
    if (!volumeControl_) return;
    volumeControl_->setHidden(steps);
    if (steps) return;
    volumeControl_->setEnabled(level == 8);
    HVSyncedFeatures* source = syncSource();
    volumeControl_->setValue(level == 8 && source ? source->volume() : 0, level == 8);
}

std::string NowPlayingViewController::powerSubject(HVPlayer* player) const {
    HVSyncedPlaylist* group = player ? player->syncedPlaylist() : nullptr;
    // Same threshold as in displayedName, but members are not listed here, which keeps the spoken
    // text short. Without a player the result is empty.
    if (useSyncedControls_ && group && group->playerCount() > 1) return "Group of Players";
    return player ? player->name() : std::string();
}

// The text names the action and not the state: a player "Kitchen" that is on gives "Turn Off
// Kitchen".
std::string NowPlayingViewController::powerText(bool turnsOff, HVPlayer* player) const {
    std::string format = turnsOff ? StringTable::text("TURN_PLAYER_OFF", "Turn Off %@")
                                  : StringTable::text("TURN_PLAYER_ON", "Turn On %@");
    return formatted(format, powerSubject(player));
}

void NowPlayingViewController::setAccessibilityValueIfChanged(View& view, const std::string& value) {
    // The power handlers run often with nothing new to say. Leaving here for an equal value avoids
    // a layout announcement each time.
    if (view.accessibilityValue() == value) return;
    view.setAccessibilityValue(value);
    Accessibility::postLayoutChanged();
}

// With no player there is nothing to turn on or off: the button tells
// what the name label shows.
void NowPlayingViewController::updatePowerText(HVPlayer* player) {
    if (!powerButton_) return;
    if (!player) {
        setAccessibilityValueIfChanged(*powerButton_, nowPlayingNoPlayerText());
        return;
    }
    HVSyncedFeatures* source = syncSource();
    int power = source ? source->power() : SwitchOff;
    // A partly switched-on group is treated like one that is on, so the button offers to turn it
    // off. Without a source the power counts as off.
    setAccessibilityValueIfChanged(*powerButton_, powerText(power == SwitchMixed || power == SwitchOn, player));
}

void NowPlayingViewController::update_power(HVPlayer* player, const KeyChange*) {
    if (!powerButton_) return;
    HVSyncedPlaylist* group = player ? player->syncedPlaylist() : nullptr;
    bool isGroup = useSyncedControls_ && group && group->playerCount() >= 2;
    // The family is the first part of the icon file names: "group" for two or more synced players,
    // else the player's model. Model "abc" leads to "abcOff.png" and "abcOn.png", with the default
    // icons when those are missing.
    std::string family = isGroup ? "group" : (player ? player->model() : std::string());
    // The states are registered again only when the family changes; a mere switch of power just
    // selects another mode below.
    if (family != powerIconName_) {
        auto action = [this](Control& sender) { doPower(sender); };
        powerButton_->addStateWithMode(Value("off"), this, action, powerImage(family + "Off.png", "defaultOff.png"));
        powerButton_->addStateWithMode(Value("on"), this, action, powerImage(family + "On.png", "defaultOn.png"));
        // The mixed state has no fallback image, so its image is null if the file is missing.
        powerButton_->addStateWithMode(Value("undef"), this, action,
                                       powerImage(isGroup ? "groupMixed.png" : "powermixed.png", {}));
        powerIconName_ = family;
    }
    powerButton_->setEnabled(useSyncedControls_ || (player && player->isplayer()));
    HVSyncedFeatures* source = syncSource();
    int power = source ? source->power() : SwitchOff;
    // These three texts must match the modes registered above, because the button is switched by
    // them.
    std::string mode = power == SwitchMixed ? "undef" : power == SwitchOn ? "on" : "off";
    powerButton_->setMode(Value(mode));
    updatePowerText(player);
}

// ---- the elapsed time ----

// The seconds tick only while the main player plays and the application
// is awake: a stopped or paused player's time stands still, and a timer
// that would find nothing to do would only wake the program.
void NowPlayingViewController::followPlayMode() {
    HVPlayer* main = mainPlayer();
    if (suspended_ || !main || main->mode() != "play") {
        secondsTimer_.reset();
    } else if (!secondsTimer_) {
        // An existing timer is kept. This method is called from many places, and a new timer on
        // each call would start the second over and delay the next tick.
        secondsTimer_ = std::make_unique<Timer>(kNowPlayingSecondsInterval, true,
                                                [this](Timer&) { secondsTrigger(); }, RunLoop::main());
    }
}

// The model's setter tells the "time" handler, which redraws. The time
// stops at a known length: a track that ends before its status says so
// (a short one, a server gone quiet) does not show more than it lasts. A
// stream without a length counts on; a status sets the time as it reports it.
void NowPlayingViewController::secondsTrigger() {
    // The player is looked up at each tick rather than captured, so a change of group or setting
    // takes effect with the next second.
    HVPlayer* main = mainPlayer();
    if (!main || main->mode() != "play") return;
    // With a length of 180, a time of 179 still moves to 180 and then stands. A length of 0 means
    // unknown, so the comparison is skipped and the time runs on.
    if (main->duration() > 0 && main->time() >= main->duration()) return;
    main->setTime(main->time() + 1);
}

}  // namespace hv
