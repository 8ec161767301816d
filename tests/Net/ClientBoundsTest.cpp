// Every client's requests are bounded where their replies are read: a body
// without end, one announcing 10 GB and one of 100 MB each end the request
// through the client's own failure path once its limit is passed, told once
// in the log, the heap never holding more than the limit twice over while
// the main loop keeps turning; a reply that trickles a byte at a time ends
// at the client's overall time-out. Each client against its fake on
// loopback, time on the driven clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Classes/FBRequest/Facebook.h"
#include "Classes/Twitter/TwitterManager.h"
#include "Classes/server/HVJSONRPCRequest.h"
#include "Classes/server/HVServer.h"
#include "Classes/sharing/HVBitLyRequest.h"
#include "Classes/links/ServiceAddresses.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Net/URLConnection.h"
#include "Platform/UI/WebView.h"
#include "tests/Twitter/LoggedInTwitter.h"
#include "tests/Twitter/TwitterManagerTestSupport.h"
#include "tests/server/RequestTestSupport.h"
#include "tests/support/FakeFacebookSite.h"
#include "tests/support/FakeWebServices.h"
#include "tests/support/HeapInUse.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

// A 64-bit type, so products with it are not worked out in int.
constexpr uint64_t kMegabyte = 1024 * 1024;
// What loopback's socket buffers may hold between the fake and a client
// that has stopped reading.
constexpr uint64_t kInFlight = 40 * kMegabyte;

// Each value selects a fake, a path, a way to start the request and a place to look for its end,
// in the four switches of the fixture. A new client needs a case in each of them and a row in
// kClients.
enum class Client { CommandReply, Shortener, Timeline, FacebookCall, HeadlessPage };

// What a client may read and wait for, and how its failures show.
struct ClientBounds {
    Client client;
    // Also the last part of the test's name, so it has to be unique and made of letters and
    // digits.
    const char* name;
    // In bytes, and expected in the log as a plain number: 8 * kMegabyte appears as "longer than
    // 8388608 bytes".
    uint64_t largestReply;
    // Used only to choose how far the trickling test moves the clock between two bytes.
    TimeInterval idleTimeOut;
    TimeInterval overallTimeOut;
    // The failure a reply too long, and one too slow, ends in.
    std::string tooLong;
    // The same as tooLong for clients whose callback or alert does not tell the two failures
    // apart.
    std::string tooSlow;
};

// Lets a failed check print the client's name instead of the struct's raw bytes.
void PrintTo(const ClientBounds& bounds, std::ostream* out) { *out << bounds.name; }

// The limits are repeated here rather than taken from the clients, so changing one there means
// changing its row. The codes are those of Foundation's URL errors: -1103 for data over the
// maximum length and -1001 for a time-out.
const ClientBounds kClients[] = {
    {Client::CommandReply, "CommandReply", 32 * kMegabyte, 60, 300, "[CONN] Connect error.", "[CONN] Connect error."},
    {Client::Shortener, "Shortener", 8 * kMegabyte, 60, 300, "[CONN] Connect error.", "[CONN] Connect error."},
    {Client::Timeline, "Timeline", 8 * kMegabyte, 10, 10, "alert Error: A request to Twitter failed!",
     "alert Error: A request to Twitter failed!"},
    {Client::FacebookCall, "FacebookCall", 8 * kMegabyte, 180, 180, "failed -1103", "failed -1001"},
    {Client::HeadlessPage, "HeadlessPage", 4 * kMegabyte, 60, 300, "failed -1103", "failed -1001"},
};

struct FacebookCallRecord : FBRequestDelegate {
    void requestDidLoad(FBRequest&, const Value&) override { outcome = "loaded"; }
    void requestDidFailWithError(FBRequest&, const Error& error) override {
        outcome = "failed " + std::to_string(error.code());
    }
    // Empty until one of the two callbacks has come, which is what the tests wait on.
    std::string outcome;
};

