#include "HVSyncedPlaylist.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Platform/Foundation/DeferredRelease.h"
#include "Platform/Foundation/RunLoop.h"

namespace hv {

namespace {

constexpr float kVolumeStep = 5;
// Added to every precise member's share, so a share that is a whole number
// minus a rounding error still reaches that whole number.
constexpr float kVolumeNudge = 0.01f;

struct GroupsState {
    // The list exists from the first group on; before that the row model
    // has no rows at all.
    bool made = false;
    std::vector<std::shared_ptr<HVSyncedPlaylist>> groups;
};

GroupsState& groupsState() {
    static GroupsState* state = new GroupsState;
    return *state;
}

bool onCurrentServer(const HVPlayer* player) {
    return player && player->server() && player->server() == HVServer::currentServer();
}

// The precise members' new volumes for a group request. Each member first
// gets half the difference plus a share proportional to its own level (the
// shares add up to the request when the group's volume is the members'
// mean); a share outside 0..100 is clamped, and whatever the clamping (or a
// group volume that is not the mean) leaves missing is spread evenly over
// the members that still have room, pass after pass, so the new volumes'
// mean is the request whenever 0..100 allows it.
std::vector<double> distributeVolume(const std::vector<float>& levels, double groupVolume, double request) {
    double difference = request - groupVolume;
    double factor = groupVolume != 0 ? difference / (2 * groupVolume) : 0;
    std::vector<double> targets;
    for (float level : levels)
        targets.push_back(std::clamp(level + level * factor + difference / 2, 0.0, 100.0));
    double missing = request * double(levels.size()) - std::accumulate(targets.begin(), targets.end(), 0.0);
    // Each pass either places all that is missing or fills at least one member.
    for (size_t pass = 0; pass <= levels.size() && std::fabs(missing) > 1e-6; ++pass) {
        auto hasRoom = [&](double target) { return missing > 0 ? target < 100 : target > 0; };
        auto open = std::count_if(targets.begin(), targets.end(), hasRoom);
        if (open == 0) break;
        double share = missing / double(open);
        for (double& target : targets) {
            if (!hasRoom(target)) continue;
            double moved = std::clamp(target + share, 0.0, 100.0);
            missing -= moved - target;
            target = moved;
        }
    }
    return targets;
}

bool powerIsOn(const HVPlayer& player) { return player.power() != 0; }
bool muteIsOn(const HVPlayer& player) { return player.mute() != 0; }
bool digitalVolumeIsOn(const HVPlayer& player) { return player.digitalVolumeControl(); }

// Takes a player out of the group it belongs to, so it is never in two.
void leaveGroup(HVPlayer* player, const HVSyncedPlaylist* except) {
    HVSyncedPlaylist* group = player->syncedPlaylist();
    if (!group) group = HVSyncedPlaylist::findPlaylist4Player(player);
    if (group && group != except) group->removePlayer(player);
}

}  // namespace

const HVSyncedPlaylist::ObservedKey HVSyncedPlaylist::kObservedKeys[6] = {
    {"volume", &HVSyncedPlaylist::update_volume},
    {"power", &HVSyncedPlaylist::update_power},
    {"mute", &HVSyncedPlaylist::update_mute},
    {"mode", &HVSyncedPlaylist::update_mode},
    {"volFeatures", &HVSyncedPlaylist::update_volFeatures},
    {"digitalVolumeControl", &HVSyncedPlaylist::update_digitalVolumeControl},
};

HVSyncedPlaylist::HVSyncedPlaylist(HVPlayer* master) : master_(master) {}

HVSyncedPlaylist* HVSyncedPlaylist::initWithMaster(HVPlayer* master) {
    std::shared_ptr<HVSyncedPlaylist> group(new HVSyncedPlaylist(master));
    group->addPlayer(master);
    groupsState().made = true;
    groupsState().groups.push_back(group);
    return group.get();
}

// A group still holding members here is being dropped with the whole class
// list: its members lose their group (and, with the group's tokens, their
// observation).
HVSyncedPlaylist::~HVSyncedPlaylist() {
    for (HVPlayer* player : players_)
        if (player->syncedPlaylist() == this) player->setSyncedPlaylist(nullptr);
}

// ---- members ----

std::string HVSyncedPlaylist::mode() const { return master_ ? master_->mode() : std::string(); }

bool HVSyncedPlaylist::isMember(const HVPlayer* player) const {
    return player && std::find(players_.begin(), players_.end(), player) != players_.end();
}

void HVSyncedPlaylist::addPlayer(HVPlayer* player) {
    if (!player || isMember(player)) return;
    int oldCount = playerCount();
    players_.push_back(player);
    std::vector<Registration>& observations = observations_[player];
    for (const ObservedKey& observed : kObservedKeys) {
        UpdateHandler handler = observed.handler;
        observations.push_back(player->addObserver(
            observed.key, this, [this, player, handler](std::string_view, const Value& oldValue, const Value& newValue) {
                if (isMember(player)) (this->*handler)(player, Change{oldValue, newValue});
            }));
    }
    runUpdates();
    announcePlayerCount(oldCount);
}

bool HVSyncedPlaylist::removePlayer(HVPlayer* player) {
    if (isMember(player)) detachPlayer(player);
    if (!players_.empty()) {
        if (master_ == player) master_ = players_.front();
        return false;
    }
    leaveListIfEmpty();
    return true;
}

void HVSyncedPlaylist::detachPlayer(HVPlayer* player) {
    int oldCount = playerCount();
    players_.erase(std::find(players_.begin(), players_.end(), player));
    announcePlayerCount(oldCount);
    observations_.erase(player);
    runUpdates();
    if (player->syncedPlaylist() == this) player->setSyncedPlaylist(nullptr);
}

// The group stays alive until the current event is over: the caller may be
// one of its own methods.
bool HVSyncedPlaylist::leaveListIfEmpty() {
    if (!players_.empty()) return false;
    master_ = nullptr;
    auto& groups = groupsState().groups;
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& group) { return group.get() == this; });
    if (it == groups.end()) return true;
    DeferredRelease::onMainLoop().keep(std::move(*it));
    groups.erase(it);
    return true;
}

