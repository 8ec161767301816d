#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Platform/Foundation/FdWatch.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Value.h"
#include "tests/support/FakeCometdService.h"
#include "tests/support/FakeCommandTable.h"
#include "tests/support/FakeDiscoveryResponder.h"
#include "tests/support/FakeHttpConnection.h"
#include "tests/support/FakeHttpRequestReader.h"
#include "tests/support/FakeLibrary.h"
#include "tests/support/FakeLongReplies.h"
#include "tests/support/FakePlayerModel.h"
#include "tests/support/FakeRescan.h"
#include "tests/support/FakeSlimServer.h"
#include "tests/support/FakeWakeListener.h"
#include "tests/support/Patience.h"

namespace hv {

// One Bayeux message the fake server received, in arrival order.
struct FakeBayeuxMessage {
    int connection = 0;    // serial number of the TCP connection
    std::string channel;   // "" when the message had none
    std::string clientId;  // "" when the message had none
    Value message;         // the whole message
};

// What the authentication made of one request while it was required.
struct FakeAuthentication {
    std::string path;
    std::string authorization;  // the "Authorization" field as sent; "" without
    bool refused = false;       // answered 401
};

// A music server of the family (7.9.1) on loopback (127.0.0.1 unless told another address), in-process, on its own
// thread and run loop, speaking the real wire: JSON-RPC on "/jsonrpc.js",
// CometD batches and one chunked streaming connection per client on
// "/cometd", HTTP Basic authentication on demand, and files on GET. Tests
// script its answers, read what it received, and inject faults.
//
// Every method may be called from the test's thread; calls that touch
// sockets run on the server's thread before they return. Scripted handlers
// run on the server's thread. Values handed in or out are deep copies.
class FakeMusicServer {
public:
    FakeMusicServer();
    ~FakeMusicServer();
    FakeMusicServer(const FakeMusicServer&) = delete;
    FakeMusicServer& operator=(const FakeMusicServer&) = delete;

    // --- Life cycle
    // Listens on the host's port (0: an ephemeral port). False when it cannot.
    bool start(uint16_t port = 0);
    // The loopback address it listens on, 127.0.0.1 unless set before the
    // start: a second server at 127.0.0.2 is another host to its clients.
    void setHost(std::string address) { host_ = std::move(address); }
    const std::string& host() const { return host_; }
    // Kills the server: every connection closed, every CometD client
    // forgotten. Scripts, records and settings stay.
    void stop();
    // stop() and start() on the same port.
    bool restart();
    bool isRunning() const;
    uint16_t port() const;
    std::string baseURL() const;  // "http://HOST:PORT/"

    // --- What the server received
    std::vector<FakeHttpRequest> requests() const;
    // Those for one path (query aside).
    std::vector<FakeHttpRequest> requestsFor(const std::string& path) const;
    std::vector<FakeBayeuxMessage> cometdMessages() const;
    // The words of the player's /slim/request commands, space separated, in
    // the order the client numbered them.
    std::vector<std::string> commandTextsFor(const std::string& playerId) const;
    // Every command received over JSON-RPC and CometD ("/slim/request"),
    // answered or not, in arrival order.
    std::vector<FakeCommand> commands() const;
    // The words of each command received for the player ("" server-wide),
    // as sent (numbers stay numbers), in arrival order.
    std::vector<Value> commandWordsFor(const std::string& playerId) const;
    // Whether a command with exactly these words came for the player.
    bool received(const std::string& playerId, const Value& words) const;
    void clearRecords();
    int acceptedConnections() const;  // since construction
    int receivedRequests() const;     // since construction
    int openConnections() const;
    // CPU seconds the server's thread has used, so a benchmark can leave
    // the server's share out of the client's time.
    double threadCpuSeconds() const;

    // --- Waiting. Each runs the calling thread's run loop (the client's)
    // until the condition holds or `timeout` real seconds passed (patience()
    // unless given), and returns whether it holds. The server's thread goes on by itself.
    bool waitFor(const std::function<bool()>& condition, TimeInterval timeout = patience());
    // Any request recorded since the last clearRecords() that matches.
    bool waitForRequest(const std::function<bool(const FakeHttpRequest&)>& matches,
                        TimeInterval timeout = patience());
    bool waitForCometdMessage(const std::function<bool(const FakeBayeuxMessage&)>& matches,
                              TimeInterval timeout = patience());
    bool waitForChannel(const std::string& channel, TimeInterval timeout = patience());
    // A command with exactly these words for the player.
    bool waitForCommand(const std::string& playerId, const Value& words, TimeInterval timeout = patience());
    // Every connection the client made has been accepted, read to its end
    // and closed: what it sent before closing is on record.
    bool waitUntilAllClosed(TimeInterval timeout = patience());
    // The client ("" the latest one) has a streaming connection.
    bool waitForStream(const std::string& clientId = "", TimeInterval timeout = patience());

