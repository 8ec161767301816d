/*
 * Tests groups of synchronised players: how a group sums up its members' power, mute and volume,
 * how statuses form and split groups, how table rows map onto them, and which commands a group
 * sends. The fixture connects to a fake music server and makes players by id, with their state set
 * directly. Changes to membership act on the shared list of groups at once, while commands reach
 * the fake later over the streaming connection. Tests therefore wait for the expected number of
 * commands before they compare them. A group that loses its last member leaves the list
 * immediately but is released only when the run loop is drained.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Platform/Foundation/RunLoop.h"
#include "ServerTestSupport.h"
#include "tests/support/FakeMusicServer.h"

namespace hv {
namespace {

// Ids the fake server's own players do not use, so that nothing the server
// pushes for them changes what a test has set.
std::string idOf(int n) {
    // The number is written as two hexadecimal digits, so idOf(10) ends in 0a. The text has 17
    // characters and fits the buffer with room to spare.
    char text[32];
    std::snprintf(text, sizeof text, "aa:00:00:00:00:%02x", n);
    return text;
}

// One member's state as the status model would have set it.
struct MemberState {
    // False stands for a member that is no real player; group power and mute commands skip it.
    bool isplayer = true;
    int power = SwitchOn;
    int mute = SwitchOff;
    // Equal starting volumes of 50 keep the mean at 50 unless a test sets a member apart.
    float volume = 50;
    // The tests use 8 for a volume that can be set exactly, 1 for one that can only be stepped up
    // or down, and 0 for no information.
    int volFeatures = 8;  // precise
    // Also decides how a volFeatures of 0 is read: with digital control the member counts as
    // precise, without it as having no volume.
    bool digitalVolumeControl = true;
};

// A current server on the fake music server, with its streaming connection
// subscribed so that commands go out; players of it are made by id.
class SyncGroupTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // The fake has to run before the server is made, because baseURL is used to make it.
        ASSERT_TRUE(fake.start());
        server = HVServer::initWithURLString(fake.baseURL());
        // The group functions work on players of the current server, so a test could not form its
        // groups if another server were current.
        ASSERT_EQ(HVServer::currentServer(), server.get());
        // State 5 is the subscribed stream; a command sent before it is reached might not go out.
        ASSERT_TRUE(runUntil([&] { return server->notificationStream()->sState() == 5; }));
    }
    void TearDown() override {
        ServerTest::TearDown();
        fake.stop();
    }

    // Without a third argument the player belongs to the fixture's server. Tests pass another
    // server to get a player that is not on the current one.
    HVPlayer* player(int n, const MemberState& state = {}, HVServer* on = nullptr) {
        HVPlayer* made = HVPlayer::HVPlayerWithID(idOf(n), on ? on : server.get());
        made->setIsplayer(state.isplayer);
        made->setPower(state.power);
        made->setMute(state.mute);
        made->setVolume(state.volume);
        made->setVolFeatures(state.volFeatures);
        made->setDigitalVolumeControl(state.digitalVolumeControl);
        return made;
    }
    // Ids run upwards from first. A test that makes several sets passes a new start each time, so
    // that the ids of two sets do not overlap.
    std::vector<HVPlayer*> players(const std::vector<MemberState>& states, int first = 1) {
        std::vector<HVPlayer*> made;
        for (const MemberState& state : states) made.push_back(player(first++, state));
        return made;
    }
    // The group of the first player as master with the others as slaves, as
    // a status would form it.
    static HVSyncedPlaylist* groupOf(const std::vector<HVPlayer*>& members) {
        // The list must not be empty: front() and begin() + 1 both need a first member. A single
        // member gives a master without slaves.
        return HVSyncedPlaylist::syncedPlaylistWithMaster(members.front(),
                                                          std::vector<HVPlayer*>(members.begin() + 1, members.end()));
    }
    static Value syncStatus(const std::string& master, const std::string& slaves) {
        // Empty arguments leave their key out instead of storing an empty text, so syncStatus("",
        // "") is the status of a player that is in no group.
        Value status = Value::dictionary();
        if (!master.empty()) status.setObject(Value(master), Value("sync_master"));
        if (!slaves.empty()) status.setObject(Value(slaves), Value("sync_slaves"));
        return status;
    }

    // The command words the fake server received for a player, space
    // separated, in the order they were sent.
    std::vector<std::string> commandsFor(const HVPlayer* to) const { return fake.commandTextsFor(to->playerID()); }
    // Every command of these players that starts with the prefix, in the
    // order they were sent, as "n:words" with n the player's place.
    std::vector<std::string> sentInOrder(const std::vector<HVPlayer*>& to, const std::string& prefix) const {
        // Each hit is kept with its message id, because the order in which the fake lists its
        // messages is not taken for the order of sending.
        std::vector<std::pair<int, std::string>> found;
        for (const FakeBayeuxMessage& bayeux : fake.cometdMessages()) {
            Value request = bayeux.message["data"]["request"];
            for (size_t n = 0; n < to.size(); ++n) {
                // A request is a pair: the player's id first, the list of command words second.
                // Messages on other channels, such as those that set up the connection, are passed
                // over before their content is read.
                if (bayeux.channel != "/slim/request" || request.objectAtIndex(0).stringValue() != to[n]->playerID())
                    continue;
                std::string words;
                for (const Value& word : request.objectAtIndex(1).items()) {
                    if (!words.empty()) words += ' ';
                    words += word.stringValue();
                }
                // The prefix is matched against the joined words, so "mixer volume" finds volume
                // commands with whatever number follows and leaves "mixer muting" out.
                if (words.rfind(prefix, 0) == 0)
                    found.emplace_back(bayeux.message["id"].intValue(), std::to_string(n).append(":").append(words));
            }
        }
        // Pairs sort by their first part, the id as a number. Compared as text, message 10 would
        // come before message 9.
        std::sort(found.begin(), found.end());
        std::vector<std::string> texts;
        for (const auto& entry : found) texts.push_back(entry.second);
        return texts;
    }
    bool waitForCommands(const std::vector<HVPlayer*>& to, const std::string& prefix, size_t count) {
        // Waits for at least this many. The tests then compare the full list, so a surplus command
        // that has arrived makes them fail.
        return fake.waitFor([&] { return sentInOrder(to, prefix).size() >= count; });
    }

    FakeMusicServer fake;
    std::shared_ptr<HVServer> server;
};

// ---- aggregated state ----

struct AggregateCase {
    const char* name;
    std::vector<MemberState> members;
    int power;
    int mute;
    bool digitalVolumeControl;
};

MemberState member(bool isplayer, int power, int mute = SwitchOff, bool digital = true) {
    MemberState state;
    state.isplayer = isplayer;
    state.power = power;
    state.mute = mute;
    state.digitalVolumeControl = digital;
    return state;
}

TEST_F(SyncGroupTest, PowerMuteAndDigitalVolumeAggregateOverTheMembers) {
    // Short names keep each row on one line; mixed is what a group reports when its members
    // disagree.
    const int on = SwitchOn, off = SwitchOff, mixed = SwitchMixed;
    const std::vector<AggregateCase> cases = {
        {"all on", {member(true, on, on), member(true, on, on)}, on, on, true},
        {"all off", {member(true, off, off, false), member(true, off, off, false)}, off, off, false},
        {"on on off", {member(true, on), member(true, on), member(true, off)}, mixed, off, true},
        {"one member differs in mute", {member(true, on, off), member(true, on, on)}, on, mixed, true},
        {"first is no real player", {member(false, on, on), member(true, on, on)}, mixed, mixed, true},
        {"a later member need not be real", {member(true, off), member(false, off)}, off, off, true},
        // Mixed digital volume control counts as having it.
        {"digital volume mixed", {member(true, on, off, false), member(true, on, off, true)}, on, off, true},
    };
    // Each case takes the ids after those of the case before. The third case, for example, has the
    // players 5 to 7, since the first two used four.
    int first = 1;
    for (const AggregateCase& c : cases) {
        SCOPED_TRACE(c.name);
        HVSyncedPlaylist* group = groupOf(players(c.members, first));
        first += int(c.members.size());
        ASSERT_NE(group, nullptr);
        // Each value is worked out on its own: with members on, on and off the power is mixed
        // while the mute, off for all three, stays off.
        EXPECT_EQ(group->power(), c.power);
        EXPECT_EQ(group->mute(), c.mute);
        EXPECT_EQ(group->digitalVolumeControl(), c.digitalVolumeControl);
    }
}

TEST_F(SyncGroupTest, AggregatesFollowTheMembersChanges) {
    auto members = players({member(true, SwitchOn), member(true, SwitchOn), member(true, SwitchOff)});
    HVSyncedPlaylist* group = groupOf(members);
    std::vector<int> heard;
    // Only the new value is kept. The observer is added after the group was formed, so the first
    // entry comes from the first change below.
    Registration observation1 = group->addObserver("power", this, [&](std::string_view, const Value&, const Value& value) {
        heard.push_back(value.intValue());
    });
    EXPECT_EQ(group->power(), SwitchMixed);
    // The last member that was off comes on, which turns the group from mixed to on and is
    // announced once.
    members[2]->setPower(SwitchOn);
    EXPECT_EQ(group->power(), SwitchOn);
    members[0]->setPower(SwitchOff);
    EXPECT_EQ(group->power(), SwitchMixed);
    // A change of mute touches only the mute; heard, which follows power, gets no third entry from
    // it.
    members[1]->setMute(SwitchOn);
    EXPECT_EQ(group->mute(), SwitchMixed);
    EXPECT_EQ(heard, (std::vector<int>{SwitchOn, SwitchMixed}));
    group->removeObserver(this);
}

TEST_F(SyncGroupTest, VolumeIsTheMeanOfThePreciseMembers) {
    MemberState low, high, relative, none;
    low.volume = 20;
    high.volume = 60;
    relative.volume = 90;
    relative.volFeatures = 1;
    none.volume = 70;
    none.volFeatures = 0;
    none.digitalVolumeControl = false;
    // Two precise members, one that can only be stepped and one without volume. The last two have
    // volumes of 90 and 70, so they would show in the mean if they were counted.
    auto members = players({low, high, relative, none});
    HVSyncedPlaylist* group = groupOf(members);
    EXPECT_EQ(group->volFeatures(), 8);
    EXPECT_EQ(group->volumeFeatureLevel(), 8);
    // (20 + 60) / 2. Counting all four would give 60.
    EXPECT_FLOAT_EQ(group->volume(), 40);

    members[1]->setVolume(80);
    // (20 + 80) / 2: the mean follows a member's change without any call to the group.
    EXPECT_FLOAT_EQ(group->volume(), 50);
    members[0]->setVolFeatures(1);  // now relative only
    // A member that stops being precise leaves the mean, and 80 is the volume of the only one left
    // in it.
    EXPECT_FLOAT_EQ(group->volume(), 80);
    members[1]->setVolFeatures(1);
    EXPECT_EQ(group->volFeatures(), 1);
    // With no precise member there is nothing to take a mean of, and the volume is 0 although the
    // members still have volumes of their own.
    EXPECT_FLOAT_EQ(group->volume(), 0);
    // The fourth member already has 0, but no digital control, so it does not become precise along
    // with these three.
    for (HVPlayer* each : {members[0], members[1], members[2]}) each->setVolFeatures(0);
    EXPECT_EQ(group->volFeatures(), 8) << "a member without volume information and with digital control is precise";
    members[0]->setDigitalVolumeControl(false);
    members[1]->setDigitalVolumeControl(false);
    members[2]->setDigitalVolumeControl(false);
    // Without digital control on any member the group as a whole has no volume information left.
    EXPECT_EQ(group->volFeatures(), 0);
}

TEST_F(SyncGroupTest, PlayerCountAndTheMastersModeAreAnnounced) {
    auto members = players({{}, {}, {}});
    // The third player is kept out, so that adding it later changes the count from 2 to 3.
    HVSyncedPlaylist* group = groupOf({members[0], members[1]});
    std::vector<std::string> heard;
    // Old and new value go into one text. A mode that was not set before reads as empty, hence
    // "mode >play".
    auto record = [&](std::string_view key, const Value& oldValue, const Value& newValue) {
        heard.push_back(std::string(key) + " " + oldValue.stringValue() + ">" + newValue.stringValue());
    };
    Registration observation2 = group->addObserver("playerCount", this, record);
    Registration observation3 = group->addObserver("mode", this, record);

    // A slave's mode is not the group's: this call adds nothing to heard, while the same call on
    // the master in the next line does.
    members[1]->setMode("play");
    members[0]->setMode("play");
    group->addPlayer(members[2]);
    // The player is a member already. Adding it again neither changes the count nor announces
    // anything.
    group->addPlayer(members[2]);
    group->removePlayer(members[1]);
    EXPECT_EQ(heard, (std::vector<std::string>{"mode >play", "playerCount 2>3", "playerCount 3>2"}));
    EXPECT_EQ(group->mode(), "play");
    group->removeObserver(this);
}

// ---- groups from the status ----

TEST_F(SyncGroupTest, StatusesFormAndSplitGroups) {
    auto members = players({{}, {}, {}});
    HVPlayer* kitchen = members[0];
    HVPlayer* study = members[1];
    HVPlayer* bedroom = members[2];

    // One status from the master is enough to form the group; the two slaves join without a status
    // of their own. Their ids are listed with a comma between them.
    kitchen->playerUpdate(syncStatus(kitchen->playerID(), study->playerID() + "," + bedroom->playerID()));
    HVSyncedPlaylist* group = kitchen->syncedPlaylist();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->master(), kitchen);
    // The master comes first, then the slaves in the order of the status.
    EXPECT_EQ(group->players(), (std::vector<HVPlayer*>{kitchen, study, bedroom}));
    EXPECT_EQ(study->syncedPlaylist(), group);
    EXPECT_EQ(bedroom->syncedPlaylist(), group);
    EXPECT_EQ(HVSyncedPlaylist::count(), 1);

    // A slave's status names the same master: nothing moves.
    study->playerUpdate(syncStatus(kitchen->playerID(), study->playerID() + "," + bedroom->playerID()));
    EXPECT_EQ(study->syncedPlaylist(), group);
    EXPECT_EQ(HVSyncedPlaylist::count(), 1);

    // The bedroom was unsynced: the master's list no longer names it, which
    // leaves it in place until its own status comes.
    kitchen->playerUpdate(syncStatus(kitchen->playerID(), study->playerID()));
    EXPECT_EQ(group->playerCount(), 3);
    // A status without sync keys takes the player out of the group and puts it into a new group of
    // its own, so it is not left without one.
    bedroom->playerUpdate(syncStatus("", ""));
    ASSERT_NE(bedroom->syncedPlaylist(), group);
    ASSERT_NE(bedroom->syncedPlaylist(), nullptr);
    EXPECT_EQ(bedroom->syncedPlaylist()->players(), (std::vector<HVPlayer*>{bedroom}));
    EXPECT_EQ(group->players(), (std::vector<HVPlayer*>{kitchen, study}));
    EXPECT_EQ(group->master(), kitchen);
    EXPECT_EQ(HVSyncedPlaylist::allSyncedPlaylists(),
              (std::vector<HVSyncedPlaylist*>{group, bedroom->syncedPlaylist()}));
}

TEST_F(SyncGroupTest, GroupsFromMasterAndSlavesDirectly) {
    // A second server that is not current. Its player stands for one that must be passed over when
    // groups are formed.
    auto other = HVServer::dummyServer("http://127.0.0.1:9/");
    HVPlayer* away = player(9, {}, other.get());
    auto members = players({{}, {}, {}});

    EXPECT_EQ(HVSyncedPlaylist::syncedPlaylistWithMaster(nullptr, {}), nullptr);
    // A list without a usable player gives null and, as the count shows, leaves no empty group
    // behind.
    EXPECT_EQ(HVSyncedPlaylist::syncedPlaylistWithMaster(nullptr, {away}), nullptr)
        << "no player of the current server";
    EXPECT_EQ(HVSyncedPlaylist::count(), 0);

    // Without a master the first listed player of the current server leads.
    HVSyncedPlaylist* group = HVSyncedPlaylist::syncedPlaylistWithMaster(nullptr, {away, members[1], members[0]});
    ASSERT_NE(group, nullptr);
    // away is listed first but skipped, so members[1] leads and not members[0], which follows
    // later in the list.
    EXPECT_EQ(group->master(), members[1]);
    EXPECT_EQ(group->players(), (std::vector<HVPlayer*>{members[1], members[0]}));
    EXPECT_EQ(away->syncedPlaylist(), nullptr);

    // The same master again takes the listed player from its own group.
    HVSyncedPlaylist* single = HVSyncedPlaylist::syncedPlaylistWithMaster(members[2], {});
    // The group of one counts like any other, so there are two before the next call merges them.
    EXPECT_EQ(HVSyncedPlaylist::count(), 2);
    // The existing group is extended, not replaced: members[0] is not in the new list and still
    // stays, which makes three players.
    EXPECT_EQ(HVSyncedPlaylist::syncedPlaylistWithMaster(members[1], {members[2]}), group);
    EXPECT_EQ(group->playerCount(), 3);
    EXPECT_EQ(members[2]->syncedPlaylist(), group);
    EXPECT_EQ(HVSyncedPlaylist::allSyncedPlaylists(), (std::vector<HVSyncedPlaylist*>{group}));
    EXPECT_EQ(single->playerCount(), 0) << "the emptied group lives until the event is over";
    // The emptied group may be released here, so single must not be used from this line on.
    RunLoop::main().drain();

    EXPECT_EQ(HVSyncedPlaylist::findPlaylist4Master(members[1]), group);
    // The search by master finds only the leading player's group; members[0] is a slave and needs
    // the search by player.
    EXPECT_EQ(HVSyncedPlaylist::findPlaylist4Master(members[0]), nullptr);
    EXPECT_EQ(HVSyncedPlaylist::findPlaylist4Player(members[0]), group);
    EXPECT_EQ(HVSyncedPlaylist::findPlaylist4Player(away), nullptr);
}

TEST_F(SyncGroupTest, MembersOffTheCurrentServerLeaveTheGroup) {
    auto members = players({{}, {}, {}});
    HVSyncedPlaylist* group = groupOf(members);
    auto other = HVServer::dummyServer("http://127.0.0.1:9/");
    // The master itself changes server. It leaves at once and the next member in the list takes
    // over the lead.
    members[0]->setServer(other.get());
    EXPECT_EQ(members[0]->syncedPlaylist(), nullptr);
    EXPECT_EQ(group->players(), (std::vector<HVPlayer*>{members[1], members[2]}));
    EXPECT_EQ(group->master(), members[1]);

    // After a change of the current server the members left behind go at the
    // group's next status; a group emptied that way still takes the listed
    // players of the new server instead of vanishing under them.
    HVServer::setCurrentServer(other.get());
    // The new current server is the one members[0] was moved to, so both players listed below
    // belong to it.
    HVPlayer* fresh = player(4, {}, other.get());
    EXPECT_EQ(group->normalizeList({fresh, members[0]}), group);
    EXPECT_EQ(group->players(), (std::vector<HVPlayer*>{fresh, members[0]}));
    EXPECT_EQ(group->master(), fresh);
    // members[1] and members[2] belong to the former server and are dropped by the call above,
    // while the group object stays the same.
    EXPECT_EQ(members[1]->syncedPlaylist(), nullptr);
    EXPECT_EQ(members[0]->syncedPlaylist(), group);
    EXPECT_EQ(HVSyncedPlaylist::allSyncedPlaylists(), (std::vector<HVSyncedPlaylist*>{group}));
    // The group was empty for a moment during the change. Draining the loop proves that no release
    // was left pending from it; the next line would otherwise read a group that is gone.
    RunLoop::main().drain();
    EXPECT_EQ(fresh->syncedPlaylist()->playerCount(), 2);
}

// ---- row model ----

TEST_F(SyncGroupTest, RowsMapOntoGroupsAndMembers) {
    EXPECT_EQ(HVSyncedPlaylist::indexPath4Row(0), (IndexPath{HVSyncedPlaylist::kRowNone}))
        << "before the first group";
    auto members = players({{}, {}, {}});
    HVSyncedPlaylist* one = groupOf({members[0]});
    HVSyncedPlaylist* two = groupOf({members[1], members[2]});

    // A path and what two lookups say about it: the player it stands for, or null for rows without
    // one, and whether it counts as the last row.
    struct Row {
        IndexPath path;
        HVPlayer* player;
        bool last;
    };
    // A group takes two rows and one more for each member, and a closing row ends the table: 3 + 4
    // + 1 = 8. A member row has three parts, the group, the kind and the member's place. The kind
    // is 2, or 4098, which is 2 + 4096, for the last member of its group.
    const std::vector<Row> rows = {
        {{0, 0}, nullptr, true},
        {{0, 1}, members[0], true},
        {{0, 4098, 0}, members[0], true},
        {{1, 0}, nullptr, true},
        {{1, 1}, members[1], true},
        {{1, 2, 0}, members[1], false},
        {{1, 4098, 1}, members[2], true},
        {{0x7FFFFFFF, 4096}, nullptr, true},
    };
    ASSERT_EQ(HVSyncedPlaylist::rows(), 8);
    for (int row = 0; row < int(rows.size()); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(HVSyncedPlaylist::indexPath4Row(row), rows[size_t(row)].path);
        EXPECT_EQ(HVSyncedPlaylist::player4IndexPath(rows[size_t(row)].path), rows[size_t(row)].player);
        EXPECT_EQ(HVSyncedPlaylist::lastPlayer4IndexPath(rows[size_t(row)].path), rows[size_t(row)].last);
    }
    // Rows past the end get the path of the closing row, so a table that asks with an old count
    // does not run off the list.
    EXPECT_EQ(HVSyncedPlaylist::indexPath4Row(50), (IndexPath{0x7FFFFFFF, 4096}));

    // In order: no path, a path that is too short, a group past the end, a negative group, a
    // member row without a place, a place past the two members, a negative place, and a kind that
    // does not exist.
    const std::vector<std::optional<IndexPath>> noPlayer = {
        std::nullopt, IndexPath{1}, IndexPath{2, 1}, IndexPath{-1, 1}, IndexPath{1, 2}, IndexPath{1, 2, 2},
        IndexPath{1, 4098, -1}, IndexPath{1, 3, 0}};
    for (const auto& path : noPlayer) EXPECT_EQ(HVSyncedPlaylist::player4IndexPath(path), nullptr);

    // With a selection, group numbers count within it: two is group 1 of all, but group 0 here.
    // Its four rows and the closing row make 5.
    std::vector<HVSyncedPlaylist*> selection = {two};
    EXPECT_EQ(HVSyncedPlaylist::rowsInSelection(selection), 5);
    EXPECT_EQ(HVSyncedPlaylist::indexPath4Row(3, selection), (IndexPath{0, 4098, 1}));
    EXPECT_EQ(HVSyncedPlaylist::player4IndexPath(IndexPath{0, 4098, 1}, selection), members[2]);
    EXPECT_EQ(HVSyncedPlaylist::indexPath4Row(4, selection), (IndexPath{0x7FFFFFFF, 4096}));
    EXPECT_EQ(one->playerCount(), 1);
}

// ---- membership commands ----

TEST_F(SyncGroupTest, UnsyncingAPlayer) {
    auto members = players({{}, {}, {}});
    HVSyncedPlaylist* alone = groupOf({members[0]});
    HVSyncedPlaylist* pair = groupOf({members[1], members[2]});

    // A group of one only moves.
    alone->unSyncPlayer(members[0], 1);
    // The second argument is the place in the list of groups. Moving alone to place 1 puts it
    // behind pair, and no sync command is needed for that.
    EXPECT_EQ(HVSyncedPlaylist::allSyncedPlaylists(), (std::vector<HVSyncedPlaylist*>{pair, alone}));
    alone->unSyncPlayer(members[0], 2);  // no such place: stays
    EXPECT_EQ(HVSyncedPlaylist::allSyncedPlaylists(), (std::vector<HVSyncedPlaylist*>{pair, alone}));

    // A group of two tells the server and leaves two groups of one.
    pair->unSyncPlayer(members[2], 0);
    ASSERT_TRUE(fake.waitFor([&] { return !commandsFor(members[2]).empty(); }));
    EXPECT_EQ(commandsFor(members[2]), (std::vector<std::string>{"sync -"}));
    // The command goes to the player that leaves, and the one that stays hears nothing.
    EXPECT_TRUE(commandsFor(members[1]).empty());
    HVSyncedPlaylist* split = members[2]->syncedPlaylist();
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->master(), members[2]);
    EXPECT_EQ(pair->players(), (std::vector<HVPlayer*>{members[1]}));
    // The new group is put at the place that was asked for, 0, and the other two move down.
    EXPECT_EQ(HVSyncedPlaylist::allSyncedPlaylists(), (std::vector<HVSyncedPlaylist*>{split, pair, alone}));
}

TEST_F(SyncGroupTest, AddingASyncedPlayerTellsTheMaster) {
    auto members = players({{}, {}});
    HVSyncedPlaylist* group = groupOf({members[0]});
    // The player to be added starts in a group of its own, as an unsynced player has one after its
    // status.
    groupOf({members[1]});
    group->addSyncedPlayer(members[1]);
    ASSERT_TRUE(fake.waitFor([&] { return !commandsFor(members[0]).empty(); }));
    // Joining is told to the master, with the new player's id as the argument; leaving is told to
    // the leaving player itself.
    EXPECT_EQ(commandsFor(members[0]), (std::vector<std::string>{"sync " + members[1]->playerID()}));
    // The group changes at once on this side, without waiting for a status from the server.
    EXPECT_EQ(group->players(), members);
    EXPECT_EQ(members[1]->syncedPlaylist(), group);
    // The group that members[1] came from is empty now and has left the list.
    EXPECT_EQ(HVSyncedPlaylist::allSyncedPlaylists(), (std::vector<HVSyncedPlaylist*>{group}));
}

TEST_F(SyncGroupTest, RemovingMembers) {
    MemberState quiet;
    quiet.volume = 10;
    auto members = players({{}, {}, quiet});
    HVSyncedPlaylist* group = groupOf(members);
    // (50 + 50 + 10) / 3.
    EXPECT_FLOAT_EQ(group->volume(), 110.0f / 3);

    // False means that the group still has members. Removing the master does not dissolve it: the
    // next one in the list leads.
    EXPECT_FALSE(group->removePlayer(members[0]));
    EXPECT_EQ(group->master(), members[1]);
    EXPECT_EQ(group->players(), (std::vector<HVPlayer*>{members[1], members[2]}));
    EXPECT_EQ(members[0]->syncedPlaylist(), nullptr);
    EXPECT_EQ(HVSyncedPlaylist::findPlaylist4Master(members[1]), group);
    // (50 + 10) / 2, now without the removed player.
    EXPECT_FLOAT_EQ(group->volume(), 30);
    members[0]->setVolume(100);  // no longer followed
    EXPECT_FLOAT_EQ(group->volume(), 30);
    // Only a member can become master. members[0] has left, so the next call is refused and the
    // master stays as it is.
    EXPECT_EQ(group->changeMaster(members[2]), true);
    EXPECT_EQ(group->changeMaster(members[0]), false);
    EXPECT_EQ(group->master(), members[2]);

    EXPECT_FALSE(group->removePlayer(members[1]));
    // True tells that the last member went and the group is finished. The pointer can still be
    // read until the loop is drained.
    EXPECT_TRUE(group->removePlayer(members[2]));
    EXPECT_EQ(HVSyncedPlaylist::count(), 0);
    EXPECT_EQ(group->master(), nullptr);
    EXPECT_EQ(members[2]->syncedPlaylist(), nullptr);
    RunLoop::main().drain();
    members[2]->setVolume(40);  // the group is gone and hears nothing
}

// ---- group commands ----

TEST_F(SyncGroupTest, GroupVolumeSharesTheDifference) {
    MemberState low, high;
    low.volume = 20;
    high.volume = 60;
    auto members = players({low, high});
    HVSyncedPlaylist* group = groupOf(members);
    ASSERT_FLOAT_EQ(group->volume(), 40);
    // Both the intermediate and the final values are collected, because volume() afterwards shows
    // only the last one.
    std::vector<double> lowHeard, highHeard;
    Registration observation4 = members[0]->addObserver("volume", this, [&](std::string_view, const Value&, const Value& value) {
        lowHeard.push_back(value.doubleValue());
    });
    Registration observation5 = members[1]->addObserver("volume", this, [&](std::string_view, const Value&, const Value& value) {
        highHeard.push_back(value.doubleValue());
    });

    // The group is at 40 and has to rise by 20 on average. The quieter member gets 15 and the
    // louder one 25, so the mean of 35 and 85 is 60.
    group->doVolume(60);
    ASSERT_EQ(lowHeard.size(), 2u);
    ASSERT_EQ(highHeard.size(), 2u);
    // Each member announces twice. The first value lies 0.01 above the share, and the member then
    // ends at the whole number.
    EXPECT_NEAR(lowHeard[0], 35.01, 1e-4);
    EXPECT_NEAR(highHeard[0], 85.01, 1e-4);
    EXPECT_FLOAT_EQ(members[0]->volume(), 35);
    EXPECT_FLOAT_EQ(members[1]->volume(), 85);
    EXPECT_FLOAT_EQ(group->volume(), 60);
    ASSERT_TRUE(waitForCommands(members, "mixer volume", 2));
    // One command for each member, although its volume was announced twice, and with the whole
    // number.
    EXPECT_EQ(sentInOrder(members, "mixer volume"),
              (std::vector<std::string>{"0:mixer volume 35 hovra:1", "1:mixer volume 85 hovra:1"}));
    members[0]->removeObserver(this);
    members[1]->removeObserver(this);

    group->doVolume(60);   // already there: nothing is sent
    group->doVolume(250);  // above the scale: as 100
    EXPECT_FLOAT_EQ(members[0]->volume(), 100);
    EXPECT_FLOAT_EQ(members[1]->volume(), 100);
    EXPECT_FLOAT_EQ(group->volume(), 100);
    // Four in all: two from the first request and two from the last. The request for 60 in between
    // adds none, as the list below proves.
    ASSERT_TRUE(waitForCommands(members, "mixer volume", 4));
    EXPECT_EQ(sentInOrder(members, "mixer volume"),
              (std::vector<std::string>{"0:mixer volume 35 hovra:1", "1:mixer volume 85 hovra:1",
                                        "0:mixer volume 100 hovra:1", "1:mixer volume 100 hovra:1"}));
}

// expected lists the members' volumes in the order of volumes, the ones they start with.
struct VolumeCase {
    const char* name;
    std::vector<float> volumes;
    float request;
    std::vector<float> expected;
};

// The shares of the proportional rule alone would leave the scale (or fall
// short of the request); the members end within 0..100 with their mean at
// the request.
TEST_F(SyncGroupTest, GroupVolumeReachesTheRequestWithinTheScale) {
    // In the first row the loud member stops at 100, and the quiet one takes over the rest: 80 +
    // 100 = 2 * 90. With three members the sum must be 3 * 95 = 285; two of them stop at 100,
    // which leaves 85 for the first. Silent members have no proportion to go by and rise equally.
    const std::vector<VolumeCase> cases = {
        {"a share above 100", {10, 90}, 90, {80, 100}},
        {"a share below 0", {10, 90}, 10, {0, 20}},
        {"three members, spread twice", {10, 50, 90}, 95, {85, 100, 100}},
        {"all silent", {0, 0}, 30, {30, 30}},
        {"to the top", {50, 100}, 100, {100, 100}},
        {"to the bottom", {20, 60}, -10, {0, 0}},
    };
    int first = 1;
    for (const VolumeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MemberState> states;
        for (float volume : c.volumes) {
            MemberState state;
            state.volume = volume;
            states.push_back(state);
        }
        // New ids for every case, so the commands read below belong to this case alone.
        auto members = players(states, first);
        first += int(members.size());
        HVSyncedPlaylist* group = groupOf(members);
        group->doVolume(c.request);
        float sum = 0;
        for (size_t n = 0; n < members.size(); ++n) {
            EXPECT_FLOAT_EQ(members[n]->volume(), c.expected[n]) << "member " << n;
            sum += c.expected[n];
        }
        // Checked in two ways: the group reports the mean of its members, and that mean is the
        // request, limited to 0 to 100. For a request of -10 both are 0.
        EXPECT_FLOAT_EQ(group->volume(), sum / float(members.size()));
        EXPECT_FLOAT_EQ(group->volume(), std::clamp(c.request, 0.0f, 100.0f));
        for (HVPlayer* each : members) {
            for (const std::string& command : commandsFor(each)) {
                if (command.rfind("mixer volume", 0) != 0) continue;
                // "mixer volume " has 13 characters, so the number starts right behind it; stoi
                // stops at the space that follows the number.
                int sent = std::stoi(command.substr(13));
                EXPECT_TRUE(sent >= 0 && sent <= 100) << command;
            }
        }
    }
}

TEST_F(SyncGroupTest, RelativeMembersStepTowardsTheRequest) {
    MemberState precise, relative;
    // The group's volume is this member's 40, because the other one cannot be set exactly and does
    // not count in the mean.
    precise.volume = 40;
    relative.volFeatures = 1;
    auto mixed = players({precise, relative});
    HVSyncedPlaylist* group = groupOf(mixed);
    group->doVolume(50);
    ASSERT_TRUE(waitForCommands(mixed, "mixer volume", 2));
    // The precise member is sent to the requested 50. The relative one cannot be, so it gets a
    // step of +5, whose sign comes from the direction of the change.
    EXPECT_EQ(sentInOrder(mixed, "mixer volume"),
              (std::vector<std::string>{"0:mixer volume 50 hovra:1", "1:mixer volume +5 hovra:1"}));

    // A group with relative volume only steps everyone down for a lower request.
    auto steps = players({relative, relative}, 3);
    HVSyncedPlaylist* stepping = groupOf(steps);
    ASSERT_EQ(stepping->volumeFeatureLevel(), 1);
    // The volume of such a group reads as 0, so only a request below that asks for a step down;
    // -20 has to keep its sign and not be raised to 0 first.
    stepping->doVolume(-20);
    ASSERT_TRUE(waitForCommands(steps, "mixer volume", 2));
    EXPECT_EQ(sentInOrder(steps, "mixer volume"),
              (std::vector<std::string>{"0:mixer volume -5 hovra:1", "1:mixer volume -5 hovra:1"}));
}

TEST_F(SyncGroupTest, PowerGoesToTheMasterFirstOnAndLastOff) {
    MemberState receiver;
    receiver.isplayer = false;
    // The receiver stands at place 2 and gets no power command, which is why three commands are
    // expected for four members.
    auto members = players({{}, {}, receiver, {}});
    HVSyncedPlaylist* group = groupOf(members);
    group->doPower(true);
    // Waiting here keeps the two rounds apart: all three commands for on have arrived before those
    // for off are sent.
    ASSERT_TRUE(waitForCommands(members, "power", 3));
    group->doPower(false);
    ASSERT_TRUE(waitForCommands(members, "power", 6));
    // Switching on starts with the master at place 0, switching off ends with it. The slaves keep
    // their order both times, and place 2 is missing from both rounds.
    EXPECT_EQ(sentInOrder(members, "power"), (std::vector<std::string>{"0:power 1", "1:power 1", "3:power 1",
                                                                        "1:power 0", "3:power 0", "0:power 0"}));
}

TEST_F(SyncGroupTest, MuteGoesToTheRealPlayers) {
    MemberState receiver;
    receiver.isplayer = false;
    auto members = players({{}, receiver, {}});
    groupOf(members)->doMute(true);
    ASSERT_TRUE(waitForCommands(members, "mixer muting", 2));
    // The receiver at place 1 is skipped, and the real player behind it still gets its command.
    EXPECT_EQ(sentInOrder(members, "mixer muting"),
              (std::vector<std::string>{"0:mixer muting 1", "2:mixer muting 1"}));
}

}  // namespace
}  // namespace hv
