#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Value.h"
#include "tests/support/FakeCometdService.h"
#include "tests/support/FakeCommandTable.h"

namespace hv {

// One scripted player of the fake music server: plain data that tests fill
// in, hand to FakePlayerModel::addPlayer and read back as copies.
struct FakePlayer {
    std::string id;  // "00:04:20:12:34:56"
    std::string name = "Player";
    std::string model = "benchplayer";
    std::string modelName;  // "modelname"; "" reports the name
    std::string uuid;       // "" reports null, as the captured players do
    std::string ip = "127.0.0.1:45738";
    bool isplayer = true;
    bool connected = true;
    bool canpoweroff = true;
    bool power = true;
    std::string mode = "stop";  // "play", "pause" or "stop"
    int volume = 50;            // 0..100
    bool muted = false;         // reported as a negative "mixer volume"
    // Track dictionaries as the "playlist_loop" entries (the model adds
    // "playlist index"; a "duration" is the status's "duration" and stays in
    // the entries only when the status asks for tag "d"). Every other key
    // goes out as it stands, such as a track's "buttons" (the server's own
    // repeat and shuffle buttons: withButtons).
    Value playlist = Value::array();
    int index = 0;    // the current track
    int shuffle = 0;  // "playlist shuffle": 0 off, 1 songs, 2 albums
    int repeat = 0;   // "playlist repeat": 0 off, 1 song, 2 playlist
    // Elapsed seconds of the current track. While the mode is "play" it runs
    // on with the installed clock.
    double time = 0;
    double playlistTimestamp = 0;  // "playlist_timestamp"; the model sets it on playlist changes
    // The saved playlist the playlist was last saved as: "playlist name ?"
    // answers it as "_name" ("" leaves the key out); "playlist save" sets it.
    std::string playlistName;
    int sleep = 0;                 // "will_sleep_in" seconds, 0 none
    // Player preferences ("playerpref" and the server status's
    // "playerprefs:"); defaults "playtrackalbum" "1", "digitalVolumeControl"
    // 1, "alarmsEnabled" 1.
    Value prefs;
    Value alarms = Value::array();  // "alarms_loop" entries
    // The id of its sync group's master ("" not synced). Read only: groups
    // change through "sync" commands or FakePlayerModel::sync/unsync.
    std::string syncMaster;

    FakePlayer() = default;
    FakePlayer(std::string playerID, std::string playerName);