// Words its outcome exactly as FacebookCallRecord does, so the table needs only one form of text
// for both.
struct PageRecord : WebViewDelegate {
    void didFinishLoad(WebView&) override { outcome = "loaded"; }
    void didFailLoad(WebView&, const Error& error) override { outcome = "failed " + std::to_string(error.code()); }
    std::string outcome;
};

class ClientBoundsTest : public ServerTest, public testing::WithParamInterface<ClientBounds> {
protected:
    // The fakes start first because their addresses are read next. The manager logs in last, once
    // address, key and storage are in place, since the Timeline client needs a logged-in user; a
    // fatal failure here keeps the test body from running.
    void SetUp() override {
        ServerTest::SetUp();
        ASSERT_TRUE(music.start());
        ASSERT_TRUE(web.start());
        ASSERT_TRUE(twitter.start());
        ASSERT_TRUE(facebookSite.start());
        server = HVServer::dummyServer(music.baseURL());
        shortener = ServiceAddresses::setAddress(ServiceRole::Shortener, web.baseAddress());
        twitterAddress = ServiceAddresses::setAddress(ServiceRole::Twitter, twitter.baseAddress());
        facebookRoles = facebookSite.serveAllRoles();
        TwitterManager::setOAuthKey(FakeTwitterService::ConsumerKey, FakeTwitterService::ConsumerSecret);
        manager->setStorageDelegate(storedLogIn);
        manager->setUiDelegate(ui);
        manager->doAutoLoginIfNecessary();
        ASSERT_TRUE(manager->isLoggedIn());
    }
    // Requests, page and manager go before the fakes they talk to are stopped. The command
    // requests were given the plain address of recorder, so they are cancelled by that address
    // while it still exists.
    void TearDown() override {
        HVJSONRPCRequest::cancelGarbage(&recorder);
        facebookRequest.reset();
        page.reset();
        manager.reset();
        ServerTest::TearDown();
        music.stop();
        web.stop();
        twitter.stop();
    }

    // The different services all expose the same kind of server underneath, so the tests can
    // script any of them alike. Shortener and HeadlessPage share one fake and are told apart by
    // their path alone.
    FakeMusicServer& fakeOf(Client client) {
        switch (client) {
        case Client::CommandReply: return music;
        case Client::Shortener:
        case Client::HeadlessPage: return web.server();
        case Client::Timeline: return twitter.server();
        case Client::FacebookCall: return facebookSite.server();
        }
        return music;
    }
    // Has to agree with what start really asks for, because the scripted answer is tied to this
    // path: "me" becomes "/me", and the page is loaded from "/page".
    static std::string pathOf(Client client) {
        switch (client) {
        case Client::CommandReply: return "/jsonrpc.js";
        case Client::Shortener: return FakeWebServices::ShortenerPath;
        case Client::Timeline: return FakeTwitterService::TimelinePath;
        case Client::FacebookCall: return "/me";
        case Client::HeadlessPage: return "/page";
        }
        return "";
    }
    // Each request made as the program makes it, with a fresh record.
    void start(Client client) {
        // Assigned in place, so the address handed to requests as their target stays the same,
        // while results and errors start out empty.
        recorder = RequestRecorder();
        ui->calls.clear();
        // New objects rather than cleared ones: a late callback from an earlier request can then
        // only reach the earlier record.
        facebookCall = std::make_shared<FacebookCallRecord>();
        pageRecord = std::make_shared<PageRecord>();
        switch (client) {
        case Client::CommandReply: {
            auto request = HVJSONRPCRequest::create(server.get(), nullptr, Value::array({"serverstatus", 0, 999}), false);
            request->setTarget(&recorder, recorder.resultSelector(), recorder.errorSelector());
            request->call();
            return;
        }
        case Client::Shortener: {
            auto request = HVBitLyRequest::requestWithURLString("http://example.org/song.mp3");
            request->setTarget(&recorder, HVBitLyRequest::ShortURLSelector(), recorder.errorSelector());
            request->call();
            return;
        }
        case Client::Timeline: manager->getTimeline(25, 1); return;
        case Client::FacebookCall: facebookRequest = facebook->requestWithGraphPath("me", facebookCall); return;
        case Client::HeadlessPage:
            // A new view for each run, which also lets go of the one from the run before.
            page = std::make_shared<WebView>();
            page->setDelegate(pageRecord);
            page->loadRequest(URLRequest(*URL::create(web.url("/page"))));
            return;
        }
    }
    // How the request ended; empty while it runs.
    std::string outcome(Client client) const {
        switch (client) {
        case Client::CommandReply:
        case Client::Shortener:
            if (!recorder.errors.empty()) return recorder.errors.front();
            return recorder.results.empty() ? "" : "result";
        case Client::Timeline:
            // The interface record holds other calls too; only an alert, meaning failure, or a
            // page, meaning success, ends the request, and the first of them counts.
            for (const std::string& call : ui->calls)
                if (call.starts_with("alert") || call.starts_with("page")) return call;
            return "";
        case Client::FacebookCall: return facebookCall->outcome;
        case Client::HeadlessPage: return pageRecord->outcome;
        }
        return "";
    }

