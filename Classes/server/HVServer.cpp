/*
 * Keeps the class-wide list of known servers and the current one, and gives each server its
 * identity, stored configuration, event posting and request sending. A URL text is normalised,
 * looked up in the registry and, when new, turned into a server that joins the registry; after
 * that its name and stored record are applied and the choice of the current server is settled. The
 * registry state has no lock, so initWithURLString and allServers run their work on the main
 * thread. Configuration records are matched by MAC, name or URL and written back whole to
 * AppState. Requests go out either as single JSON-RPC calls or as messages answered over the
 * notification stream.
 */
#include "HVServer.h"

#include <algorithm>
#include <cctype>

#include "Classes/server/HVCometdRequest.h"
#include "Classes/server/HVJSONRPCRequest.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/LocalPlayerControl.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/values/SharedNames.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TextCase.h"
#include "Platform/Net/CredentialVerdicts.h"
#include "Platform/Storage/Bundle.h"
#include "Platform/Storage/UserDefaults.h"

namespace hv {

namespace {

constexpr TimeInterval kSeenBeforeDelay = 120.0;

// The registry owns its servers, while current is a plain pointer: it stays valid only as long as
// the registry or another shared owner holds that server.
struct ServerClassState {
    std::vector<std::shared_ptr<HVServer>> registry;
    bool registryMade = false;
    HVServer* current = nullptr;
    bool currentIsGiven = false;
};

// The state is allocated once and not deleted, so no server destructor runs during static
// destruction at exit, when the request classes it calls might already be gone.
ServerClassState& serverState() {
    static ServerClassState* shared = new ServerClassState;
    return *shared;
}

// Only the text is lower-cased, so the prefix has to be passed in lower case.
bool startsWithIgnoringCase(const std::string& text, std::string_view prefix) {
    return text.size() >= prefix.size() && lowercased(text.substr(0, prefix.size())) == prefix;
}

bool endsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The form findServer compares: one trailing "/" and the default port dropped.
std::string comparableURL(std::string text) {
    if (text.size() >= 2 && text.back() == '/') text.pop_back();
    if (text.size() >= 6 && endsWith(text, ":9000")) text.resize(text.size() - 5);
    return text;
}

struct EventName {
    unsigned bit;
    const char* name;
    void (ServerAnnounce::*method)(const Notification&);
};

// Ties each event bit to its notification name and listener method. Registering, unregistering and
// posting by bit all read this table, so an event without a row here is skipped at registration
// and has no name to be posted under.
const EventName kEvents[] = {
    {HVServer::EventPlayersCheckNumber, HVServer::kPlayersCheckNumber, &ServerAnnounce::notifyPlayersCheckNumber},
    {HVServer::EventCurrentServerChanged, HVServer::kCurrentServerChanged, &ServerAnnounce::notifyServerChange},
    {HVServer::EventServerAdded, HVServer::kServerAdded, &ServerAnnounce::notifyServerAdded},
    {HVServer::EventServerRemoved, HVServer::kServerRemoved, &ServerAnnounce::notifyServerRemoved},
    {HVServer::EventServerInvalidCache, HVServer::kServerInvalidCache, &ServerAnnounce::notifyCacheInvalidated},
    {HVServer::EventServerNameChanged, HVServer::kServerNameChanged, &ServerAnnounce::notifyServerNameChanged},
    {HVServer::EventErrorState, HVServer::kErrorState, &ServerAnnounce::notifyServerErrorChanged},
    {HVServer::EventServerStreamConnected, HVServer::kServerStreamConnected,
     &ServerAnnounce::notifyServerStreamConnected},
    {HVServer::EventFavoritesChanged, HVServer::kFavoritesChanged, &ServerAnnounce::notifyFavoritesChanged},
    {HVServer::EventServerRescanDone, HVServer::kServerRescanDone, &ServerAnnounce::notifyServerRescanDone},
};

// Expects a single bit; a combined mask matches no row and gives "".
const char* eventName(unsigned bit) {
    for (const auto& event : kEvents)
        if (event.bit == bit) return event.name;
    return "";
}

// shared_from_this needs a server already held by a shared_ptr, so this must not be called from a
// constructor or destructor. A null server becomes nil.
Value serverValue(HVServer* server) {
    return server ? Value::object(server->shared_from_this()) : Value();
}

// One message in a batch of its own; its id, or -1 when no request can be made.
int sendCometMessage(HVServer* server, HVCometdRequest::Kind kind, const Value& command, const std::string& channel,
                     HVPlayer* player, const void* target, HVMessageSelector action, HVResultSelector feedback,
                     HVErrorSelector error) {
    HVCometdRequest* request = HVCometdRequest::RequestWithServer(server, player);
    if (!request) return -1;
    request->setTarget(target, std::move(action), std::move(feedback), std::move(error));
    int messageId = request->addCommand(kind, command, channel);
    request->call();
    return messageId;
}

}  // namespace

// ---- creation and registry ----

HVServer::HVServer(const URL& baseURL, const URL& url) : url_(url), baseURL_(baseURL) {}

HVServer::HVServer(const URL& baseURL, const URL& url, const std::string& name, int canContextMenu)
    : url_(url), baseURL_(baseURL), name_(name), canContextMenu_(canContextMenu) {}

std::shared_ptr<HVServer> HVServer::makeServer(const std::string& normalized) {
    auto base = URL::create(normalized);
    auto endpoint = base ? URL::create("jsonrpc.js", *base) : std::nullopt;
    if (!endpoint) return nullptr;
    return std::shared_ptr<HVServer>(new HVServer(*base, *endpoint));
}

// Requests are made with a plain pointer to their server, so those of this server are cancelled
// first, while its members still exist.
HVServer::~HVServer() {
    HVJSONRPCRequest::cancelGarbage(this);
    HVJSONRPCRequest::cancelRequestsForServer(this);
}

std::string HVServer::normalizeURL(const std::string& text) {
    std::string url = text;
    // An explicit scheme is replaced, not nested: the servers speak plain http.
    if (startsWithIgnoringCase(url, "http://")) {
        url.erase(0, 7);
    } else if (startsWithIgnoringCase(url, "https://")) {
        url.erase(0, 8);
    }
    // A user name and password are no part of the server's identity: they
    // go to the credential (credentialInURL), never into what is shown or stored.
    size_t authorityEnd = url.find_first_of("/?#");
    // The search runs backwards from the end of the authority, so an "@" in a path is not taken
    // for a login separator, and a password that itself contains "@" is removed whole.
    size_t at = url.rfind('@', authorityEnd == std::string::npos ? std::string::npos : authorityEnd);
    if (at != std::string::npos && (authorityEnd == std::string::npos || at < authorityEnd)) url.erase(0, at + 1);
    url.insert(0, "http://");
    while (!url.empty() && url.back() == '/') url.pop_back();
    size_t colon = url.rfind(':');
    if (colon == url.size() - 1) {
        url += "9000";
        return url;
    }
    // Without a port the last colon is the scheme's, so this text starts with "//" and fails the
    // digit test. One to five digits count as a port.
    std::string port = url.substr(colon + 1);
    bool complete = port.size() < 6 && !port.empty() &&
                    std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); });
    if (!complete) url += ":9000";
    return url;
}

