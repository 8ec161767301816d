#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/server/HVRequestSelectors.h"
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
    };
    static constexpr const char* kPlayersCheckNumber = "HovraPlayersCheckNumber";
    static constexpr const char* kCurrentServerChanged = "HovraServersCurrentServerChanged";
    static constexpr const char* kServerAdded = "HovraServersServerAdded";
    static constexpr const char* kServerRemoved = "HovraServersServerRemoved";
    static constexpr const char* kServerInvalidCache = "HovraServersServerInvalidCache";
    static constexpr const char* kServerNameChanged = "HovraServersServerNameChanged";
    static constexpr const char* kErrorState = "HovraServersErrorState";
    static constexpr const char* kServerStreamConnected = "HovraServersServerStreamConnected";
    static constexpr int kDefaultPort = 9000;
    static constexpr int kDefaultWOLPort = 3483;

    // ---- creation and registry ----

    // The known server of that URL (its name and configuration refreshed), or
    // a new one that joins the registry and starts connecting. Any thread.
    static std::shared_ptr<HVServer> initWithURLString(const std::string& urlText, const Value& name = Value());
    static std::string normalizeURL(const std::string& text);
    static std::shared_ptr<HVServer> findServer(const Value& text);
    static std::shared_ptr<HVServer> findServerByName(const Value& text);
    // In registration order. Any thread.
    static std::vector<std::shared_ptr<HVServer>> allServers();
    static HVServer* currentServer();
    static void setCurrentServer(HVServer* server);
    // A server that is not registered and never connects.
    static std::shared_ptr<HVServer> dummyServer(const std::string& urlText);
    bool isDummy() const { return false; }

    ~HVServer() override;
    std::string description() const override;
    bool isEqual(const HVServer& other) const { return urlIdentity() == other.urlIdentity(); }

    // ---- events ----

    static void registerServerNotifier(ServerAnnounce* target, unsigned mask);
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
    static void connectAllServers();

    // ---- server-type hooks (the online service answers differently) ----

    virtual bool hasMyMusic() const { return true; }
    virtual Value menuItemIgnoreList() const;
    virtual int menuItemReplaceHovra(const std::string& itemId) const;
    virtual void updateNodeforHovra(Value& item) const;
    virtual int getHovraMenuItems() const { return 0x9F; }
    virtual bool hasOtherConfigMenu() const { return true; }
    virtual void signParams(Value& params) const;

    // ---- picker row model ----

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

    // ---- local player ----

    void _checkAudioStream();
    virtual void initAudioStream();
    static void closeAudioStream(bool stopPlayback);
    static void connectAudio();
    bool useLossless() const { return useLossless_; }

    // ---- address, reachability and wake ----

    // The server's IPv4 address text, looked up on first use ("" when unknown).
    std::string IP();
    void clearIP();
    bool isReachable();
    // The class-level connection-error index: 1 the current server cannot be
    // reached, 3 no server and no local network, 5 nothing reachable.
    static void evaluateConnectionError();
    static int errorState();
    static void setErrorState(int index);

    // The server's MAC text ("" when unknown).
    std::string MAC();
    int useWOL() const { return useWOL_; }
    void setUseWOL(int flags);
    int WOLPort() const { return WOLPort_; }
    void setWOLPort(int port) { WOLPort_ = port; }
    const std::string& WOLMAC() const { return WOLMAC_; }
    void setWOLMAC(const Value& mac);

    // ---- status and capabilities ----

    void requestStatusUpdate();
    void updateServerCometCallback(const Value& message);
    void resetSeenBefore() { seenBefore_ = false; }
    int canContextMenu() const { return canContextMenu_; }
    void setCanContextMenu(bool can) { canContextMenu_ = can ? 0x7fffffff : 0; }
    bool hasSubscription() const { return hasSubscription_; }
    void setHasSubscription(bool has) { hasSubscription_ = has; }
    int numplayers() const { return numplayers_; }
    int cacheInfo() const { return cacheInfo_; }
    const Value& ignoredarticles() const { return ignoredarticles_; }
    bool noGenreFilter() const { return noGenreFilter_; }
    int browseagelimit() const { return browseagelimit_; }
    const Value& serverinfo() const { return serverinfo_; }

    // Forgets every server, the current one and the local-player state, as a
    // new run starts with none.
    static void resetClassStateForTesting();

protected:
    HVServer(const URL& baseURL, const URL& url);
    // A server for a normalised URL text; nullptr when it is no URL.
    static std::shared_ptr<HVServer> makeServer(const std::string& normalized);
    void initOnMainThread();
    void finalizeInitOnMainThread(const Value& name);
    static void initialize();

private:
    static void _createAllServers();
    static void _playerDisConnected(const Notification&);
    static void _serverConnected(const Notification&);
    static void _checkSettings(const Notification&);
    int sendCometCommand(int kind, const Value& command, const std::string& channel, HVPlayer* player,
                         const void* target, HVMessageSelector action, HVResultSelector feedback,
                         HVErrorSelector error);
    std::string displayName() const;
    Value matchingConfigRecord(const Value& serverConfigs);

    URL url_;
    URL baseURL_;
    std::string name_;
    std::string configuredName_;
    std::string ip_;
    bool ipLookedUp_ = false;
    std::string mac_;
    std::string clientId_;
    int lastid_ = 0;
    int numplayers_ = 0;
    Value ignoredarticles_;
    bool noGenreFilter_ = false;
    int browseagelimit_ = 100;
    Value serverinfo_ = Value::dictionary();
    int cacheInfo_ = 0;
    std::string language_;
    bool manualServerConfig_ = false;
    std::unique_ptr<HVNotificationStream> notificationStream_;
    int canContextMenu_ = 1;
    int useWOL_ = 0;
    int WOLPort_ = kDefaultWOLPort;
    std::string WOLMAC_;
    std::optional<hv::URLCredential> credential_;
    bool useLossless_ = false;
    bool hasSubscription_ = false;
    bool seenBefore_ = false;
};

}  // namespace hv
