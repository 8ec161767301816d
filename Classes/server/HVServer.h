#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/server/HVRequestSelectors.h"
#include "Classes/server/ServerAddress.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DelayedCalls.h"
#include "Platform/Foundation/IndexPath.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Net/URL.h"
#include "Platform/Net/URLCredential.h"

namespace hv {

class HVNotificationStream;
class HVPlayer;

// Listener of server events. Registered with HVServer::registerServerNotifier
// under a mask; each method is called with the event's notification.
class ServerAnnounce {
public:
    virtual ~ServerAnnounce() = default;
    virtual void notifyPlayersCheckNumber(const Notification&) {}
    virtual void notifyServerChange(const Notification&) {}
    virtual void notifyServerAdded(const Notification&) {}
    virtual void notifyServerRemoved(const Notification&) {}
    virtual void notifyCacheInvalidated(const Notification&) {}
    virtual void notifyServerNameChanged(const Notification&) {}
    virtual void notifyServerErrorChanged(const Notification&) {}
    virtual void notifyServerStreamConnected(const Notification&) {}
    virtual void notifyFavoritesChanged(const Notification&) {}
    virtual void notifyServerRescanDone(const Notification&) {}
};

// One known music server, and at class level the registry of all known
// servers and the current one. A server is known by its normalised base URL
// ("http://host:port"); it owns its streaming connection, opened as soon as
// it joins the registry, and is the entry point through which every command
// reaches the music server. Main thread only, except the constructor and
// allServers(), which hand their work to the main thread and wait.
class HVServer : public Object, public std::enable_shared_from_this<HVServer> {
public:
    enum Event : unsigned {
        EventPlayersCheckNumber = 0x20,
        EventCurrentServerChanged = 0x100,
        EventServerAdded = 0x200,
        EventServerRemoved = 0x400,
        EventServerInvalidCache = 0x800,
        EventServerNameChanged = 0x1000,
        EventErrorState = 0x2000,
        EventServerStreamConnected = 0x4000,
        // A command that edits the server's favourites has been carried out.
        EventFavoritesChanged = 0x8000,
        // The server's status no longer says it scans its library.
        EventServerRescanDone = 0x10000,
    };
    static constexpr const char* kPlayersCheckNumber = "HovraPlayersCheckNumber";
    static constexpr const char* kCurrentServerChanged = "HovraServersCurrentServerChanged";
    static constexpr const char* kServerAdded = "HovraServersServerAdded";
    static constexpr const char* kServerRemoved = "HovraServersServerRemoved";
    static constexpr const char* kServerInvalidCache = "HovraServersServerInvalidCache";
    static constexpr const char* kServerNameChanged = "HovraServersServerNameChanged";
    static constexpr const char* kErrorState = "HovraServersErrorState";
    static constexpr const char* kServerStreamConnected = "HovraServersServerStreamConnected";
    static constexpr const char* kFavoritesChanged = "HovraServersFavoritesChanged";
    static constexpr const char* kServerRescanDone = "HovraServersServerRescanDone";
    static constexpr int kDefaultPort = 9000;
    static constexpr int kDefaultWOLPort = 3483;

    // ---- creation and registry ----

    // The known server of that URL (its name and configuration refreshed), or
    // a new one that joins the registry and starts connecting. An address
    // (network byte order) its host was found at spares the server a look-up
    // of its own. Any thread.
    static std::shared_ptr<HVServer> initWithURLString(const std::string& urlText, const Value& name = Value(),
                                                       uint32_t address = 0);
    // "http://host:port" (port 9000 when none); a user name and password in
    // the text are left out.
    static std::string normalizeURL(const std::string& text);
    // The user name and password a URL text carries, as a permanent
    // credential; nullopt for none.
    static std::optional<hv::URLCredential> credentialInURL(const std::string& text);
    static std::shared_ptr<HVServer> findServer(const Value& text);
    static std::shared_ptr<HVServer> findServerByName(const Value& text);
    // In registration order. Any thread.
    static std::vector<std::shared_ptr<HVServer>> allServers();
    // The same without a copy. Main thread.
    static const std::vector<std::shared_ptr<HVServer>>& registry();
    static HVServer* currentServer();
    static void setCurrentServer(HVServer* server);
    // The user gave the current server (the program's --server): the
    // automatic choices (a discovered server answering first, the last
    // current server reappearing) never replace it.
    static void setCurrentServerIsGiven(bool given);
    static bool currentServerIsGiven();
    // A server that is not registered and never connects.
    static std::shared_ptr<HVServer> dummyServer(const std::string& urlText);
    bool isDummy() const { return false; }