    // The two players of the captures, idle, with an empty playlist.
    static FakePlayer kitchen();  // 00:04:20:12:34:56
    static FakePlayer study();    // 00:04:20:65:43:21
    // "Player n", 00:04:20:00:00:0n, for a server with many players (n < 10).
    static FakePlayer numbered(int n);
    // The captured album "Sine Studies" (track ids 4, 5, 6) as playlist entries.
    static Value sampleAlbum();
    // The track with the server's custom buttons: {"repeat": repeat,
    // "shuffle": shuffle}, each left out when nil.
    static Value withButtons(Value track, const Value& repeat, const Value& shuffle);
};

// What the server status reports about the server and its library.
struct FakeServerInfo {
    std::string version = "7.9.1";
    int albums = 3;
    int artists = 2;
    int genres = 3;
    int songs = 8;
    double duration = 124.3;
    std::string lastscan = "1797052400";
    bool rescanning = false;  // "rescan" 1 while a scan runs
    std::string ignoredarticles = "The El La Los Las Le Les";
    std::string browseagelimit = "100";
    std::string noGenreFilter = "0";
    std::string mac = "02:fc:00:00:00:01";
    std::string uuid = "92800e03-6fcb-4f30-96b2-24ced6beaadd";
};

// The players of the fake music server and what a real server (7.9.1) does
// with them, shaped like the captured replies (same keys, key types and
// nesting, in a fixed order where the real server's is random).
//
// It is off until the first addPlayer, setServerInfo or activate: until
// then an unscripted command is "not dispatchable", as before. Once on, it answers what no script
// answers (scripts added with FakeMusicServer::scriptCommand still win):
//
//   server:  "serverstatus" <start> <count> [prefs:..] [playerprefs:..]
//            [subscribe:N], "players" <start> <count>, "player count ?",
//            "version ?", "syncgroups ?", "getstring" <tokens>, "can" <words> "?"
//   player:  "status" ("-" or <start>) <count> [tags:..], "play", "pause"
//            [0|1], "stop", "power" [0|1|?], "mixer volume" <n|+n|-n|?>,
//            "mixer muting" [0|1|toggle|?], "playlist index" <n|+n|-n|?>,
//            "playlist shuffle"/"repeat" [n|?], "playlist clear",
//            "playlist delete" <index>, "playlist move" <from> <to>,
//            "playlist name ?", "playlist save" <name> (see
//            setPlaylistSaver), "songinfoitems songlyrics" (see
//            setSongLyrics),
//            "button jump_fwd"/"jump_rew", "sync" <id>|"-"|"?", "name" <text>,
//            "mode ?", "time" <s|?>, "sleep" <s|?>, "playerpref" <name>
//            <value|?>, "alarms" ..., "alarm add" time:<seconds>
//            [enabled:0|1] [dow:<days>] (a new alarm, every day unless
//            told; it answers its "id"; refused without a time of day in
//            seconds), "trackstat" (see setTrackStat),
//            "connect" <host>
//   Unknown players and commands are not dispatchable.
//
// A command that changes a player pushes its new status to every
// "/slim/playerstatus" subscription of that player (of every synced member
// when the group's playback changed), and a new server status to every
// "serverstatus" subscription when the player list, a listed field (name,
// power, connection, model) or a sync group changed, after the command's own
// reply, as the real server does. Besides, every serverstatus subscription
// is pushed again every serverStatusInterval seconds of the installed clock
// (a Timer on the server's run loop, made when the first subscription is
// answered: install a ManualClock before that and advance it).
//
// ["connect", host] sent for a player answers at once; then the player
// leaves its group and the server (the server status is pushed) and goes
// to the connect handler with the host, as a player that went to another
// server.
//
// ["sync", X] sent for player P makes P the master of a group that X joins,
// adopting P's playlist; ["sync","-"] takes the player out, keeping a copy of
// the playlist, stopped. Playback (playlist, index, mode, time, shuffle,
// repeat) is shared by a group; power, volume and muting are the player's.
//
// Test side: every public method may be called from any thread; it runs on
// the server's thread (while the server is not running, at once). Values go
// in and out as deep copies.
class FakePlayerModel {
public:
    // Runs a function on the server's thread and waits for it.
    using Runner = std::function<void(const std::function<void()>&)>;
    // Queues a function for the server's next turn.
    using Poster = std::function<void(std::function<void()>)>;
    // Pushes the current answer of every subscription that matches; returns how many.
    using Pusher = std::function<int(const std::function<bool(const FakeSubscription&)>&)>;

    static constexpr TimeInterval DefaultServerStatusInterval = 60.0;

    FakePlayerModel(Runner run, Poster post, Pusher push);
    ~FakePlayerModel();
    FakePlayerModel(const FakePlayerModel&) = delete;
    FakePlayerModel& operator=(const FakePlayerModel&) = delete;

    // --- Test side
    // Turns the model on without players.
    void activate();
    bool isActive() const;
    // Adds the player at the end of the list, or replaces the one of that id
    // (its sync group is kept); its syncMaster is ignored.
    void addPlayer(const FakePlayer& player);
    // False when there is no such player.
    bool removePlayer(const std::string& playerID);
    // Changes a player as a command would (its sync group follows its
    // playback), and pushes what changed. A new playlist gets a new
    // playlistTimestamp unless the change sets one.
    bool changePlayer(const std::string& playerID, const std::function<void(FakePlayer&)>& change);
    std::optional<FakePlayer> player(const std::string& playerID) const;
    std::vector<FakePlayer> players() const;
    // As ["sync", slaveID] sent for masterID, and ["sync","-"] sent for the player.
    bool sync(const std::string& masterID, const std::string& slaveID);
    bool unsync(const std::string& playerID);