// Works on the text as entered, because normalizeURL drops the login. A scheme is put in front
// when there is none, so that "me:pw@box" parses with "me" as the user. A password without a user
// name gives nullopt.
std::optional<URLCredential> HVServer::credentialInURL(const std::string& text) {
    std::string withScheme = text.find("://") == std::string::npos ? "http://" + text : text;
    std::optional<URL> url = URL::create(withScheme);
    if (!url || url->user().empty()) return std::nullopt;
    return hv::URLCredential(url->user(), url->password(), URLCredential::Persistence::Permanent);
}

std::shared_ptr<HVServer> HVServer::findServer(const Value& text) {
    if (!text.isString()) return nullptr;
    // Scheme and host names are compared regardless of case.
    std::string wanted = lowercased(comparableURL(text.string()));
    std::string variant = startsWithIgnoringCase(wanted, "http://") ? wanted : "http://" + wanted;
    for (const auto& server : serverState().registry) {
        std::string candidate = lowercased(comparableURL(server->urlIdentity()));
        if (candidate == wanted || candidate == variant) return server;
    }
    return nullptr;
}

// Compares with the displayed name, case included, so a server without a reported or configured
// name is found by its host. If two servers share a name, the one registered first is returned.
std::shared_ptr<HVServer> HVServer::findServerByName(const Value& text) {
    if (!text.isString()) return nullptr;
    for (const auto& server : serverState().registry)
        if (server->name() == text.string()) return server;
    return nullptr;
}

