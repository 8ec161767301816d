/*
 * Models a music server's players in memory: it answers the server and player commands of a test
 * client and pushes fresh statuses when something changes. Tests set up and read the state through
 * run_, while answer and playlistControl work on the same state directly. A command is matched to
 * a handler, which changes the player's Entry; playback changes are then copied to its sync group.
 * Changes only mark players or the server status as dirty, and one posted flush turns the marks
 * into pushes. Playing time is not ticked but worked out from a stored time and the moment playing
 * began, so both must be kept in step.
 */
#include "tests/support/FakePlayerModel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

namespace hv {

namespace {

FakeReply result(Value value) { return FakeReply::result(std::move(value)); }
FakeReply emptyResult() { return result(Value::dictionary()); }

// With position 0, rfind can match only at the very start, so the rest of the text is not
// searched.
bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// The text after "name:" of the first word that has it; "" for none.
std::string taggedWord(const FakeCommand& command, std::string_view name) {
    // The name passed in includes its colon, so "prefs:" does not match the word
    // "playerprefs:power". A word with nothing after the colon gives "" too, the same as no such
    // word.
    for (size_t i = 0; i < command.words.count(); ++i) {
        std::string word = command.word(i);
        if (startsWith(word, name)) return word.substr(name.size());
    }
    return "";
}

// Compares whole items of a comma-separated list: "ab,c" contains "c" but not "a". An empty list
// holds one empty item, so it matches only an empty item.
bool listContains(const std::string& list, std::string_view item) {
    size_t start = 0;
    for (;;) {
        size_t comma = list.find(',', start);
        // For the last item comma is npos, and npos minus start is a count long enough to take the
        // rest of the list.
        if (std::string_view(list).substr(start, comma - start) == item) return true;
        if (comma == std::string::npos) return false;
        start = comma + 1;
    }
}

// The subscription is wrapped as a command so that pushes are matched by the same word test as
// requests.
bool isServerStatus(const FakeSubscription& subscription) {
    return FakeCommand{subscription.playerId, subscription.words, subscription.clientId}.startsWith({"serverstatus"});
}

// Text without a leading number reads as 0, so callers that must tell 0 from a missing word check
// the word itself first.
int wordInt(const FakeCommand& command, size_t index) { return std::atoi(command.word(index).c_str()); }

// A number word, absolute or, starting with "+" or "-", relative to current.
double numberWord(const std::string& word, double current) {
    // atof reads the sign as well, so adding is enough for both directions: with current 40, "+5"
    // gives 45, "-5" gives 35 and "30" gives 30. A negative absolute value cannot be written this
    // way.
    double value = std::atof(word.c_str());
    return !word.empty() && (word[0] == '+' || word[0] == '-') ? current + value : value;
}

// A setting of 0..2: the word, or the next one round when there is none.
int cycleWord(const std::string& word, int current) {
    // Without a word the setting goes 0, 1, 2 and back to 0; a given word is held to the range, so
    // "7" becomes 2.
    return word.empty() ? (current + 1) % 3 : std::clamp(std::atoi(word.c_str()), 0, 2);
}

// Entry keys a status sends only when asked for by their tag; every other
// key goes out as it stands.
bool isTagged(std::string_view key, const std::string& tags) {
    // The transparent std::less<> lets the map be searched with a string_view without building a
    // string.
    static const std::map<std::string, char, std::less<>> tagOfKey = {
        {"duration", 'd'}, {"lyrics", 'w'}, {"album_id", 'e'}};
    auto tag = tagOfKey.find(key);
    // Each tag is one letter looked for anywhere in the tags text: with "dw" the duration and
    // lyrics go out and the album_id does not.
    return tag == tagOfKey.end() || tags.find(tag->second) != std::string::npos;
}

FakeReply answerOf(const char* key, Value value) { return result(Value::dictionary({{key, std::move(value)}})); }

Value track(int id, const char* title, const char* file, int duration) {
    return Value::dictionary(
        {{"id", id},
         {"title", title},
         {"url", std::string("file:///srv/media/music/Peer%20Tone%20Ensemble/Sine%20Studies/") + file},
         {"coverart", "0"},
         {"album", "Sine Studies"},
         {"artist", "Peer Tone Ensemble"},
         {"remote", "0"},
         {"type", "flc"},
         {"duration", duration}});
}

// addPlayer lays a player's own preferences over these. Some values are text and some numbers, so
// readers convert them, as playerStatus does with intValue.
Value defaultPrefs() {
    return Value::dictionary({{"playtrackalbum", "1"}, {"digitalVolumeControl", 1}, {"alarmsEnabled", 1}});
}

// Deep copies keep the caller's lists and the model's apart, so editing one leaves the other
// alone. A playlist or alarm list that is not an array becomes an empty one, so counting and
// inserting work on it.
FakePlayer copied(const FakePlayer& player) {
    FakePlayer copy = player;
    copy.playlist = player.playlist.isArray() ? player.playlist.deepCopy() : Value::array();
    copy.prefs = player.prefs.deepCopy();
    copy.alarms = player.alarms.isArray() ? player.alarms.deepCopy() : Value::array();
    return copy;
}

}  // namespace

// ---- FakePlayer ----

FakePlayer::FakePlayer(std::string playerID, std::string playerName)
    : id(std::move(playerID)), name(std::move(playerName)) {}

FakePlayer FakePlayer::kitchen() { return FakePlayer("00:04:20:12:34:56", "Kitchen"); }

FakePlayer FakePlayer::study() {
    FakePlayer player("00:04:20:65:43:21", "Study");
    player.ip = "127.0.0.1:59546";
    return player;
}

// Meant for n from 0 to 9: the digit follows a fixed "0", so only one digit keeps the last group
// of the id two characters long.
FakePlayer FakePlayer::numbered(int n) {
    return FakePlayer("00:04:20:00:00:0" + std::to_string(n), "Player " + std::to_string(n));
}

Value FakePlayer::sampleAlbum() {
    return Value::array({track(4, "Study in A", "01%20-%20Study%20in%20A.flac", 15),
                         track(5, "Study in C", "02%20-%20Study%20in%20C.flac", 12),
                         track(6, "Study in E", "03%20-%20Study%20in%20E.flac", 18)});
}

// The "buttons" dictionary is set even when both arguments are unset; an unset one only leaves out
// its key.
Value FakePlayer::withButtons(Value track, const Value& repeat, const Value& shuffle) {
    Value buttons = Value::dictionary();
    if (repeat) buttons.setObject(repeat, "repeat");
    if (shuffle) buttons.setObject(shuffle, "shuffle");
    track.setObject(buttons, "buttons");
    return track;
}

// ---- life ----

FakePlayerModel::FakePlayerModel(Runner run, Poster post, Pusher push)
    : run_(std::move(run)), post_(std::move(post)), push_(std::move(push)) {
    // The texts getstring answers with until setString adds or replaces one.
    strings_ = {{"PLAY_NEXT", "Play Next"}, {"PLAYER_SETTINGS", "Player Settings"},   {"SEARCH", "Search"},
                {"LOADING", "Loading..."},  {"SETUP_MAXBITRATE", "Bitrate Limiting"}, {"PLUGIN_PODCAST", "Podcasts"}};
    // The keys are the words between "can" and "?" joined by single spaces, the form setCan and
    // can both build.
    can_ = {{"globalsearch items", true}, {"playlist playtrackalbum", false}};
}

FakePlayerModel::~FakePlayerModel() = default;

// Drops the pushes still waiting and the repeating timer, but keeps the players and settings.
// Clearing flushQueued_ lets the next change post a new flush; one posted earlier that still runs
// finds no marks from before the stop.
void FakePlayerModel::serverStopped() {
    repeatTimer_.reset();
    dirtyPlayers_.clear();
    dirtyServerStatus_ = false;
    flushQueued_ = false;
}

// ---- test side ----

void FakePlayerModel::activate() {
    // Until the model is active, answer refuses every command; adding a player or setting the
    // server's information activates it as well.
    run_([&] { active_ = true; });
}

// The result is written to a local through a reference, so run_ must have finished the work before
// it returns. The other reading methods rely on the same.
bool FakePlayerModel::isActive() const {
    bool active = false;
    run_([&] { active = active_; });
    return active;
}

// Adds a player or replaces the one with the same id. The copy and the merging of preferences
// happen before run_, so the work inside touches only the model's own data.
void FakePlayerModel::addPlayer(const FakePlayer& player) {
    FakePlayer copy = copied(player);
    Value prefs = defaultPrefs();
    prefs.addEntriesFromDictionary(copy.prefs);
    copy.prefs = prefs;
    run_([&] {
        active_ = true;
        Entry* known = find(copy.id);
        // The group is the model's to keep: a replaced player stays in its group, and a new one
        // starts alone whatever syncMaster the caller filled in.
        copy.syncMaster = known ? known->player.syncMaster : std::string();
        if (known) {
            known->player = copy;
            // The old start of playing must not count towards the new player's time; it is set
            // again below if the new one plays.
            known->playingSince = 0;
        } else {
            entries_.push_back(Entry{copy});
            // The pointer is taken after the insertion, since find gave null for a new id.
            known = &entries_.back();
        }
        // Playing counts on from the given time: a player added with time 30 in mode "play" stands
        // at 32 two seconds later.
        if (copy.mode == "play") known->playingSince = Clock::shared().now();
        changed(copy.id, true);
    });
}

// Returns false for an unknown id and then pushes nothing.
bool FakePlayerModel::removePlayer(const std::string& playerID) {
    bool removed = false;
    run_([&] {
        Entry* entry = find(playerID);
        if (!entry) return;
        forget(*entry);
        removed = true;
    });
    return removed;
}

// Takes a player out for good; entry must not be used afterwards, because it refers into entries_.
void FakePlayerModel::forget(Entry& entry) {
    // The id is copied because the entry it belongs to is erased while the id is still needed.
    std::string id = entry.player.id;
    // Leaving comes first, while the player is still listed, so the rest of its group can be found
    // and given a new head.
    leaveGroup(entry);
    std::erase_if(entries_, [&](const Entry& other) { return other.player.id == id; });
    // leaveGroup has just marked this player as changed; the mark is taken back, since there is no
    // status left to push.
    dirtyPlayers_.erase(id);
    changedServerStatus();
}

void FakePlayerModel::setConnectHandler(ConnectHandler handler) {
    run_([&] { connectHandler_ = std::move(handler); });
}

void FakePlayerModel::setMixerListener(MixerListener listener) {
    run_([&] { mixerListener_ = std::move(listener); });
}

// Runs the given change on the live player and then works out its consequences by comparing with a
// copy made before. The change runs inside run_, and an unknown id returns false without calling
// it.
bool FakePlayerModel::changePlayer(const std::string& playerID, const std::function<void(FakePlayer&)>& change) {
    bool found = false;
    run_([&] {
        Entry* entry = find(playerID);
        if (!entry) return;
        found = true;
        FakePlayer& player = entry->player;
        // The running time is written into the player first, so the change sees the present
        // position and the restart of the clock below loses nothing. A track at time 10 that has
        // played 5 seconds shows 15.
        player.time = elapsed(*entry);
        // A deep copy is needed here: a change that edits the playlist in place would otherwise
        // alter both sides of the comparison.
        FakePlayer before = copied(player);
        change(player);
        // The id and the group are put back whatever the change did to them, since lookup and
        // grouping depend on them; groups change through sync and unsync.
        player.id = before.id;
        player.syncMaster = before.syncMaster;
        // A playlist stamp set by the change itself is respected; a new one is made only when the
        // playlist differs and the stamp does not.
        if (!player.playlist.isEqual(before.playlist) && player.playlistTimestamp == before.playlistTimestamp)
            playlistChanged(*entry);
        // Matches the time stored above, or the new time the change set: from here on, playing
        // counts from now.
        entry->playingSince = player.mode == "play" ? Clock::shared().now() : 0;
        if ((player.volume != before.volume || player.muted != before.muted) && mixerListener_) mixerListener_(player);
        // These fields appear in the rows of the server's player list, so a change to one of them
        // pushes the server status as well as the player's.
        bool listed = player.name != before.name || player.power != before.power ||
                      player.connected != before.connected || player.model != before.model ||
                      player.isplayer != before.isplayer || player.ip != before.ip;
        shareWithGroup(*entry);
        changed(playerID, listed);
    });
    return found;
}

// Gives a separate copy whose time is the position at this moment, or nothing for an unknown id.
std::optional<FakePlayer> FakePlayerModel::player(const std::string& playerID) const {
    std::optional<FakePlayer> copy;
    run_([&] {
        if (const Entry* entry = find(playerID)) {
            copy = copied(entry->player);
            copy->time = elapsed(*entry);
        }
    });
    return copy;
}

std::vector<FakePlayer> FakePlayerModel::players() const {
    std::vector<FakePlayer> copies;
    run_([&] {
        for (const Entry& entry : entries_) {
            copies.push_back(copied(entry.player));
            copies.back().time = elapsed(entry);
        }
    });
    return copies;
}

// False when either id is unknown or both name the same player.
bool FakePlayerModel::sync(const std::string& masterID, const std::string& slaveID) {
    bool done = false;
    run_([&] {
        Entry* master = find(masterID);
        Entry* slave = find(slaveID);
        done = master && slave && joinGroup(*master, *slave);
    });
    return done;
}

// False when the player is unknown or in no group.
bool FakePlayerModel::unsync(const std::string& playerID) {
    bool done = false;
    run_([&] {
        Entry* entry = find(playerID);
        done = entry && leaveGroup(*entry);
    });
    return done;
}

FakeServerInfo FakePlayerModel::serverInfo() const {
    FakeServerInfo copy;
    run_([&] { copy = info_; });
    return copy;
}

void FakePlayerModel::setServerInfo(const FakeServerInfo& info) {
    run_([&] {
        active_ = true;
        info_ = info;
        changedServerStatus();
    });
}

void FakePlayerModel::setString(const std::string& token, const std::string& text) {
    run_([&] { strings_[token] = text; });
}

void FakePlayerModel::setCan(const std::vector<std::string>& words, bool can) {
    std::string query;
    // Joined with single spaces, as can does with a request: the words "globalsearch" and "items"
    // become "globalsearch items".
    for (const std::string& word : words) query += (query.empty() ? "" : " ") + word;
    run_([&] { can_[query] = can; });
}

void FakePlayerModel::setPlaylistSaver(PlaylistSaver saver) {
    run_([&] { playlistSaver_ = std::move(saver); });
}

void FakePlayerModel::setSongLyrics(const std::string& trackId, const std::string& text, const std::string& provider) {
    // The key is the track's id as text; songLyrics converts the playing track's id the same way,
    // so the number 4 is found under "4".
    run_([&] { songLyrics_[trackId] = {text, provider}; });
}

void FakePlayerModel::setTrackStat(bool on) {
    run_([&] { trackStat_ = on; });
}

// A running timer is replaced so that the new interval holds at once. If none runs, the interval
// waits for the next subscription; 0 or less stops the repeated pushes.
void FakePlayerModel::setServerStatusInterval(TimeInterval seconds) {
    run_([&] {
        serverStatusInterval_ = seconds;
        bool running = repeatTimer_ != nullptr;
        repeatTimer_.reset();
        if (running) armRepeatedPushes();
    });
}

void FakePlayerModel::pushServerStatus() {
    run_([&] { changedServerStatus(); });
}

void FakePlayerModel::pushPlayerStatus(const std::string& playerID) {
    run_([&] { changed(playerID, false); });
}

// ---- pushes ----

void FakePlayerModel::changed(const std::string& playerID, bool serverStatusToo) {
    // Changes are gathered: the first posts a flush, and later ones before it runs only add marks.
    // A command that marks the same player three times therefore causes one round of pushes for
    // it.
    dirtyPlayers_.insert(playerID);
    if (serverStatusToo) dirtyServerStatus_ = true;
    if (flushQueued_) return;
    flushQueued_ = true;
    post_([this] { flush(); });
}

// As changed, but for the server status alone; both share flushQueued_, so at most one flush is
// waiting.
void FakePlayerModel::changedServerStatus() {
    dirtyServerStatus_ = true;
    if (flushQueued_) return;
    flushQueued_ = true;
    post_([this] { flush(); });
}

void FakePlayerModel::flush() {
    // The flag and the marks are taken before anything is pushed. A change made during a push then
    // posts a flush of its own instead of being lost or wiped.
    flushQueued_ = false;
    std::set<std::string> players;
    players.swap(dirtyPlayers_);
    bool serverStatus = std::exchange(dirtyServerStatus_, false);
    // Only status subscriptions of this very player are pushed, so in a group each member has to
    // be marked itself.
    for (const std::string& playerID : players)
        push_([&](const FakeSubscription& subscription) {
            return subscription.playerId == playerID &&
                   FakeCommand{subscription.playerId, subscription.words, subscription.clientId}.startsWith({"status"});
        });
    if (serverStatus) push_(isServerStatus);
}

// Does nothing when the timer already runs, so each new subscription may call it. The timer pushes
// directly, without the dirty marks, and so also when nothing has changed.
void FakePlayerModel::armRepeatedPushes() {
    if (repeatTimer_ || serverStatusInterval_ <= 0) return;
    repeatTimer_ = std::make_unique<Timer>(serverStatusInterval_, true, [this](Timer&) { push_(isServerStatus); });
}

// ---- answers ----

FakeReply FakePlayerModel::answer(const FakeCommand& command) {
    // An inactive model refuses everything. A command without a player goes to the server's
    // answers, one with a player only to the player table, so "serverstatus" sent with a player id
    // is refused.
    if (!active_ || !command.words.isArray() || command.words.count() == 0) return FakeReply::notDispatchable();
    if (command.playerId.empty()) return answerServer(command);
    Entry* entry = find(command.playerId);
    if (!entry) return FakeReply::notDispatchable();
    // The first fitting prefix wins: a longer command that begins with another entry's words must
    // stand before it in the table.
    for (const PlayerCommand& known : playerCommands())
        if (command.startsWith(known.prefix)) return (this->*known.handle)(*entry, command);
    return FakeReply::notDispatchable();
}

// Loads, adds or inserts tracks that the caller has already looked up. Any other cmd, an unknown
// player or an inactive model is refused.
FakeReply FakePlayerModel::playlistControl(const FakeCommand& command, const Value& entries) {
    Entry* entry = active_ ? find(command.playerId) : nullptr;
    std::string cmd = taggedWord(command, "cmd:");
    if (!entry || (cmd != "load" && cmd != "add" && cmd != "insert")) return FakeReply::notDispatchable();
    // The count is that of the tracks found, not the length of the playlist afterwards.
    Value count = Value::dictionary({{"count", int(entries.count())}});
    // Finding nothing leaves the playlist alone, even for "load".
    if (entries.count() == 0) return result(count);
    FakePlayer& player = entry->player;
    if (cmd == "load") {
        player.playlist = entries.deepCopy();
        int first = std::atoi(taggedWord(command, "play_index:").c_str());
        // The start index is held inside the new playlist: with 3 tracks "play_index:9" starts the
        // last one, index 2. Without the word it is 0.
        goToTrack(*entry, std::clamp(first, 0, int(entries.count()) - 1));
    } else {
        bool empty = player.playlist.count() == 0;
        // "insert" puts the tracks right after the current one: with index 1 they start at
        // position 2. An empty playlist has no current track, so there they start at 0.
        size_t at = cmd == "add" || empty ? player.playlist.count() : size_t(player.index) + 1;
        // Moving the position on with each track keeps them in the given order.
        for (const Value& track : entries.items()) player.playlist.insertObject(track.deepCopy(), at++);
    }
    // The stamp must be renewed before sharing, because shareWithGroup copies it to the other
    // members.
    playlistChanged(*entry);
    shareWithGroup(*entry);
    return result(count);
}

const std::vector<FakePlayerModel::PlayerCommand>& FakePlayerModel::playerCommands() {
    // Built once and kept; the handlers are member pointers, called by answer with the player's
    // entry already found.
    static const std::vector<PlayerCommand> commands = {
        {{"status"}, &FakePlayerModel::status},
        {{"play"}, &FakePlayerModel::play},
        {{"pause"}, &FakePlayerModel::pause},
        {{"stop"}, &FakePlayerModel::stop},
        {{"power"}, &FakePlayerModel::power},
        {{"mixer", "volume"}, &FakePlayerModel::mixerVolume},
        {{"mixer", "muting"}, &FakePlayerModel::mixerMuting},
        {{"playlist", "index"}, &FakePlayerModel::playlistIndex},
        {{"playlist", "shuffle"}, &FakePlayerModel::playlistShuffle},
        {{"playlist", "repeat"}, &FakePlayerModel::playlistRepeat},
        {{"playlist", "clear"}, &FakePlayerModel::playlistClear},
        {{"playlist", "delete"}, &FakePlayerModel::playlistDelete},
        {{"playlist", "move"}, &FakePlayerModel::playlistMove},
        {{"playlist", "name", "?"}, &FakePlayerModel::playlistName},
        {{"playlist", "save"}, &FakePlayerModel::playlistSave},
        {{"songinfoitems", "songlyrics"}, &FakePlayerModel::songLyrics},
        {{"button", "jump_fwd"}, &FakePlayerModel::jumpForward},
        {{"button", "jump_rew"}, &FakePlayerModel::jumpBack},
        {{"sync"}, &FakePlayerModel::syncCommand},
        {{"name"}, &FakePlayerModel::name},
        {{"mode", "?"}, &FakePlayerModel::modeQuery},
        {{"time"}, &FakePlayerModel::timeCommand},
        {{"sleep"}, &FakePlayerModel::sleepCommand},
        {{"playerpref"}, &FakePlayerModel::playerpref},
        {{"alarms"}, &FakePlayerModel::alarms},
        {{"alarm", "add"}, &FakePlayerModel::alarmAdd},
        {{"trackstat"}, &FakePlayerModel::trackStat},
        {{"connect"}, &FakePlayerModel::connect},
    };
    return commands;
}

FakeReply FakePlayerModel::answerServer(const FakeCommand& command) {
    std::string verb = command.word(0);
    if (verb == "serverstatus") {
        // Any text after "subscribe:" starts the timer, whose pace comes from
        // serverStatusInterval_ and not from the word.
        if (!taggedWord(command, "subscribe:").empty()) armRepeatedPushes();
        return result(serverStatus(command));
    }
    if (verb == "players") return result(playersReply(command));
    if (command.startsWith({"player", "count", "?"})) return answerOf("_count", int(entries_.size()));
    if (command.startsWith({"version", "?"})) return answerOf("_version", info_.version);
    if (command.startsWith({"syncgroups", "?"})) return result(syncGroups());
    if (verb == "getstring") return result(strings(command));
    if (verb == "can") return result(can(command));
    return FakeReply::notDispatchable();
}

// The second and third words are the first player and the number of players wanted. Missing
// numbers read as 0, so a bare "serverstatus" tells the player count but lists nobody.
Value FakePlayerModel::serverStatus(const FakeCommand& command) {
    std::string prefs = taggedWord(command, "prefs:");
    std::string playerPrefs = taggedWord(command, "playerprefs:");
    // Negative numbers are raised to 0 before the conversion, as size_t would turn them into huge
    // ones.
    size_t start = size_t(std::max(wordInt(command, 1), 0));
    // With 3 players, "1 10" lists positions 1 and 2. A start past the last player leaves end
    // below start and the loop does not run.
    size_t end = std::min(entries_.size(), start + size_t(std::max(wordInt(command, 2), 0)));
    Value status = Value::dictionary();
    status.setObject(info_.duration, "info total duration");
    status.setObject(info_.lastscan, "lastscan");
    status.setObject(info_.songs, "info total songs");
    if (listContains(prefs, "browseagelimit")) status.setObject(info_.browseagelimit, "browseagelimit");
    status.setObject(info_.version, "version");
    // The key is present only while a scan runs; it is left out otherwise, not sent as 0.
    if (info_.rescanning) status.setObject(1, "rescan");
    Value loop = Value::array();
    for (size_t position = start; position < end; ++position) {
        Value row = playerListEntry(entries_[position], position);
        const Value& playerPrefValues = entries_[position].player.prefs;
        // Only preferences that the player has and the request names are added; a name the player
        // lacks gets no key in the row.
        for (const Value& name : playerPrefValues.allKeys())
            if (listContains(playerPrefs, name.str())) row.setObject(playerPrefValues.objectForKey(name), name);
        loop.addObject(row);
    }
    if (loop.count() > 0) status.setObject(loop, "players_loop");
    if (listContains(prefs, "ignoredarticles")) status.setObject(info_.ignoredarticles, "ignoredarticles");
    status.setObject(0, "other player count");
    status.setObject(info_.genres, "info total genres");
    if (listContains(prefs, "noGenreFilter")) status.setObject(info_.noGenreFilter, "noGenreFilter");
    status.setObject(info_.mac, "mac");
    status.setObject(info_.uuid, "uuid");
    status.setObject(info_.artists, "info total artists");
    status.setObject(int(entries_.size()), "player count");
    status.setObject(info_.albums, "info total albums");
    return status;
}

// Keys and types as the captured "players_loop" rows; the first row's
// "playerindex" is the text "0", the later ones numbers.
Value FakePlayerModel::playerListEntry(const Entry& entry, size_t position) const {
    const FakePlayer& player = entry.player;
    Value row = Value::dictionary();
    // A player without a model name of its own is listed under its player name.
    row.setObject(player.modelName.empty() ? player.name : player.modelName, "modelname");
    row.setObject(position == 0 ? Value("0") : Value(int(position)), "playerindex");
    row.setObject(player.connected ? 1 : 0, "connected");
    row.setObject(player.name, "name");
    row.setObject(player.model, "model");
    row.setObject("none", "displaytype");
    row.setObject(player.id, "playerid");
    row.setObject(player.canpoweroff ? 1 : 0, "canpoweroff");
    row.setObject(player.mode == "play" ? 1 : 0, "isplaying");
    row.setObject(0, "seq_no");
    // The key is always sent, with null for a player that has no uuid.
    row.setObject(player.uuid.empty() ? Value::null() : Value(player.uuid), "uuid");
    row.setObject(player.isplayer ? 1 : 0, "isplayer");
    row.setObject(0, "firmware");
    row.setObject(player.power ? 1 : 0, "power");
    row.setObject(player.ip, "ip");
    return row;
}

// Pages like serverStatus; "count" tells all players, however few rows the page has.
Value FakePlayerModel::playersReply(const FakeCommand& command) const {
    size_t start = size_t(std::max(wordInt(command, 1), 0));
    size_t end = std::min(entries_.size(), start + size_t(std::max(wordInt(command, 2), 0)));
    Value loop = Value::array();
    for (size_t position = start; position < end; ++position)
        loop.addObject(playerListEntry(entries_[position], position));
    Value reply = Value::dictionary({{"count", int(entries_.size())}});
    if (loop.count() > 0) reply.setObject(loop, "players_loop");
    return reply;
}

Value FakePlayerModel::syncGroups() const {
    Value groups = Value::array();
    for (const Entry& master : entries_) {
        // A group is found through its head, the one player whose syncMaster is its own id;
        // members are passed over here, so each group appears once.
        if (master.player.syncMaster != master.player.id) continue;
        std::string ids = master.player.id, names = master.player.name;
        for (const Entry& member : entries_) {
            // The head already leads both texts. Ids and names are added in the same step, so the
            // same place in each belongs to the same player, as in "id1,id2" and "Kitchen,Study".
            if (&member == &master || member.player.syncMaster != master.player.id) continue;
            ids += "," + member.player.id;
            names += "," + member.player.name;
        }
        groups.addObject(Value::dictionary({{"sync_member_names", names}, {"sync_members", ids}}));
    }
    Value reply = Value::dictionary();
    if (groups.count() > 0) reply.setObject(groups, "syncgroups_loop");
    return reply;
}

// The first word after the command is a list of tokens. An unknown token is answered with ""
// rather than left out, and empty items, as in "A,,B", are skipped.
Value FakePlayerModel::strings(const FakeCommand& command) const {
    Value texts = Value::dictionary();
    std::string list = command.word(1);
    size_t start = 0;
    for (;;) {
        size_t comma = list.find(',', start);
        // On the last token comma is npos, which makes substr take the rest.
        std::string token = list.substr(start, comma - start);
        auto known = strings_.find(token);
        if (!token.empty()) texts.setObject(known == strings_.end() ? std::string() : known->second, token);
        if (comma == std::string::npos) return texts;
        start = comma + 1;
    }
}

Value FakePlayerModel::can(const FakeCommand& command) const {
    std::string query;
    // Collects the words up to "?": "can globalsearch items ?" looks up "globalsearch items" and
    // answers 1. A query never set answers 0.
    for (size_t i = 1; i < command.words.count() && command.word(i) != "?"; ++i)
        query += (query.empty() ? "" : " ") + command.word(i);
    auto known = can_.find(query);
    return Value::dictionary({{"_can", known != can_.end() && known->second ? 1 : 0}});
}

// ---- player status ----

FakeReply FakePlayerModel::status(Entry& entry, const FakeCommand& command) {
    return result(playerStatus(entry, command));
}

// Keys and types as the captured statuses: the track keys only with a
// playlist, "playlist_cur_index" as text, sync keys only in a group.
Value FakePlayerModel::playerStatus(const Entry& entry, const FakeCommand& command) const {
    const FakePlayer& player = entry.player;
    int count = int(player.playlist.count());
    // A negative index is raised to 0, since size_t would turn it into a huge position.
    Value current = player.playlist.objectAtIndex(size_t(std::max(player.index, 0)));
    Value status = Value::dictionary();
    status.setObject(player.name, "player_name");
    status.setObject(player.connected ? 1 : 0, "player_connected");
    status.setObject(player.ip, "player_ip");
    status.setObject(player.power ? 1 : 0, "power");
    status.setObject(0, "signalstrength");
    status.setObject(player.mode, "mode");
    if (count > 0) {
        // Worked out at the moment of asking, so a playing track's status is right without
        // anything updating the stored time.
        status.setObject(elapsed(entry), "time");
        status.setObject(1, "rate");
        if (current.objectForKey("duration")) status.setObject(current.objectForKey("duration"), "duration");
        status.setObject(1, "can_seek");
    }
    // Muting shows as a negative volume: 40 becomes -40 while the player keeps 40 to return to.
    status.setObject(player.muted ? -player.volume : player.volume, "mixer volume");
    status.setObject(player.repeat, "playlist repeat");
    status.setObject(player.shuffle, "playlist shuffle");
    status.setObject("off", "playlist mode");
    status.setObject(0, "seq_no");
    // playerpref stores what it was sent as text, so "0" is turned back into a number here.
    status.setObject(player.prefs.objectForKey("digitalVolumeControl").intValue(), "digital_volume_control");
    if (!player.syncMaster.empty()) {
        // The head is named in "sync_master" and left out of "sync_slaves", so each member of a
        // group reports the same two values.
        std::string slaves;
        for (const Entry& member : entries_)
            if (member.player.syncMaster == player.syncMaster && member.player.id != player.syncMaster)
                slaves += (slaves.empty() ? "" : ",") + member.player.id;
        status.setObject(player.syncMaster, "sync_master");
        status.setObject(slaves, "sync_slaves");
    }
    if (player.sleep > 0) status.setObject(player.sleep, "will_sleep_in");
    status.setObject(count, "playlist_tracks");
    if (count == 0) return status;
    status.setObject(std::to_string(player.index), "playlist_cur_index");
    status.setObject(player.playlistTimestamp, "playlist_timestamp");
    // "-" starts the page at the current track: at index 4 of 12 tracks, "- 10" sends tracks 4 to
    // 11. A number starts it at that track.
    int first = command.word(1) == "-" ? player.index : wordInt(command, 1);
    int last = std::min(count, first + wordInt(command, 2));
    std::string tags = taggedWord(command, "tags:");
    Value loop = Value::array();
    for (int index = std::max(first, 0); index < last; ++index) {
        Value row = Value::dictionary({{"playlist index", index}});
        for (const auto& [key, value] : player.playlist.objectAtIndex(size_t(index)).entries())
            if (isTagged(key.str(), tags)) row.setObject(value, key);
        loop.addObject(row);
    }
    // Sent even when empty, for instance when the request asks for 0 tracks.
    status.setObject(loop, "playlist_loop");
    return status;
}

// The stored time counts up to playingSince, and the clock gives the rest: time 10, playing since
// 100, now 104.5, makes 14.5. A track of 12 seconds stays at 12, as nothing here moves on to the
// next one; without a duration there is no limit.
double FakePlayerModel::elapsed(const Entry& entry) const {
    const FakePlayer& player = entry.player;
    double time = player.time;
    if (player.mode == "play" && entry.playingSince > 0) time += Clock::shared().now() - entry.playingSince;
    double duration = player.playlist.objectAtIndex(size_t(std::max(player.index, 0)))["duration"].doubleValue();
    return duration > 0 ? std::min(time, duration) : time;
}

// ---- playback ----

void FakePlayerModel::setMode(Entry& entry, const std::string& mode) {
    // The position has to be read before mode and playingSince change, as elapsed uses both.
    // Stopping therefore keeps the position, and callers that want 0 set it afterwards. Marking
    // the change is left to the callers.
    entry.player.time = elapsed(entry);
    entry.player.mode = mode;
    entry.playingSince = mode == "play" ? Clock::shared().now() : 0;
}

// The new track starts from its beginning, even when the old one was playing.
void FakePlayerModel::goToTrack(Entry& entry, int index) {
    entry.player.index = index;
    entry.player.time = 0;
    // setMode stores elapsed, which would add the old track's playing time to the new one if this
    // were not cleared first.
    entry.playingSince = 0;
    entry.player.power = true;
    setMode(entry, "play");
}

// Call this before shareWithGroup, which passes the stamp on. With the clock standing at 100, two
// changes in a row get 100 and 100.001.
void FakePlayerModel::playlistChanged(Entry& entry) {
    // Never the same stamp twice, so that every change is seen as one.
    entry.player.playlistTimestamp = std::max(Clock::shared().date(), entry.player.playlistTimestamp + 0.001);
}

// The group's members follow the player's playback.
void FakePlayerModel::shareWithGroup(const Entry& entry) {
    // A player without a group is a group of one here, so this also marks the player itself and
    // its callers need not call changed for its own status. Volume, power, name and sleep stay
    // each player's own.
    for (Entry* member : groupOf(entry.player.id)) {
        if (member != &entry) {
            FakePlayer& to = member->player;
            const FakePlayer& from = entry.player;
            to.playlist = from.playlist.deepCopy();
            to.index = from.index;
            to.mode = from.mode;
            to.time = from.time;
            to.shuffle = from.shuffle;
            to.repeat = from.repeat;
            to.playlistTimestamp = from.playlistTimestamp;
            // Goes together with the copied time: with both the same, elapsed gives the same
            // position for every member.
            member->playingSince = entry.playingSince;
        }
        changed(member->player.id, false);
    }
}

// The head comes first, the others in the order of entries_. The pointers lead into entries_ and
// hold only until a player is added or removed.
std::vector<FakePlayerModel::Entry*> FakePlayerModel::groupOf(const std::string& playerID) {
    Entry* entry = find(playerID);
    if (!entry) return {};
    const std::string master = entry->player.syncMaster;
    if (master.empty()) return {entry};
    std::vector<Entry*> members;
    if (Entry* head = find(master)) members.push_back(head);
    for (Entry& member : entries_)
        if (member.player.syncMaster == master && member.player.id != master) members.push_back(&member);
    return members;
}

bool FakePlayerModel::joinGroup(Entry& master, Entry& slave) {
    if (&master == &slave) return false;
    // The joining player leaves its old group before the other's group is read, because that may
    // be the same one. If A heads A and B, then joining A to B first frees both, and B becomes the
    // head.
    leaveGroup(slave);
    if (master.player.syncMaster.empty()) master.player.syncMaster = master.player.id;
    // Takes the other player's head, not its id: joining C to B, when A heads A and B, puts C
    // under A.
    slave.player.syncMaster = master.player.syncMaster;
    // The group takes over this player's playlist, position and mode, so the joining player's own
    // are replaced.
    shareWithGroup(master);
    changedServerStatus();
    return true;
}

bool FakePlayerModel::leaveGroup(Entry& entry) {
    // A copy, because the field is cleared below and is still needed to tell whether the head is
    // leaving.
    const std::string master = entry.player.syncMaster;
    if (master.empty()) return false;
    // The members are gathered while the player still belongs to the group; after the clearing,
    // groupOf would give the player alone.
    std::vector<Entry*> members = groupOf(entry.player.id);
    entry.player.syncMaster.clear();
    // The leaving player stops at 0 but keeps its playlist; the others play on.
    setMode(entry, "stop");
    entry.player.time = 0;
    std::erase(members, &entry);
    // One player alone is no group, so the last one left loses its mark too.
    if (members.size() == 1) {
        members.front()->player.syncMaster.clear();
    } else if (master == entry.player.id) {
        // When the head leaves, the first remaining member becomes the head: from A, B and C, B
        // then heads B and C. When another member leaves, the head stays.
        for (Entry* member : members) member->player.syncMaster = members.front()->player.id;
    }
    changed(entry.player.id, true);
    for (Entry* member : members) changed(member->player.id, true);
    return true;
}

// ---- player commands ----

FakeReply FakePlayerModel::play(Entry& entry, const FakeCommand&) {
    // With nothing to play the command has no effect; the player is not even switched on.
    if (entry.player.playlist.count() == 0) return emptyResult();
    bool wasOff = !entry.player.power;
    entry.player.power = true;
    setMode(entry, "play");
    shareWithGroup(entry);
    // Power is part of the server's player list; shareWithGroup marks only the player statuses.
    if (wasOff) changedServerStatus();
    return emptyResult();
}

FakeReply FakePlayerModel::pause(Entry& entry, const FakeCommand& command) {
    const std::string& mode = entry.player.mode;
    if (mode == "stop") return emptyResult();
    std::string word = command.word(1);
    // Without a word the command toggles; "1" pauses and any other word plays. A stopped player is
    // not started by it.
    bool pausing = word.empty() ? mode == "play" : word == "1";
    std::string wanted = pausing ? "pause" : "play";
    if (wanted == mode) return emptyResult();
    setMode(entry, wanted);
    shareWithGroup(entry);
    return emptyResult();
}

FakeReply FakePlayerModel::stop(Entry& entry, const FakeCommand&) {
    setMode(entry, "stop");
    // Set after setMode, which has just stored the position reached.
    entry.player.time = 0;
    shareWithGroup(entry);
    return emptyResult();
}

FakeReply FakePlayerModel::power(Entry& entry, const FakeCommand& command) {
    std::string word = command.word(1);
    if (word == "?") return answerOf("_power", entry.player.power ? 1 : 0);
    // Without a word power toggles; "1" means on and any other word off. Asking for the present
    // state changes and pushes nothing.
    bool on = word.empty() ? !entry.player.power : word == "1";
    if (on == entry.player.power) return emptyResult();
    entry.player.power = on;
    // Off stops the player's own playback; a group plays on.
    if (!on && entry.player.syncMaster.empty() && entry.player.mode != "stop") setMode(entry, "stop");
    changed(entry.player.id, true);
    return emptyResult();
}

FakeReply FakePlayerModel::mixerVolume(Entry& entry, const FakeCommand& command) {
    FakePlayer& player = entry.player;
    std::string word = command.word(2);
    if (word == "?") return answerOf("_volume", player.muted ? -player.volume : player.volume);
    // Relative words count from the volume under a mute; from 98, "+5" is held to 100.
    int volume = std::clamp(int(numberWord(word, player.volume)), 0, 100);
    // The present volume still counts as a change on a muted player, because setting a volume also
    // unmutes.
    if (volume == player.volume && !player.muted) return emptyResult();
    player.volume = volume;
    player.muted = false;
    changed(player.id, false);
    // Called after the player is updated, so the listener sees the new volume. Volumes are not
    // shared with the group.
    if (mixerListener_) mixerListener_(player);
    return emptyResult();
}

FakeReply FakePlayerModel::mixerMuting(Entry& entry, const FakeCommand& command) {
    FakePlayer& player = entry.player;
    std::string word = command.word(2);
    if (word == "?") return answerOf("_muting", player.muted ? 1 : 0);
    // No word or "toggle" flips the muting. The volume is left as it is, so unmuting brings back
    // the old level.
    bool muted = word.empty() || word == "toggle" ? !player.muted : word == "1";
    if (muted == player.muted) return emptyResult();
    player.muted = muted;
    changed(player.id, false);
    if (mixerListener_) mixerListener_(player);
    return emptyResult();
}

FakeReply FakePlayerModel::playlistIndex(Entry& entry, const FakeCommand& command) {
    std::string word = command.word(2);
    if (word == "?") return answerOf("_index", entry.player.index);
    int count = int(entry.player.playlist.count());
    if (count == 0) return emptyResult();
    int index = int(numberWord(word, entry.player.index));
    // Wraps round at both ends. The % of a negative number is negative in C++, so count is added
    // and % taken again: with 3 tracks, "-1" at index 0 gives -1, then 2, and "+1" at index 2
    // gives 0.
    goToTrack(entry, ((index % count) + count) % count);
    shareWithGroup(entry);
    return emptyResult();
}

FakeReply FakePlayerModel::playlistShuffle(Entry& entry, const FakeCommand& command) {
    std::string word = command.word(2);
    if (word == "?") return answerOf("_shuffle", entry.player.shuffle);
    // Only the setting changes; the tracks keep their order.
    entry.player.shuffle = cycleWord(word, entry.player.shuffle);
    shareWithGroup(entry);
    return emptyResult();
}

FakeReply FakePlayerModel::playlistRepeat(Entry& entry, const FakeCommand& command) {
    std::string word = command.word(2);
    if (word == "?") return answerOf("_repeat", entry.player.repeat);
    entry.player.repeat = cycleWord(word, entry.player.repeat);
    shareWithGroup(entry);
    return emptyResult();
}

FakeReply FakePlayerModel::playlistClear(Entry& entry, const FakeCommand&) {
    entry.player.playlist = Value::array();
    entry.player.index = 0;
    // Stopping comes before the time is cleared, since setMode stores a position of its own.
    setMode(entry, "stop");
    entry.player.time = 0;
    playlistChanged(entry);
    shareWithGroup(entry);
    return emptyResult();
}

FakeReply FakePlayerModel::playlistDelete(Entry& entry, const FakeCommand& command) {
    FakePlayer& player = entry.player;
    int index = wordInt(command, 2);
    // The word itself is checked because a missing one would read as 0 and delete the first track.
    if (command.word(2).empty() || index < 0 || index >= int(player.playlist.count())) return emptyResult();
    // Taken before the removal, because elapsed looks up the duration at the current index, where
    // another track may stand afterwards.
    player.time = elapsed(entry);
    player.playlist.removeObjectAtIndex(size_t(index));
    int count = int(player.playlist.count());
    if (index < player.index) {
        // The tracks behind the deleted one move up: with index 3, deleting track 1 makes the same
        // track index 2.
        --player.index;
    } else if (index == player.index) {
        player.time = 0;
        // The next track moves into the deleted one's place and starts at 0, so the index stays.
        // If the last track was deleted, the new last one becomes current, or index 0 when none is
        // left.
        if (player.index >= count) player.index = std::max(count - 1, 0);
    }
    if (count == 0) setMode(entry, "stop");
    // The time was stored above, so the clock starts again from now; otherwise the seconds already
    // played would count twice.
    if (player.mode == "play") entry.playingSince = Clock::shared().now();
    playlistChanged(entry);
    shareWithGroup(entry);
    return emptyResult();
}

FakeReply FakePlayerModel::playlistMove(Entry& entry, const FakeCommand& command) {
    FakePlayer& player = entry.player;
    int count = int(player.playlist.count());
    int from = wordInt(command, 2), to = wordInt(command, 3);
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) return emptyResult();
    Value moved = player.playlist.objectAtIndex(size_t(from));
    player.playlist.removeObjectAtIndex(size_t(from));
    // The target is the position in the finished list: moving 0 to 2 in A B C D gives B C A D.
    player.playlist.insertObject(moved, size_t(to));
    // The current track stays current where it went.
    if (player.index == from) {
        player.index = to;
    } else if (from < player.index && to >= player.index) {
        // A track from before the current one went to its place or behind it: moving 0 to 2 with
        // index 1 leaves the current track at 0.
        --player.index;
    } else if (from > player.index && to <= player.index) {
        // The other way round: moving 3 to 1 with index 2 pushes the current track to 3.
        ++player.index;
    }
    playlistChanged(entry);
    shareWithGroup(entry);
    return emptyResult();
}

