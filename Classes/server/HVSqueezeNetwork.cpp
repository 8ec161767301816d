/*
 * Presents the hosted music service as one more HVServer, with a live and a test site.
 * joinRegistry looks for a site's base URL among the registered servers and makes an instance only
 * when none is found; the reachable variants first ask whether the site's domain can be reached.
 * The overrides fit menus, request signing and the web host to the service. A status with a player
 * that must register leads to launchSetupWindow, which hands a window to the installed presenter
 * or, without one, writes a log line.
 */
#include "Classes/server/HVSqueezeNetwork.h"

#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/values/NSMutableDictionaryMySB.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/HookSlot.h"
#include "Platform/Foundation/HostSystem.h"
#include "Platform/Foundation/RunLoop.h"
#include "Classes/Reachability/Reachability.h"

namespace hv {

namespace {

constexpr TimeInterval kSetupRetryDelay = 1.0;
constexpr int kRegisterMenuSortOrder = 0x20000;
constexpr const char* kSetupTitle = "Squeezebox Account";
constexpr const char* kRegistrationNote =
    "Registering this %@ with your Squeezebox Account, and using the service, sends a unique device "
    "identifier (the UDID) that identifies this device to the service. The service is designed to need it: "
    "it associates the device with your account and identifies the players you control. This program has no "
    "influence on how the service's operator uses this information.";

// Both sites can be replaced at run time, and each lookup builds its URL from the current values,
// so after a change of host or port the service made for the former site is no longer found this
// way.
struct SqueezeNetworkClassState {
    HVSqueezeNetwork::Site live{"www.mysqueezebox.com", HVServer::kDefaultPort, "mysqueezebox.com",
                                "squeezenetwork.com"};
    HVSqueezeNetwork::Site test{"www.test.mysqueezebox.com", HVServer::kDefaultPort, "test.mysqueezebox.com",
                                "test.squeezenetwork.com"};
    HookSlot<HVSqueezeNetwork::SetupWindowPresenter*> presenter;
};

SqueezeNetworkClassState& squeezeNetworkState() {
    static SqueezeNetworkClassState* shared = new SqueezeNetworkClassState;
    return *shared;
}

// This text is the lookup key: joinRegistry and findSqueezeNetwork must build it alike, or one
// would miss what the other registered.
std::string baseURLText(const HVSqueezeNetwork::Site& site) {
    return "http://" + site.host + ":" + std::to_string(site.port);
}

// The web pages are served under the older domain.
std::string webHost(const HVSqueezeNetwork::Site& site) { return "www." + site.olderDomain; }

// A case-sensitive substring search. With the preset sites a test address also contains the live
// domain ("test.mysqueezebox.com" holds "mysqueezebox.com"), so isSqueezeNetwork is true for both
// and isTestSN tells them apart.
bool mentions(const Value& text, const HVSqueezeNetwork::Site& site) {
    if (!text.isString()) return false;
    const std::string& haystack = text.string();
    // An empty domain would be found in every text, so it is skipped.
    for (const std::string* domain : {&site.domain, &site.olderDomain})
        if (!domain->empty() && haystack.find(*domain) != std::string::npos) return true;
    return false;
}

std::string registrationNote() {
    std::string note = kRegistrationNote;
    size_t at = note.find("%@");
    if (at != std::string::npos) note.replace(at, 2, HostSystem::current().model());
    return note;
}

}  // namespace

const HVSqueezeNetwork::Site& HVSqueezeNetwork::liveSite() { return squeezeNetworkState().live; }

void HVSqueezeNetwork::setLiveSite(Site site) { squeezeNetworkState().live = std::move(site); }

const HVSqueezeNetwork::Site& HVSqueezeNetwork::testSite() { return squeezeNetworkState().test; }

void HVSqueezeNetwork::setTestSite(Site site) { squeezeNetworkState().test = std::move(site); }

Registration HVSqueezeNetwork::setSetupWindowPresenter(SetupWindowPresenter* presenter) {
    return squeezeNetworkState().presenter.install(presenter);
}

// ---- construction and lookup ----

// The service's capabilities are unknown until its streaming connection
// names it, and it is never woken.
HVSqueezeNetwork::HVSqueezeNetwork(const URL& baseURL, const URL& url, const std::string& name)
    : HVServer(baseURL, url, name, 0) {
    setWOLPort(0);
}

std::shared_ptr<HVServer> HVSqueezeNetwork::joinRegistry(const Site& site) {
    std::shared_ptr<HVServer> server;
    // Lookup and registration on the main thread, together, so two threads
    // never make the same instance twice.
    RunLoop::performOnMain(
        [&] {
            std::string text = baseURLText(site);
            server = findServer(Value(text));
            if (server) return;
            auto base = URL::create(text);
            // No base means no endpoint, so the single test below covers both failures, and the
            // caller gets null.
            auto endpoint = base ? URL::create("jsonrpc.js", *base) : std::nullopt;
            if (!endpoint) {
                HVLog("Not a server URL: %s", text.c_str());
                return;
            }
            std::shared_ptr<HVSqueezeNetwork> service(new HVSqueezeNetwork(*base, *endpoint, site.domain));
            service->initOnMainThread();
            server = service;
        },
        true);
    // The block writes to this local by reference, so performOnMain has to wait for it to finish;
    // the final true asks for that.
    return server;
}

std::shared_ptr<HVServer> HVSqueezeNetwork::init() { return joinRegistry(liveSite()); }

std::shared_ptr<HVServer> HVSqueezeNetwork::initTestSN() { return joinRegistry(testSite()); }

std::shared_ptr<HVServer> HVSqueezeNetwork::reachable(const Site& site) {
    // The older domain is what gets probed, though the base URL uses site.host. A null result here
    // leaves the registry untouched.
    if (!Reachability::sharedReachability().isHostReachable(site.olderDomain)) return nullptr;
    return joinRegistry(site);
}

std::shared_ptr<HVServer> HVSqueezeNetwork::reachableSqueezeNetwork() { return reachable(liveSite()); }

std::shared_ptr<HVServer> HVSqueezeNetwork::reachableTestSqueezeNetwork() { return reachable(testSite()); }

// The registry belongs to the main thread; the shell asks from its own.
std::shared_ptr<HVServer> HVSqueezeNetwork::findSqueezeNetwork() {
    std::shared_ptr<HVServer> server;
    RunLoop::performOnMain([&] { server = findServer(Value(baseURLText(liveSite()))); }, true);
    return server;
}

bool HVSqueezeNetwork::isSqueezeNetwork(const Value& text) { return mentions(text, liveSite()); }

bool HVSqueezeNetwork::isTestSN(const Value& text) { return mentions(text, testSite()); }

// ---- the server-type hooks ----

std::string HVSqueezeNetwork::host() const {
    // The current server decides, and it need not be this one. Without context menus the answer is
    // the web host, chosen by asking for the test site first, since its addresses match the live
    // one too.
    HVServer* current = currentServer();
    if (current && current->canContextMenu()) return url().host();
    return webHost(isTestSN(Value(urlIdentity())) ? testSite() : liveSite());
}

void HVSqueezeNetwork::signParams(Value& params) const { addMySBSignature(params); }

// The device never plays for the service.
void HVSqueezeNetwork::initAudioStream() {}

Value HVSqueezeNetwork::menuItemIgnoreList() const {
    return Value::array(
        {"playerpower", "settingsRepeat", "settingsShuffle", "settingsSync", "settingsPlaylistMode", "globalSearch"});
}

int HVSqueezeNetwork::menuItemReplaceHovra(const std::string& itemId) const {
    if (itemId == "radios") return 128;
    if (itemId == "favorites") return 512;
    return 0;
}

void HVSqueezeNetwork::updateNodeforHovra(Value& item) const {
    if (item.objectForKey("id").stringValue() == "radios") {
        // Returns without the base version, so the title is the only change made to this item.
        item.setObject("Radios", "text");
        return;
    }
    HVServer::updateNodeforHovra(item);
}

std::shared_ptr<Object> HVSqueezeNetwork::activeConfigMenu() {
    // Opens the window as a side effect and has no menu to give, so callers must accept null. It
    // ignores didStartSetup_, so it still works after the automatic window was used.
    launchSetupWindow();
    return nullptr;
}

void HVSqueezeNetwork::updateServerCallback(const Value& status) {
    for (const Value& player : arrayForKey(status, "players_loop").items()) {
        if (!nonNullObjextForKey(player, "must_register")) continue;
        // One automatic launch per instance, however many players or statuses ask. While another
        // server is current the flag stays unset, so a later status can still trigger it.
        if (!didStartSetup_ && currentServer() == this) {
            launchSetupWindow();
            didStartSetup_ = true;
        }
    }
    HVServer::updateServerCallback(status);
}

void HVSqueezeNetwork::launchSetupWindow() {
    // Read afresh on each try, so a retry sees a presenter installed or removed meanwhile.
    SetupWindowPresenter* presenter = squeezeNetworkState().presenter.get();
    // One retry pending at a time, however often the window is asked for.
    delayedCalls_.cancel("launchSetupWindow");
    if (presenter && presenter->presentsModalScreen()) {
        // The retry comes back through this method, so the wait goes on in 1 s steps until the
        // other modal screen is gone.
        delayedCalls_.perform("launchSetupWindow", Value(), kSetupRetryDelay,
                                          [this] { launchSetupWindow(); });
        return;
    }
    SetupWindow window{kSetupTitle,
                       Value::dictionary({{"cmd", Value::array({"register", 0, 100, "service:SN"})}}),
                       Value(0),
                       kRegisterMenuSortOrder,
                       Value::array({Value::dictionary({{"textArea", registrationNote()}})}),
                       kSetupBarTint,
                       true,
                       true};
    if (presenter) {
        presenter->presentModally(window);
    } else {
        // Nothing is retried here: a presenter installed later shows no window until one is asked
        // for again.
        HVLog("%s: register this device with the service at %s", kSetupTitle, urlIdentity().c_str());
    }
}

}  // namespace hv