// The block captures the locals by reference, which works only because the call waits for it to
// finish. A text that makes no URL is logged and gives nullptr. A known server keeps its earlier
// credential when the new text carries none.
std::shared_ptr<HVServer> HVServer::initWithURLString(const std::string& urlText, const Value& name,
                                                      uint32_t address) {
    std::shared_ptr<HVServer> server;
    // Registration and first set-up happen on the main thread, so no other
    // thread ever sees a half-registered server.
    RunLoop::performOnMain(
        [&] {
            std::string normalized = normalizeURL(urlText);
            server = findServer(Value(normalized));
            if (!server) {
                server = makeServer(normalized);
                if (!server) {
                    HVLog("Not a server URL: %s", urlText.c_str());
                    return;
                }
                server->initOnMainThread();
            }
            // Set before the configuration is loaded: the MAC can be found only once the address
            // is known, and the MAC is the first thing a stored record is matched by. 0 means that
            // no address was given.
            if (address) server->setIp(address);
            server->finalizeInitOnMainThread(name);
            // Used for every request and the streaming connection; the
            // requests' platform layer keeps it once the server accepted it.
            if (std::optional<hv::URLCredential> given = credentialInURL(urlText))
                server->setURLCredential(given);
        },
        true);
    return server;
}

// The copy shares ownership, so the servers in it stay alive for the caller even if the registry
// changes afterwards.
std::vector<std::shared_ptr<HVServer>> HVServer::allServers() {
    std::vector<std::shared_ptr<HVServer>> servers;
    RunLoop::performOnMain(
        [&] {
            _createAllServers();
            servers = serverState().registry;
        },
        true);
    return servers;
}

void HVServer::_createAllServers() {
    if (serverState().registryMade) return;
    // Set before initialize() runs: initOnMainThread calls this method again, and a server made
    // during initialize() would otherwise start the set-up a second time.
    serverState().registryMade = true;
    serverState().registry.reserve(5);
    initialize();
}

HVServer* HVServer::currentServer() { return serverState().current; }

void HVServer::setCurrentServerIsGiven(bool given) { serverState().currentIsGiven = given; }

bool HVServer::currentServerIsGiven() { return serverState().currentIsGiven; }

const std::vector<std::shared_ptr<HVServer>>& HVServer::registry() { return serverState().registry; }

void HVServer::resetClassStateForTesting() {
    // The servers are moved out and released last, so their destructors run when the class state
    // is already reset and not in the middle of replacing it.
    auto servers = std::move(serverState().registry);
    CredentialVerdicts::shared().resetForTesting();
    serverState() = ServerClassState();
    _resetLocalPlayerState();
    localPlayerMissingSince_.reset();
    _resetNetworkState();
    servers.clear();
}

// The server must already be held by a shared_ptr. Servers that initialize() makes come ahead of
// this one in the registry. The added event is posted only once the server is in the registry and
// has its stream, so listeners find both.
void HVServer::initOnMainThread() {
    _createAllServers();
    serverState().registry.push_back(shared_from_this());
    hasSubscription_ = false;
    notificationStream_ = std::make_unique<HVNotificationStream>(this);
    launchNotifications(EventServerAdded);
    delayedCalls_.perform("resetSeenBefore", Value(), kSeenBeforeDelay, [this] { resetSeenBefore(); });
}

// Runs for new servers and for known ones met again, so each step has to bear repetition. The name
// is set before the configuration is loaded, since records can be matched by name. With no current
// server this one takes the place, whatever its name.
void HVServer::finalizeInitOnMainThread(const Value& name) {
    if (name.isString() && !name.string().empty() && name.string() != this->name()) setName(name.string());
    loadConfigData();
    HVServer* current = currentServer();
    if (!current) {
        setCurrentServer(this);
    } else if (current != this) {
        // Lets the last used server take its place back. With "Attic" stored and "Cellar" current,
        // a server arriving under the name "Attic" becomes current, unless the user gave the
        // current server, this stream's sState is above 2, or the current server bears the stored
        // name too.
        Value lastName = AppState::get(Value(kServerNameKey));
        bool wasLastCurrent = name.isString() && lastName.isString() && name.string() == lastName.string();
        if (wasLastCurrent && !currentServerIsGiven() && notificationStream_ &&
            notificationStream_->sState() <= 2 && current->name() != lastName.string())
            setCurrentServer(this);
    }
    if (currentServer() == this && notificationStream_ && !notificationStream_->isConnected())
        notificationStream_->createStream(true);
}