FakeReply FakePlayerModel::jumpForward(Entry& entry, const FakeCommand& command) {
    // Handled as a relative index, so it wraps after the last track, starts playing and reaches
    // the group.
    return playlistIndex(entry,
                         FakeCommand{command.playerId, Value::array({"playlist", "index", "+1"}), command.clientId});
}

FakeReply FakePlayerModel::jumpBack(Entry& entry, const FakeCommand& command) {
    return playlistIndex(entry,
                         FakeCommand{command.playerId, Value::array({"playlist", "index", "-1"}), command.clientId});
}

FakeReply FakePlayerModel::syncCommand(Entry& entry, const FakeCommand& command) {
    std::string word = command.word(1);
    if (word == "?") {
        std::string others;
        // Lists the other members only; "-", the same word that leaves a group, stands for none.
        for (Entry* member : groupOf(entry.player.id))
            if (member != &entry) others += (others.empty() ? "" : ",") + member->player.id;
        return answerOf("_sync", others.empty() ? std::string("-") : others);
    }
    if (word == "-") {
        leaveGroup(entry);
    } else if (Entry* other = find(word)) {
        // The named player joins this one and takes over its playback. An unknown id changes
        // nothing.
        joinGroup(entry, *other);
    }
    return emptyResult();
}

FakeReply FakePlayerModel::name(Entry& entry, const FakeCommand& command) {
    std::string text = command.word(1);
    // An empty word, "?" or the present name changes nothing and causes no push.
    if (text.empty() || text == "?" || text == entry.player.name) return emptyResult();
    entry.player.name = text;
    changed(entry.player.id, true);
    return emptyResult();
}