    FakeMusicServer music;
    FakeWebServices web;
    FakeTwitterService twitter;
    FakeFacebookSite facebookSite;
    std::shared_ptr<HVServer> server;
    RequestRecorder recorder;
    Registration shortener;
    Registration twitterAddress;
    Registration facebookRoles;
    std::shared_ptr<StoredTwitterLogIn> storedLogIn = std::make_shared<StoredTwitterLogIn>();
    std::shared_ptr<RecordingTwitterUI> ui = std::make_shared<RecordingTwitterUI>();
    std::shared_ptr<TwitterManager> manager = std::make_shared<TwitterManager>();
    std::shared_ptr<Facebook> facebook = std::make_shared<Facebook>("482915730046621");
    std::shared_ptr<FBRequest> facebookRequest;
    std::shared_ptr<FacebookCallRecord> facebookCall = std::make_shared<FacebookCallRecord>();
    std::shared_ptr<WebView> page;
    std::shared_ptr<PageRecord> pageRecord = std::make_shared<PageRecord>();
};

TEST_P(ClientBoundsTest, AReplyLongerThanTheClientCanUseFailsItOnceItPassesTheLimit) {
    const ClientBounds& bounds = GetParam();
    FakeMusicServer& fake = fakeOf(bounds.client);
    // Twice the limit leaves room for a growing buffer whose old and new blocks exist together,
    // and 16 MB more for everything else: 32 MB for an 8 MB limit. Signed, because the heap may
    // also shrink below where it started.
    const int64_t heldAtMost = int64_t(2 * bounds.largestReply + 16 * kMegabyte);
    struct Body {
        FakeLongBody kind;
        const char* name;
    };
    for (const Body& body : {Body{FakeLongBody::EndlessChunked, "without end"},
                             Body{FakeLongBody::TenGigabyteLength, "10 GB announced"},
                             Body{FakeLongBody::HundredMegabytes, "100 MB"}}) {
        SCOPED_TRACE(body.name);
        fake.answerWithLongBody(pathOf(bounds.client), body.kind);
        // Half-way the body waits until the main loop has turned.
        fake.holdLongBodiesAfter(bounds.largestReply / 2);
        // The fake's counter runs on across the three bodies, so only the difference belongs to
        // this one.
        uint64_t sentBefore = fake.longBodyBytesSent();
        int64_t heapBefore = int64_t(heapInUse());
        int64_t mostHeld = 0;
        bool turnedHalfWay = false;
        LogCapture log;
        start(bounds.client);
        RunLoop::main().runUntil(
            [&] {
                // The condition doubles as the probe: it runs as the loop turns, so the peak is
                // the highest value seen between turns.
                mostHeld = std::max(mostHeld, int64_t(heapInUse()) - heapBefore);
                bool ended = !outcome(bounds.client).empty();
                // Lets the held body continue only once, and only from inside the loop. A client
                // that read everything without giving the loop a turn would never get past
                // half-way.
                if (!ended && !turnedHalfWay && fake.longBodyBytesSent() - sentBefore >= bounds.largestReply / 2) {
                    turnedHalfWay = true;
                    fake.releaseLongBodies();
                }
                // Also stops when too much is held, so a client that hoards the body fails quickly
                // instead of filling memory until the patience runs out.
                return ended || mostHeld > heldAtMost;
            }, kPatience);
        EXPECT_EQ(outcome(bounds.client), bounds.tooLong);
        EXPECT_LE(mostHeld, heldAtMost);
        EXPECT_EQ(log.count("longer than " + std::to_string(bounds.largestReply) + " bytes"), 1u)
            << testing::PrintToString(log.lines());
        // A body told to be too long is refused at its head.
        if (body.kind == FakeLongBody::EndlessChunked) {
            // Without an announced length only reading can show that the body is too long, so this
            // client must have got as far as the hold.
            EXPECT_TRUE(turnedHalfWay);
        }
        // The connection has to be gone before the next body starts, or its remaining buffers
        // would count in the next heap measurement.
        ASSERT_TRUE(
            RunLoop::main().runUntil([] { return URLConnection::unfinishedOnCurrentThread() == 0; }, kPatience));
        // A body refused at its head may still be waiting at the hold, and the fake could not
        // close its connection until let go.
        fake.releaseLongBodies();
        ASSERT_TRUE(fake.waitFor([&] { return fake.openConnections() == 0; }));
        // For an 8 MB limit this allows 48 MB, well short of the 100 MB body, so the client must
        // have stopped reading early.
        EXPECT_LT(fake.longBodyBytesSent() - sentBefore, bounds.largestReply + kInFlight);
    }
}

