#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/server/HVSyncedFeatures.h"
#include "Platform/Foundation/IndexPath.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Foundation/Registration.h"

namespace hv {

class HVPlayer;

// One group of synchronised players of the current server: they play the
// same playlist in step, one of them the master. An unsynchronised player is
// a group of one. A group follows its members' "volume", "power", "mute",
// "mode", "volFeatures" and "digitalVolumeControl" and aggregates them into
// values of its own (observable under the same names, and "playerCount" and
// "mode" announced by hand), and answers the same volume, power and mute
// commands as one player. At class level it keeps the ordered list of all
// groups, which owns them, and maps the rows of the players page onto groups
// and players. Main thread only.
class HVSyncedPlaylist : public Observable, public HVSyncedFeatures {
public:
    // Row kinds of the players page: a group's leading row, its own row and
    // one row per member; kRowLast marks the last row of a block.
    static constexpr int kRowLeading = 0;
    static constexpr int kRowGroup = 1;
    static constexpr int kRowMember = 2;
    static constexpr int kRowLast = 0x1000;
    static constexpr int kRowPastEnd = 0x7FFFFFFF;
    // The all-ones index: the only path before any group was made.
    static constexpr int kRowNone = -1;

    ~HVSyncedPlaylist() override;

    // A new group with that master as its only member, appended to the class
    // list, which owns it. The caller makes it the master's group.
    static HVSyncedPlaylist* initWithMaster(HVPlayer* master);

    // ---- members ----

    // In order, the master normally first.
    const std::vector<HVPlayer*>& players() const { return players_; }
    HVPlayer* master() const { return master_; }
    int playerCount() const { return int(players_.size()); }
    // The master's mode ("" without master).
    std::string mode() const;
    bool isMember(const HVPlayer* player) const;

    // Adds and observes the player; the caller makes this its group.
    void addPlayer(HVPlayer* player);
    // True when the group lost its last member: it has then left the class
    // list and is freed once the current event is over.
    bool removePlayer(HVPlayer* player);
    // True when the player is (now) the master.
    bool changeMaster(HVPlayer* player);
    // Synchronises the player to this group: the server is told, and the
    // player leaves its former group.
    void addSyncedPlayer(HVPlayer* player);
    // Takes the player out into a group of its own (the server is told);
    // then, for 0 <= index < count(), moves the player's group to that place.
    void unSyncPlayer(HVPlayer* player, int index = -1);
    // Makes the group hold its players of the current server plus the
    // listed ones of the current server; nullptr when it ends up empty.
    HVSyncedPlaylist* normalizeList(const std::vector<HVPlayer*>& players);

    // ---- aggregated state (HVSyncedFeatures) ----

    float volume() const override { return volume_; }
    void setVolume(float volume) override;
    int power() const override { return power_; }
    void setPower(int power) override;
    int mute() const override { return mute_; }
    void setMute(int mute) override;
    bool digitalVolumeControl() const override { return digitalVolumeControl_; }
    void setDigitalVolumeControl(bool on) override;
    int volumeFeatureLevel() const override { return volFeatures_; }
    int volFeatures() const override { return volFeatures_; }
    void setVolFeatures(int features) override;
    bool isMyself() const override;

    // ---- group commands ----

    // Precise members move by half the difference plus a share proportional
    // to their own volume, kept within 0..100, and what the bounds hold back
    // goes to the members with room, so their mean is the request (0..100)
    // whenever the scale allows; their volumes are then stored rounded.
    // Members with relative volume take one step towards it.
    void doVolume(float volume) override;
    // A step of 5 from the group's volume, whatever the argument.
    void doVolumeUp(float step) override;
    void doVolumeDown(float step) override;
    // On: the master first; off: the master last. Only real players besides
    // the master are told.
    void doPower(bool on) override;
    // Every real player is told.
    void doMute(bool mute) override;

    // ---- class side ----

    // The group of the status's master (or, without one, of the first listed
    // player of the current server) holding the listed players; nullptr when
    // there is none.
    static HVSyncedPlaylist* syncedPlaylistWithMaster(HVPlayer* master, const std::vector<HVPlayer*>& players);
    static HVSyncedPlaylist* findPlaylist4Master(const HVPlayer* master);
    static HVSyncedPlaylist* findPlaylist4Player(const HVPlayer* player);
    // As findPlaylist4Master; when there is none and the listed players all
    // belong to the player's present group, the player becomes its master.
    static HVSyncedPlaylist* findPlaylist4Master(HVPlayer* master, const std::vector<HVPlayer*>& players);
    // In display order.
    static std::vector<HVSyncedPlaylist*> allSyncedPlaylists();
    static int count();

    // The row model: per group a leading row, its own row and one row per
    // member; one trailing row after the last group.
    static int rows();
    static int rowsInSelection(const std::vector<HVSyncedPlaylist*>& selection);
    static IndexPath indexPath4Row(int row);
    static IndexPath indexPath4Row(int row, const std::vector<HVSyncedPlaylist*>& selection);
    static HVPlayer* player4IndexPath(const std::optional<IndexPath>& path);
    static HVPlayer* player4IndexPath(const std::optional<IndexPath>& path,
                                      const std::vector<HVSyncedPlaylist*>& selection);
    static bool lastPlayer4IndexPath(const IndexPath& path);

    // Frees every group, as a new run starts with none.
    static void resetClassStateForTesting();

private:
    // A member's key change: its old and new value (none when the handlers
    // run after a member came or went).
    struct Change {
        Value oldValue;
        Value newValue;
    };
    using UpdateHandler = void (HVSyncedPlaylist::*)(HVPlayer* member, const Change& change);
    struct ObservedKey {
        std::string_view key;
        UpdateHandler handler;
    };
    static const ObservedKey kObservedKeys[6];

    explicit HVSyncedPlaylist(HVPlayer* master);

    void update_volume(HVPlayer* member, const Change& change);
    void update_power(HVPlayer* member, const Change& change);
    void update_mute(HVPlayer* member, const Change& change);
    void update_mode(HVPlayer* member, const Change& change);
    void update_volFeatures(HVPlayer* member, const Change& change);
    void update_digitalVolumeControl(HVPlayer* member, const Change& change);
    void runUpdates();

    // Takes a member out without deciding the group's fate.
    void detachPlayer(HVPlayer* player);
    // Leaves the class list when empty; true when it did.
    bool leaveListIfEmpty();
    void announcePlayerCount(int oldCount);
    int aggregateState(bool (*isOn)(const HVPlayer&)) const;

    std::vector<HVPlayer*> players_;
    // The observations of each member.
    std::map<const HVPlayer*, std::vector<Registration>> observations_;
    HVPlayer* master_ = nullptr;
    float volume_ = 0;
    int mute_ = SwitchOff;
    int power_ = SwitchOff;
    bool digitalVolumeControl_ = false;
    int volFeatures_ = 0;
};

}  // namespace hv