FakeReply FakePlayerModel::playlistName(Entry& entry, const FakeCommand&) {
    // A playlist without a name is answered without the "_name" key, not with an empty one.
    if (entry.player.playlistName.empty()) return emptyResult();
    return answerOf("_name", entry.player.playlistName);
}

// The saved playlist is the server's: the player's playlist stays as it is.
FakeReply FakePlayerModel::playlistSave(Entry& entry, const FakeCommand& command) {
    std::string name = command.word(2);
    if (name.empty()) return emptyResult();
    // The id comes from the test's saver, or is 0 when none is set; the saver gets the player's
    // playlist as it stands.
    int id = playlistSaver_ ? playlistSaver_(name, entry.player.playlist) : 0;
    entry.player.playlistName = name;
    return answerOf("__playlist_id", id);
}

FakeReply FakePlayerModel::songLyrics(Entry& entry, const FakeCommand&) {
    const FakePlayer& player = entry.player;
    // The id may be a number, as in sampleAlbum, and is turned into the text that setSongLyrics
    // uses as key.
    std::string trackId = player.playlist.objectAtIndex(size_t(std::max(player.index, 0)))["id"].stringValue();
    auto found = songLyrics_.find(trackId);
    if (player.playlist.count() == 0 || found == songLyrics_.end()) return answerOf("count", 0);
    Value item = Value::dictionary({{"text", found->second.text}});
    if (!found->second.provider.empty()) item.setObject(found->second.provider, "providername");
    return result(Value::dictionary({{"count", 1}, {"item_loop", Value::array({item})}}));
}