    // --- Commands (JSON-RPC and CometD /slim/request and /slim/subscribe).
    // The latest matching script answers; no match: not dispatchable.
    // Commands whose words begin with the prefix (numbers compare as text)
    // answer `result`. Subscriptions it matches get the new result pushed.
    void scriptCommand(const std::vector<std::string>& prefix, const Value& result);
    void scriptCommand(const std::vector<std::string>& prefix, FakeCommandHandler handler);
    // The same for one player only.
    void scriptCommandForPlayer(const std::string& playerId, const std::vector<std::string>& prefix,
                                const Value& result);
    void scriptCommand(FakeCommandMatcher matches, FakeCommandHandler handler);
    void clearScriptedCommands();

    // --- Held exchanges, as a busy server leaves them: a CometD POST
    // carrying a "/slim/request" command whose words begin with the prefix
    // is neither performed nor answered until the test says, so a POST that
    // came later on another connection may be performed first. One whose
    // connection the client closes is let go, unperformed.
    // Only the first `times` of them are held; later ones are answered at once.
    enum class Held { Oldest, Newest };
    void holdCommands(const std::vector<std::string>& prefix, size_t times = SIZE_MAX);
    size_t heldCount() const;
    // Performs and answers that held POST as if it had just come; false
    // when none is held.
    bool releaseHeld(Held which);
    // Closes that held POST's connection, unperformed and unanswered.
    bool dropHeld(Held which);
    // Performs that held POST and never answers it, as a server that hangs
    // once it has taken it; its connection stays open.
    bool performHeldSilently(Held which);

    // Runs the function on the server's thread after what it is doing now,
    // so that a command's reply leaves before what the command makes
    // happen; at once while the server is not running.
    void runOnServerLater(std::function<void()> fn);
    // Runs the function on the server's thread and waits until it has run;
    // at once on that thread or while the server is not running.
    void runOnServer(const std::function<void()>& fn);

    // --- Players. The scripted players and library statistics, answering
    // what no script answers once switched on (FakePlayerModel.h).
    FakePlayerModel& playerModel() { return players_; }

    // A player told ["connect", host] leaves; told the host of one of these
    // servers, it shows up in that one's player list as it was (out of its
    // group), as a player handed from one server to another does. The
    // servers must outlive this one's running. The player connected to the
    // SlimProto side is not handed on: it is sent the hand-over ("serv")
    // with the host's address, as a real server sends it, and goes itself.
    void handsPlayersTo(std::vector<FakeMusicServer*> servers);

    // --- The music library: its queries, menus, covers and faults
    // (FakeLibrary.h), answering what no script answers once switched on.
    // With both on, a player's "playlistcontrol" puts the library's tracks
    // it names into the player's playlist (FakePlayerModel::playlistControl),
    // and "favorites playlist play|add|insert" does the same with the
    // favourites as "cmd:load|add|insert", a plug-in's [<command>,
    // "playlist", play|load|add|insert, "item_id:<id>"] with its audio
    // items (FakePlugin), and "playlist playtracks|loadtracks|addtracks|
    // inserttracks" with the tracks its search words name
    // (FakeLibrary::searchedEntries). The first browse into a global
    // search's hits since the start pushes "Recent Searches" on the
    // player's menu status (FakeMenus::recentSearchesEntries), as a server
    // does when it keeps the first search of its run.
    FakeLibrary& library() { return library_; }

    // --- The library scanner (FakeRescan.h): its commands answer before
    // the library's and the players'; while a scan runs an active player
    // model's server status says "rescan" 1.
    FakeRescan& rescan() { return rescan_; }

    // --- The SlimProto side (FakeSlimServer.h), on the server's host and
    // an ephemeral port of its own (or the one set before its first use),
    // started on first use. Each player that says HELO is listed in the
    // player model under its MAC, as model "squeezeplay" (one listed
    // already stays as it is). Where the SlimProto side plays a playlist
    // (FakeSlimServer::playPlaylist), the player's status follows the track
    // it plays and whether it plays, pushed when either changes; its
    // playlist entries are the test's to give.
    FakeSlimServer& slimProto();
    void setSlimProtoPort(uint16_t port) { slimPort_ = port; }
    // The name players that say HELO are listed under, set before the
    // SlimProto side's first use: "SqueezePlay" unless told another.
    void setSlimPlayerName(std::string name) { slimPlayerName_ = std::move(name); }