bool HVSyncedPlaylist::changeMaster(HVPlayer* player) {
    if (player && player == master_) return true;
    if (!isMember(player)) return false;
    master_ = player;
    return true;
}

void HVSyncedPlaylist::addSyncedPlayer(HVPlayer* player) {
    if (!player || !master_) return;
    master_->requestCMD(Value::array({"sync", player->playerID()}));
    addPlayer(player);
    HVSyncedPlaylist* former = player->syncedPlaylist();
    if (former == this) return;
    if (former) former->removePlayer(player);
    player->setSyncedPlaylist(this);
}

void HVSyncedPlaylist::unSyncPlayer(HVPlayer* player, int index) {
    if (!player) return;
    if (playerCount() > 1 && isMember(player)) {
        player->requestCMD(Value::array({"sync", "-"}));
        removePlayer(player);
        player->setSyncedPlaylist(initWithMaster(player));
    }
    auto& groups = groupsState().groups;
    if (index < 0 || index >= int(groups.size())) return;
    auto it = std::find_if(groups.begin(), groups.end(),
                           [&](const auto& group) { return group.get() == player->syncedPlaylist(); });
    if (it == groups.end()) return;
    std::shared_ptr<HVSyncedPlaylist> moved = std::move(*it);
    groups.erase(it);
    groups.insert(groups.begin() + index, std::move(moved));
}

// Members the list does not name stay: they leave when their own status
// names another master. The group's fate is decided once, at the end, so
// that a group emptied by the first step can still take the listed players.
HVSyncedPlaylist* HVSyncedPlaylist::normalizeList(const std::vector<HVPlayer*>& players) {
    for (HVPlayer* member : std::vector<HVPlayer*>(players_))
        if (!onCurrentServer(member)) detachPlayer(member);
    for (HVPlayer* player : players) {
        if (!onCurrentServer(player) || player->syncedPlaylist() == this) continue;
        leaveGroup(player, this);
        addPlayer(player);
        player->setSyncedPlaylist(this);
    }
    if (leaveListIfEmpty()) return nullptr;
    if (!isMember(master_)) master_ = players_.front();
    return this;
}

// ---- aggregated state ----

void HVSyncedPlaylist::setVolume(float volume) { setIfChanged("volume", volume_, volume); }
void HVSyncedPlaylist::setPower(int power) { setIfChanged("power", power_, power); }
void HVSyncedPlaylist::setMute(int mute) { setIfChanged("mute", mute_, mute); }
void HVSyncedPlaylist::setDigitalVolumeControl(bool on) {
    setIfChanged("digitalVolumeControl", digitalVolumeControl_, on);
}
void HVSyncedPlaylist::setVolFeatures(int features) { setIfChanged("volFeatures", volFeatures_, features); }

bool HVSyncedPlaylist::isMyself() const { return playerCount() == 1 && master_ && master_->isMyself(); }