// The new pointer is stored before streams, audio and listeners are touched, so whatever they call
// already sees the new current server. Setting the same server again does nothing and posts
// nothing. Null is allowed: it leaves no current server and turns playback off.
void HVServer::setCurrentServer(HVServer* server) {
    HVServer* previous = serverState().current;
    if (previous == server) return;
    serverState().current = server;
    if (previous && previous->notificationStream_) previous->notificationStream_->createStream(false);
    closeAudioStream(true);
    if (server) {
        if (server->notificationStream_) {
            server->notificationStream_->createStream(false);
        } else {
            // Reached by a server that did not pass through initOnMainThread and so has no stream
            // yet.
            server->hasSubscription_ = false;
            server->notificationStream_ = std::make_unique<HVNotificationStream>(server);
        }
    }
    launchNotifications(EventCurrentServerChanged, previous, server);
    _setPlayback(server != nullptr);
}

// Leaves out initOnMainThread, so there is no stream, no added event and no registry entry:
// notificationStream() is null and findServer does not see this server. A text that makes no URL
// gives nullptr.
std::shared_ptr<HVServer> HVServer::dummyServer(const std::string& urlText) {
    return makeServer(normalizeURL(urlText));
}

std::string HVServer::description() const { return "<HVServer " + urlIdentity() + ">"; }

// ---- events ----

Registration HVServer::registerServerNotifier(ServerAnnounce* target, unsigned mask) {
    // The observers and the returned token keep the plain pointer, so the target must outlive its
    // registration. A null target gives an empty token.
    if (!target) return Registration();
    for (const auto& event : kEvents) {
        if (!(mask & event.bit)) continue;
        auto method = event.method;
        // Removed by target, with the others of the target.
        NotificationCenter::defaultCenter()
            .addObserver(target, event.name, nullptr, [target, method](const Notification& n) { (target->*method)(n); })
            .detach();
    }
    // The token is not tied to the mask: dropping it removes the target's observations of all
    // events in kEvents, including those from another registration of the same target.
    return Registration([target] { unregisterNotifiersForTarget(target); });
}

void HVServer::unregisterNotifiersForTarget(ServerAnnounce* target) {
    for (const auto& event : kEvents) NotificationCenter::defaultCenter().removeObserver(target, event.name);
}

// Posts in the fixed order of kOrder, whatever the mask's bit order: 0x1200 announces the added
// server first and its name change second. The current-server and error-state bits are ignored
// here, as they need the info dictionary built by the static overload.
void HVServer::launchNotifications(unsigned mask) {
    static const unsigned kOrder[] = {EventServerAdded,       EventServerRemoved,         EventServerInvalidCache,
                                      EventServerNameChanged, EventServerStreamConnected, EventPlayersCheckNumber,
                                      EventFavoritesChanged,  EventServerRescanDone};
    for (unsigned bit : kOrder)
        if (mask & bit) NotificationCenter::defaultCenter().post(eventName(bit), this);
}

// Handles just the two events that carry an info dictionary and ignores other bits. The sender is
// the old server, which is null when there was none, so listeners should read the new one from the
// dictionary.
void HVServer::launchNotifications(unsigned mask, HVServer* oldServer, HVServer* newServer) {
    auto& center = NotificationCenter::defaultCenter();
    if (mask & EventCurrentServerChanged) {
        Value info = Value::dictionary();
        info.setObject(serverValue(oldServer), "oldServer");
        info.setObject(serverValue(newServer), "newServer");
        info.setObject(kCurrentServerChanged, "notificationName");
        center.post(kCurrentServerChanged, oldServer, info);
    }
    if (mask & EventErrorState) {
        Value info = Value::dictionary({{"errorState", errorState()}, {"notificationName", kErrorState}});
        center.post(kErrorState, oldServer, info);
    }
}

// Posts the dictionary again under the name in its own "notificationName" entry, the key the
// static launchNotifications also fills in. Without a text there, nothing is posted.
void HVServer::_launchNotificationsDelayed(const Value& dictionary) {
    Value name = dictionary.objectForKey("notificationName");
    if (name.isString()) NotificationCenter::defaultCenter().post(name.string(), this, dictionary);
}

