#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/server/HVRequestSelectors.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVSyncedFeatures.h"
#include "Platform/Foundation/DelayedCalls.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/IndexPath.h"
#include "Platform/Foundation/Observable.h"

namespace hv {

class HVCometdRequest;
class HVPlayer;
class HVSyncedPlaylist;
class HVVolumeRequest;
class LocalPlayerControl;

// Player events: bits of a listener's mask.
enum PlayerEvent : unsigned {
    PlayerEventChange = 1,
    PlayerEventAdded = 2,
    PlayerEventRemoved = 4,
    PlayerEventUpdated = 8,
    PlayerEventReordered = 0x10,
    PlayerEventPlaylistChanged = 0x10000,
};

// Listener of player events, registered with HVPlayer::registerPlayerNotifier
// under a mask; called directly on the method of each event.
class PlayerAnnounce {
public:
    virtual ~PlayerAnnounce() = default;
    virtual void announcePlayerChange(HVPlayer*) {}
    virtual void announceOtherPlayerChange(HVPlayer*) {}
    virtual void announcePlayerAdded(HVPlayer*) {}
    virtual void announcePlayerRemoved(HVPlayer*) {}
    virtual void announcePlayerUpdated(HVPlayer*) {}
    virtual void announcePlayersReordered() {}
    virtual void announcePlaylistChanged(HVPlayer*) {}
};

// The model of one music player: a player of a music server, the device's
// own local player, or a network receiver that waits for set-up. Every player
// lives in one class-level registry keyed by its player id (six lower-case
// hexadecimal pairs joined by colons); one of them is the current player.
// Its state is key-value observable under the field names below ("volume",
// "mode", "currentTrack", ...) and set only when a value changes. Commands go
// to its server as CometD requests. Main thread only.
class HVPlayer : public Observable, public ServerAnnounce, public HVSyncedFeatures,
                 public std::enable_shared_from_this<HVPlayer> {
public:
    ~HVPlayer() override;

    // ---- registry (class side) ----

    // The registered player of that id, or a new one for that server;
    // nullptr for the local player's id on a server that is not current.
    static HVPlayer* HVPlayerWithID(const std::string& playerID, HVServer* server);
    // Creates or updates a player from one entry of a server status's player list.
    static HVPlayer* validateNewPlayer(const Value& entry, HVServer* server);
    static HVPlayer* currentPlayer();
    static void setCurrentPlayer(HVPlayer* player);
    static HVPlayer* findPlayer(const std::string& playerID);
    static HVPlayer* findPlayerWithName(const std::string& name);
    // In registration order.
    static std::vector<HVPlayer*> allPlayers();
    // The players of that server; nullptr selects the receivers waiting for set-up.
    static std::vector<HVPlayer*> playersForServer(const HVServer* server);
    static int unconRows();
    static HVPlayer* unconPlayer4IndexPath(const IndexPath& path);
    static IndexPath indexPath4UnconRow(int row);
    static void cleanupPlayers();
    static void touchAllPlayersOnServers();
    static void flushPlayersForServer(HVServer* server);

    // The token removes the target's record, as unregisterNotifiersForTarget does.
    [[nodiscard]] static Registration registerPlayerNotifier(PlayerAnnounce* target, unsigned mask);
    static void unregisterNotifiersForTarget(PlayerAnnounce* target);
    // Class form: PlayerEventReordered, PlayerEventChange, PlayerEventPlaylistChanged.
    static void launchNotificationsOfClass(unsigned events);
    // Instance form: PlayerEventAdded, PlayerEventRemoved, PlayerEventUpdated, PlayerEventPlaylistChanged.
    void launchNotifications(unsigned events);
    void launchPlaylistNotification() { launchNotifications(PlayerEventPlaylistChanged); }
    // Server-event handler of the class (current server changed).
    static void notifyServerChangeOfClass(const Notification& notification);

    // The device's own player, installed at start-up; nullptr without one.
    [[nodiscard]] static Registration setLocalPlayer(LocalPlayerControl* player);
    static LocalPlayerControl* localAudioController();
    // Whether the device's own player belongs to the server: to the one
    // another server handed it to, while it is there or on its way there;
    // else to the current server.
    static bool localPlayerPlaysFor(HVServer* server);
    // Starts the local player against the server at that address; nullptr
    // when it cannot start.
    static LocalPlayerControl* initLocalAudioWithIPString(const std::string& address, bool lossless);

    // What waits to be called later (for inspection).
    const DelayedCalls& delayedCalls() const { return delayedCalls_; }

    // Forgets every player, the current one and the class tables.
    static void resetClassStateForTesting();

    // ---- instance ----

    const std::string& playerID() const { return playerID_; }
    HVServer* server() const { return server_; }
    void setServer(HVServer* server);
    void touch();
    void removeFromPlayers();
    void becomeCurrent();
    void resignCurrent();
    void updateFromUdapPacket(const Value& packet);
    // Orders by the id of the player each is synced to.
    int compare(const HVPlayer& other) const;

    // ---- observable state ----

    const std::string& name() const { return name_; }
    void setName(const std::string& name);
    const std::string& uuid() const { return uuid_; }
    void setUuid(const std::string& uuid);
    const std::string& model() const { return model_; }
    void setModel(const std::string& model);
    bool isplayer() const { return isplayer_; }
    void setIsplayer(bool isplayer);
    bool canpoweroff() const { return canpoweroff_; }
    void setCanpoweroff(bool can);
    bool ismaster() const { return ismaster_; }
    void setIsmaster(bool master) { ismaster_ = master; }
    bool sn() const { return sn_; }
    void setSn(bool sn) { sn_ = sn; }
    HVPlayer* synced_to() const { return synced_to_; }
    void setSynced_to(HVPlayer* player) { synced_to_ = player; }
    HVSyncedPlaylist* syncedPlaylist() const { return syncedPlaylist_; }
    void setSyncedPlaylist(HVSyncedPlaylist* group);
    int playlist_cur_index() const { return playlist_cur_index_; }
    void setPlaylist_cur_index(int index);
    int playlist_tracks() const { return playlist_tracks_; }
    void setPlaylist_tracks(int tracks);
    const Value& playlist() const { return playlist_; }
    void setPlaylist(const Value& playlist) { playlist_ = playlist; }
    const std::string& mode() const { return mode_; }
    void setMode(const std::string& mode);
    int power() const override { return power_; }
    void setPower(int power) override;
    const Value& currentTrack() const { return currentTrack_; }
    void setCurrentTrack(const Value& track);
    const Value& currentState() const { return currentState_; }
    void setCurrentState(const Value& state);
    int repeat() const { return repeat_; }
    void setRepeat(int repeat);
    int shuffle() const { return shuffle_; }
    void setShuffle(int shuffle);
    const Value& useCustomRepeat() const { return useCustomRepeat_; }
    void setUseCustomRepeat(const Value& button);
    const Value& useCustomShuffle() const { return useCustomShuffle_; }
    void setUseCustomShuffle(const Value& button);
    bool remote() const { return remote_; }
    void setRemote(bool remote) { remote_ = remote; }
    int duration() const { return duration_; }
    void setDuration(int seconds);
    int time() const { return time_; }
    void setTime(int seconds);
    float volume() const override { return volume_; }
    void setVolume(float volume) override;
    bool digitalVolumeControl() const override { return digitalVolumeControl_; }
    void setDigitalVolumeControl(bool on) override;
    int mute() const override { return mute_; }
    void setMute(int mute) override;
    const std::string& artwork() const { return artwork_; }
    void setArtwork(const std::string& path);
    bool useTrackStat() const { return useTrackStat_; }
    void setUseTrackStat(bool use);
    float rating() const { return rating_; }
    void setRating(float rating);
    int sleep() const { return sleep_; }
    void setSleep(int seconds);
    double timestamp() const { return timestamp_; }
    void setTimestamp(double timestamp);
    bool alarm_state() const { return alarm_state_; }
    void setAlarm_state(bool due);
    bool alarms_enabled() const { return alarms_enabled_; }
    void setAlarms_enabled(bool enabled);
    bool playothertracks() const { return playothertracks_; }
    void setPlayothertracks(bool play);
    bool wannasync() const { return wannasync_; }
    void setWannasync(bool want) { wannasync_ = want; }
    // Wall-clock seconds (Clock::shared().date()) of the last report.
    double lastSeen() const { return lastSeen_; }
    bool isMyself() const override { return myself_; }
    int volFeatures() const override { return volFeatures_; }
    void setVolFeatures(int features) override;
    // 8 precise volume, 1 relative volume, 0 no volume control.
    int volumeFeatureLevel() const override;
    bool useLossless() const { return useLossless_; }
    void setUseLossless(bool lossless) { useLossless_ = lossless; }

    // ---- status (subscription and its handlers) ----

    void subscribeUpdate();
    void processCometUpdate(const Value& message);
    void playerUpdate(const Value& status);
    bool updateTrackData(const Value& track);
    void updateTrackStat(const Value& track);
    void refreshTrackStat(const Value& reply, HVPlayer* player);
    void getTrackStatRating(const Value& trackID, const void* target, HVResultSelector action);
    void processPreferenceUpdate(const Value& reply, HVPlayer* player);
    void processAlarmsUpdate(const Value& reply, HVPlayer* player);
    void processGetVolumeUpdate(const Value& reply);
    void doGetVolumeSub(const Value& reply, HVPlayer* player);
    static void doGetVolumeSubOfClass();
    void _setInternalVolume(float volume);
    void _setInternalMute(bool muted);
    // Called before the device's own volume is changed by the model
    // (installed at start-up by the now-playing screen).
    [[nodiscard]] static Registration setOwnVolumeChangeHook(std::function<void()> hook);
    void setBitrateLimit();
    void hvSettingChanged(const Notification& notification);
    void notifyServerStreamConnected(const Notification& notification) override;

    // ---- commands ----
    // The message id, or -1 when the server's streaming connection is not
    // subscribed. A command is an array of words, its JSON text or a query
    // description {"cmd": [...], "params": {...}}; words are values, so
    // names and texts go out JSON-escaped.

    int requestCMD(const Value& command, const void* target, HVResultSelector action, HVResultSelector feedback,
                   HVErrorSelector error);
    int requestCMD(const Value& command, const void* target, HVResultSelector action, HVErrorSelector error);
    int requestCMD(const Value& command);
    // The message ids in command order; empty when no request could be made.
    std::vector<int> requestMultipleCMDs(const Value& commands, const void* target, HVResultSelector finalAction,
                                         HVResultSelector action, HVErrorSelector error);
    std::vector<int> playlistMultipleCMDs(const Value& commands);

    void beginCommandSequence();
    void beginCommandSequence(const void* target, HVResultSelector action, HVErrorSelector errorAction,
                              bool serialized);
    // nullopt when no sequence is open (or no request could be made).
    std::optional<std::vector<int>> commitCommandSequence();
    void _processCommandFragment(const Value& command);
    int requestMultipleCMDsSerialized(const Value& commands, const void* target, HVResultSelector action,
                                      HVErrorSelector error);
    void serializedNext(const Value& reply, HVPlayer* player);
    void serializedError(const std::string& text, HVJSONRPCRequest* request);
    // Drops the open sequences, stops the player's serialized sequences, its
    // sync retries and its volume commands: nothing of its commands calls it
    // back or goes out for it afterwards.
    // The destructor runs it.
    void cancelCommands();

    void doSkip(bool forward);
    void gotoTrack(int index);
    void playlistPlay(const Value& item);
    void executeJiveCommand(const Value& command);
    void searchAction(int kind, const std::string& verb, const std::string& criterion);
    void xmlControl(const std::string& command, const std::string& verb, const Value& itemID);
    void xmlControl(const std::string& command, const std::string& verb, const Value& itemID,
                    const std::string& searchString);
    void playlistControl(const std::string& verb, const Value& criterion);
    void playlistLoadWithCriterion(const Value& criterion, int index);
    void setShuffleMode(int mode, const Value& customCommand, bool conditionally);
    void setShuffleMode(int mode) { setShuffleMode(mode, Value(), false); }

    void doPlayPause(bool play);
    void doPower(bool on) override;
    void doMute(bool mute) override;
    void doVolume(float volume) override;
    void doVolumeWithNumber(const Value& volume);
    void doVolumeUp(float step) override;
    void doVolumeDown(float step) override;
    void playlistControl(const std::string& verb, const std::string& element);
    void moveTrack(int from, int to, const void* target, HVResultSelector action, HVErrorSelector error);
    void deleteTrack(int index, const void* target, HVResultSelector action, HVErrorSelector error);
    void deleteTracks(const std::vector<int>& indexes, const void* target, HVResultSelector action,
                      HVErrorSelector error);
    void clearPlaylist(const void* target, HVResultSelector action, HVErrorSelector error);
    void singleUpdate(const void* target, HVResultSelector action, HVErrorSelector error);
    void setTrackStatRating(int rating, const Value& trackID);

    void addInhibit(bool pendingDelete = false);
    void resetInhibit(bool all = false);
    bool checkInhibit() const;

    void dropTo(HVServer* server);
    void grab(HVSyncedPlaylist* group);
    // Points a receiver set up through UDAP at the server: at its address,
    // once a name has been looked up.
    void udapConnectTo(HVServer* server);
    void udapGrab(HVSyncedPlaylist* group);
    // A show-up command: once the player of that id shows up on the current
    // server, fn(player, object) runs; the target identifies the entry.
    using ShowupAction = std::function<void(HVPlayer* player, HVSyncedPlaylist* object)>;
    static void addShowupCmd(const std::string& actionName, const std::string& playerID, const void* target,
                             ShowupAction action, HVSyncedPlaylist* object = nullptr);
    // Drops every pending show-up command (the current server changed).
    static void clearShowupCmds();
    void executeShowupCmds();
    static void syncPlayer(HVPlayer* player, const std::string& playerID);
    void syncToPlayerID(const std::string& playerID);

private:
    HVPlayer(std::string playerID, bool myself);
    struct CommandSequence;
    // The request that carries the volume commands: the one under way, or
    // a new one; nullptr when none can be made.
    HVVolumeRequest* volumeRequest();
    bool volumeDiffers(long volume) const;
    void sendVolumeStep(const std::string& word, float shown);
    // Forgets the status model's class tables (pending queries).
    static void resetStatusClassState();

    std::string playerID_;
    std::string name_;
    std::string uuid_;
    HVServer* server_ = nullptr;
    std::string model_;
    bool isplayer_ = false;
    bool canpoweroff_ = false;
    bool ismaster_ = false;
    bool sn_ = false;
    HVPlayer* synced_to_ = nullptr;
    HVSyncedPlaylist* syncedPlaylist_ = nullptr;
    int playlist_cur_index_ = 0;
    int playlist_tracks_ = 0;
    Value playlist_;
    std::string mode_;
    int power_ = SwitchOff;
    Value currentTrack_;
    Value currentState_;
    int repeat_ = 0;
    int shuffle_ = 0;
    Value useCustomRepeat_;
    Value useCustomShuffle_;
    bool remote_ = false;
    int duration_ = 0;
    int time_ = 0;
    float volume_ = 0;
    bool digitalVolumeControl_ = false;
    int mute_ = SwitchOff;
    std::string artwork_;
    bool useTrackStat_ = false;
    float rating_ = 0;
    int sleep_ = 0;
    double timestamp_ = 0;
    bool alarm_state_ = false;
    bool alarms_enabled_ = false;
    bool playothertracks_ = false;
    bool wannasync_ = false;
    double lastSeen_ = 0;
    bool myself_ = false;
    std::shared_ptr<HVCometdRequest> updateRequest_;
    HVCometdRequest* externalVolumeRequest_ = nullptr;
    std::shared_ptr<HVVolumeRequest> volumeRequest_;
    int inhibit_ = 0;
    int inhibit_tracks_ = 0;
    int volFeatures_ = 0;
    bool useLossless_ = false;
    // Shared, so that the record may stay incomplete outside the commands' file.
    std::vector<std::shared_ptr<CommandSequence>> openCmds_;
    // The player's delayed calls, keyed by the names of the methods they call.
    DelayedCalls delayedCalls_{RunLoop::main()};
    Registration serverEvents_;
    Registration settingObserver_;
    // A receiver's set-up waiting for its server's address.
    Registration udapSetUpWait_;
};

}  // namespace hv