FakeReply FakePlayerModel::connect(Entry& entry, const FakeCommand& command) {
    std::string host = command.word(1);
    if (host.empty()) return FakeReply::notDispatchable();
    // The player leaves once the reply is out, as a real one does when it
    // goes to the other server.
    post_([this, id = entry.player.id, host] {
        // The posted work carries the id and looks the player up again, as it may have been
        // removed or moved in entries_ by then.
        Entry* leaving = find(id);
        if (!leaving) return;
        // Leaving first means the copy belongs to no group; a player that had one arrives stopped
        // at 0, while one on its own keeps its mode and position.
        leaveGroup(*leaving);
        FakePlayer player = copied(leaving->player);
        // The position is taken while the entry exists; forget makes leaving invalid.
        player.time = elapsed(*leaving);
        forget(*leaving);
        // Called last, when the player is gone from this server, with a copy that depends on
        // nothing here.
        if (connectHandler_) connectHandler_(player, host);
    });
    return emptyResult();
}

FakeReply FakePlayerModel::modeQuery(Entry& entry, const FakeCommand&) { return answerOf("_mode", entry.player.mode); }

FakeReply FakePlayerModel::timeCommand(Entry& entry, const FakeCommand& command) {
    std::string word = command.word(1);
    if (word == "?") return answerOf("_time", elapsed(entry));
    if (entry.player.playlist.count() == 0) return emptyResult();
    // Relative words count from the present position: at 12 seconds, "-30" gives 0. A time past
    // the end is cut by elapsed when read.
    entry.player.time = std::max(numberWord(word, elapsed(entry)), 0.0);
    // The new time is the new base, so playing must count from now.
    if (entry.player.mode == "play") entry.playingSince = Clock::shared().now();
    shareWithGroup(entry);
    return emptyResult();
}