void HVSyncedPlaylist::announcePlayerCount(int oldCount) {
    if (oldCount != playerCount()) didChange("playerCount", Value(oldCount), Value(playerCount()));
}

// Mixed at once when the first member is not a real player: its state says
// nothing about the group.
int HVSyncedPlaylist::aggregateState(bool (*isOn)(const HVPlayer&)) const {
    if (players_.empty() || !players_.front()->isplayer()) return SwitchMixed;
    bool on = isOn(*players_.front());
    for (const HVPlayer* player : players_)
        if (isOn(*player) != on) return SwitchMixed;
    return on ? SwitchOn : SwitchOff;
}

void HVSyncedPlaylist::runUpdates() {
    for (const ObservedKey& observed : kObservedKeys) (this->*observed.handler)(nullptr, Change{});
}

void HVSyncedPlaylist::update_volume(HVPlayer*, const Change&) {
    float sum = 0;
    int precise = 0;
    for (const HVPlayer* player : players_) {
        if (player->volumeFeatureLevel() != 8) continue;
        sum += player->volume();
        ++precise;
    }
    setVolume(precise ? sum / float(precise) : 0);
}

void HVSyncedPlaylist::update_power(HVPlayer*, const Change&) { setPower(aggregateState(powerIsOn)); }

void HVSyncedPlaylist::update_mute(HVPlayer*, const Change&) {
    setMute(players_.empty() ? SwitchOff : aggregateState(muteIsOn));
}

void HVSyncedPlaylist::update_mode(HVPlayer* member, const Change& change) {
    if (member && member == master_) didChange("mode", change.oldValue, change.newValue);
}

void HVSyncedPlaylist::update_volFeatures(HVPlayer*, const Change& change) {
    int level = 0;
    for (const HVPlayer* player : players_) {
        if (player->volumeFeatureLevel() == 8) {
            level = 8;
            break;
        }
        if (player->volumeFeatureLevel() == 1) level = 1;
    }
    setVolFeatures(level);
    update_volume(nullptr, change);
}

// A member without volume information has precise volume exactly when it
// has digital volume control, so its level may have changed too.
void HVSyncedPlaylist::update_digitalVolumeControl(HVPlayer*, const Change& change) {
    setDigitalVolumeControl(aggregateState(digitalVolumeIsOn) != SwitchOff);
    update_volFeatures(nullptr, change);
}

// ---- group commands ----

void HVSyncedPlaylist::doVolume(float volume) {
    if (std::isnan(volume)) return;
    float groupVolume = volume_;
    bool precise = volFeatures_ != 1;
    if (precise) {
        volume = std::clamp(volume, 0.0f, 100.0f);
        if (volume == groupVolume) return;
    }
    float difference = volume - groupVolume;

    std::vector<HVPlayer*> members(players_);
    std::vector<float> levels;
    for (const HVPlayer* player : members)
        if (player->volumeFeatureLevel() == 8) levels.push_back(player->volume());
    std::vector<double> targets = distributeVolume(levels, groupVolume, volume);

    // A member's command changes its volume, which the group follows at once:
    // the shares above were taken before the first one went out.
    size_t next = 0;
    for (HVPlayer* player : members) {
        if (player->volumeFeatureLevel() == 8)
            player->doVolume(std::min(float(targets[next++]) + kVolumeNudge, 100.0f));
        else if (difference > 0)
            player->doVolumeUp(kVolumeStep);
        else
            player->doVolumeDown(kVolumeStep);
    }
    if (volFeatures_ == 8) volume_ = volume;
    for (HVPlayer* player : members)
        if (player->volumeFeatureLevel() == 8) player->setVolume(std::round(player->volume()));
}

void HVSyncedPlaylist::doVolumeUp(float) { doVolume(volume_ + kVolumeStep); }
void HVSyncedPlaylist::doVolumeDown(float) { doVolume(volume_ - kVolumeStep); }

// The master goes first when switching on and last when switching off, so
// the others never play without it.
void HVSyncedPlaylist::doPower(bool on) {
    if (!master_) return;
    HVPlayer* master = master_;
    std::vector<HVPlayer*> others;
    for (HVPlayer* player : players_)
        if (player != master && player->isplayer()) others.push_back(player);
    if (on) master->doPower(true);
    for (HVPlayer* player : others) player->doPower(on);
    if (!on) master->doPower(false);
}

void HVSyncedPlaylist::doMute(bool mute) {
    for (HVPlayer* player : std::vector<HVPlayer*>(players_))
        if (player->isplayer()) player->doMute(mute);
}

// ---- class side ----