    // --- CometD clients. A clientId of "" means the client of the latest handshake.
    std::vector<std::string> clientIds() const;
    std::string lastClientId() const;
    bool hasStream(const std::string& clientId = "") const;
    std::vector<FakeSubscription> subscriptions() const;
    // The server forgets its clients: their next message gets "invalid clientId".
    void forgetClients();
    // Pushes the scripted result of each subscription whose command begins
    // with the prefix (every subscription for {}); returns how many.
    int push(const std::vector<std::string>& commandPrefix = {});
    // A message (or an array of messages) as one chunk on the client's stream;
    // kept until the client has a stream. False for an unknown client.
    bool pushToClient(const Value& message, const std::string& clientId = "");
    // A text framed as one chunk as it stands (need not be JSON).
    bool pushRawToClient(std::string_view text, const std::string& clientId = "");
    // Bytes on the client's stream without any framing. False without a stream.
    bool sendRawOnStream(std::string_view bytes, const std::string& clientId = "");
    // The handshake's advice {"interval", "reconnect", "timeout":60000}.
    void setReconnectAdvice(const std::string& reconnect, int interval);

    // --- Wake-on-LAN: magic packets sent to a UDP port of the host (0: an
    // ephemeral one) are heard while the server runs. Returns the port; 0
    // when it cannot listen or the server is not running.
    uint16_t listenForWakeOnLan(uint16_t port = 0);
    // The MAC each magic packet heard wakes ("02:FC:00:00:00:01"), in order.
    std::vector<std::string> wakeOnLanMACs();

    // --- Discovery: requests sent to a UDP port of the host (0: an ephemeral
    // one) are answered as a real server answers them, with this name and
    // the server's HTTP port, while the server runs. Returns the port; 0
    // when it cannot listen or the server is not running.
    uint16_t answerDiscovery(uint16_t port = 0, const std::string& name = "vm");
    // How many discovery requests it has heard.
    size_t discoveryRequests();

    // --- HTTP Basic authentication of every request, streaming connection
    // included. A request without the credentials is answered 401 with
    // "Connection: close", and its connection closed, as the real server does.
    void requireBasicAuth(const std::string& user, const std::string& password,
                          const std::string& realm = "Logitech Media Server");
    void disableAuth();
    // Each request received while authentication was required, in arrival
    // order (cleared with the other records).
    std::vector<FakeAuthentication> authentications() const;

    // --- GET of a path answers these bytes (other unknown paths: the
    // library's images, else 404).
    void serveFile(const std::string& path, const std::string& contentType, std::string bytes);
    // Every request on the path (any method; after the authentication check)
    // is answered with exactly these bytes, then the connection is closed.
    void scriptRawResponse(const std::string& path, std::string responseBytes);
    void clearRawResponses();
    // Asked first for every request (after the authentication check), on the
    // server's thread: true when it took the request (answered it, or keeps
    // it unanswered on purpose), false to leave it to the server.
    using HttpRouter = std::function<bool(FakeHttpConnection&, const FakeHttpRequest&)>;
    void setHttpRouter(HttpRouter router);
    // --- Replies no client should read to their end (FakeLongReplies.h),
    // on any method, after the authentication check and before the router.
    void answerWithLongBody(const std::string& path, FakeLongBody body);
    void answerTrickling(const std::string& path);
    // Each long body stops after this many bytes of its own until released.
    void holdLongBodiesAfter(uint64_t bytes);
    void releaseLongBodies();
    // One more byte on each trickling reply; returns once it is written.
    void trickle();
    // Body bytes those replies have handed to their connections.
    uint64_t longBodyBytesSent() const { return longReplies_.bodyBytesSent(); }
    // A complete response: status line, Server, Content-Length, Content-Type, body.
    static std::string httpResponse(int status, const std::string& contentType, const std::string& body);

    // --- Faults. Offsets and counts are in bytes.
    // The next response written on any connection is cut at these offsets
    // (from its first byte), with a real pause after each piece.
    void splitNextWritesAt(const std::vector<size_t>& offsets);
    // The same for the next bytes on the client's stream; when it has none,
    // for the next streaming connection opened, from its status line.
    void splitNextStreamWritesAt(const std::vector<size_t>& offsets, const std::string& clientId = "");
    void setSplitPause(std::chrono::milliseconds pause);  // 50 ms unless set
    // The client's stream is closed after `bytes` more bytes; when it has none,
    // the next streaming connection opened, counted from its status line.
    void closeStreamAfter(size_t bytes, const std::string& clientId = "");
    // Closes the client's stream now. False when it has none.
    bool dropStreamingConnection(const std::string& clientId = "");
    // A server program that hangs, its host still up: from now until
    // recover() (or stop()) its thread does nothing, so no connection is
    // read, answered or closed, while the system still accepts connections
    // and acknowledges the bytes sent on them. Meanwhile what runs on the
    // server's thread (runOnServer) waits; the records can still be read.
    void hang();
    void recover();