// ---- identity and configuration ----

URL HVServer::cometURL() const { return *URL::create("cometd", baseURL_); }

std::string HVServer::host() const { return url_.host(); }

// Taken from the base URL, not from the endpoint in url_. findServer, isEqual and the "URL" field
// of stored records depend on it, so changing the base URL changes which server this is taken for.
std::string HVServer::urlIdentity() const { return baseURL_.absoluteString(); }

// The preferred language is fetched on first use and kept, so a later change of the preference
// does not show until setLanguage is called.
std::string HVServer::language() {
    if (!language_.empty()) return language_;
    setLanguage(Bundle::preferredLanguageCode());
    return language_;
}

std::string HVServer::displayName() const {
    if (!name_.empty()) return name_;
    if (!configuredName_.empty()) return configuredName_;
    return host();
}

std::string HVServer::name() const { return displayName(); }

// The reported name replaces the configured one, which is cleared. The event is tied to the
// visible text: if "Den" is already shown as the configured name, setName("Den") stores it without
// an event. An empty name makes the host show again.
void HVServer::setName(const std::string& name) {
    if (name == name_) return;
    bool wasDisplayed = name == displayName();
    name_ = name;
    configuredName_.clear();
    if (!wasDisplayed) launchNotifications(EventServerNameChanged);
}

// While a reported name exists it hides this one, so the value is stored without an event.
void HVServer::setConfiguredName(const std::string& name) {
    bool wasDisplayed = name == displayName();
    configuredName_ = name;
    if (!wasDisplayed && !hasName()) launchNotifications(EventServerNameChanged);
}

// Tries MAC, then name, then URL for each record, and the first record that fits wins. A stronger
// key that is known on both sides decides alone: a record with another MAC is passed over even if
// its URL is the same, since a different machine may now answer there. Nil means no record fits.
Value HVServer::matchingConfigRecord(const Value& serverConfigs) {
    std::string mac = MAC();
    for (const auto& record : serverConfigs.items()) {
        if (!record.isDictionary()) continue;
        Value recordMAC = stringForKey(record, "MAC");
        if (recordMAC && !mac.empty() && recordMAC.string() == mac) return record;
        if (recordMAC && !mac.empty()) continue;
        if (hasName()) {
            Value recordName = stringForKey(record, "name");
            if (recordName && recordName.string() == name_) return record;
            if (recordName) continue;
        }
        Value recordURL = stringForKey(record, "URL");
        if (recordURL && recordURL.string() == urlIdentity()) return record;
    }
    return Value();
}

void HVServer::loadConfigData() {
    Value configs = AppState::get(Value(kServerConfigsKey));
    Value record = matchingConfigRecord(configs.isArray() ? configs : Value::array());
    // A server known by name has its MAC once its address has been found:
    // its configuration is matched again then, as it would have been had
    // the address been known now. Asked before the record is taken in, so
    // that a wake the record asks for comes after it and finds the MAC.
    if (mac_.empty() && address_.isLookingUp()) {
        // The token is a member, so the wait ends with the server, and a new wait replaces the
        // earlier one. If no address or MAC turns up, the configuration taken in below stays.
        configByMAC_ = whenAddressLookedUp([this](const std::string& address) {
            if (!address.empty() && !MAC().empty()) loadConfigData();
        });
    }
    _setConfigData(record);
}

// The record may be nil, for a server with nothing stored: the configured name is then emptied and
// the port goes back to the default, while the manual flag and the wake flags keep their values.
void HVServer::_setConfigData(const Value& record) {
    Value legacyMAC = AppState::get(Value("WOLMAC"));
    // Brought into the form that MAC() and WOLMAC_ use, as they are compared as text:
    // "00:04:20:12:34:56" becomes "0:4:20:12:34:56".
    std::string earlierMAC = legacyMAC.isString() ? normalizeMAC(legacyMAC.string()) : "";
    Value recordName = stringForKey(record, "name");
    // Possible when the record was matched by MAC and the server now reports another name; the
    // record is then written again with the new one.
    bool nameChanged = hasName() && recordName && recordName.string() != name_;
    Value configured = stringForKey(record, "configuredName");
    if (!configured) configured = recordName;
    setConfiguredName(configured ? configured.string() : "");
    Value port = numericalForKey(record, "WOLPort");
    WOLPort_ = port ? port.intValue() : defaultWOLPort();
    setWOLMAC(nonNullObjextForKey(record, "WOLMAC"));
    if (Value manual = numericalForKey(record, "manualConfig")) manualServerConfig_ = manual.boolValue();
    // A change here can send a wake at once, so port and MAC are set before it.
    if (Value wake = numericalForKey(record, "useWOL")) setUseWOL(wake.intValue());
    // Moves the app-wide "WOLMAC" entry to the server it belongs to: wake is switched on, the
    // record stored and the entry removed, so it is taken over once. The test for empty matters,
    // because an unknown MAC is "" as well and would match.
    if (!earlierMAC.empty() && (earlierMAC == MAC() || earlierMAC == WOLMAC_)) {
        AppState::remove(Value("WOLMAC"));
        setUseWOL(useWOL_ | 0x100);
        storeConfigData();
    } else if (nameChanged) {
        storeConfigData();
    }
}

