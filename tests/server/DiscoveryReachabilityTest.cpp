/*
 * Checks how the app decides what it can reach over the network, and what HVServer does with the
 * answer. Injected interfaces and a routing table file feed the shared Reachability object, whose
 * verdict decides whether a server is made, what a refusal says and which connection error is
 * shown. Background name look-ups end on the main run loop, so tests of them turn the loop until
 * the answer comes. The injected network and the servers are process-wide state: a test sets them
 * before it asks, and the fixture's TearDown puts the network back.
 */
#include <gtest/gtest.h>

#include "Classes/Reachability/Reachability.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVServerDiscoverer.h"
#include "DiscoveryTestSupport.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/WorkerThreads.h"
#include "tests/support/HeldNameServer.h"

namespace hv {
namespace {

// A route through a gateway carries both flags; a route to the interface's own network carries the
// up flag alone.
constexpr unsigned kUp = Route::FlagUp;
constexpr unsigned kUpGateway = Route::FlagUp | Route::FlagGateway;

TEST(RoutingTableTest, ReadsTheKernelsTableSkippingWhatIsNotARoute) {
    std::string text = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n" +
                       routeLine("eth0", "0.0.0.0", "192.168.1.1", "0.0.0.0", kUpGateway) +
                       routeLine("eth0", "192.168.1.0", "0.0.0.0", "255.255.255.0", kUp) +
                       "eth1\t0001A8C0\tnot-hex\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
                       "eth2\t00000000\n"
                       "\n";
    // The header and three of the five lines after it are dropped: eth1's gateway is not
    // hexadecimal, eth2 ends after its destination, and the last line is blank.
    auto routes = RoutingTable::parse(text);
    ASSERT_EQ(routes.size(), 2u);
    EXPECT_EQ(routes[0].interfaceName, "eth0");
    EXPECT_TRUE(routes[0].isDefault());
    EXPECT_TRUE(routes[0].isUp());
    EXPECT_EQ(routes[0].gateway, addressBits("192.168.1.1"));
    EXPECT_EQ(routes[1].destination, addressBits("192.168.1.0"));
    EXPECT_EQ(routes[1].mask, addressBits("255.255.255.0"));
    EXPECT_FALSE(routes[1].isDefault());

    // A table that cannot be opened reads as no routes. The empty path selects the kernel's file
    // again; without a fixture the test must do this itself, or later tests would read the wrong
    // path.
    RoutingTable::setPath("/nonexistent/route");
    EXPECT_TRUE(RoutingTable::routes().empty());
    RoutingTable::setPath("");
    EXPECT_EQ(RoutingTable::path(), "/proc/net/route");
}

// Offers three interfaces to choose from; none takes effect until a test passes it to
// useInterfaces.
class ReachabilityTest : public NetworkTest {
protected:
    const Reachability& reachability = Reachability::sharedReachability();
    NetworkInterface loopback = interfaceNamed("lo", "127.0.0.1", 8, true);
    NetworkInterface ethernet = interfaceNamed("eth0", "192.168.1.5", 24);
    NetworkInterface downWireless = interfaceNamed("wlan0", "10.1.0.5", 16, false, false);
};

// What the machine's own sources give under loopback-only: its real routing
// table may name a default route, but not through an interface in the list.
TEST_F(ReachabilityTest, UnderLoopbackOnlyOnlyLoopbackIsReachable) {
    EXPECT_TRUE(reachability.isHostReachable("127.0.0.1"));
    EXPECT_TRUE(reachability.isHostReachable("127.8.0.1"));
    EXPECT_TRUE(reachability.isHostReachable("localhost"));
    EXPECT_FALSE(reachability.isHostReachable("8.8.8.8"));
    EXPECT_FALSE(reachability.isHostReachable("example.com"));
    EXPECT_FALSE(reachability.isHostReachable(""));
    // Both statuses are integers: 0 means no connection, and the next test expects 2 where there
    // is one.
    EXPECT_EQ(reachability.internetConnectionStatus(), 0);
    EXPECT_EQ(reachability.localWiFiConnectionStatus(), 0);
}

TEST_F(ReachabilityTest, HostsAreReachedDirectlyOrThroughAUsableDefaultRoute) {
    struct Case {
        const char* what;
        std::vector<NetworkInterface> interfaces;
        // Data lines alone; useRoutes puts the header before them, so an empty text is a table
        // without routes.
        std::string routes;
        bool internet;
        // Expected when an interface other than loopback is up, whether or not a route leaves
        // through it.
        bool local;
        std::vector<std::pair<const char*, bool>> hosts;
    };
    const std::string viaEthernet = routeLine("eth0", "0.0.0.0", "192.168.1.1", "0.0.0.0", kUpGateway);
    const Case cases[] = {
        {"local network with a gateway", {loopback, ethernet, downWireless}, viaEthernet, true, true,
         {{"192.168.1.20", true}, {"8.8.8.8", true}, {"10.1.2.3", true}, {"127.0.0.1", true}}},
        {"local network without a gateway", {loopback, ethernet}, "", false, true,
         {{"192.168.1.20", true}, {"192.168.1.5", true}, {"192.168.2.20", false}, {"8.8.8.8", false}}},
        {"default route through a down interface", {loopback, ethernet, downWireless},
         routeLine("wlan0", "0.0.0.0", "10.1.0.1", "0.0.0.0", kUpGateway), false, true,
         {{"10.1.2.3", false}, {"8.8.8.8", false}}},
        {"default route that is not up", {loopback, ethernet},
         routeLine("eth0", "0.0.0.0", "192.168.1.1", "0.0.0.0", Route::FlagGateway), false, true,
         {{"8.8.8.8", false}}},
        {"default route on loopback", {loopback}, routeLine("lo", "0.0.0.0", "0.0.0.0", "0.0.0.0", kUp), false, false,
         {{"8.8.8.8", false}, {"127.0.0.1", true}}},
        {"no interfaces at all", {}, viaEthernet, false, false, {{"127.0.0.1", true}, {"192.168.1.20", false}}},
    };
    for (const auto& c : cases) {
        // Both calls replace what the case before installed, so the cases do not build on one
        // another.
        useInterfaces(c.interfaces);
        useRoutes(c.routes);
        EXPECT_EQ(reachability.internetConnectionStatus(), c.internet ? 2 : 0) << c.what;
        EXPECT_EQ(reachability.localWiFiConnectionStatus(), c.local ? 2 : 0) << c.what;
        for (const auto& [host, reachable] : c.hosts)
            EXPECT_EQ(reachability.isHostReachable(host), reachable) << c.what << ": " << host;
    }
}

TEST_F(ReachabilityTest, RemoteHostStatusAsksTheHostNameElseTheAddress) {
    useInterfaces({loopback, ethernet});
    useRoutes("");
    // The fixture's own reference is const, and the setters need one that is not.
    Reachability& shared = Reachability::sharedReachability();
    EXPECT_EQ(shared.remoteHostStatus(), 0) << "neither set";
    shared.setAddress("192.168.1.20");
    EXPECT_EQ(shared.remoteHostStatus(), 2);
    shared.setHostName("10.0.0.1");
    EXPECT_EQ(shared.remoteHostStatus(), 0) << "the host name goes first";
    // An empty host name counts as not set, which makes the address decide again.
    shared.setHostName("");
    shared.setAddress("192.168.1");
    LogCapture log;
    EXPECT_EQ(shared.remoteHostStatus(), 0);
    EXPECT_TRUE(log.contains("Failed to convert an IP address string to a sockaddr_in: 192.168.1"));
}

// The host of a URL text alone is asked about, in lower case.
TEST_F(ReachabilityTest, UrlReachableAsksAboutTheHostAlone) {
    std::vector<std::string> asked;
    Reachability::setHostLookup([&asked](const std::string& host) {
        asked.push_back(host);
        return std::vector<uint32_t>{addressBits("127.0.0.1")};
    });
    // Credentials end at the last @, so a@b@Den gives den. A missing scheme is accepted.
    const std::pair<const char*, const char*> cases[] = {
        {"HTTP://User:Pass:Word@Kitchen.Example:9000", "kitchen.example"},
        {"http://a@b@Den:9000/jsonrpc.js", "den"},
        {"https://attic", "attic"},
        {"Office:9002", "office"},
    };
    for (const auto& [url, host] : cases) {
        asked.clear();
        EXPECT_TRUE(HVServer::urlReachable(url)) << url;
        // Comparing the whole list also requires exactly one look-up per call.
        EXPECT_EQ(asked, std::vector<std::string>{host}) << url;
    }
    asked.clear();
    EXPECT_FALSE(HVServer::urlReachable("http://:9000"));
    EXPECT_TRUE(asked.empty()) << "an empty host is not looked up";
}

TEST_F(ReachabilityTest, AReachableServerIsMadeAndMarkedAnUnreachableOneIsNot) {
    // Passing true leaves manualServerConfig off; passing false, as below, turns it on.
    auto launched = HVServer::reachableServer("127.0.0.1:1", Value("Den"), true);
    ASSERT_TRUE(launched);
    EXPECT_FALSE(launched->manualServerConfig());
    EXPECT_EQ(launched->name(), "Den");
    auto added = HVServer::reachableServer("http://127.0.0.1:2", Value(), false);
    ASSERT_TRUE(added);
    EXPECT_TRUE(added->manualServerConfig());
    EXPECT_EQ(HVServer::reachableServer("192.168.1.20:9000", Value(), false), nullptr);
    EXPECT_EQ(HVServer::allServers().size(), 2u);
    // The caller's thread looked the name up: the server knows that address.
    Reachability::setHostLookup([](const std::string&) { return std::vector<uint32_t>{addressBits("127.0.0.3")}; });
    // The address must be there without turning the run loop, unlike that of a named server from
    // initWithURLString, which comes later.
    auto byName = HVServer::reachableServer("kitchen:3", Value(), false);
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->IP(), "127.0.0.3");
}

// A server that cannot be added says why: its address (in brackets, its
// colons kept) or its name gives no IPv4 address, which is all servers are
// reached at; its name is not found; no network of the machine reaches it.
TEST_F(ReachabilityTest, AServerThatCannotBeAddedSaysWhy) {
    const char* ipv6Only = "[::1] has no IPv4 address (music servers are reached over IPv4 only)";
    // A reason given by the look-up follows the name after a colon, as for nas.example. A look-up
    // that merely returns no addresses leaves the message ending at the name, as for kitchen
    // below.
    const std::pair<const char*, const char*> cases[] = {
        {"[::1]:48080", ipv6Only},
        {"http://[::1]:9000/", ipv6Only},
        {"nas.example:9000", "cannot find host nas.example: loopback only"},
        {"192.168.1.20:9000", "no network of this machine reaches 192.168.1.20"},
    };
    for (const auto& [url, why] : cases) {
        // Fresh for each case, so a message left by the case before cannot pass for this one's.
        std::string problem;
        EXPECT_EQ(HVServer::reachableServer(url, Value(), false, &problem), nullptr) << url;
        EXPECT_EQ(problem, why) << url;
    }
    Reachability::setHostLookup([](const std::string&) { return std::vector<uint32_t>(); });
    std::string problem;
    EXPECT_EQ(HVServer::reachableServer("kitchen:3", Value(), false, &problem), nullptr);
    EXPECT_EQ(problem, "cannot find host kitchen");
    EXPECT_TRUE(HVServer::allServers().empty());
}

// An address written in the URL is known at once, a name's only after the run loop has delivered
// the answer.
TEST_F(ReachabilityTest, AddressesResolveOnUseAndFindTheirServer) {
    auto byName = HVServer::initWithURLString("localhost:1");
    auto byNumber = HVServer::initWithURLString("127.0.0.2:1");
    EXPECT_EQ(byNumber->ip(), addressBits("127.0.0.2"));
    ASSERT_TRUE(runUntil([&] { return byName->IP() == "127.0.0.1"; }));

    byNumber->setIP("127.0.0.9");
    EXPECT_EQ(byNumber->ip(), addressBits("127.0.0.9"));
    EXPECT_EQ(HVServer::findServerByIP(Value("127.0.0.9")), byNumber);
    byNumber->clearIP();
    EXPECT_EQ(byNumber->IP(), "127.0.0.2") << "resolved again";

    EXPECT_EQ(HVServer::findServerByIP(Value("127.0.0.1")), byName);
    EXPECT_EQ(HVServer::findServerByIP(Value("127.0.0.2")), byNumber);
    for (const Value& miss : {Value("127.0.0.3"), Value("0.0.0.0"), Value("kitchen"), Value(""), Value(127)})
        EXPECT_EQ(HVServer::findServerByIP(miss), nullptr) << miss.description();
    // Network 0 is "this host on this network": no server's address.
    EXPECT_EQ(HVServer::initWithURLString("0.1.2.3:1")->IP(), "");

    // The .invalid domain is reserved never to resolve, so a failed look-up is certain here.
    auto unresolved = HVServer::initWithURLString("nosuchhost.invalid:1");
    bool answered = false;
    // The token has to stay in scope, because letting it go cancels the step. The step is told of
    // a failed look-up as well, so a waiter is not left hanging.
    Registration lookedUp = unresolved->whenAddressLookedUp([&](const std::string&) { answered = true; });
    ASSERT_TRUE(runUntil([&] { return answered; }));
    EXPECT_EQ(unresolved->IP(), "");
    EXPECT_EQ(unresolved->ip(), 0u);
    EXPECT_EQ(unresolved->MAC(), "");
}

// How a name's look-up ends, for what waits for the server's address.
struct LookUpEnd {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ between rows.
    const char* how;
    const char* host;
    bool held;                // the name server holds the look-up until the test answers
    const char* connectedAt;  // the streaming connection's peer, told meanwhile; nullptr: none
    const char* found;        // what the waiting step is told, and the address then
};

// googletest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const LookUpEnd& end, std::ostream* out) { *out << end.how; }

class ServerAddressLookUpTest : public ReachabilityTest, public testing::WithParamInterface<LookUpEnd> {};

// Nothing waits for a name server: the address is unknown ("", 0, out of
// reach) until the look-up answers; a step waiting for it goes on then,
// one whose token went does not, even when a step told before it let it go.
TEST_P(ServerAddressLookUpTest, NothingWaitsForTheNameServerButWhatNeedsTheAddress) {
    const LookUpEnd& end = GetParam();
    std::optional<HeldNameServer> names;
    // Has to be in place before the server is made, or the name could be answered before the
    // checks that expect no address.
    if (end.held) names.emplace();
    auto server = HVServer::initWithURLString(end.host);
    EXPECT_EQ(server->IP(), "");
    EXPECT_EQ(server->ip(), 0u);
    EXPECT_FALSE(server->isReachable());
    std::optional<std::string> told;
    // Declared ahead of the first step because that step captures it; it is filled only further
    // down.
    Registration droppedByTheFirst;
    Registration waiting = server->whenAddressLookedUp([&](const std::string& address) {
        told = address;
        droppedByTheFirst.reset();
    });
    Registration dropped =
        server->whenAddressLookedUp([](const std::string&) { ADD_FAILURE() << "a dropped step went on"; });
    dropped.reset();
    // Registered after the first step, so the first runs earlier and lets this token go while the
    // same answer is still being handed out.
    droppedByTheFirst = server->whenAddressLookedUp(
        [](const std::string&) { ADD_FAILURE() << "a step the first one dropped went on"; });
    if (names) {
        // With the query known to have arrived, draining the loop shows that the step waits for
        // the answer and not just for a turn of the loop.
        ASSERT_TRUE(names->asked());
        RunLoop::main().drain();
        EXPECT_FALSE(told) << "told before the name server answered";
        if (end.connectedAt) server->setIP(end.connectedAt);
        names->answer();
        WorkerThreads::shared().waitForAll();
    }
    ASSERT_TRUE(runUntil([&] { return told.has_value(); }));
    EXPECT_EQ(*told, end.found);
    // Runs what is still queued, so that a dropped step going on or a late overwrite would show
    // before the final checks.
    RunLoop::main().drain();
    EXPECT_EQ(server->IP(), end.found);
    EXPECT_EQ(server->isReachable(), *end.found != '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ServerAddressLookUpTest,
    testing::Values(LookUpEnd{"Found", "http://localhost:1", true, nullptr, "127.0.0.1"},
                    LookUpEnd{"ConnectedMeanwhile", "http://localhost:1", true, "127.0.0.7", "127.0.0.7"},
                    LookUpEnd{"NotFound", "http://nosuchhost.invalid:1", false, nullptr, ""}),
    [](const auto& info) { return std::string(info.param.how); });

// Which of the texts a failed list shows, for each missing piece.
TEST_F(ReachabilityTest, TheConnectionErrorNamesWhatIsMissing) {
    EXPECT_EQ(HVServer::errorState(), 0);
    EXPECT_EQ(HVServer::currentError().string(), "No Error");
    const std::string toEthernet = routeLine("eth0", "0.0.0.0", "192.168.1.1", "0.0.0.0", kUpGateway);
    struct Case {
        const char* what;
        const char* server;  // nullptr: no current server
        std::vector<NetworkInterface> interfaces;
        std::string routes;
        int index;
        const char* text;
    };
    const Case cases[] = {
        {"no server, no network", nullptr, {loopback}, "", 3,
         "No Server connected.\nYou may need to enable Wi-Fi to find local servers or configure a remote server"},
        {"no server on a local network", nullptr, {loopback, ethernet}, toEthernet, 4,
         "No Server connected.\nYou are on a local network, if you configured an internet server, you need to "
         "activate an internet connection"},
        {"server reachable", "127.0.0.1:1", {loopback}, "", 1,
         "Cannot Connect To Server.\nPlease check server availability or see help for Server setup information"},
        {"server unknown, internet there", "nosuchhost.invalid:9000", {loopback, ethernet}, toEthernet, 1,
         "Cannot Connect To Server.\nPlease check server availability or see help for Server setup information"},
        {"server out of reach, no internet", "10.20.30.40:9000", {loopback, ethernet}, "", 5,
         "Cannot connect to server.\nIf you configured an internet server, please enable internet connection"},
        {"server's name still looked up, no internet", "localhost:9000", {loopback, ethernet}, "", 5,
         "Cannot connect to server.\nIf you configured an internet server, please enable internet connection"},
    };
    // A name is out of reach until its name server answers, as one not found.
    HeldNameServer names;
    for (const auto& c : cases) {
        // Clears the server of the case before, which would otherwise still count in this one.
        HVServer::resetClassStateForTesting();
        if (c.server) HVServer::initWithURLString(c.server);
        useInterfaces(c.interfaces);
        useRoutes(c.routes);
        HVServer::evaluateConnectionError();
        EXPECT_EQ(HVServer::errorState(), c.index) << c.what;
        EXPECT_EQ(HVServer::currentError().stringValue(), c.text) << c.what;
    }
    // The cases above do not yield 2 or 6, so these texts are checked by setting the state
    // directly.
    HVServer::setErrorState(2);
    EXPECT_EQ(HVServer::currentError().string(), "No network connection.\nPlease enable Wi-Fi or internet connection");
    HVServer::setErrorState(6);
    EXPECT_EQ(HVServer::currentError().string(),
              "Error communicating with server\nPlease check server availability or see help for Server setup "
              "information");
    // States with a text run from 0 to 6; one step past either end gives nil.
    for (int outside : {7, -1}) {
        HVServer::setErrorState(outside);
        EXPECT_TRUE(HVServer::currentError().isNil()) << outside;
    }
}

TEST_F(ReachabilityTest, TheDevicesOwnAddressIsNotLookedUpUnderLoopbackOnly) {
    LogCapture log;
    // The outer optional tells whether the answer has come, the inner one whether it holds an
    // address. A single level could not tell "not yet" from "none".
    std::optional<std::optional<std::string>> told;
    auto lookup = HVServerDiscoverer::lookUpLocalIPAddress(
        [&](const std::optional<std::string>& address) { told = address; });
    ASSERT_TRUE(runUntil([&] { return told.has_value(); }));
    EXPECT_EQ(*told, std::nullopt);
    EXPECT_EQ(log.count("resolv: "), 1u);
}

}  // namespace
}  // namespace hv