    // One chunk of a chunked body, framed as the server frames it.
    static std::string chunk(std::string_view data);

private:
    struct BasicAuth {
        std::string user;
        std::string password;
        std::string realm;
    };

    void serve(int listenFd, std::promise<void>& ready);
    void acceptConnections();
    void closeEverything();
    void notifyWaiter();
    std::optional<FakeHttpConnection::RealTime> nextResume() const;

    void handleRequest(FakeHttpConnection& connection, FakeHttpRequest& request);
    void connectionClosed(FakeHttpConnection& connection);
    bool authorized(const FakeHttpRequest& request) const;
    void handleJsonRpc(FakeHttpConnection& connection, const FakeHttpRequest& request);
    FakeReply playSearchedTracks(const FakeCommand& command, const std::string& verb);
    FakeReply playLink(const FakeCommand& command, const std::string& verb);
    void keepSearch(const std::string& playerId);
    void handleCometd(FakeHttpConnection& connection, const FakeHttpRequest& request);
    bool holds(const FakeHttpRequest& request) const;
    // Takes that held exchange out and ends it so; false when none is held
    // on a connection still open.
    using HeldEnd = std::function<void(FakeHttpConnection&, const FakeHttpRequest&)>;
    bool endHeld(Held which, const HeldEnd& end);
    void recordBayeux(const FakeHttpRequest& request);
    void write(FakeHttpConnection& connection, std::string_view bytes);
    void armStreamFaults(FakeHttpConnection& connection);
    std::shared_ptr<FakeHttpConnection> connectionFor(const FakeHttpConnection& connection) const;

    mutable std::recursive_mutex mutex_;
    std::mutex hangMutex_;
    std::condition_variable hangEnds_;
    bool hung_ = false;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    RunLoop* loop_ = nullptr;
    std::thread::id serverThread_;
    clockid_t cpuClock_ = -1;
    RunLoop* waiter_ = nullptr;

    int listenFd_ = -1;
    uint16_t port_ = 0;
    std::string host_ = "127.0.0.1";
    std::unique_ptr<FdWatch> listenWatch_;
    std::unique_ptr<FakeWakeListener> wakeListener_;
    std::unique_ptr<FakeDiscoveryResponder> discovery_;
    std::map<int, std::shared_ptr<FakeHttpConnection>> connections_;
    int accepted_ = 0;
    int received_ = 0;

    FakeCommandTable commands_;
    FakeCometdService cometd_;
    FakePlayerModel players_;
    FakeLibrary library_;
    FakeRescan rescan_;
    // A search was kept since the start: "Recent Searches" is in the home menu.
    bool searchKept_ = false;
    std::vector<FakeHttpRequest> requests_;
    std::vector<FakeBayeuxMessage> messages_;
    std::optional<BasicAuth> auth_;
    std::vector<FakeAuthentication> authentications_;
    std::map<std::string, std::pair<std::string, std::string>> files_;  // path: content type, bytes
    std::map<std::string, std::string> rawResponses_;                   // path: response bytes
    HttpRouter router_;
    FakeCommandMatcher holdMatcher_;
    size_t holdsLeft_ = 0;
    std::vector<std::pair<std::weak_ptr<FakeHttpConnection>, FakeHttpRequest>> held_;  // in arrival order
    FakeLongReplies longReplies_;

    std::optional<std::vector<size_t>> nextWriteSplit_;
    std::optional<std::vector<size_t>> nextStreamSplit_;
    std::optional<size_t> nextStreamCloseAfter_;
    std::chrono::milliseconds splitPause_{50};

    std::unique_ptr<FakeSlimServer> slim_;
    uint16_t slimPort_ = 0;
    std::string slimPlayerName_ = "SqueezePlay";
    // The player that said HELO last; the SlimProto side's thread only.
    std::string slimPlayerId_;
    std::vector<FakeMusicServer*> handedTo_;
    void followSlimPlaylist(const FakeSlimServer::PlaylistState& state);
    void handOn(const FakePlayer& player, const std::string& host);
};

}  // namespace hv