// The list is read afresh from AppState, so records of other servers saved in the meantime are
// carried over.
void HVServer::storeConfigData() {
    Value configs = AppState::get(Value(kServerConfigsKey));
    if (!configs.isArray()) configs = Value::array();
    _replaceConfigData(matchingConfigRecord(configs), configs);
}

// Builds the list without the old record and appends a new one at the end, so the order of records
// can change. The record is made from the fields below alone; other entries of the old one are
// lost. With a nil old record, nothing is dropped.
void HVServer::_replaceConfigData(const Value& oldRecord, const Value& serverConfigs) {
    Value configs = Value::array();
    for (const auto& record : serverConfigs.items())
        if (!oldRecord || !record.isEqual(oldRecord)) configs.addObject(record);
    Value record = Value::dictionary();
    // Only a reported name is stored. The host shown in its place is left out, or it would later
    // be matched as if it were a name.
    if (hasName()) record.setObject(name_, "name");
    std::string mac = MAC();
    if (!mac.empty()) record.setObject(mac, "MAC");
    record.setObject(urlIdentity(), "URL");
    if (!configuredName_.empty()) record.setObject(configuredName_, "configuredName");
    record.setObject(useWOL_, "useWOL");
    record.setObject(WOLPort_, "WOLPort");
    // WOLMAC() falls back to the server's own MAC, so that one may be stored here; setWOLMAC reads
    // it back as "use the server's MAC".
    if (std::string wakeMAC = WOLMAC(); !wakeMAC.empty()) record.setObject(wakeMAC, "WOLMAC");
    record.setObject(Value::boolean(manualServerConfig_), "manualConfig");
    configs.addObject(record);
    AppState::add(configs, Value(kServerConfigsKey), true);
}

// The data is nested as server key, then key, then value. Both levels are copied before they are
// changed, and an equal value returns early, so AppState is written only when something differs.
void HVServer::setServerData(const Value& value, const std::string& serverKey, const std::string& key) {
    Value all = AppState::get(Value(kServerDataKey));
    all = all.isDictionary() ? all.copy() : Value::dictionary();
    Value perServer = all.objectForKey(std::string_view(serverKey));
    perServer = perServer.isDictionary() ? perServer.copy() : Value::dictionary();
    if (perServer.objectForKey(std::string_view(key)).isEqual(value)) return;
    perServer.setObject(value, Value(key));
    all.setObject(perServer, Value(serverKey));
    AppState::add(all, Value(kServerDataKey));
}

Value HVServer::getServerDataForServer(const std::string& serverKey, const std::string& key) {
    Value all = AppState::get(Value(kServerDataKey));
    return all.objectForKey(std::string_view(serverKey)).objectForKey(std::string_view(key));
}

Value HVServer::serversInfo() {
    Value info = Value::array();
    for (const auto& server : serverState().registry)
        info.addObject(Value::dictionary({{"url", server->url().absoluteString()}, {"name", server->name()}}));
    return info;
}

// ---- requests ----

void HVServer::requestCMD(const Value& command, HVPlayer* player, const void* target, HVResultSelector action,
                          HVErrorSelector error) {
    HVJSONRPCRequest* request = HVJSONRPCRequest::RequestWithServer(this, player, command);
    // The caller hears nothing from here in this case: neither action nor error is called.
    if (!request) return;
    request->setTarget(target, std::move(action), std::move(error));
    request->call();
}

