/*
 * Runs a music server for tests on a thread of its own: it accepts HTTP connections, answers
 * JSON-RPC and CometD commands from scripts, a library and a player model, and records what it
 * received. Bytes go from a connection to the request handler, which tries authentication, faults
 * and special replies before the regular endpoints. A test calls from its own thread; a change is
 * posted to the server's loop and waited for, while records are copied out under the shared lock.
 * That lock is taken again by code already holding it, so it has to be recursive. Scripts, files
 * and records survive a stop; connections and CometD clients do not.
 */
#include "tests/support/FakeMusicServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include "Classes/JSON/NSObject_ZBJSON.h"
#include "Classes/JSON/NSString_ZBJSON.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Crypto.h"
#include "Platform/Foundation/Log.h"
#include "tests/support/FakeGlobalSearch.h"
#include "tests/support/FakeHttpResponses.h"
#include "tests/support/FakeMenus.h"
#include "tests/support/FakePlayerMenus.h"

namespace hv {

namespace {

// The words are moved into the matcher, which may be kept long after the caller's list is gone.
FakeCommandMatcher prefixMatcher(std::vector<std::string> prefix) {
    return [prefix = std::move(prefix)](const FakeCommand& command) { return command.startsWith(prefix); };
}

// Copying the struct alone would share the JSON contents between the server's thread and the test
// that reads the record.
FakeHttpRequest deepCopy(const FakeHttpRequest& request) {
    FakeHttpRequest copy = request;
    copy.json = request.json.deepCopy();
    return copy;
}

// The header's value is compared without regard to case, so "Close" counts as well.
bool wantsClose(const FakeHttpRequest& request) {
    return strcasecmp(request.header("Connection").c_str(), "close") == 0;
}

// A command that plays (a "play" verb: "load"), adds or inserts as the
// "playlistcontrol" that does the same; any other verb gives no mode.
FakeCommand asPlaylistControl(const FakeCommand& command, const std::string& verb) {
    // "play" turns into "cmd:load", and "load", "add" and "insert" stay as they are. Any other
    // verb leaves "cmd:" without a mode, which the player model has to turn down. The tracks are
    // not in the command; they are passed beside it.
    std::string mode = verb == "play" ? "load" : verb == "load" || verb == "add" || verb == "insert" ? verb : "";
    return FakeCommand{command.playerId, Value::array({"playlistcontrol", "cmd:" + mode}), command.clientId};
}

// "playlist playtracks|loadtracks|addtracks|inserttracks": the verb before "tracks".
std::optional<std::string> searchedTracksVerb(const FakeCommand& command) {
    // The last six letters are cut off: "loadtracks" leaves "load". The word "tracks" alone leaves
    // an empty verb and is turned away by the list below, so it is free for another handler.
    std::string word = command.word(1);
    if (!command.startsWith({"playlist"}) || !word.ends_with("tracks")) return std::nullopt;
    std::string verb = word.substr(0, word.size() - 6);
    if (verb != "play" && verb != "load" && verb != "add" && verb != "insert") return std::nullopt;
    return verb;
}

// "playlist load|insert|add <link>": a link the server streams as it is.
std::optional<std::string> linkVerb(const FakeCommand& command) {
    // The "://" is what tells a link from a name or an id; without it the command goes on to the
    // other handlers. There is no "play" here, unlike with the searched tracks.
    std::string verb = command.word(1);
    if (!command.startsWith({"playlist"}) || command.word(2).find("://") == std::string::npos) return std::nullopt;
    if (verb != "load" && verb != "add" && verb != "insert") return std::nullopt;
    return verb;
}

// A channel or client id that is missing or no string becomes empty, so a badly formed message can
// still be recorded and looked at. The message is copied deeply, as the original goes on to be
// handled.
FakeBayeuxMessage bayeuxRecord(int connection, const Value& message) {
    FakeBayeuxMessage record;
    record.connection = connection;
    record.channel = message["channel"].isString() ? message["channel"].string() : std::string();
    record.clientId = message["clientId"].isString() ? message["clientId"].string() : std::string();
    record.message = message.deepCopy();
    return record;
}

}  // namespace

// Joins the parts by callbacks, so that none of them needs to know this class. CometD output goes
// through write(), where a planned split applies to it too, and changes to players and library run
// on the server's thread. The callbacks hold "this", so the object has to stay where it was made.
FakeMusicServer::FakeMusicServer()
    : cometd_(commands_, [this](FakeHttpConnection& connection, std::string_view bytes) { write(connection, bytes); }),
      players_([this](const std::function<void()>& fn) { runOnServer(fn); },
               [this](std::function<void()> fn) { runOnServerLater(std::move(fn)); },
               [this](const std::function<bool(const FakeSubscription&)>& matches) {
                   // Locks for itself, so the player model may ask for a push whether or not the
                   // lock is already held.
                   std::lock_guard lock(mutex_);
                   return cometd_.push(matches);
               }),
      library_([this](const std::function<void()>& fn) { runOnServer(fn); }) {
    // Answers what no script has taken. The order decides: the narrower forms come before the
    // general ones, and a handler that gives no reply passes the command on to the next.
    commands_.setFallback([this](const FakeCommand& command) {
        if (command.startsWith({"playlistcontrol"})) {
            // The library turns ids into tracks and the player model puts them into the playlist.
            // If the library finds no way to read the command, it is refused and the player is not
            // touched.
            auto entries = library_.playlistEntries(command);
            return entries ? players_.playlistControl(command, *entries) : FakeReply::notDispatchable();
        }
        // Asked before the player menus, which need to know whether a rescan is running.
        if (auto reply = rescan_.answer(command)) return *reply;
        if (auto reply = FakePlayerMenus::answer(command, rescan_.isRunning())) return *reply;
        // Has to stand before the general "playlist" branch below: in "favorites playlist play"
        // the second word is "playlist" too.
        if (command.startsWith({"favorites", "playlist"})) {
            auto entries = library_.favoriteEntries(command);
            return entries ? players_.playlistControl(asPlaylistControl(command, command.word(2)), *entries)
                           : FakeReply::notDispatchable();
        }
        // Both of these start with "playlist" as well, and are told apart by the form of the
        // second or third word.
        if (auto verb = searchedTracksVerb(command)) return playSearchedTracks(command, *verb);
        if (auto verb = linkVerb(command)) return playLink(command, *verb);
        // Lists of plugins are played the same way, but here missing entries are no refusal: the
        // command falls through to the library.
        if (command.word(1) == "playlist")
            if (auto entries = library_.pluginEntries(command))
                return players_.playlistControl(asPlaylistControl(command, command.word(2)), *entries);
        // A search is remembered only once the library has answered it, so a failed lookup adds
        // nothing to the home menu.
        if (auto reply = library_.answer(command)) {
            if (FakeGlobalSearch::keepsTheSearch(command)) keepSearch(command.playerId);
            return *reply;
        }
        // Without the library a favourite is answered and kept nowhere.
        if (command.startsWith({"favorites", "add"})) return FakeReply::result(Value::dictionary());
        if (command.startsWith({"jiveblankcommand"})) return FakeReply::result(Value::dictionary());
        // The player model comes last; what it does not know either stays refused.
        FakeReply reply = players_.answer(command);
        // Every server knows its version, with or without its players.
        if (reply.kind() == FakeReply::Kind::NotDispatchable && command.playerId.empty() &&
            command.startsWith({"version", "?"}))
            return FakeReply::result(Value::dictionary({{"_version", players_.serverInfo().version}}));
        return reply;
    });
    // Keeps the server info in step with the rescan. The info is read, changed and put back as a
    // whole, so that its other fields are kept; with inactive players there is nothing to update.
    rescan_.setRunningListener([this](bool running) {
        if (!players_.isActive()) return;
        FakeServerInfo info = players_.serverInfo();
        info.rescanning = running;
        players_.setServerInfo(info);
    });
    // The player model knows what is in a playlist, and the library is where a saved one must turn
    // up afterwards.
    players_.setPlaylistSaver(
        [this](const std::string& name, const Value& entries) { return library_.savePlaylist(name, entries); });
    // A player told to connect elsewhere leaves this object's reach, so handOn() looks for the
    // server it should go to.
    players_.setConnectHandler([this](const FakePlayer& player, const std::string& host) { handOn(player, host); });
}

// As captured, a load answers the index it plays from.
FakeReply FakeMusicServer::playSearchedTracks(const FakeCommand& command, const std::string& verb) {
    // Without entries the command is refused before the player is touched.
    auto entries = library_.searchedEntries(command);
    if (!entries) return FakeReply::notDispatchable();
    FakeReply reply = players_.playlistControl(asPlaylistControl(command, verb), *entries);
    // A refusal by the player model, for a player it does not know, say, is passed on as it is.
    // Only a success has its content replaced.
    if (reply.kind() != FakeReply::Kind::Result) return reply;
    // The track count that "playlistcontrol" answers is dropped: "playtracks" gives {"index": 0}
    // and "addtracks" an empty dictionary.
    bool loads = verb == "play" || verb == "load";
    return FakeReply::result(loads ? Value::dictionary({{"index", 0}}) : Value::dictionary());
}

// The first search kept in a run adds "Recent Searches" to the player's
// home menu, pushed after the reply that kept it; later ones add nothing.
void FakeMusicServer::keepSearch(const std::string& playerId) {
    // Reads the old flag and sets it in one step, so a second search returns here.
    // closeEverything() clears the flag, and a restarted server adds the entry again.
    if (std::exchange(searchKept_, true)) return;
    // Queued rather than run here, because the reply to the search has not been written yet. The
    // player's id is copied, as the command is gone by then.
    runOnServerLater([this, playerId] {
        FakeMenus(*this).pushMenuStatus(playerId, FakeMenus::recentSearchesEntries(), "add");
    });
}

// A link becomes a remote stream titled with the link, answered as a
// searched track list is.
FakeReply FakeMusicServer::playLink(const FakeCommand& command, const std::string& verb) {
    // No library lookup is needed: the link serves as both title and address of the single entry.
    std::string link = command.word(2);
    Value entry = Value::dictionary({{"id", -1}, {"title", link}, {"url", link}, {"remote", "1"}});
    FakeReply reply = players_.playlistControl(asPlaylistControl(command, verb), Value::array({entry}));
    if (reply.kind() != FakeReply::Kind::Result) return reply;
    // Looks for "load" alone, since linkVerb() does not let "play" through.
    return FakeReply::result(verb == "load" ? Value::dictionary({{"index", 0}}) : Value::dictionary());
}

// The SlimProto side goes first: its thread may be listing a player here.
FakeMusicServer::~FakeMusicServer() {
    // The listener holds a plain pointer to the SlimProto server, so it has to be taken away
    // before that server goes.
    players_.setMixerListener(nullptr);
    slim_.reset();
    // Comes last and joins the thread, so no callback can run on members that are being destroyed.
    stop();
}

// Makes the SlimProto server on the first call and returns the same one afterwards. It stays valid
// until this object is destroyed, a stop and restart included.
FakeSlimServer& FakeMusicServer::slimProto() {
    // Set only by the call that makes the server, so the volume listener below is installed once.
    FakeSlimServer* made = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (!slim_) {
            slim_ = std::make_unique<FakeSlimServer>(slimPort_, host_);
            // The player introduces itself here, and its address becomes its id. A player already
            // in the model is kept with its name and playlist; an unknown one is added under the
            // configured name.
            slim_->setHeloListener([this](const SlimHelo& helo) {
                slimPlayerId_ = helo.mac;
                if (players_.player(helo.mac)) return;
                FakePlayer player(helo.mac, slimPlayerName_);
                player.model = "squeezeplay";
                players_.addPlayer(player);
            });
            slim_->setPlaylistListener(
                [this](const FakeSlimServer::PlaylistState& state) { followSlimPlaylist(state); });
            made = slim_.get();
        }
    }
    // The player's volume goes to it as gains, as a real server's does (set
    // outside the lock: it waits for the server's thread).
    if (made) {
        players_.setMixerListener([made](const FakePlayer& player) {
            // Volume changes of the other players in the model must not reach this client, so the
            // last one that introduced itself has to be the player changed. The empty list is
            // checked first, as back() needs an element.
            std::vector<SlimHelo> helos = made->helos();
            if (!helos.empty() && helos.back().mac == player.id) made->mixerChanged(player.volume, player.muted);
        });
    }
    return *slim_;
}