FakeReply FakePlayerModel::sleepCommand(Entry& entry, const FakeCommand& command) {
    std::string word = command.word(1);
    if (word == "?") return answerOf("_sleep", entry.player.sleep);
    // 0, a negative number or no number turns the sleep off, and the status then leaves out
    // "will_sleep_in".
    entry.player.sleep = std::max(wordInt(command, 1), 0);
    changed(entry.player.id, false);
    return emptyResult();
}

FakeReply FakePlayerModel::playerpref(Entry& entry, const FakeCommand& command) {
    std::string prefName = command.word(1);
    std::string word = command.word(2);
    if (word == "?") {
        Value value = entry.player.prefs.objectForKey(prefName);
        // A preference never set answers with an empty text.
        return answerOf("_p2", value ? value : Value(""));
    }
    if (prefName.empty()) return FakeReply::notDispatchable();
    // Stored as text, even where the default was a number.
    entry.player.prefs.setObject(word, prefName);
    changed(entry.player.id, false);
    return emptyResult();
}

FakeReply FakePlayerModel::alarms(Entry& entry, const FakeCommand& command) {
    bool enabledOnly = taggedWord(command, "filter:") == "enabled";
    Value loop = Value::array();
    // An alarm without an "enabled" key counts as enabled, so the filter drops only those
    // expressly off. The count below is that of the alarms sent.
    for (const Value& alarm : entry.player.alarms.items())
        if (!enabledOnly || !alarm.objectForKey("enabled") || alarm.objectForKey("enabled").boolValue())
            loop.addObject(alarm);
    Value reply = Value::dictionary({{"fade", 1}, {"count", int(loop.count())}});
    if (loop.count() > 0) reply.setObject(loop, "alarms_loop");
    return result(reply);
}