TEST_P(ClientBoundsTest, AReplyThatTricklesEndsAtTheClientsOverallTimeOut) {
    const ClientBounds& bounds = GetParam();
    FakeMusicServer& fake = fakeOf(bounds.client);
    fake.answerTrickling(pathOf(bounds.client));
    LogCapture log;
    start(bounds.client);
    // The clock may move only once the request has arrived, so that the whole time counted below
    // falls within it.
    ASSERT_TRUE(fake.waitForRequest([&](const FakeHttpRequest& request) { return request.path == pathOf(bounds.client); }));
    // Each byte comes well within the idle time-out, which so never ends it.
    const TimeInterval step = 0.4 * std::min(bounds.idleTimeOut, bounds.overallTimeOut);
    // For CommandReply the step is 0.4 * 60 = 24 s: after 12 steps, at 288 s, the request must
    // still run, and at 312 s, the first step past 300, it must have ended. The bound of one extra
    // step makes the loop include that last turn.
    for (TimeInterval elapsed = step; elapsed < bounds.overallTimeOut + step; elapsed += step) {
        clock->advance(step);
        fake.trickle();
        // Handles whatever the move of the clock and the new byte have made due before the outcome
        // is looked at.
        RunLoop::main().drain();
        // Comparing the two truths catches both mistakes, an end too early and one too late.
        EXPECT_EQ(outcome(bounds.client).empty(), elapsed < bounds.overallTimeOut) << elapsed << " s";
    }
    EXPECT_EQ(outcome(bounds.client), bounds.tooSlow);
    char told[64];
    std::snprintf(told, sizeof told, "took longer than %.0f s", bounds.overallTimeOut);
    // The text names the overall limit in whole seconds, such as "took longer than 300 s", so an
    // end by the idle time-out could not pass for it.
    EXPECT_EQ(log.count(told), 1u) << testing::PrintToString(log.lines());
}

// Every row of kClients runs through both tests, and its name ends the test's name, so a single
// client can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(EachClient, ClientBoundsTest, testing::ValuesIn(kClients),
                         [](const testing::TestParamInfo<ClientBounds>& info) { return info.param.name; });

}  // namespace
}  // namespace hv