    ~HVServer() override;
    std::string description() const override;
    bool isEqual(const HVServer& other) const { return urlIdentity() == other.urlIdentity(); }

    // ---- events ----

    // The token removes the target's server-event observations, as
    // unregisterNotifiersForTarget does.
    [[nodiscard]] static Registration registerServerNotifier(ServerAnnounce* target, unsigned mask);
    // Removes the target's server-event observations (and nothing else it observes).
    static void unregisterNotifiersForTarget(ServerAnnounce* target);
    void launchNotifications(unsigned mask);
    static void launchNotifications(unsigned mask, HVServer* oldServer, HVServer* newServer);
    void _launchNotificationsDelayed(const Value& dictionary);

    // ---- identity and configuration ----

    const URL& url() const { return url_; }
    void setUrl(const URL& url) { url_ = url; }
    const URL& baseURL() const { return baseURL_; }
    void setBaseURL(const URL& url) { baseURL_ = url; }
    URL cometURL() const;
    virtual std::string host() const;
    std::string urlIdentity() const;
    std::string language();
    void setLanguage(const std::string& language) { language_ = language; }

    // The reported name, else the configured one, else the host.
    std::string name() const;
    bool hasName() const { return !name_.empty(); }
    const std::string& configuredName() const { return configuredName_; }
    void setName(const std::string& name);
    void setConfiguredName(const std::string& name);
    bool manualServerConfig() const { return manualServerConfig_; }
    void setManualServerConfig(bool manual) { manualServerConfig_ = manual; }

    void loadConfigData();
    void _setConfigData(const Value& record);
    void storeConfigData();
    void _replaceConfigData(const Value& oldRecord, const Value& serverConfigs);
    static void setServerData(const Value& value, const std::string& serverKey, const std::string& key);
    static Value getServerDataForServer(const std::string& serverKey, const std::string& key);
    static Value serversInfo();

    // ---- requests ----

    void requestCMD(const Value& command, HVPlayer* player, const void* target, HVResultSelector action,
                    HVErrorSelector error);
    // The message id, or -1 when the streaming connection is not subscribed.
    int requestCometCMD(const Value& command, HVPlayer* player, const void* target, HVMessageSelector action,
                        HVResultSelector feedback, HVErrorSelector error);
    int requestCometSubscription(const Value& command, const std::string& channel, HVPlayer* player,
                                 const void* target, HVMessageSelector action, HVResultSelector feedback,
                                 HVErrorSelector error);
    int requestCometSubscription(const Value& command, const std::string& channel, HVPlayer* player,
                                 const void* target, HVMessageSelector action, HVErrorSelector error);
    int unsubscribeCometSubscription(const Value& command, const std::string& channel, HVPlayer* player,
                                     const void* target);
    int newRequestID() { return ++lastid_; }
    HVNotificationStream* notificationStream() const { return notificationStream_.get(); }
    const std::string& clientId() const { return clientId_; }
    void setClientId(const std::string& clientId) { clientId_ = clientId; }
    const std::optional<hv::URLCredential>& URLCredential() const { return credential_; }
    void setURLCredential(const std::optional<hv::URLCredential>& credential) { credential_ = credential; }

    // ---- connection control ----

    static void disconnectAllServers(bool cancelPending);
    static void disconnectNonCurrentServers(bool cancelPending);
    // Reopens the closed streams at once and checks the open ones, and the
    // local player's connection (HVNotificationStream::checkConnection).
    static void connectAllServers();

    // ---- server-type hooks (the online service answers differently) ----

    virtual bool hasMyMusic() const { return true; }
    virtual Value menuItemIgnoreList() const;
    virtual int menuItemReplaceHovra(const std::string& itemId) const;
    virtual void updateNodeforHovra(Value& item) const;
    virtual int getHovraMenuItems() const { return 0x9F; }
    virtual bool hasOtherConfigMenu() const { return true; }
    virtual void signParams(Value& params) const;

    // ---- picker row model (HVServer+PickerRows.cpp) ----