int HVServer::requestCometCMD(const Value& command, HVPlayer* player, const void* target, HVMessageSelector action,
                              HVResultSelector feedback, HVErrorSelector error) {
    return sendCometMessage(this, HVCometdRequest::KindCommand, command, "", player, target, std::move(action), std::move(feedback), std::move(error));
}

int HVServer::requestCometSubscription(const Value& command, const std::string& channel, HVPlayer* player,
                                       const void* target, HVMessageSelector action, HVResultSelector feedback,
                                       HVErrorSelector error) {
    return sendCometMessage(this, HVCometdRequest::KindSubscription, command, channel, player, target, std::move(action), std::move(feedback),
                            std::move(error));
}

int HVServer::requestCometSubscription(const Value& command, const std::string& channel, HVPlayer* player,
                                       const void* target, HVMessageSelector action, HVErrorSelector error) {
    return requestCometSubscription(command, channel, player, target, std::move(action), nullptr, std::move(error));
}

int HVServer::unsubscribeCometSubscription(const Value& command, const std::string& channel, HVPlayer* player,
                                           const void* target) {
    int messageId = sendCometMessage(this, HVCometdRequest::KindUnsubscription, command, channel, player, target, nullptr, nullptr, nullptr);
    // If the message could not be made, the listeners stay registered, in step with the
    // subscription that the server still holds.
    if (messageId == -1) return -1;
    // The channel the subscription answered on: without a player it has no
    // player suffix.
    std::string response = "/" + clientId_ + channel;
    // With client id "ab12", channel "/status" and player id "p1" the result is "/ab12/status/p1".
    // No slash is put before the channel, so it has to bring its own. The text must equal the one
    // the listener was added under, or that listener stays.
    if (player) response += "/" + player->playerID();
    notificationStream_->removeNotifiersForTarget(target, response);
    return messageId;
}

// ---- connection control ----

void HVServer::disconnectAllServers(bool cancelPending) {
    for (const auto& server : serverState().registry)
        if (server->notificationStream_) server->notificationStream_->disconnect(cancelPending);
    // Closes the local audio connection without asking for playback to stop, unlike the change of
    // the current server, which passes true.
    closeAudioStream(false);
}

void HVServer::disconnectNonCurrentServers(bool cancelPending) {
    for (const auto& server : serverState().registry)
        if (server.get() != currentServer() && server->notificationStream_)
            server->notificationStream_->disconnect(cancelPending);
}

// A connection that stayed open may have died meanwhile (the computer
// slept): each is checked at once, the local player's too.
void HVServer::connectAllServers() {
    for (const auto& server : serverState().registry) {
        HVNotificationStream* stream = server->notificationStream_.get();
        if (!stream) continue;
        // Read before createStream, which may change it: only a stream that was already open gets
        // the extra check.
        bool connected = stream->isConnected();
        stream->createStream(connected);
        if (connected) stream->checkConnection();
    }
    if (LocalPlayerControl* local = HVPlayer::localAudioController()) local->checkConnection();
}

// ---- server-type hooks ----

Value HVServer::menuItemIgnoreList() const {
    return Value::array({"myMusic", "radios", "music_services", "playerpower", "settingsRepeat", "settingsShuffle",
                         "settingsSync", "settingsAlbumSettings", "settingsPlaylistMode", "myMusicSearch",
                         "globalSearch"});
}

// Each answer is a single bit, or 0 for an item that is not replaced.
int HVServer::menuItemReplaceHovra(const std::string& itemId) const {
    if (itemId == "myMusicNewMusic") return 32;
    if (itemId == "myMusicMusicFolder") return 64;
    if (itemId == "podcast") return 256;
    if (itemId == "favorites") return 512;
    return 0;
}

// Changes only the "text" entry of the item passed in, chosen by its id; items with other ids stay
// as they are.
void HVServer::updateNodeforHovra(Value& item) const {
    std::string id = item.objectForKey("id").stringValue();
    if (id == "music_stores") {
        item.setObject("Stores", "text");
    } else if (id == "opmlappgallery") {
        item.setObject(StringTable::text("APP_GUIDE", "App Gallery"), "text");
    } else if (id == "opmlmyapps") {
        item.setObject("My Apps", "text");
    }
}

// Does nothing for an ordinary server; a server type that has to add something to its parameters
// overrides it.
void HVServer::signParams(Value&) const {}

}  // namespace hv