// Carries what the SlimProto client is playing over into the player model, so that the status
// tells the same.
void FakeMusicServer::followSlimPlaylist(const FakeSlimServer::PlaylistState& state) {
    std::optional<FakePlayer> player = players_.player(slimPlayerId_);
    std::string mode = state.underWay ? "play" : "stop";
    // Does nothing for an unknown player, before a first track, or when track and mode are what
    // the model has already. Repeated reports of the same state thus cause no change, and the
    // elapsed time alone is no reason for one.
    if (!player || state.track < 0 || (player->index == state.track && player->mode == mode)) return;
    // Track, mode and time are set in a single change, so that nobody sees the new track with the
    // old mode.
    players_.changePlayer(slimPlayerId_, [&](FakePlayer& changed) {
        changed.index = state.track;
        changed.mode = mode;
        changed.time = state.elapsed;
    });
}

// --- Life cycle

bool FakeMusicServer::start(uint16_t port) {
    // A running server is left alone, whatever port is asked for, and the call still counts as a
    // success.
    if (isRunning()) return true;
    // Non-blocking, because the accept loop goes on until there is nothing left to accept and must
    // then return.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A restarted server takes its old port back while the old connections linger.
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    if (inet_pton(AF_INET, host_.c_str(), &address.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // Logged before the socket is closed, as closing may change errno.
        HVLog("FakeMusicServer: cannot listen on %s:%u: %s", host_.c_str(), unsigned(port), strerror(errno));
        ::close(fd);
        return false;
    }
    // Read back from the socket: with port 0 the system picks one, and this is how the tests learn
    // it.
    port_ = ntohs(address.sin_port);
    // Cleared before the thread starts, or a server started a second time would leave its loop at
    // once.
    stopping_ = false;
    std::promise<void> ready;
    // The promise lives on this stack, which the thread may use because start() waits for it.
    // After the wait the loop is known, so the next call is posted to it.
    auto started = ready.get_future();
    thread_ = std::thread([this, fd, &ready] { serve(fd, ready); });
    started.wait();
    return true;
}

void FakeMusicServer::stop() {
    // A server that is not running needs nothing, so stopping twice is fine.
    if (!thread_.joinable()) return;
    // A hung server thread would not get to the task that ends it, and the join would wait for
    // good.
    recover();
    {
        // Posted under the lock: the server thread lets go of loop_ under it
        // before its loop goes, so a loop seen here still exists.
        std::lock_guard lock(mutex_);
        if (loop_) loop_->post([this] { stopping_ = true; });
    }
    // Joined without the lock, since the server's thread needs it to close its connections on the
    // way out.
    thread_.join();
}

bool FakeMusicServer::restart() {
    // The port in use, not the one first asked for. A server started with port 0 therefore comes
    // back at the same address, and clients can reconnect.
    uint16_t port = port_;
    stop();
    return start(port);
}

// Tells whether the thread has been started and not yet joined, so it holds from start() to
// stop().
bool FakeMusicServer::isRunning() const { return thread_.joinable(); }

// Keeps its value after a stop, which is what restart() and the tests of lost servers rely on.
uint16_t FakeMusicServer::port() const { return port_; }

std::string FakeMusicServer::baseURL() const { return "http://" + host_ + ":" + std::to_string(port_) + "/"; }

void FakeMusicServer::handsPlayersTo(std::vector<FakeMusicServer*> servers) {
    // Replaces the earlier list. The servers are not owned and have to outlive the handing over.
    std::lock_guard lock(mutex_);
    handedTo_ = std::move(servers);
}

// On the server's thread.
void FakeMusicServer::handOn(const FakePlayer& player, const std::string& host) {
    std::lock_guard lock(mutex_);
    // A player connected over SlimProto is told the new host and moves by itself. The others exist
    // in the model alone and are copied to the server that has this host.
    if (slim_ && slim_->hasClient() && !slim_->helos().empty() && slim_->helos().back().mac == player.id) {
        slim_->sendServ(host);
        return;
    }
    // Compared by host text, not by port. If no server in the list has the host, nothing happens.
    for (FakeMusicServer* other : handedTo_) {
        // Queued, so that two servers handing players to each other never wait for each other.
        if (other->host() == host) other->runOnServerLater([other, player] { other->players_.addPlayer(player); });
    }
}

// Returns the port listened on, or 0 when the server is stopped. In that case the listener would
// be made on the caller's thread, whose loop is not the server's.
uint16_t FakeMusicServer::listenForWakeOnLan(uint16_t port) {
    if (!isRunning()) return 0;
    uint16_t heard = 0;
    runOnServer([&] {
        wakeListener_ = std::make_unique<FakeWakeListener>(host_, port);
        // Read from the listener, since the port asked for may be 0.
        heard = wakeListener_->port();
    });
    return heard;
}

std::vector<std::string> FakeMusicServer::wakeOnLanMACs() {
    std::vector<std::string> woken;
    // Copied on the server's thread, where the listener receives. The list is empty if nobody
    // asked to listen.
    runOnServer([&] {
        if (wakeListener_) woken = wakeListener_->wokenMACs();
    });
    return woken;
}

uint16_t FakeMusicServer::answerDiscovery(uint16_t port, const std::string& name) {
    // The announcement contains the HTTP port, which is settled only once the server runs.
    if (!isRunning()) return 0;
    uint16_t answering = 0;
    runOnServer([&] {
        // The announcement is filled in before the responder starts, so that the first request
        // already gets the full answer.
        discovery_ = std::make_unique<FakeDiscoveryResponder>();
        discovery_->announcement().address = host_;
        discovery_->announcement().name = name;
        discovery_->announcement().httpPort = std::to_string(port_);
        // If the port cannot be had, the responder is dropped again and 0 is returned, so
        // discoveryRequests() does not count on a dead one.
        if (discovery_->start(port, host_)) answering = uint16_t(discovery_->port());
        else discovery_.reset();
    });
    return answering;
}

size_t FakeMusicServer::discoveryRequests() {
    size_t heard = 0;
    runOnServer([&] {
        // Without a responder the result stays 0. Otherwise a datagram counts when a reply could
        // be made for it, whatever the reply would say.
        if (!discovery_) return;
        // Other datagrams to the port (a magic packet waking a server) are no requests.
        heard = size_t(std::count_if(discovery_->requests().begin(), discovery_->requests().end(), [](const auto& request) {
            return !FakeDiscoveryResponder::replyTo(request.bytes, {}).empty();
        }));
    });
    return heard;
}

// The server's thread from beginning to end: make itself known, run the loop, close down. Watches
// and connections are made and closed here, so they belong to this thread's loop.
void FakeMusicServer::serve(int listenFd, std::promise<void>& ready) {
    RunLoop& loop = RunLoop::current();
    {
        std::lock_guard lock(mutex_);
        // Loop and thread id are published together under the lock, and before start() returns.
        // runOnServer() needs both: the one to post to, the other to notice that it is already
        // there.
        loop_ = &loop;
        serverThread_ = std::this_thread::get_id();
        // With -1 kept for "no clock", the CPU time is reported as 0 instead of failing.
        if (pthread_getcpuclockid(pthread_self(), &cpuClock_) != 0) cpuClock_ = -1;
        listenFd_ = listenFd;
        listenWatch_ = std::make_unique<FdWatch>(listenFd, POLLIN, [this](short) { acceptConnections(); });
    }
    ready.set_value();
    // Paced writes wait in real time: a test's manual clock must not hold them.
    while (!stopping_) {
        // Without a paused write the loop sleeps until something happens. With one due in 0.02
        // seconds it waits no longer than that, and a moment already past counts as 0.
        TimeInterval wait = std::numeric_limits<TimeInterval>::infinity();
        if (auto resume = nextResume()) {
            auto left = std::chrono::duration<double>(*resume - std::chrono::steady_clock::now()).count();
            wait = std::max(left, 0.0);
        }
        // Runs without the lock, so tests can read the records while the server sleeps.
        loop.runOnce(wait);
        std::lock_guard lock(mutex_);
        auto now = std::chrono::steady_clock::now();
        // A copy, because resuming may close a connection, which takes it out of the original map.
        // The copy also keeps the connection alive until its turn is over.
        auto connections = connections_;
        for (auto& entry : connections) entry.second->resumeIfDue(now);
    }
    {
        std::lock_guard lock(mutex_);
        // Closed while the loop still exists, then loop_ is cleared under the same lock. From then
        // on calls run directly on the caller's thread.
        closeEverything();
        loop_ = nullptr;
    }
    // After loop_ is cleared nothing new is posted, so this leaves the loop empty.
    loop.discardPending();
}

void FakeMusicServer::acceptConnections() {
    // Held for the whole round, so a test sees a new connection counted and listed at the same
    // time.
    std::lock_guard lock(mutex_);
    // One wake-up may stand for several waiting connections, so they are taken until accept
    // reports none.
    for (;;) {
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        // Each piece of a split write must leave at once.
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Connections are numbered from 1 by the count of accepted ones. The number is the key of
        // the map and is not given out again after a restart.
        auto connection = std::make_shared<FakeHttpConnection>(
            fd, ++accepted_,
            [this](FakeHttpConnection& from, FakeHttpRequest& request) { handleRequest(from, request); },
            [this](FakeHttpConnection& closed) { connectionClosed(closed); });
        // Entered before it is opened: a request may be handled from then on, and connectionFor()
        // has to find its connection.
        connections_[connection->serial()] = connection;
        connection->open();
    }
    notifyWaiter();
}

// Runs on the server's thread with the lock held. What a test has set up (scripts, files,
// authentication) and the records stay, so a restarted server behaves as before.
void FakeMusicServer::closeEverything() {
    // The watch goes before its socket is closed, as the number of a closed socket may be given to
    // another one.
    listenWatch_.reset();
    wakeListener_.reset();
    discovery_.reset();
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    // Closing calls connectionClosed(), which removes the entry from the map, so the loop walks
    // over a copy.
    auto connections = connections_;
    for (auto& entry : connections) entry.second->close();
    connections_.clear();
    held_.clear();
    // A restarted server knows none of the old sessions, which makes its clients shake hands
    // again.
    cometd_.forgetAll();
    players_.serverStopped();
    searchKept_ = false;
}

void FakeMusicServer::connectionClosed(FakeHttpConnection& connection) {
    std::lock_guard lock(mutex_);
    cometd_.connectionClosed(connection);
    // Held entries are matched while the map still owns the connection. Erasing it first could
    // leave the weak references with nothing to compare.
    std::erase_if(held_, [&](const auto& entry) { return entry.first.lock().get() == &connection; });
    connections_.erase(connection.serial());
    notifyWaiter();
}

// Turns the plain reference that handlers get into shared ownership. The result is null once the
// connection has been removed from the map.
std::shared_ptr<FakeHttpConnection> FakeMusicServer::connectionFor(const FakeHttpConnection& connection) const {
    auto found = connections_.find(connection.serial());
    return found == connections_.end() ? nullptr : found->second;
}

// The earliest moment at which a paused write goes on, or none. The serving loop sleeps no longer
// than until then.
std::optional<FakeHttpConnection::RealTime> FakeMusicServer::nextResume() const {
    std::lock_guard lock(mutex_);
    std::optional<FakeHttpConnection::RealTime> earliest;
    for (const auto& entry : connections_) {
        auto resume = entry.second->nextResume();
        if (resume && (!earliest || *resume < *earliest)) earliest = resume;
    }
    return earliest;
}

// Runs fn under the lock and returns when it is done, which is why callers may capture their
// locals by reference. Do not call it from another thread while holding the lock: the posted task
// would wait for the lock and the caller for the task.
void FakeMusicServer::runOnServer(const std::function<void()>& fn) {
    RunLoop* loop;
    {
        std::lock_guard lock(mutex_);
        loop = loop_;
        // Without a loop nobody else would run fn, and on the server's thread posting and then
        // waiting would block the very thread that has to do the work.
        if (!loop || std::this_thread::get_id() == serverThread_) {
            fn();
            return;
        }
    }
    std::promise<void> done;
    auto finished = done.get_future();
    loop->post([&] {
        {
            std::lock_guard lock(mutex_);
            fn();
        }
        // Signalled after the inner lock is released, so the waiting caller does not run straight
        // into it.
        done.set_value();
    });
    finished.wait();
}

// Does not wait, and queues even when called on the server's thread. That lets a handler do
// something after its own reply, and two servers call each other.
void FakeMusicServer::runOnServerLater(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    // Before the server runs there is no loop to wait for: what is posted
    // then runs at once (a lost flush would hold back every later push).
    if (!loop_) {
        fn();
        return;
    }
    // Posted with the outer lock held, so the loop cannot go away in between. fn is moved in, as
    // it runs after this call has returned.
    loop_->post([this, fn = std::move(fn)] {
        std::lock_guard inner(mutex_);
        fn();
    });
}

void FakeMusicServer::notifyWaiter() {
    // Wakes the test's run loop, so that its condition is looked at now.
    if (waiter_) waiter_->post([] {});
}

// --- Requests

void FakeMusicServer::handleRequest(FakeHttpConnection& connection, FakeHttpRequest& request) {
    // The order of the steps is the rule here: record first, then authentication, then the faults
    // and replies a test has set up, and the regular endpoints last. A test can thus override a
    // path and still find the request on record.
    std::lock_guard lock(mutex_);
    // Parsed once for all handlers. A body that is no JSON leaves an empty value, which the
    // endpoints below check for.
    if (!request.body.empty()) request.json = JSONValue(request.body);
    // The record is a copy of its own, because a router gets the request itself and may change it.
    requests_.push_back(deepCopy(request));
    // Unlike the records, this count is not reset by clearRecords().
    ++received_;
    if (request.path == "/cometd") recordBayeux(request);
    notifyWaiter();

    if (auth_) {
        bool refused = !authorized(request);
        // Accepted attempts are kept as well, so a test can check that a client sends its
        // credentials and not just that it was refused.
        authentications_.push_back({request.path, request.header("Authorization"), refused});
        if (refused) {
            write(connection, FakeHttpResponses::unauthorized(auth_->realm, Clock::shared().date()));
            // The connection closes after the refusal, so the client has to come back on a new
            // one.
            connection.closeWhenFlushed();
            return;
        }
    }
    if (longReplies_.answer(connection, request)) return;
    // A router that returns true has taken care of the request; with false the regular handling
    // goes on.
    if (router_ && router_(connection, request)) return;
    if (holds(request) && holdsLeft_ > 0) {
        // Held before it is performed: a held command has no effect yet. The number of holds runs
        // down, and when it is used up later requests pass.
        --holdsLeft_;
        held_.emplace_back(connectionFor(connection), deepCopy(request));
        return;
    }
    auto raw = rawResponses_.find(request.path);
    if (raw != rawResponses_.end()) {
        // Sent exactly as given, for any method, and ahead of the built-in endpoints. The
        // connection is closed afterwards, so the text needs no valid length.
        write(connection, raw->second);
        return connection.closeWhenFlushed();
    }
    if (request.path == "/jsonrpc.js") return handleJsonRpc(connection, request);
    if (request.path == "/cometd") return handleCometd(connection, request);
    auto file = files_.find(request.path);
    // Files answer GET alone. Another method goes on to the library and, if that has nothing, to
    // "not found".
    if (request.method == "GET" && file != files_.end()) {
        write(connection, FakeHttpResponses::file(file->second.first, file->second.second, Clock::shared().date()));
        return;
    }
    // Asked after the files, so a test can put a picture of its own in the place of the library's.
    if (auto image = library_.answerHttp(request)) {
        write(connection, image->bytes);
        if (image->close) connection.closeWhenFlushed();
        return;
    }
    write(connection, FakeHttpResponses::notFound(Clock::shared().date()));
    connection.closeWhenFlushed();
}

// To be called with authentication switched on, as auth_ is read unchecked.
bool FakeMusicServer::authorized(const FakeHttpRequest& request) const {
    std::string value = request.header("Authorization");
    // The scheme is matched in any case. The size check comes first, so that cutting off its six
    // characters, space included, is valid.
    if (value.size() < 6 || strncasecmp(value.c_str(), "Basic ", 6) != 0) return false;
    auto decoded = Crypto::base64Decode(value.substr(6));
    // The decoded text must equal user, colon and password as a whole: user "a" with password "b"
    // is "a:b".
    return decoded && std::string(decoded->begin(), decoded->end()) == auth_->user + ":" + auth_->password;
}

void FakeMusicServer::recordBayeux(const FakeHttpRequest& request) {
    // A body may be a list of messages or a single one. Items that are no dictionaries are left
    // out, and a body that could not be parsed records nothing.
    if (request.json.isArray()) {
        for (const Value& message : request.json.items())
            if (message.isDictionary()) messages_.push_back(bayeuxRecord(request.connection, message));
    } else if (request.json.isDictionary()) {
        messages_.push_back(bayeuxRecord(request.connection, request.json));
    }
}

// The server closes the connection without a byte for everything it cannot
// dispatch, and says nothing at all when its JSON parser dies on the body.
void FakeMusicServer::handleJsonRpc(FakeHttpConnection& connection, const FakeHttpRequest& request) {
    if (request.method != "POST" || request.body.empty()) return connection.close();
    const Value& call = request.json;
    // The body was there but is no JSON: nothing is sent and the connection stays open, so the
    // client runs into its own timeout.
    if (!call) return;
    Value params = call["params"];
    // Expects "slim.request" with [player, [words...]] as its parameters. Checked here, so the
    // code below can take both apart without further questions.
    if (!call.isDictionary() || call["method"].stringValue() != "slim.request" || !params.isArray() ||
        !params.objectAtIndex(1).isArray())
        return connection.close();

    Value player = params.objectAtIndex(0);
    FakeCommand command;
    // A player that is null or of another type becomes the empty id, which stands for a command to
    // the server itself.
    command.playerId = player.isString() || player.isNumber() ? player.stringValue() : std::string();
    command.words = params.objectAtIndex(1);
    FakeReply answer = commands_.receive(command);
    // Silence and refusal differ for the client: here the connection stays open without a reply,
    // in the next line it is closed.
    if (answer.kind() == FakeReply::Kind::NoAnswer) return;
    if (answer.kind() == FakeReply::Kind::NotDispatchable) return connection.close();

    // The request's id, method and parameters are sent back with the result, so the client can
    // match the reply with its call.
    Value reply = Value::dictionary();
    reply.setObject(call["id"], "id");
    reply.setObject("slim.request", "method");
    reply.setObject(params, "params");
    reply.setObject(answer.value(), "result");
    auto body = JSONRepresentation(reply);
    // A result that cannot be written as JSON is treated like a command that cannot be dispatched.
    if (!body) return connection.close();
    write(connection, FakeHttpResponses::jsonRpc(*body));
    if (wantsClose(request)) connection.closeWhenFlushed();
}

void FakeMusicServer::handleCometd(FakeHttpConnection& connection, const FakeHttpRequest& request) {
    if (request.method != "POST") return connection.close();
    if (!request.json) return;
    FakeCometdService::Outcome outcome = cometd_.handleBatch(request.json);
    // Messages that piled up for a long-polling client travel in the same response, behind the
    // replies.
    if (!outcome.longPollClientId.empty())
        for (const Value& message : cometd_.takeWaiting(outcome.longPollClientId)) outcome.replies.addObject(message);
    auto body = JSONRepresentation(outcome.replies);
    if (body && !outcome.streamClientId.empty()) {
        // Taken before writing: a planned fault may close the connection during the write, which
        // removes it from the map and could otherwise destroy it.
        std::shared_ptr<FakeHttpConnection> stream = connectionFor(connection);
        // Armed before the first byte goes out, so the faults cover the header and the first chunk
        // too.
        armStreamFaults(connection);
        write(connection, FakeHttpResponses::cometdStreamHeader() + FakeHttpResponses::chunk(*body));
        // Attached after its header is written, so that no push can get in front of it. A
        // connection closed by a fault is not attached.
        if (stream && !stream->isClosed()) cometd_.attachStream(outcome.streamClientId, stream);
    } else if (body && outcome.replies.count() > 0) {
        write(connection, FakeHttpResponses::cometd(*body, outcome.closing));
        if (outcome.closing || wantsClose(request)) connection.closeWhenFlushed();
    }
    // Delivered last, so a client sees its subscription or request confirmed before the data
    // arrives.
    for (const auto& [clientId, message] : outcome.pushes) cometd_.deliver(clientId, message);
}

// --- Held exchanges

bool FakeMusicServer::holds(const FakeHttpRequest& request) const {
    if (!holdMatcher_ || request.path != "/cometd") return false;
    // A single message is wrapped into a list, so both forms of a body go through the same loop.
    Value messages = request.json.isDictionary() ? Value::array({request.json}) : request.json;
    for (const Value& message : messages.items()) {
        Value asked = message["data"]["request"];
        // Handshakes, connects and subscriptions are not held back, only requests whose words are
        // a list. One match is enough to hold the whole body with the messages beside it.
        if (message["channel"].stringValue() != "/slim/request" || !asked.objectAtIndex(1).isArray()) continue;
        if (holdMatcher_(FakeCommand{asked.objectAtIndex(0).stringValue(), asked.objectAtIndex(1), {}})) return true;
    }
    return false;
}

void FakeMusicServer::holdCommands(const std::vector<std::string>& prefix, size_t times) {
    // Replaces an earlier rule. The number counts held requests, not commands: two matching
    // commands in one body use up one. Requests already held stay held.
    runOnServer([&] {
        holdMatcher_ = prefixMatcher(prefix);
        holdsLeft_ = times;
    });
}

size_t FakeMusicServer::heldCount() const {
    std::lock_guard lock(mutex_);
    return held_.size();
}

bool FakeMusicServer::endHeld(Held which, const HeldEnd& end) {
    bool ended = false;
    // The connection is closed or answered by the caller's function, so this has to happen on the
    // server's thread.
    runOnServer([&] {
        std::lock_guard lock(mutex_);
        // Entries whose connection has gone are dropped on the way, until one is ended or none is
        // left; then the result is false.
        while (!held_.empty() && !ended) {
            auto entry = which == Held::Oldest ? held_.begin() : std::prev(held_.end());
            std::shared_ptr<FakeHttpConnection> connection = entry->first.lock();
            // Taken out of the list before it is ended. Ending may close the connection, and
            // connectionClosed() erases from the same list, which would leave the iterator
            // invalid.
            FakeHttpRequest request = std::move(entry->second);
            held_.erase(entry);
            if (!connection || connection->isClosed()) continue;
            end(*connection, request);
            ended = true;
        }
    });
    return ended;
}

bool FakeMusicServer::releaseHeld(Held which) {
    // The request is performed now, as if it had just arrived, but it is not recorded a second
    // time.
    return endHeld(which, [this](FakeHttpConnection& connection, const FakeHttpRequest& request) {
        handleCometd(connection, request);
    });
}

bool FakeMusicServer::dropHeld(Held which) {
    // The command is not performed: the client loses its connection and the server has done
    // nothing.
    return endHeld(which, [](FakeHttpConnection& connection, const FakeHttpRequest&) { connection.close(); });
}

bool FakeMusicServer::performHeldSilently(Held which) {
    // The opposite of dropping: the server acts on the command, but replies and pushes are thrown
    // away. The client cannot tell this from a request that got lost, and the connection stays
    // open.
    return endHeld(which,
                   [this](FakeHttpConnection&, const FakeHttpRequest& request) { cometd_.handleBatch(request.json); });
}

void FakeMusicServer::write(FakeHttpConnection& connection, std::string_view bytes) {
    // The planned split is used up by the next write, whichever connection that is, so later
    // writes go out whole.
    if (nextWriteSplit_) {
        connection.splitAt(*nextWriteSplit_, splitPause_);
        nextWriteSplit_.reset();
    }
    connection.write(bytes);
}

void FakeMusicServer::armStreamFaults(FakeHttpConnection& connection) {
    // Faults planned while no stream was open wait here for the next one. Each is cleared as it is
    // handed over, so a reconnected stream is not hit again.
    if (nextStreamSplit_) {
        connection.splitAt(*nextStreamSplit_, splitPause_);
        nextStreamSplit_.reset();
    }
    if (nextStreamCloseAfter_) {
        connection.closeAfter(*nextStreamCloseAfter_);
        nextStreamCloseAfter_.reset();
    }
}

// --- Records

std::vector<FakeHttpRequest> FakeMusicServer::requestsFor(const std::string& path) const {
    std::vector<FakeHttpRequest> found;
    // Walks over copies that requests() made, so moving them out does not touch the records.
    for (FakeHttpRequest& request : requests())
        if (request.path == path) found.push_back(std::move(request));
    return found;
}

std::vector<FakeHttpRequest> FakeMusicServer::requests() const {
    std::lock_guard lock(mutex_);
    std::vector<FakeHttpRequest> copies;
    // Copied deeply under the lock, so the test can use them while the server goes on recording.
    for (const auto& request : requests_) copies.push_back(deepCopy(request));
    return copies;
}

std::vector<FakeBayeuxMessage> FakeMusicServer::cometdMessages() const {
    std::lock_guard lock(mutex_);
    std::vector<FakeBayeuxMessage> copies;
    for (const auto& record : messages_) copies.push_back(bayeuxRecord(record.connection, record.message));
    return copies;
}

std::vector<std::string> FakeMusicServer::commandTextsFor(const std::string& playerId) const {
    // Lists the commands that came over CometD, JSON-RPC ones not among them, in the order of
    // their message ids. Over several connections the order of arrival can differ from that in
    // which the client numbered them.
    std::vector<std::pair<int, std::string>> found;
    for (const FakeBayeuxMessage& bayeux : cometdMessages()) {
        if (bayeux.channel != "/slim/request") continue;
        Value request = bayeux.message["data"]["request"];
        if (request.objectAtIndex(0).stringValue() != playerId) continue;
        std::string words;
        // Words are joined by single spaces, numbers as text: ["status", "-", 1] gives "status -
        // 1".
        for (const Value& word : request.objectAtIndex(1).items())
            words += (words.empty() ? "" : " ") + word.stringValue();
        found.emplace_back(bayeux.message["id"].intValue(), words);
    }
    // Sorted by the id as a number, so 9 comes before 10. Commands with the same id are ordered by
    // their text.
    std::sort(found.begin(), found.end());
    std::vector<std::string> texts;
    for (const auto& entry : found) texts.push_back(entry.second);
    return texts;
}

// Under the server's lock: a request woken for is on record once its handling ends.
std::vector<FakeCommand> FakeMusicServer::commands() const {
    // The request handler notifies a waiting test before it has dispatched the command. The lock
    // makes the reader wait until the handler is through.
    std::lock_guard lock(mutex_);
    return commands_.received();
}

std::vector<Value> FakeMusicServer::commandWordsFor(const std::string& playerId) const {
    // In order of arrival and from both protocols, in contrast to commandTextsFor().
    std::vector<Value> words;
    for (const FakeCommand& command : commands())
        if (command.playerId == playerId) words.push_back(command.words);
    return words;
}

// The words must be equal as a whole, with the same types and order; a prefix is not enough.
bool FakeMusicServer::received(const std::string& playerId, const Value& words) const {
    for (const FakeCommand& command : commands())
        if (command.playerId == playerId && command.words == words) return true;
    return false;
}

void FakeMusicServer::clearRecords() {
    // Lets a test wait for something new, since the waiting functions also look at what is already
    // on record. The counters of connections and requests run on.
    std::lock_guard lock(mutex_);
    requests_.clear();
    messages_.clear();
    authentications_.clear();
    commands_.clearReceived();
}

int FakeMusicServer::acceptedConnections() const {
    std::lock_guard lock(mutex_);
    return accepted_;
}

int FakeMusicServer::receivedRequests() const {
    std::lock_guard lock(mutex_);
    return received_;
}

int FakeMusicServer::openConnections() const {
    std::lock_guard lock(mutex_);
    return int(connections_.size());
}

double FakeMusicServer::threadCpuSeconds() const {
    std::lock_guard lock(mutex_);
    timespec used{};
    // The clock belongs to the server's thread, so it is read only while loop_ shows that the
    // thread is still serving. Otherwise the result is 0.
    if (!loop_ || cpuClock_ == -1 || clock_gettime(cpuClock_, &used) != 0) return 0;
    // Whole seconds and nanoseconds are added up: 1 s and 500,000,000 ns give 1.5.
    return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
}

// --- Waiting

bool FakeMusicServer::waitFor(const std::function<bool()>& condition, TimeInterval timeout) {
    // The caller's own loop runs meanwhile, so a client under test on the same thread goes on
    // working. The condition is called there without the lock, and may use the locking functions
    // of this class.
    RunLoop& loop = RunLoop::current();
    {
        std::lock_guard lock(mutex_);
        // From here on the server wakes this loop when a connection or request comes in. There is
        // room for one waiting loop.
        waiter_ = &loop;
    }
    bool holds = loop.runUntil(condition, timeout);
    std::lock_guard lock(mutex_);
    // Cleared under the lock before returning, so that the server does not post to a loop that has
    // gone.
    waiter_ = nullptr;
    return holds;
}

bool FakeMusicServer::waitUntilAllClosed(TimeInterval timeout) {
    return waitFor(
        [this] {
            bool closed = false;
            // Asked on the server's thread, so a request that is being handled is finished first.
            runOnServer([&] {
                pollfd listening{listenFd_, POLLIN, 0};
                // A client's connection can be set up by the system before the server has accepted
                // it. The listening socket is therefore polled, without waiting, or such a
                // connection would be missed.
                bool connectionsWaiting = listenFd_ >= 0 && ::poll(&listening, 1, 0) == 1;
                closed = connections_.empty() && !connectionsWaiting;
            });
            return closed;
        },
        timeout);
}

bool FakeMusicServer::waitForRequest(const std::function<bool(const FakeHttpRequest&)>& matches, TimeInterval timeout) {
    return waitFor(
        [&] {
            // Looks through everything on record, so a request that came before the call is found
            // as well.
            for (const auto& request : requests())
                if (matches(request)) return true;
            return false;
        },
        timeout);
}

bool FakeMusicServer::waitForCometdMessage(const std::function<bool(const FakeBayeuxMessage&)>& matches,
                                           TimeInterval timeout) {
    return waitFor(
        [&] {
            // The same over the CometD messages: an earlier match ends the wait at once.
            for (const auto& message : cometdMessages())
                if (matches(message)) return true;
            return false;
        },
        timeout);
}

bool FakeMusicServer::waitForChannel(const std::string& channel, TimeInterval timeout) {
    return waitForCometdMessage([&](const FakeBayeuxMessage& message) { return message.channel == channel; }, timeout);
}

bool FakeMusicServer::waitForCommand(const std::string& playerId, const Value& words, TimeInterval timeout) {
    return waitFor([&] { return received(playerId, words); }, timeout);
}

bool FakeMusicServer::waitForStream(const std::string& clientId, TimeInterval timeout) {
    // The stream is attached only after its first response was written, so a push sent after this
    // wait has somewhere to go.
    return waitFor([&] { return hasStream(clientId); }, timeout);
}

// --- Commands

void FakeMusicServer::scriptCommand(const std::vector<std::string>& prefix, const Value& result) {
    // Copied at once, so later changes by the test do not reach the script. Each matching command
    // gets this same value.
    Value value = result.deepCopy();
    scriptCommand(prefixMatcher(prefix), [value](const FakeCommand&) { return FakeReply::result(value); });
}

void FakeMusicServer::scriptCommand(const std::vector<std::string>& prefix, FakeCommandHandler handler) {
    scriptCommand(prefixMatcher(prefix), std::move(handler));
}

void FakeMusicServer::scriptCommandForPlayer(const std::string& playerId, const std::vector<std::string>& prefix,
                                             const Value& result) {
    // The player's id is checked in addition to the words, so the other players still get the
    // general answer.
    Value value = result.deepCopy();
    scriptCommand([playerId, matches = prefixMatcher(prefix)](
                      const FakeCommand& command) { return command.playerId == playerId && matches(command); },
                  [value](const FakeCommand&) { return FakeReply::result(value); });
}

void FakeMusicServer::scriptCommand(FakeCommandMatcher matches, FakeCommandHandler handler) {
    runOnServer([&] {
        // The matcher is copied because the push below uses it again, while the handler is no
        // longer needed here. It is added first, so the subscribers are sent the new answer.
        commands_.add(matches, std::move(handler));
        // Changed state reaches every subscriber of it, as on the real server.
        cometd_.push([&](const FakeSubscription& subscription) {
            return matches(FakeCommand{subscription.playerId, subscription.words, subscription.clientId});
        });
    });
}

void FakeMusicServer::clearScriptedCommands() {
    // Unlike adding a script, this asks for no push; subscribers learn of the old state at the
    // next one.
    runOnServer([&] { commands_.clear(); });
}

// --- CometD clients

std::vector<std::string> FakeMusicServer::clientIds() const {
    std::lock_guard lock(mutex_);
    return cometd_.clientIds();
}

std::string FakeMusicServer::lastClientId() const {
    std::lock_guard lock(mutex_);
    return cometd_.resolve("");
}

bool FakeMusicServer::hasStream(const std::string& clientId) const {
    std::lock_guard lock(mutex_);
    auto stream = cometd_.stream(clientId);
    // A stream that has been closed but is still known counts as none.
    return stream && !stream->isClosed();
}

std::vector<FakeSubscription> FakeMusicServer::subscriptions() const {
    std::lock_guard lock(mutex_);
    std::vector<FakeSubscription> copies = cometd_.subscriptions();
    for (auto& subscription : copies) {
        // Words and id would otherwise share their contents with the live subscription on the
        // server's thread.
        subscription.words = subscription.words.deepCopy();
        subscription.id = subscription.id.deepCopy();
    }
    return copies;
}

void FakeMusicServer::forgetClients() {
    runOnServer([&] { cometd_.forgetAll(); });
}

int FakeMusicServer::push(const std::vector<std::string>& commandPrefix) {
    int pushed = 0;
    runOnServer([&] {
        // Each subscription is looked at as the command it repeats, and pushed if its first words
        // are the given ones. The result is the number of pushes.
        pushed = cometd_.push([&](const FakeSubscription& subscription) {
            return FakeCommand{subscription.playerId, subscription.words, subscription.clientId}.startsWith(
                commandPrefix);
        });
    });
    return pushed;
}

bool FakeMusicServer::pushToClient(const Value& message, const std::string& clientId) {
    // Copied on the caller's thread, so the server holds nothing that the test may still change.
    Value copy = message.deepCopy();
    bool delivered = false;
    runOnServer([&] { delivered = cometd_.deliver(clientId, copy); });
    return delivered;
}

bool FakeMusicServer::pushRawToClient(std::string_view text, const std::string& clientId) {
    bool delivered = false;
    // The text is delivered unchecked, so that a test can send what is no valid JSON.
    runOnServer([&] { delivered = cometd_.deliverText(clientId, std::string(text)); });
    return delivered;
}

bool FakeMusicServer::sendRawOnStream(std::string_view bytes, const std::string& clientId) {
    bool sent = false;
    runOnServer([&] {
        auto stream = cometd_.stream(clientId);
        if (!stream || stream->isClosed()) return;
        // Goes out without any framing. For a well-formed piece of the stream the caller wraps it
        // with chunk() first; leaving that out makes a broken stream.
        write(*stream, bytes);
        sent = true;
    });
    return sent;
}

void FakeMusicServer::setReconnectAdvice(const std::string& reconnect, int interval) {
    runOnServer([&] { cometd_.setReconnectAdvice(reconnect, interval); });
}

// --- Authentication and files

void FakeMusicServer::requireBasicAuth(const std::string& user, const std::string& password, const std::string& realm) {
    // Holds for all paths from the next request on. Streams that are already open are not
    // affected, as the check is made per request.
    runOnServer([&] { auth_ = BasicAuth{user, password, realm}; });
}

void FakeMusicServer::disableAuth() {
    runOnServer([&] { auth_.reset(); });
}

std::vector<FakeAuthentication> FakeMusicServer::authentications() const {
    std::lock_guard lock(mutex_);
    return authentications_;
}

void FakeMusicServer::serveFile(const std::string& path, const std::string& contentType, std::string bytes) {
    // bytes may be captured by reference and moved, because runOnServer() returns after the move.
    // A second call for the same path replaces the file.
    runOnServer([&] { files_[path] = {contentType, std::move(bytes)}; });
}

void FakeMusicServer::scriptRawResponse(const std::string& path, std::string responseBytes) {
    // The text is the whole response, status line and headers included. It wins over a file served
    // under the same path.
    runOnServer([&] { rawResponses_[path] = std::move(responseBytes); });
}

void FakeMusicServer::clearRawResponses() {
    runOnServer([&] { rawResponses_.clear(); });
}

void FakeMusicServer::setHttpRouter(HttpRouter router) {
    // Replaces an earlier router. It is called with the lock held and on the server's thread, so
    // it should not wait for the test.
    runOnServer([&] { router_ = std::move(router); });
}

void FakeMusicServer::answerWithLongBody(const std::string& path, FakeLongBody body) {
    runOnServer([&] { longReplies_.answerWithLongBody(path, body); });
}

void FakeMusicServer::answerTrickling(const std::string& path) {
    runOnServer([&] { longReplies_.answerTrickling(path); });
}

void FakeMusicServer::holdLongBodiesAfter(uint64_t bytes) {
    runOnServer([&] { longReplies_.holdLongBodiesAfter(bytes); });
}

void FakeMusicServer::releaseLongBodies() {
    runOnServer([&] { longReplies_.release(); });
}

void FakeMusicServer::trickle() {
    runOnServer([&] { longReplies_.trickle(); });
}

std::string FakeMusicServer::httpResponse(int status, const std::string& contentType, const std::string& body) {
    return FakeHttpResponses::plain(status, contentType, body);
}

// --- Faults

void FakeMusicServer::splitNextWritesAt(const std::vector<size_t>& offsets) {
    // Meant for the very next write on whatever connection, so a test should set it right before
    // the exchange it wants to disturb.
    runOnServer([&] { nextWriteSplit_ = offsets; });
}

void FakeMusicServer::splitNextStreamWritesAt(const std::vector<size_t>& offsets, const std::string& clientId) {
    runOnServer([&] {
        auto stream = cometd_.stream(clientId);
        // An open stream gets the split at once. Without one it is kept for the next stream that
        // opens, so that a test can also disturb its first response.
        if (stream && !stream->isClosed()) {
            stream->splitAt(offsets, splitPause_);
        } else {
            nextStreamSplit_ = offsets;
        }
    });
}

void FakeMusicServer::setSplitPause(std::chrono::milliseconds pause) {
    // Read when a split is handed to a connection, so set it before the write or stream it is
    // meant for.
    runOnServer([&] { splitPause_ = pause; });
}

void FakeMusicServer::closeStreamAfter(size_t bytes, const std::string& clientId) {
    runOnServer([&] {
        auto stream = cometd_.stream(clientId);
        // As with the splits, the fault goes to the open stream or waits for the next one.
        if (stream && !stream->isClosed()) {
            stream->closeAfter(bytes);
        } else {
            nextStreamCloseAfter_ = bytes;
        }
    });
}

bool FakeMusicServer::dropStreamingConnection(const std::string& clientId) {
    bool dropped = false;
    runOnServer([&] {
        auto stream = cometd_.stream(clientId);
        // Returns false when there was nothing to drop, so a test does not go on waiting for a
        // reconnect that will not come.
        if (!stream || stream->isClosed()) return;
        stream->close();
        dropped = true;
    });
    return dropped;
}

// Blocks the server's thread inside a task, so connections stay open while nothing is read or
// answered. Until recover() a call that runs on the server waits as well; reading the records
// still works.
void FakeMusicServer::hang() {
    std::promise<void> hanging;
    {
        std::lock_guard lock(mutex_);
        if (!loop_) return;
        std::lock_guard hangLock(hangMutex_);
        // Set before the task is posted, so the task finds the flag up and waits.
        hung_ = true;
        // Not under mutex_: the records stay readable meanwhile.
        loop_->post([this, &hanging] {
            std::unique_lock wait(hangMutex_);
            // Signalled from inside the task, so hang() returns only when the server's thread is
            // really held up. The wait that follows gives up hangMutex_, which lets recover() take
            // it.
            hanging.set_value();
            hangEnds_.wait(wait, [this] { return !hung_; });
        });
    }
    hanging.get_future().wait();
}

void FakeMusicServer::recover() {
    {
        // The flag is changed under the mutex the task waits with, so the wake-up cannot slip in
        // between its check and its sleep. Without a hang this changes nothing, and stop() can
        // call it freely.
        std::lock_guard lock(hangMutex_);
        hung_ = false;
    }
    hangEnds_.notify_all();
}

std::string FakeMusicServer::chunk(std::string_view data) { return FakeHttpResponses::chunk(data); }

}  // namespace hv