    static constexpr int kRowLast = 0x1000;
    static constexpr int kRowHeader = 8;
    static constexpr int kRowPlayer = 2;
    static constexpr int kRowPastEnd = 0x7fffffff;
    static int rowsInSelection(const std::vector<std::shared_ptr<HVServer>>& selection, bool withCurrentServer);
    static int rows();
    static std::optional<IndexPath> indexPath4Row(int row, const std::vector<std::shared_ptr<HVServer>>* selection,
                                                  bool withCurrentServer);
    static std::optional<IndexPath> indexPath4Row(int row);
    static HVServer* server4IndexPath(const std::optional<IndexPath>& path,
                                      const std::vector<std::shared_ptr<HVServer>>& selection, bool withCurrentServer);
    static HVServer* server4IndexPath(const std::optional<IndexPath>& path);
    static HVPlayer* player4IndexPath(const std::optional<IndexPath>& path,
                                      const std::vector<std::shared_ptr<HVServer>>& selection, bool withCurrentServer);
    static HVPlayer* player4IndexPath(const std::optional<IndexPath>& path);
    static int row4IndexPath(const IndexPath& path, const std::vector<std::shared_ptr<HVServer>>& selection,
                             bool withCurrentServer);
    static int row4IndexPath(const IndexPath& path);
    IndexPath indexPath() const;
    IndexPath indexPath4PlayerPos(bool last) const;

    // ---- local player (HVServer+LocalPlayer.cpp) ----

    void _checkAudioStream();
    virtual void initAudioStream();
    static void closeAudioStream(bool stopPlayback);
    static void connectAudio();
    bool useLossless() const { return useLossless_; }

    // ---- address, reachability and wake (HVServer+Network.cpp) ----

    // The server's IPv4 address as dotted text and in network byte order,
    // "" and 0 while unknown. Never waits: a numeric host is its own address,
    // and a name is looked up off the main loop (ServerAddress) when the
    // address is wanted while unknown; what needs it waits with
    // whenAddressLookedUp.
    std::string IP();
    uint32_t ip();
    void setIP(const std::string& text);
    // Known from now on: a look-up under way is dropped, and what waits for
    // it goes on with this address.
    void setIp(uint32_t address);
    // Forgets the address, so the next use looks it up again.
    void clearIP();
    // Calls `then` with the dotted address once it is known, at once when it
    // is; "" when the look-up found none. Nothing is called once the token
    // is gone.
    [[nodiscard]] Registration whenAddressLookedUp(std::function<void(const std::string& IP)> then);
    // The first registered server at that dotted address; nullptr for a
    // non-text, an unparsable text, 0.0.0.0 or no match. Only addresses
    // known by now count.
    static std::shared_ptr<HVServer> findServerByIP(const Value& text);

    // The server's MAC from the ARP table, looked up on each use while
    // unknown (and so while the address is): text in normalizeMAC's form
    // ("" when unknown), and bytes (all 0 when unknown).
    std::string MAC();
    std::array<uint8_t, 6> mac();
    void setMac(const std::array<uint8_t, 6>& bytes);
    // A text that is not a MAC counts as nil, which forgets the MAC.
    void setMAC(const Value& text);
    // The link-layer text form: six lower-case hexadecimal numbers without
    // leading zeros joined by ":" ("0:4:20:12:34:56"); "" for a text that is
    // not six ":"-separated numbers of one or two hexadecimal digits.
    static std::string normalizeMAC(const std::string& text);

    // Whether the host of a URL text (scheme, user, password and port
    // dropped, lower-cased) can be reached. It may wait for a name's look-up:
    // any thread but the main one.
    static bool urlReachable(const std::string& urlText);
    // Whether the server's address can be reached; false while the address
    // is unknown, as for a host that cannot be found. Never waits.
    bool isReachable();
    // The server of that URL (made or found, knowing the address its host
    // was found at), whose manualServerConfig becomes !synchronous; nullptr
    // when its host cannot be reached, and problem (when given) says why
    // (not found, IPv6 addresses only, no network reaching it, no server
    // address). It waits for a name's look-up: any thread but the main one.
    static std::shared_ptr<HVServer> reachableServer(const std::string& urlText, const Value& name, bool synchronous,
                                                     std::string* problem = nullptr);

    // The class-level connection-error index: 0 before the first
    // evaluation, then 1 the current server (or the internet) is reachable,
    // 3 no server and no local network, 4 no server on a local network, 5
    // the current server and the internet are out of reach.
    static void evaluateConnectionError();
    static int errorState();
    static void setErrorState(int index);
    // The user text of the index; nil outside the table.
    static Value currentError();