    FakeServerInfo serverInfo() const;
    // Pushes the server status.
    void setServerInfo(const FakeServerInfo& info);
    // "getstring" answers the text; tokens without one answer "".
    void setString(const std::string& token, const std::string& text);
    // "can" <words> "?" answers {"_can": 1 or 0}; unknown queries 0. Known at
    // the start: "globalsearch items" 1 and "playlist playtrackalbum" 0, as captured.
    void setCan(const std::vector<std::string>& words, bool can);
    // The track-statistics plugin: off at the start, as on a server without
    // it, which never answers "trackstat". On, "trackstat getrating <id>"
    // answers {"rating": n} (0 until set) and "trackstat setrating <id> <n>"
    // stores n.
    void setTrackStat(bool on);
    // Seconds between the repeated server status pushes; 0 stops them.
    void setServerStatusInterval(TimeInterval seconds);
    // Where a player told to connect to a host goes: the handler gets it as
    // it left (out of its group) and the host, on the server's thread. None:
    // it just leaves.
    using ConnectHandler = std::function<void(const FakePlayer&, const std::string& host)>;
    void setConnectHandler(ConnectHandler handler);
    // Told, on the server's thread, of a player whose volume or muting
    // changed (by a command or changePlayer), as it is then.
    using MixerListener = std::function<void(const FakePlayer&)>;
    void setMixerListener(MixerListener listener);
    // Where "playlist save" <name> stores the player's playlist entries: the
    // handler answers the saved playlist's id ("__playlist_id"). None: 0.
    using PlaylistSaver = std::function<int(const std::string& name, const Value& entries)>;
    void setPlaylistSaver(PlaylistSaver saver);
    // What the lyrics look-up ("songinfoitems songlyrics") finds for the
    // track of this "id" (as text): an "item_loop" entry with "text", and
    // "providername" unless it is "". Tracks without any answer "count" 0.
    // A track's own lyrics are its entry's "lyrics", sent with tag "w".
    void setSongLyrics(const std::string& trackId, const std::string& text, const std::string& provider = "");
    // Pushes now, as after a change.
    void pushServerStatus();
    void pushPlayerStatus(const std::string& playerID);

    // --- Server side (the server's thread)
    FakeReply answer(const FakeCommand& command);
    // A player's ["playlistcontrol", "cmd:<load|add|insert>", ...] with the
    // playlist entries its words name (FakeLibrary::playlistEntries): "load"
    // replaces the playlist and plays it from "play_index:" (else the first
    // track), "add" appends, "insert" puts them after the current track; the
    // result is {"count": how many}. No entries change nothing. Not
    // dispatchable for an unknown player or another "cmd:".
    FakeReply playlistControl(const FakeCommand& command, const Value& entries);
    // The server stopped: its run loop and clients are gone.
    void serverStopped();

private:
    struct Entry {
        FakePlayer player;
        TimeInterval playingSince = 0;  // Clock::shared().now() when the time last started running
    };
    using Handler = FakeReply (FakePlayerModel::*)(Entry&, const FakeCommand&);
    struct PlayerCommand {
        std::vector<std::string> prefix;
        Handler handle;
    };
    static const std::vector<PlayerCommand>& playerCommands();

    // Server commands.
    FakeReply answerServer(const FakeCommand& command);
    Value serverStatus(const FakeCommand& command);
    Value playerListEntry(const Entry& entry, size_t position) const;
    Value playersReply(const FakeCommand& command) const;
    Value syncGroups() const;
    Value strings(const FakeCommand& command) const;
    Value can(const FakeCommand& command) const;