FakeReply FakePlayerModel::alarmAdd(Entry& entry, const FakeCommand& command) {
    constexpr int kSecondsADay = 24 * 3600;
    std::string time = taggedWord(command, "time:");
    // Only digits, at most five, are let through, so std::stoi can neither throw nor overflow;
    // "07:30" is refused.
    bool seconds = !time.empty() && time.size() <= 5 && time.find_first_not_of("0123456789") == std::string::npos;
    // The form is tested before the conversion. The time is in seconds since midnight: 86399 is
    // the last one accepted.
    if (!seconds || std::stoi(time) >= kSecondsADay) return FakeReply::notDispatchable();
    std::string enabled = taggedWord(command, "enabled:");
    std::string days = taggedWord(command, "dow:");
    char id[16];
    // The id is the alarm's place from 1 in eight hex digits: the third gets "00000003", the
    // sixteenth "00000010".
    std::snprintf(id, sizeof id, "%08zx", entry.player.alarms.count() + 1);
    entry.player.alarms.addObject(Value::dictionary({{"id", id},
                                                     {"dow", days.empty() ? "0,1,2,3,4,5,6" : days},
                                                     {"time", std::stoi(time)},
                                                     {"enabled", enabled == "0" ? 0 : 1}}));
    return answerOf("id", id);
}

// ---- lookup ----

FakePlayerModel::Entry* FakePlayerModel::find(const std::string& playerID) {
    // The pointer refers into entries_, so it must not be kept across adding or removing a player;
    // null means unknown.
    for (Entry& entry : entries_)
        if (entry.player.id == playerID) return &entry;
    return nullptr;
}

const FakePlayerModel::Entry* FakePlayerModel::find(const std::string& playerID) const {
    for (const Entry& entry : entries_)
        if (entry.player.id == playerID) return &entry;
    return nullptr;
}

FakeReply FakePlayerModel::trackStat(Entry&, const FakeCommand& command) {
    // While switched off, the command is refused just like an unknown one.
    if (!trackStat_) return FakeReply::notDispatchable();
    // Ratings go by the track word alone, so all players share them. Asking for an unrated track
    // makes an entry with the default value and answers that.
    if (command.word(1) == "getrating") return answerOf("rating", ratings_[command.word(2)]);
    if (command.word(1) != "setrating") return FakeReply::notDispatchable();
    ratings_[command.word(2)] = wordInt(command, 3);
    return emptyResult();
}

}  // namespace hv