    // useWOL flags.
    static constexpr int kWOLOn = 0x100;
    static constexpr int kWOLOnlyOnRequest = 0x10;
    int useWOL() const { return useWOL_; }
    // A change raises EventServerNameChanged and tries a wake.
    void setUseWOL(int flags);
    int WOLPort() const { return WOLPort_; }
    void setWOLPort(int port) { WOLPort_ = port; }
    // The configured Wake-on-LAN MAC, else the MAC already found (no lookup).
    std::string WOLMAC() const;
    // Normalised; nil, a text that is not a MAC, or the server's own MAC
    // mean "use the server's MAC".
    void setWOLMAC(const Value& mac);
    // Sends the magic packet to every local network's broadcast address and
    // to the server itself, when Wake-on-LAN is on and (explicitRequest or
    // not limited to explicit requests) and a MAC is known; once the
    // server's address is, while its name is looked up.
    void doWOL(bool explicitRequest);
    // 6 x 0xFF, then the MAC 16 times: 102 bytes.
    static std::vector<uint8_t> wakeOnLanPacket(const std::array<uint8_t, 6>& mac);
    // The WOLPort of a new server and of a stored configuration without one.
    static int defaultWOLPort();
    static void setDefaultWOLPort(int port);

    // ---- status and capabilities ----

    static constexpr int kCapabilityUnknown = 1;
    static constexpr int kCapable = 0x7fffffff;
    // Every cache of the list model.
    static constexpr int kAllCaches = 0x7fffffff;
    // How long the local player may be missing from the current server's
    // player list before it is removed.
    static constexpr TimeInterval kLocalPlayerGraceTime = 60.0;
    // A status request unanswered for this long no longer holds back the next one.
    static constexpr TimeInterval kStatusAnswerTimeout = 30.0;
    static constexpr TimeInterval kSwitchRecheckDelay = 20.0;

    // Asks the server's status once. While an earlier request of this server
    // waits for its answer nothing more is asked, so no chain of requests
    // can build up.
    void requestStatusUpdate();
    // The status subscription's action: the message's "data" to updateServerCallback.
    void updateServerCometCallback(const Value& message);
    // One status reply (nil does nothing): players, statistics, preferences,
    // capabilities and the choice of the current server and player.
    virtual void updateServerCallback(const Value& status);
    // The strings and capability queries of the first reply after each (re)subscription.
    void updateServer();
    void canCometCallback(const Value& message);
    // True when it made this server current.
    bool switchServerIfNeeded(HVPlayer* player);
    // Marks the first automatic choice of the current server as made (120 s
    // after the server joined the registry, if nothing made it before).
    void resetSeenBefore() { seenBefore_ = true; }

    // kCapable (0x7fffffff) when the server can, else 0 (also while not yet
    // known): a truth value in the on/off encoding of the player model.
    int canContextMenu() const { return canContextMenu_ == kCapable ? kCapable : 0; }
    int canMute() const { return canContextMenu(); }
    // The account service's HTTP header makes it capable, whatever the argument.
    void setCanContextMenu(bool) { canContextMenu_ = kCapable; }
    // 1 not yet known, 0 no, 0x7fffffff yes.
    int contextMenuState() const { return canContextMenu_; }
    bool canGlobalsearch() const { return canGlobalsearch_; }
    // The version is known and is 7.6 or later (compared as dotted numbers).
    bool canPlaytrackalbum() const;
    // The command for playing one track of a list with the rest queued, as
    // JSON text: "%@" takes the list's parameters, "%d" the track's index.
    // "" until the server answered the capability query.
    const std::string& playtrackalbumFormatString() const { return playtrackalbumFormatString_; }
    const std::string& version() const { return version_; }
    // The version is older than the one given, compared as dotted numbers
    // ("7.10" is newer than "7.5"); an unknown version is older than any.
    bool versionIsBelow(std::string_view version) const;
    // Message id text -> capability query, for the "can" replies on their way.
    const Value& canQueries() const { return canQueries_; }

    bool hasSubscription() const { return hasSubscription_; }
    void setHasSubscription(bool has) { hasSubscription_ = has; }
    int numplayers() const { return numplayers_; }
    void setNumplayers(int count) { numplayers_ = count; }

    // ---- library cache validity ----

    // Compares the statistics with those stored at the previous check and
    // marks every cache invalid when they differ.
    void validateCache();
    void flushCache() { flushCache(kAllCaches); }
    // Replaces the invalid bits and announces them.
    void flushCache(int bits);
    // On the current server: a full rescan started from here is running.
    void triggerFullRescan();
    bool doingFullRescan() const { return doingFullRescan_; }
    int cacheInfo() const { return cacheInfo_; }
    void setCacheInfo(int bits) { cacheInfo_ = bits; }

