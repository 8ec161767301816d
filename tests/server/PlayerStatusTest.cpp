/*
 * Checks how a player turns the server's status messages and command replies into properties, and
 * that its observers are told of a property only when it changes. The first tests use a server
 * that never connects and hand values straight to the player's update methods. The wire tests run
 * the same paths through a fake server, where a subscribed status arrives, changes properties and
 * sets off follow-up queries. A change counter is attached before the updates it has to judge and
 * is emptied after each of them. The alarm tests also need the time zone and clock fixed before
 * the common set-up runs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "Classes/nowplaying/NowPlayingViewController.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/appstate/DeviceIdentity.h"
#include "Platform/Audio/SystemVolume.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "PlayerTestSupport.h"
#include "tests/support/ScopedEnvironment.h"

namespace hv {
namespace {

constexpr const char* kKitchen = "00:04:20:aa:00:01";
constexpr const char* kLocalMAC = "02:00:00:00:00:aa";
// Saturday 12 December 2026, 19:30 in Los Angeles (Sunday 03:30 UTC).
constexpr TimeInterval kSaturdayEvening = 1797132600.0;
constexpr const char* kSaturdayZone = "America/Los_Angeles";

using Heard = std::map<std::string, int>;

// The index is derived from the id, so id 4 is at index 0 and id 5 at index 1. The remote flag is
// the string "0", which must be read as false.
Value track(int id, const char* title) {
    return Value::dictionary({{"playlist index", id - 4}, {"remote", "0"}, {"album", "Sine Studies"}, {"id", id},
                              {"title", title}});
}

// The status of a player playing the first of three tracks, as the server
// sends it.
Value playingStatus() {
    // Numbers come in mixed forms on purpose: the current index is a string, and the time has a
    // fraction that the integer property drops.
    return Value::dictionary({{"mixer volume", 50},
                              {"power", 1},
                              {"mode", "play"},
                              {"player_name", "Kitchen"},
                              {"playlist_tracks", 3},
                              {"playlist_loop", Value::array({track(4, "Study in A")})},
                              {"playlist_timestamp", 1797052717.53289},
                              {"playlist shuffle", 0},
                              {"playlist repeat", 0},
                              {"playlist_cur_index", "0"},
                              {"duration", 15},
                              {"time", 4.020252161026}});
}

// Built on a fresh playing status, so volume, power, name, track count, timestamp and duration
// stay equal and must not be announced again. Shuffle arrives as a number and repeat as a string.
Value pausedStatus() {
    Value status = playingStatus();
    Value next = track(5, "Study in C");
    // The buttons travel inside the track, not at the top of the status. The custom repeat and
    // shuffle values are taken from there and go away with the track.
    next.setObject(Value::dictionary({{"repeat", Value::dictionary({{"command", Value::array({"jiverepeat"})}})},
                                      {"shuffle", Value::dictionary({{"command", Value::array({"jiveshuffle"})}})}}),
                   "buttons");
    status.setObject(Value::array({next}), "playlist_loop");
    status.setObject("pause", "mode");
    status.setObject("1", "playlist_cur_index");
    status.setObject(1, "playlist shuffle");
    status.setObject("2", "playlist repeat");
    status.setObject(0, "time");
    status.setObject(600, "will_sleep_in");
    return status;
}

// Has no playlist loop, current index, duration or sleep time, and the player must drop what it
// held for them. Shuffle 1 and repeat 2 equal the paused values, though repeat was the string "2"
// there, so neither counts as a change.
Value stoppedStatus() {
    return Value::dictionary({{"mixer volume", 50},
                              {"power", 0},
                              {"mode", "stop"},
                              {"player_name", "Kitchen"},
                              {"playlist_tracks", 0},
                              {"playlist shuffle", 1},
                              {"playlist repeat", 2},
                              {"time", 0}});
}

// Builds the expected map with a count of 1 for each key. As whole maps are compared, a key
// announced twice fails just like a missing or an extra one.
Heard once(std::initializer_list<const char*> keys) {
    Heard heard;
    for (const char* key : keys) heard[key] = 1;
    return heard;
}

// Local time of the alarm tests: the zone is set before anything reads it,
// and is the process's own again after the case.
class SaturdayEvening {
public:
    // Replaces the caller's clock through the reference, so it has to run before any set-up code
    // that takes a copy of that pointer. The C library keeps the zone it has read, hence tzset
    // after TZ is changed.
    explicit SaturdayEvening(std::shared_ptr<ManualClock>& clock) {
        zone_.emplace();
        zone_->set("TZ", kSaturdayZone);
        tzset();
        clock = std::make_shared<ManualClock>(kSaturdayEvening);
    }
    ~SaturdayEvening() {
        // The variable must be restored before tzset reads it. A plain member would be destroyed
        // only after this body, and tzset would pick up the test's zone again; the optional lets
        // the restore come first.
        zone_.reset();
        tzset();
    }
    SaturdayEvening(const SaturdayEvening&) = delete;
    SaturdayEvening& operator=(const SaturdayEvening&) = delete;

private:
    std::optional<ScopedEnvironment> zone_;
};

// A player on a server that never connects: no status arrives by itself, so the values a test
// passes in are the whole input.
class PlayerStatusTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        current = HVServer::initWithURLString(kClosedServerA);
        player = HVPlayer::HVPlayerWithID(kKitchen, current.get());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // pointer without checking it.
        ASSERT_NE(player, nullptr);
    }

    // Held for the life of the fixture, because the player is given just a plain pointer to it.
    std::shared_ptr<HVServer> current;
    HVPlayer* player = nullptr;
};

// The steps run on one player in order, so each expected set is the difference from the step
// before. Shuffle, repeat and current index are missing from the first set because the player
// already starts with them at 0.
TEST_F(PlayerStatusTest, AStatusChangesExactlyWhatChangedAndEachObserverHearsItOnce) {
    struct Step {
        const char* label;
        Value status;
        Heard heard;
    };
    // From playing to paused, time goes from 4 to 0 and is heard, while duration stays 15 and is
    // not. From paused to stopped, time is 0 both times and stays silent, and sleep falls from 600
    // to 0.
    const Step steps[] = {
        {"playing", playingStatus(),
         once({"volume", "power", "mode", "name", "playlist_tracks", "currentTrack", "currentState", "timestamp",
               "duration", "time", "syncedPlaylist"})},
        {"paused on the next track", pausedStatus(),
         once({"mode", "playlist_cur_index", "currentTrack", "currentState", "shuffle", "repeat", "time", "sleep",
               "useCustomRepeat", "useCustomShuffle"})},
        {"the same again", pausedStatus(), {}},
        {"stopped and emptied", stoppedStatus(),
         once({"power", "mode", "playlist_tracks", "currentTrack", "currentState", "useCustomRepeat",
               "useCustomShuffle", "playlist_cur_index", "duration", "sleep"})},
        {"the same again", stoppedStatus(), {}},
    };
    ChangeCounter counter(player);
    for (const Step& step : steps) {
        player->playerUpdate(step.status);
        // Taking the counts also clears them, so the next step starts from nothing.
        EXPECT_EQ(counter.take(), step.heard) << step.label;
    }
}

TEST_F(PlayerStatusTest, StatusValuesBecomeTheProperties) {
    // Kept in a variable so that the current state can be compared below with the very value that
    // was passed in.
    Value playing = playingStatus();
    player->playerUpdate(playing);
    EXPECT_EQ(player->volume(), 50.0f);
    EXPECT_EQ(player->mute(), SwitchOff);
    EXPECT_EQ(player->power(), SwitchOn);
    EXPECT_EQ(player->mode(), "play");
    EXPECT_EQ(player->name(), "Kitchen");
    EXPECT_EQ(player->playlist_tracks(), 3);
    EXPECT_EQ(player->playlist_cur_index(), 0);
    EXPECT_EQ(player->currentTrack()["title"].string(), "Study in A");
    EXPECT_TRUE(player->currentState().isIdenticalTo(playing));
    EXPECT_EQ(player->duration(), 15);
    EXPECT_EQ(player->time(), 4);
    ASSERT_NE(player->syncedPlaylist(), nullptr);
    // A player that is synchronised with no other still gets a playlist, with itself as master.
    EXPECT_EQ(player->syncedPlaylist()->master(), player);

    player->playerUpdate(pausedStatus());
    EXPECT_EQ(player->playlist_cur_index(), 1);
    EXPECT_EQ(player->shuffle(), 1);
    EXPECT_EQ(player->repeat(), 2);
    EXPECT_EQ(player->sleep(), 600);
    EXPECT_TRUE(player->useCustomShuffle()["command"].isEqual(Value::array({"jiveshuffle"})));

    // Values of the wrong kind keep what is there; a missing name falls back.
    player->setModel("squeezebox2");
    // Builds on the paused status before it. Null shuffle, null power, an array as index and a
    // dictionary as duration leave 1, on, 1 and 15 in place. The track stays too, since the count
    // is still 3 although no loop is sent.
    player->playerUpdate(Value::dictionary({{"playlist_tracks", 3},
                                            {"playlist shuffle", Value::null()},
                                            {"playlist_cur_index", Value::array()},
                                            {"power", Value::null()},
                                            {"player_name", Value::null()},
                                            {"duration", Value::dictionary()}}));
    EXPECT_EQ(player->shuffle(), 1);
    EXPECT_EQ(player->playlist_cur_index(), 1);
    EXPECT_EQ(player->power(), SwitchOn);
    EXPECT_EQ(player->name(), "squeezebox2");
    EXPECT_EQ(player->duration(), 15);
    // Sleep does not keep its old value: a status without a sleep time means that no timer runs,
    // so 600 becomes 0.
    EXPECT_EQ(player->sleep(), 0);
    EXPECT_EQ(player->currentTrack()["title"].string(), "Study in C");

    // With a track count of 0 the track and state are emptied, and the index and duration return
    // to 0 instead of keeping 1 and 15.
    player->playerUpdate(stoppedStatus());
    EXPECT_FALSE(player->currentTrack());
    EXPECT_FALSE(player->currentState());
    EXPECT_FALSE(player->useCustomShuffle());
    EXPECT_EQ(player->playlist_cur_index(), 0);
    EXPECT_EQ(player->duration(), 0);
}

// A negative mixer volume means muted, with its magnitude as the volume: -20 gives volume 20 and
// mute on. The player whose ID equals the device's MAC also passes both on to the system volume.
TEST_F(PlayerStatusTest, MixerVolumeSetsVolumeAndMuteAndIsMirroredForTheLocalPlayer) {
    Registration volumeHook = NowPlayingViewController::installVolumeChangeHook();
    // Set before the player is used, because this address is what makes it the local one.
    DeviceIdentity::setMAC(kLocalMAC);
    HVPlayer* local = HVPlayer::HVPlayerWithID(kLocalMAC, current.get());
    ASSERT_NE(local, nullptr);
    struct Step {
        Value mixer;
        float presetVolume;  // set first when not negative
        float volume;
        int mute;
        // On a scale from 0 to 1, in hundredths: 57.6 becomes 0.58.
        float systemVolume;
        // Includes what the preset announces, since the counter is already listening when it is
        // set.
        Heard heard;
    };
    // Each row starts from the state the row before left. In the row with 100, the preset of 104
    // is what announces the volume; the status changes nothing and the system stays at 0.58. Then
    // -100 has the magnitude 100, so 104 stands again and only mute is heard.
    const Step steps[] = {
        {Value(-20), -1, 20, SwitchOn, 0.20f, once({"volume", "mute"})},
        {Value(-20), -1, 20, SwitchOn, 0.20f, {}},
        // Silent is not muted.
        {Value(0), -1, 0, SwitchOff, 0.0f, once({"volume", "mute"})},
        {Value("57.6"), -1, 57.6f, SwitchOff, 0.58f, once({"volume"})},
        {Value::null(), -1, 57.6f, SwitchOff, 0.58f, {}},
        // The server holds volumes at 100: a louder local volume stands.
        {Value(100), 104, 104, SwitchOff, 0.58f, once({"volume"})},
        {Value(-100), -1, 104, SwitchOn, 0.58f, once({"mute"})},
    };
    // Starts from values unlike those of the first row, so that reaching 0.20 and muted proves
    // they were passed on.
    SystemVolume::setVolume(1.0f);
    SystemVolume::setMuted(false);
    // Done before the counter is attached, so the new synced playlist is not counted in the first
    // step.
    local->playerUpdate(Value::dictionary());  // its group of one
    ChangeCounter counter(local);
    for (const Step& step : steps) {
        std::string label = step.mixer.description();
        if (step.presetVolume >= 0) local->setVolume(step.presetVolume);
        // Cleared after the preset and just before the update, so the count read below comes from
        // the update alone.
        NowPlayingViewController::endBlockVolumeUpdates();
        local->playerUpdate(Value::dictionary({{"mixer volume", step.mixer}}));
        EXPECT_FLOAT_EQ(local->volume(), step.volume) << label;
        EXPECT_EQ(local->mute(), step.mute) << label;
        EXPECT_FLOAT_EQ(SystemVolume::volume(), step.systemVolume) << label;
        EXPECT_EQ(SystemVolume::muted(), step.mute == SwitchOn) << label;
        // The now-playing view must not take the mirror for a key press.
        bool mirrored = step.heard.count("volume") && step.presetVolume < 0;
        // Only a volume changed by the status leaves a block of 1. The repeated -20, the null and
        // the two rows around 104 leave 0.
        EXPECT_EQ(NowPlayingViewController::blockVolumeUpdates(), mirrored ? 1 : 0) << label;
        EXPECT_EQ(counter.take(), step.heard) << label;
    }
    // Other players leave the device's volume and mute alone.
    player->playerUpdate(Value::dictionary({{"mixer volume", 10}}));
    // The volume of 10 reaches this player, while the system keeps 0.58 and muted from the last
    // row.
    EXPECT_EQ(player->volume(), 10.0f);
    EXPECT_FLOAT_EQ(SystemVolume::volume(), 0.58f);
    EXPECT_TRUE(SystemVolume::muted());
    // The system volume is shared by the whole process, so mute is taken off again for the tests
    // that follow.
    SystemVolume::setMuted(false);
}

// The comparison is exact, so the value has to stay a double all the way. A float of this size
// moves in steps of 128 seconds and would make all these stamps equal. The string is parsed, and
// null keeps the last stamp without an announcement.
TEST_F(PlayerStatusTest, PlaylistTimestampsKeepTheirFractionOfASecond) {
    const Value stamps[] = {Value(1797052717.53289), Value(1797052718.53289), Value("1797052719.25"), Value::null()};
    const double expected[] = {1797052717.53289, 1797052718.53289, 1797052719.25, 1797052719.25};
    ChangeCounter counter(player);
    for (size_t i = 0; i < std::size(stamps); ++i) {
        player->playerUpdate(Value::dictionary({{"playlist_timestamp", stamps[i]}}));
        EXPECT_EQ(player->timestamp(), expected[i]) << i;
        // Looking up a key that was not heard yields 0, which is what the null stamp expects.
        // Other keys heard in the same update are left out of the check.
        EXPECT_EQ(counter.take()["timestamp"], stamps[i].isNull() ? 0 : 1) << i;
    }
}

TEST_F(PlayerStatusTest, ARadioStreamsTitleStandsInForItsAlbum) {
    // Turned on first, so that the false below must come from the update.
    player->setUseTrackStat(true);
    Value radio = Value::dictionary({{"playlist_tracks", 1},
                                     {"current_title", "Radio Paradise - Eclectic"},
                                     {"playlist_loop", Value::array({Value::dictionary(
                                                           {{"id", -94}, {"title", "Song"}, {"remote", 1}})})}});
    player->playerUpdate(radio);
    EXPECT_EQ(player->currentTrack()["album"].string(), "Radio Paradise - Eclectic");
    EXPECT_FALSE(player->useTrackStat());

    // The edit goes into a nested track, so a deep copy is needed to leave alone the value already
    // handed to the player.
    Value named = radio.deepCopy();
    named["playlist_loop"].objectAtIndex(0).setObject("Live", "album");
    player->playerUpdate(named);
    // An album the track brings itself wins over the stream's title.
    EXPECT_EQ(player->currentTrack()["album"].string(), "Live");

    // The remote flag "0" marks a local track, so the title is not borrowed and the album stays
    // missing.
    Value local = Value::dictionary({{"playlist_tracks", 1},
                                     {"current_title", "Not an album"},
                                     {"playlist_loop", Value::array({Value::dictionary({{"id", 3}, {"remote", "0"}})})}});
    player->playerUpdate(local);
    EXPECT_FALSE(player->currentTrack()["album"]);
}

// A reply with a rating turns track statistics on and stores it, as a number or as a string. A
// reply without one, or of another shape, turns them off but keeps the last rating.
TEST_F(PlayerStatusTest, TrackStatisticsReplySetsTheRating) {
    struct Case {
        Value reply;
        bool useTrackStat;
        float rating;
    };
    // Rows with and without a rating alternate, so the flag has to change in every row after the
    // first, and the kept rating is always that of the row before.
    const Case cases[] = {
        {Value::dictionary({{"data", Value::dictionary({{"rating", 80}})}}), true, 80},
        {Value::dictionary({{"data", Value::dictionary()}}), false, 80},
        {Value::dictionary({{"data", Value::dictionary({{"rating", "60"}})}}), true, 60},
        {Value::dictionary({{"data", Value::array()}}), false, 60},
        {Value::dictionary({{"data", Value::dictionary({{"rating", 20}})}}), true, 20},
        {Value("no reply"), false, 20},
    };
    for (const Case& each : cases) {
        player->refreshTrackStat(each.reply, player);
        EXPECT_EQ(player->useTrackStat(), each.useTrackStat) << each.reply.description();
        EXPECT_EQ(player->rating(), each.rating) << each.reply.description();
    }
}

// In the feature number, relative:1 accounts for 1 and precise:1 for 8, so both give 9, for which
// the level is 8. Before any such information arrives, digital volume control alone decides
// between level 0 and 8.
TEST_F(PlayerStatusTest, VolumeInformationTellsHowTheVolumeCanBeSet) {
    EXPECT_EQ(player->volumeFeatureLevel(), 0);
    player->setDigitalVolumeControl(true);
    EXPECT_EQ(player->volumeFeatureLevel(), 8);
    struct Case {
        Value data;
        int features;
        int level;
    };
    // The order matters: a reply with another first word, or without flags, keeps the 1 from the
    // first row, and relative:0 alone leaves the 9 from the fourth. The extra word novolume does
    // not disturb the flags after it.
    const Case cases[] = {
        {Value::array({"getexternalvolumeinfo", "relative:1", "precise:0"}), 1, 1},
        {Value::array({"otherinfo", "precise:1"}), 1, 1},
        {Value::array({"getexternalvolumeinfo"}), 1, 1},
        {Value::array({"getexternalvolumeinfo", "novolume", "precise:1", "relative:1"}), 9, 8},
        {Value::array({"getexternalvolumeinfo", "relative:0"}), 9, 8},
    };
    for (const Case& each : cases) {
        player->processGetVolumeUpdate(Value::dictionary({{"data", each.data}}));
        EXPECT_EQ(player->volFeatures(), each.features) << each.data.description();
        EXPECT_EQ(player->volumeFeatureLevel(), each.level) << each.data.description();
    }
}

class PlayerAlarmTest : public PlayerStatusTest {
protected:
    void SetUp() override {
        // Must come before the common set-up, which would otherwise start with the old zone and
        // clock.
        evening.emplace(clock);
        PlayerStatusTest::SetUp();
    }
    // Wraps one enabled alarm the way a reply carries it. Days are a comma-separated list with 0
    // for Sunday, and the time is in seconds since midnight.
    static Value alarms(const char* days, int time) {
        Value alarm = Value::dictionary({{"id", "a1"}, {"dow", days}, {"time", time}, {"enabled", 1}});
        return Value::dictionary({{"data", Value::dictionary({{"alarms_loop", Value::array({alarm})}})}});
    }

    // Filled in SetUp and destroyed with the fixture, after TearDown, so the zone holds through
    // the whole test.
    std::optional<SaturdayEvening> evening;
};

// Now is 19:30 on a Saturday, 70200 seconds into the day. Any alarm of day 6 counts, whatever its
// time; one of day 0 counts only if it is earlier than now. So Sunday at 21600 is due and Sunday
// at 72000 is not.
TEST_F(PlayerAlarmTest, OnASaturdayEveningAnAlarmIsDueUntilTheSameTimeTomorrow) {
    struct Case {
        const char* days;
        int time;
        bool enabled;
        bool due;
    };
    const Case cases[] = {
        {"0", 6 * 3600, true, true},             // Sunday morning
        {"1", 6 * 3600, true, false},            // Monday
        {"6", 8 * 3600, true, true},             // this morning: due until midnight
        {"0", 20 * 3600, true, false},           // tomorrow, later than now
        {"1,2,3,4,5", 6 * 3600, true, false},    // weekdays
        {"3,6", 23 * 3600, true, true},          // tonight
        {"0", 2147483647, true, false},          // a time no day has
        {"-2147483648,6", 8 * 3600, true, true}, // a day no week has, and this morning
        {"0", 6 * 3600, false, false},           // alarms switched off
    };
    for (const Case& each : cases) {
        // Set to the opposite of what is expected, so a call that leaves the state untouched
        // fails.
        player->setAlarm_state(!each.due);
        player->setAlarms_enabled(each.enabled);
        player->processAlarmsUpdate(alarms(each.days, each.time), player);
        EXPECT_EQ(player->alarm_state(), each.due) << each.days << " " << each.time;
    }
    player->setAlarms_enabled(true);
    // A reply without data must not turn the state on. The next one has data but no alarms in it,
    // and turns off a state that was on.
    player->processAlarmsUpdate(Value::dictionary({{"result", 1}}), player);
    EXPECT_FALSE(player->alarm_state());
    player->setAlarm_state(true);
    player->processAlarmsUpdate(Value::dictionary({{"data", Value::dictionary({{"count", 0}})}}), player);
    EXPECT_FALSE(player->alarm_state());
}

// ---- against the fake server ----

class PlayerStatusWireTest : public PlayerWireTest {};

TEST_F(PlayerStatusWireTest, PushedStatusesChangeOnlyWhatChanged) {
    // Scripted before the player is created, because creating it subscribes its status and this is
    // the answer it gets.
    fake.scriptCommandForPlayer(kKitchen, {"status"}, playingStatus());
    HVPlayer* kitchen = HVPlayer::HVPlayerWithID(kKitchen, server.get());
    // Attached before the first wait, so the first status is counted in full.
    ChangeCounter counter(kitchen);
    ASSERT_TRUE(runUntil([&] { return kitchen->name() == "Kitchen"; }));
    EXPECT_EQ(counter.take(), once({"volume", "power", "mode", "name", "playlist_tracks", "currentTrack",
                                    "currentState", "timestamp", "duration", "time", "syncedPlaylist"}));
    // After each status the alarm queries follow.
    ASSERT_TRUE(fake.waitFor([&] { return countSent(kKitchen, "alarms") == 1; }));

    EXPECT_EQ(fake.push({"status"}), 1);
    // An unchanged status shows in no property, so the alarm query that follows it is the sign
    // that the push was handled.
    ASSERT_TRUE(fake.waitFor([&] { return countSent(kKitchen, "alarms") == 2; }));
    EXPECT_EQ(counter.take(), Heard{});

    Value quieter = playingStatus();
    quieter.setObject(30, "mixer volume");
    // A new script is pushed to the subscription at once.
    fake.scriptCommandForPlayer(kKitchen, {"status"}, quieter);
    ASSERT_TRUE(runUntil([&] { return kitchen->volume() == 30.0f; }));
    EXPECT_EQ(counter.take(), once({"volume"}));
}

TEST_F(PlayerStatusWireTest, ANewTrackAsksForItsRating) {
    fake.scriptCommandForPlayer(kKitchen, {"status"}, playingStatus());
    fake.scriptCommandForPlayer(kKitchen, {"trackstat", "getrating"}, Value::dictionary({{"rating", 80}}));
    HVPlayer* kitchen = HVPlayer::HVPlayerWithID(kKitchen, server.get());
    ASSERT_TRUE(runUntil([&] { return kitchen->useTrackStat(); }));
    EXPECT_EQ(kitchen->rating(), 80.0f);
    // One new track makes one rating query, which carries the track's id as a number and not as a
    // string.
    ASSERT_EQ(countSent(kKitchen, "trackstat"), 1u);
    for (const Value& words : wordsSent(kKitchen))
        if (words.objectAtIndex(0).stringValue() == "trackstat") {
            EXPECT_TRUE(words.isEqual(Value::array({"trackstat", "getrating", 4})));
            EXPECT_TRUE(words.objectAtIndex(2).isNumber());
        }
}

TEST_F(PlayerStatusWireTest, TheStatusIsSubscribedAgainWhenTheStreamConnects) {
    HVPlayer* kitchen = HVPlayer::HVPlayerWithID(kKitchen, server.get());
    // Counts status subscriptions alone, since a player can hold others on the same channel.
    auto statusSubscriptions = [&] {
        size_t count = 0;
        for (const Value& words : wordsSent(kKitchen, "/slim/subscribe"))
            if (words.objectAtIndex(0).stringValue() == "status") ++count;
        return count;
    };
    ASSERT_TRUE(fake.waitFor([&] { return statusSubscriptions() == 1; }));
    auto elsewhere = HVServer::initWithURLString(kClosedServerB);
    // Of the two posts only the one from the player's own server may lead to a new subscription,
    // so the count goes from 1 to 2.
    NotificationCenter::defaultCenter().post(HVServer::kServerStreamConnected, elsewhere.get());
    NotificationCenter::defaultCenter().post(HVServer::kServerStreamConnected, server.get());
    ASSERT_TRUE(fake.waitFor([&] { return statusSubscriptions() == 2; }));
    // One subscription, one notifier: a push reaches the player once.
    ChangeCounter counter(kitchen);
    fake.scriptCommandForPlayer(kKitchen, {"status"}, Value::dictionary({{"mode", "play"}}));
    ASSERT_TRUE(fake.waitFor([&] { return countSent(kKitchen, "alarms") == 1; }));
    // Gives a second notifier the time to show itself. If the first subscription still delivered,
    // the one push would be handled twice and two alarm queries would be counted.
    ASSERT_TRUE(quiet());
    EXPECT_EQ(countSent(kKitchen, "alarms"), 1u);
    EXPECT_EQ(counter.take(), once({"mode", "syncedPlaylist"}));
}

TEST_F(PlayerStatusWireTest, ABurstOfVolumeSubscriptionsMakesOneQuery) {
    fake.scriptCommand({"getexternalvolumeinfo"}, Value::array({"getexternalvolumeinfo", "relative:1", "precise:1"}));
    HVPlayer* kitchen = HVPlayer::HVPlayerWithID(kKitchen, server.get());
    HVPlayer::setCurrentPlayer(kitchen);
    // Waits for both of the player's subscriptions, so that the volume reply is in before the
    // calls below.
    ASSERT_TRUE(fake.waitFor([&] { return wordsSent(kKitchen, "/slim/subscribe").size() == 2; }));
    // The subscription's reply is the first of the burst.
    ASSERT_TRUE(quiet());
    kitchen->doGetVolumeSub(Value(), kitchen);
    kitchen->doGetVolumeSub(Value(), kitchen);
    // The query is put off, not dropped: with the clock standing still nothing has been sent yet.
    // Moving it on by 0.25 seconds releases a single query for all the requests.
    EXPECT_EQ(countSent(kKitchen, "getexternalvolumeinfo"), 0u);
    advance(0.25, 0.25);
    ASSERT_TRUE(runUntil([&] { return kitchen->volFeatures() == 9; }));
    EXPECT_EQ(countSent(kKitchen, "getexternalvolumeinfo"), 1u);
    EXPECT_EQ(kitchen->volumeFeatureLevel(), 8);
}

// The server forgets the program's client (its connection timed out on its
// side while the network was away): the first reply that says so makes the
// stream shake hands again, and the player's status follows the server
// again from there, each time it forgets.
TEST_F(PlayerStatusWireTest, AServerThatForgotTheClientIsJoinedAgainAndThePlayersStatusFollows) {
    // The server's status, which a new connection waits for, lists the player.
    fake.playerModel().addPlayer(FakePlayer(kKitchen, "Kitchen"));
    fake.playerModel().activate();
    fake.scriptCommandForPlayer(kKitchen, {"status"}, playingStatus());
    HVPlayer* kitchen = HVPlayer::HVPlayerWithID(kKitchen, server.get());
    ASSERT_TRUE(runUntil([&] { return kitchen->mode() == "play"; }));
    // The player starts in play, so pause comes first and each pass has a real change of mode to
    // wait for.
    for (const char* mode : {"pause", "play"}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(quiet());
        // Kept to prove afterwards that the client got a new id and did not go on with the old
        // one.
        std::string forgotten = server->clientId();
        fake.forgetClients();
        // Scripted after the clients are forgotten, so the new mode has to reach the player
        // through the renewed connection.
        fake.scriptCommandForPlayer(kKitchen, {"status"}, std::string(mode) == "play" ? playingStatus() : pausedStatus());
        // Any command would do here: its reply is what tells the client that it is no longer
        // known.
        kitchen->doPlayPause(std::string(mode) == "play");
        // The stream waits the second the advice allows before it shakes hands.
        auto follows = [&] { return kitchen->mode() == mode; };
        for (int second = 0; second < 3 && !follows(); ++second) {
            // Exchanges under way are finished before the clock moves, so that the wait for the
            // new handshake has begun when the second passes.
            ASSERT_TRUE(runUntilQuiet());
            advance(1.0, 1.0);
        }
        ASSERT_TRUE(runUntil(follows));
        EXPECT_NE(server->clientId(), forgotten);
        // Exactly one client is left on the server, so rejoining did not leave a second connection
        // behind.
        EXPECT_EQ(fake.clientIds(), std::vector<std::string>{server->clientId()});
    }
}

class PlayerAlarmWireTest : public PlayerStatusWireTest {
protected:
    void SetUp() override {
        // As in the other alarm fixture, zone and clock come first, here before the server
        // connection is made.
        evening.emplace(clock);
        PlayerStatusWireTest::SetUp();
    }

    std::optional<SaturdayEvening> evening;
};

TEST_F(PlayerAlarmWireTest, TheAlarmStateFollowsTheEnabledPreferenceAndTheAlarms) {
    fake.scriptCommandForPlayer(kKitchen, {"status"}, playingStatus());
    fake.scriptCommandForPlayer(kKitchen, {"playerpref", "alarmsEnabled"}, Value::dictionary({{"_p2", Value::array({"1"})}}));
    // 21600 seconds is 06:00 on Sunday, within a day of the fixed Saturday evening, so this alarm
    // is due once alarms are enabled.
    Value sundayMorning = Value::dictionary({{"id", "a1"}, {"dow", "0"}, {"time", 21600}, {"enabled", 1}});
    fake.scriptCommandForPlayer(kKitchen, {"alarms"},
                                Value::dictionary({{"fade", 1}, {"count", 1}, {"alarms_loop", Value::array({sundayMorning})}}));
    HVPlayer* kitchen = HVPlayer::HVPlayerWithID(kKitchen, server.get());
    ASSERT_TRUE(runUntil([&] { return kitchen->alarms_enabled(); }));
    // Makes the alarm queries run again, now with the preference known to be on, so the result
    // does not depend on which of the first replies came earlier.
    fake.push({"status"});
    ASSERT_TRUE(runUntil([&] { return kitchen->alarm_state(); }));

    // The alarm itself stays scripted, so the state can fall only because of the preference. The
    // value is a plain 0 here and was an array holding "1" before; both forms must be read.
    fake.scriptCommandForPlayer(kKitchen, {"playerpref", "alarmsEnabled"}, Value::dictionary({{"_p2", 0}}));
    fake.push({"status"});
    ASSERT_TRUE(runUntil([&] { return !kitchen->alarms_enabled(); }));
    // Checked without a further wait: the state must already be off by the time the preference
    // reads as off.
    EXPECT_FALSE(kitchen->alarm_state());
}

}  // namespace
}  // namespace hv