HVSyncedPlaylist* HVSyncedPlaylist::syncedPlaylistWithMaster(HVPlayer* master, const std::vector<HVPlayer*>& players) {
    if (!master) {
        auto found = std::find_if(players.begin(), players.end(), onCurrentServer);
        if (found == players.end()) return nullptr;
        master = *found;
    }
    if (HVSyncedPlaylist* group = findPlaylist4Master(master)) return group->normalizeList(players);
    findPlaylist4Master(master, players);
    leaveGroup(master, nullptr);
    HVSyncedPlaylist* group = initWithMaster(master);
    master->setSyncedPlaylist(group);
    return group->normalizeList(players);
}

HVSyncedPlaylist* HVSyncedPlaylist::findPlaylist4Master(const HVPlayer* master) {
    for (const auto& group : groupsState().groups)
        if (master && group->master() == master) return group.get();
    return nullptr;
}

HVSyncedPlaylist* HVSyncedPlaylist::findPlaylist4Player(const HVPlayer* player) {
    for (const auto& group : groupsState().groups)
        if (group->isMember(player)) return group.get();
    return nullptr;
}

HVSyncedPlaylist* HVSyncedPlaylist::findPlaylist4Master(HVPlayer* master, const std::vector<HVPlayer*>& players) {
    if (HVSyncedPlaylist* group = findPlaylist4Master(static_cast<const HVPlayer*>(master))) return group;
    HVSyncedPlaylist* present = master ? master->syncedPlaylist() : nullptr;
    if (present && std::all_of(players.begin(), players.end(), [&](const HVPlayer* player) {
            return present->isMember(player) || present->master() == player;
        }))
        present->changeMaster(master);
    return nullptr;
}

std::vector<HVSyncedPlaylist*> HVSyncedPlaylist::allSyncedPlaylists() {
    std::vector<HVSyncedPlaylist*> groups;
    for (const auto& group : groupsState().groups) groups.push_back(group.get());
    return groups;
}

int HVSyncedPlaylist::count() { return int(groupsState().groups.size()); }

// ---- row model ----

int HVSyncedPlaylist::rows() { return rowsInSelection(allSyncedPlaylists()); }

int HVSyncedPlaylist::rowsInSelection(const std::vector<HVSyncedPlaylist*>& selection) {
    int rows = 1;
    for (const HVSyncedPlaylist* group : selection) rows += group->playerCount() + 2;
    return rows;
}

IndexPath HVSyncedPlaylist::indexPath4Row(int row) {
    if (!groupsState().made) return IndexPath{kRowNone};
    return indexPath4Row(row, allSyncedPlaylists());
}

IndexPath HVSyncedPlaylist::indexPath4Row(int row, const std::vector<HVSyncedPlaylist*>& selection) {
    for (size_t index = 0; row >= 0 && index < selection.size(); ++index) {
        int members = selection[index]->playerCount();
        int block = int(index);
        if (row == 0) return IndexPath{block, kRowLeading};
        if (row == 1) return IndexPath{block, kRowGroup};
        int member = row - 2;
        if (member < members) {
            int kind = member == members - 1 ? kRowMember | kRowLast : kRowMember;
            return IndexPath{block, kind, member};
        }
        row -= members + 2;
    }
    return IndexPath{kRowPastEnd, kRowLeading | kRowLast};
}

HVPlayer* HVSyncedPlaylist::player4IndexPath(const std::optional<IndexPath>& path) {
    return player4IndexPath(path, allSyncedPlaylists());
}

HVPlayer* HVSyncedPlaylist::player4IndexPath(const std::optional<IndexPath>& path,
                                             const std::vector<HVSyncedPlaylist*>& selection) {
    if (!path || path->size() < 2) return nullptr;
    int block = (*path)[0];
    if (block < 0 || block >= int(selection.size())) return nullptr;
    const HVSyncedPlaylist* group = selection[size_t(block)];
    int kind = (*path)[1];
    if (kind == kRowGroup) return group->master();
    if (kind != kRowMember && kind != (kRowMember | kRowLast)) return nullptr;
    if (path->size() < 3) return nullptr;
    int member = (*path)[2];
    if (member < 0 || member >= group->playerCount()) return nullptr;
    return group->players()[size_t(member)];
}

bool HVSyncedPlaylist::lastPlayer4IndexPath(const IndexPath& path) {
    return path.size() < 3 || (path[1] & kRowLast) != 0;
}

void HVSyncedPlaylist::resetClassStateForTesting() {
    auto groups = std::move(groupsState().groups);
    groupsState() = GroupsState();
    groups.clear();
}

}  // namespace hv