    // ---- server preferences and statistics ----

    // The field, else the array stored by an earlier run (kept from then on).
    const Value& ignoredarticles();
    bool noGenreFilter() const { return noGenreFilter_; }
    int browseagelimit() const { return browseagelimit_; }
    // nil until the first status reply.
    const Value& serverinfo() const { return serverinfo_; }

    // What waits to be called later (for inspection).
    const DelayedCalls& delayedCalls() const { return delayedCalls_; }

    // Forgets every server, the current one, the local-player state and what
    // the servers said of the credentials sent to them, as a new run starts
    // with none.
    static void resetClassStateForTesting();

protected:
    HVServer(const URL& baseURL, const URL& url);
    // A server type that starts with a name of its own and a known
    // context-menu capability (0 or 0x7fffffff).
    HVServer(const URL& baseURL, const URL& url, const std::string& name, int canContextMenu);
    // A server for a normalised URL text; nullptr when it is no URL.
    static std::shared_ptr<HVServer> makeServer(const std::string& normalized);
    void initOnMainThread();
    void finalizeInitOnMainThread(const Value& name);
    // Status updates soon after a local-player start let the new player show up.
    void requestStatusFollowUps();
    static void initialize();

    // The server's delayed calls, keyed by the names of the methods they call.
    DelayedCalls delayedCalls_{RunLoop::main()};

private:
    static void _createAllServers();
    static void _playerDisConnected(const Notification&);
    static void _serverConnected(const Notification&);
    static void _checkSettings(const Notification&);
    std::string displayName() const;
    Value matchingConfigRecord(const Value& serverConfigs);
    void statusRequestAnswered(const Value& message);
    void updateStatistics(const Value& status);
    void updatePreferences(const Value& status);
    HVPlayer* updatePlayers(const Value& status, std::vector<std::string>& unreported);
    void removeUnreportedPlayers(const std::vector<std::string>& playerIDs);
    void updateVersion(const Value& status);
    void scheduleSwitchCheck(HVPlayer* player);
    void _findMAC();
    void sendWake(const std::string& address);
    void startLocalPlayer(const std::string& address);
    // The class state of HVServer+Network.cpp, as at the start of a run.
    static void _resetNetworkState();
    // The local player's class state (HVServer+LocalPlayer.cpp).
    static void _setPlayback(bool wanted);
    static void _resetLocalPlayerState();

    URL url_;
    URL baseURL_;
    std::string name_;
    std::string configuredName_;
    ServerAddress address_{url_};
    std::string mac_;
    std::array<uint8_t, 6> macBytes_{};
    std::string clientId_;
    int lastid_ = 0;
    int numplayers_ = 0;
    Value ignoredarticles_;
    bool noGenreFilter_ = false;
    int browseagelimit_ = 100;
    Value serverinfo_;
    int cacheInfo_ = 0;
    std::string language_;
    bool manualServerConfig_ = false;
    std::unique_ptr<HVNotificationStream> notificationStream_;
    int canContextMenu_ = 1;
    int useWOL_ = 0;
    int WOLPort_ = defaultWOLPort();
    std::string WOLMAC_;
    std::optional<hv::URLCredential> credential_;
    bool useLossless_ = false;
    bool hasSubscription_ = false;
    bool seenBefore_ = false;
    bool canGlobalsearch_ = false;
    std::string playtrackalbumFormatString_;
    std::string version_;
    Value canQueries_;
    bool doingFullRescan_ = false;
    // The last status said the server scans its library ("rescan").
    bool rescanning_ = false;
    // The status request waiting for its answer (0: none) and when it left.
    int statusRequestID_ = 0;
    TimeInterval statusRequestTime_ = 0;
    // Set while the answer to that request is handled.
    bool answeringStatusRequest_ = false;
    // The unresolvable player entries a status request was already repeated for.
    std::string rerequestedFor_;
    // Since when the local player is missing from the current server's list.
    static std::optional<TimeInterval> localPlayerMissingSince_;
    // What waits for the server's address: the stored configuration matched
    // again by the MAC, a wake, the local player's start.
    Registration configByMAC_;
    Registration wakeWait_;
    Registration localPlayerWait_;
};

}  // namespace hv