    // Player commands.
    FakeReply status(Entry& entry, const FakeCommand& command);
    FakeReply play(Entry& entry, const FakeCommand& command);
    FakeReply pause(Entry& entry, const FakeCommand& command);
    FakeReply stop(Entry& entry, const FakeCommand& command);
    FakeReply power(Entry& entry, const FakeCommand& command);
    FakeReply mixerVolume(Entry& entry, const FakeCommand& command);
    FakeReply mixerMuting(Entry& entry, const FakeCommand& command);
    FakeReply playlistIndex(Entry& entry, const FakeCommand& command);
    FakeReply playlistShuffle(Entry& entry, const FakeCommand& command);
    FakeReply playlistRepeat(Entry& entry, const FakeCommand& command);
    FakeReply playlistClear(Entry& entry, const FakeCommand& command);
    FakeReply playlistDelete(Entry& entry, const FakeCommand& command);
    FakeReply playlistMove(Entry& entry, const FakeCommand& command);
    FakeReply playlistName(Entry& entry, const FakeCommand& command);
    FakeReply playlistSave(Entry& entry, const FakeCommand& command);
    FakeReply songLyrics(Entry& entry, const FakeCommand& command);
    FakeReply jumpForward(Entry& entry, const FakeCommand& command);
    FakeReply jumpBack(Entry& entry, const FakeCommand& command);
    FakeReply syncCommand(Entry& entry, const FakeCommand& command);
    FakeReply name(Entry& entry, const FakeCommand& command);
    FakeReply modeQuery(Entry& entry, const FakeCommand& command);
    FakeReply timeCommand(Entry& entry, const FakeCommand& command);
    FakeReply sleepCommand(Entry& entry, const FakeCommand& command);
    FakeReply playerpref(Entry& entry, const FakeCommand& command);
    FakeReply alarms(Entry& entry, const FakeCommand& command);
    FakeReply alarmAdd(Entry& entry, const FakeCommand& command);
    FakeReply trackStat(Entry& entry, const FakeCommand& command);
    FakeReply connect(Entry& entry, const FakeCommand& command);

    // Playback.
    Value playerStatus(const Entry& entry, const FakeCommand& command) const;
    double elapsed(const Entry& entry) const;
    void setMode(Entry& entry, const std::string& mode);
    void goToTrack(Entry& entry, int index);
    void playlistChanged(Entry& entry);
    void shareWithGroup(const Entry& entry);
    std::vector<Entry*> groupOf(const std::string& playerID);
    bool joinGroup(Entry& master, Entry& slave);
    bool leaveGroup(Entry& entry);

    Entry* find(const std::string& playerID);
    // Takes the player out of its group and the list, pushing the server status.
    void forget(Entry& entry);
    const Entry* find(const std::string& playerID) const;
    // Marks a player's status (and the server status) as changed; the
    // pushes follow on the server's next turn.
    void changed(const std::string& playerID, bool serverStatusToo);
    void changedServerStatus();
    void flush();
    void armRepeatedPushes();

    Runner run_;
    Poster post_;
    ConnectHandler connectHandler_;
    MixerListener mixerListener_;
    PlaylistSaver playlistSaver_;
    struct SongLyrics {
        std::string text;
        std::string provider;
    };
    std::map<std::string, SongLyrics> songLyrics_;  // by track id
    Pusher push_;
    bool active_ = false;
    std::vector<Entry> entries_;
    FakeServerInfo info_;
    std::map<std::string, std::string> strings_;
    std::map<std::string, bool> can_;
    bool trackStat_ = false;
    std::map<std::string, int> ratings_;
    TimeInterval serverStatusInterval_ = DefaultServerStatusInterval;
    std::unique_ptr<Timer> repeatTimer_;
    std::set<std::string> dirtyPlayers_;
    bool dirtyServerStatus_ = false;
    bool flushQueued_ = false;
};

}  // namespace hv
