/*
 * Runs the two paged list loaders against a fake music server and checks which pages they ask for,
 * when, and how a load ends. The fixture scripts one query, "items", whose handler logs the
 * requested range and builds a reply from fields the tests set beforehand. Pages and errors come
 * back through the loader's target into vectors that the tests wait on. The Cometd loader spaces
 * its pages by the test clock, so its tests advance that clock by hand; the JSON-RPC loader asks
 * again as soon as a reply is in.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>

#include "Classes/server/HVCometdLoader.h"
#include "Classes/server/HVListLoader.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Platform/Foundation/Log.h"
#include "QuietClient.h"
#include "ServerTestSupport.h"
#include "tests/support/FakeMusicServer.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

// The pages a loader asked for, as (start, size), with their words.
struct PageLog {
    // Guards both vectors, since the reply handler appends to them while a test may be reading.
    std::mutex mutex;
    std::vector<std::pair<int, int>> pages;
    std::vector<Value> words;

    std::vector<std::pair<int, int>> taken() {
        std::lock_guard lock(mutex);
        return pages;
    }
};

// A paged query answered by the fake: "items" with `total` rows of ids.
class CometdLoaderTest : public ServerTest {
protected:
    // The order matters: the fake must be running before its URL is used, and waiting for the
    // subscription lets a test's first page go out without the clock moving.
    void SetUp() override {
        ServerTest::SetUp();
        ASSERT_TRUE(fake.start());
        fake.playerModel().activate();
        server = HVServer::initWithURLString(fake.baseURL());
        ASSERT_TRUE(runUntil([&] { return server->notificationStream()->isSubscribed(); }));
        fake.scriptCommand([](const FakeCommand& command) { return command.startsWith({"items"}); },
                           [this](const FakeCommand& command) { return answer(command); });
    }
    void TearDown() override {
        // The loader goes first, while the server it was made with and the fake are still there.
        loader.reset();
        ServerTest::TearDown();
        fake.stop();
    }

    FakeReply answer(const FakeCommand& command) {
        int start = std::stoi(command.word(1));
        int size = std::stoi(command.word(2));
        {
            // Logged before a reply is chosen, so pages that are then refused or left without data
            // count as asked for too.
            std::lock_guard lock(log.mutex);
            log.pages.emplace_back(start, size);
            log.words.push_back(command.words);
        }
        if (omitData) return FakeReply::result(Value());
        // Fails just once: the field is cleared here, so a retry of the same start is answered
        // normally.
        if (failAt == start) {
            failAt = -1;
            return FakeReply::notDispatchable();
        }
        Value rows = Value::array();
        // The rows stop at the total: start 300 with size 200 and a total of 450 gives ids 300 to
        // 449. With emptyPages set the count still promises rows but none come.
        for (int i = start; i < std::min(start + size, total) && !emptyPages; ++i)
            rows.addObject(Value::dictionary({{"id", i}}));
        Value data = Value::dictionary({{"count", count ? count : Value(total)}});
        if (!omitLoop) data.setObject(loop ? loop : rows, "item_loop");
        if (offset >= 0) data.setObject(offset, "offset");
        if (offsetValue) data.setObject(offsetValue, "offset");
        return FakeReply::result(data);
    }

    // Replaces any loader from an earlier round. The first page has its own size, the ones after
    // it share another, and nothing is sent until startLoading.
    void makeLoader(int first, int further, const Value& params = Value::dictionary()) {
        loader = HVCometdLoader::initWithServer(server.get());
        loader->setJiveCommand(Value::dictionary({{"cmd", Value::array({"items"})}, {"params", params}}));
        loader->setStartIncrement(first, further);
        loader->setTarget(this,
                          HVResultSelector("page", [this](const Value& message, HVPlayer*) { received.push_back(message); }),
                          HVErrorSelector("error", [this](const std::string& text, HVJSONRPCRequest* request) {
                              errors.push_back(text);
                              errorRequests.push_back(request);
                          }));
    }
    // Waits (real time) for n pages, turning the clock only when asked.
    bool receivedWithin(size_t pages) {
        return runUntil([&] { return received.size() >= pages; }, kPatience);
    }
    // Nothing more is on its way, the clock standing still.
    bool quiet() { return waitUntilQuiet(fake, *server); }

public:
    FakeMusicServer fake;
    std::shared_ptr<HVServer> server;
    std::shared_ptr<HVCometdLoader> loader;
    PageLog log;
    int total = 450;
    int offset = -1;
    // Given, these stand in the reply as they are.
    Value count;
    Value offsetValue;
    Value loop;
    bool omitData = false;
    bool omitLoop = false;
    bool emptyPages = false;
    // Holds the start of the page to refuse; -1 matches none, as starts count from 0.
    std::atomic<int> failAt = -1;
    std::vector<Value> received;
    std::vector<std::string> errors;
    std::vector<HVJSONRPCRequest*> errorRequests;
};

// Each page's push is held back a little, so that its POST has ended when
// the page arrives: the next page then waits half a second of the clock.
TEST_F(CometdLoaderTest, PagesFollowEachOtherHalfASecondApartUntilTheCountIsRead) {
    // With 450 rows the pages are 0 to 99, 100 to 299 and 300 to 449; the last request is cut from
    // 200 to the 150 rows left.
    makeLoader(100, 200);
    fake.setSplitPause(std::chrono::milliseconds(100));
    fake.splitNextStreamWritesAt({1});
    loader->startLoading();
    ASSERT_TRUE(receivedWithin(1));
    for (size_t page = 2; page <= 3; ++page) {
        ASSERT_TRUE(quiet());
        EXPECT_EQ(log.taken().size(), page - 1) << "before the clock moved";
        // Armed again for each page, and before the clock moves, because moving it is what sends
        // the request.
        fake.splitNextStreamWritesAt({1});
        clock->advance(HVCometdLoader::kPageDelay);
        ASSERT_TRUE(receivedWithin(page));
    }
    // Far longer than the page delay, so a fourth request would have shown up by now.
    clock->advance(10.0);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(log.taken(), (std::vector<std::pair<int, int>>{{0, 100}, {100, 200}, {300, 150}}));
    EXPECT_EQ(received.size(), 3u);
    EXPECT_EQ(loader->hasRead(), 450);
    EXPECT_EQ(received[2]["data"]["item_loop"].count(), 150u);
}

TEST_F(CometdLoaderTest, PagesEndAsTheirRepliesSay) {
    struct Case {
        const char* name;
        std::function<void(CometdLoaderTest&)> arrange;
        int further;
        size_t pages;
        int hasRead;
    };
    // A hasRead of 0 means it is not checked. With offset 40 the first 10 rows reach 50, the whole
    // total, so one page is enough. With the offset stuck at 0 the second page again ends at 10,
    // and the load stops there instead of asking forever.
    const std::vector<Case> cases = {
        {"one page only", [](CometdLoaderTest&) {}, HVCometdLoader::kOnePageOnly, 1, 0},
        {"a total of 0", [](CometdLoaderTest& t) { t.total = 0; }, 200, 1, 0},
        {"no item array", [](CometdLoaderTest& t) { t.omitLoop = true; }, 200, 1, 0},
        {"an empty page while rows are expected", [](CometdLoaderTest& t) { t.emptyPages = true; }, 200, 1, 0},
        {"an offset", [](CometdLoaderTest& t) { t.offset = 40, t.total = 50; }, 200, 1, 50},
        {"an offset that stays behind", [](CometdLoaderTest& t) { t.offset = 0; }, 10, 2, 10},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so what an earlier case changed is set back before the next
        // one arranges its own.
        total = 450, offset = -1, omitLoop = emptyPages = false;
        received.clear();
        log.pages.clear();
        c.arrange(*this);
        makeLoader(10, c.further);
        loader->startLoading();
        ASSERT_TRUE(receivedWithin(1)) << c.name;
        advance(5.0);
        ASSERT_TRUE(quiet());
        EXPECT_EQ(log.taken().size(), c.pages) << c.name;
        if (c.hasRead) {
            EXPECT_EQ(loader->hasRead(), c.hasRead) << c.name;
        }
    }
}

// What a hostile server may answer in a page: numbers no list of the
// system can have, and rows that are no array.
struct HostilePage {
    const char* name;
    Value count;
    Value offset;
    Value loop;
};

// Shared by the tests of both loaders. A nil field means the fake sends its normal value, so each
// entry spoils one thing only. Some numbers would look harmless if cut to 32 bits: 4294967301
// would become 5, and 2^40 would become 0.
const std::vector<HostilePage>& hostilePages() {
    static const std::vector<HostilePage> pages = {
        {"a count of 2^31-1", 2147483647, Value(), Value()},
        {"a count beyond 32 bits", int64_t(1) << 40, Value(), Value()},
        {"a count as a text beyond 32 bits", "99999999999", Value(), Value()},
        {"a negative count", -5, Value(), Value()},
        {"a count just above the largest list", kLargestListCount + 1, Value(), Value()},
        {"an offset of 2^31-1", Value(), 2147483647, Value()},
        {"a negative offset", Value(), -2147483642, Value()},
        {"an offset as a text beyond 32 bits", Value(), "4294967301", Value()},
        {"rows in a dictionary", Value(), Value(), Value::dictionary({{"id", 1}})},
        {"rows in a text", Value(), Value(), "rows"},
    };
    return pages;
}

// The page is refused before anything is computed with it: the load ends as
// a failure, told in one log line, and no further page is asked for.
TEST_F(CometdLoaderTest, APageWithNumbersNoListHasOrRowsThatAreNoArrayFailsTheLoad) {
    for (const HostilePage& page : hostilePages()) {
        count = page.count, offsetValue = page.offset, loop = page.loop;
        received.clear(), errors.clear(), log.pages.clear();
        LogCapture logged;
        makeLoader(10, 200);
        loader->startLoading();
        ASSERT_TRUE(runUntil([&] { return !errors.empty(); })) << page.name;
        advance(5.0);
        // Moving the clock would release a delayed page; this short stretch of real time then lets
        // such a request reach the fake before the log is counted.
        RunLoop::main().runUntil([] { return false; }, 0.1);
        EXPECT_EQ(log.taken().size(), 1u) << page.name;
        EXPECT_TRUE(received.empty()) << page.name;
        ASSERT_EQ(errors.size(), 1u) << page.name;
        EXPECT_EQ(errors[0].rfind("[LIST] ", 0), 0u) << errors[0];
        EXPECT_EQ(logged.count("List page refused"), 1u) << page.name;
    }
}

TEST_F(CometdLoaderTest, TheLargestListIsLoadedPageByPage) {
    // The limit itself is allowed, the counterpart to the refused count one above it. Two pages
    // are enough to show that paging goes on.
    count = kLargestListCount;
    total = kLargestListCount;
    makeLoader(10, 200);
    loader->startLoading();
    ASSERT_TRUE(receivedWithin(1));
    clock->advance(HVCometdLoader::kPageDelay);
    ASSERT_TRUE(receivedWithin(2));
    EXPECT_EQ(log.taken(), (std::vector<std::pair<int, int>>{{0, 10}, {10, 200}}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(CometdLoaderTest, ParamsBecomeWordsAndAMissingDataIsAnUnexpectedResponse) {
    makeLoader(100, 200, Value::dictionary({{"tags", "ljy"}, {"menu", Value::null()}, {"sort", "new"}}));
    omitData = true;
    loader->startLoading();
    ASSERT_TRUE(runUntil([&] { return !errors.empty(); }));
    // Start and size follow the command as numbers, then each param as a "key:value" word. The
    // null menu is left out altogether.
    EXPECT_EQ(log.words.front(), Value::array({"items", 0, 100, "tags:ljy", "sort:new"}));
    EXPECT_EQ(errors.front().rfind("[LIST] Unexpected response '", 0), 0u) << errors.front();
    EXPECT_EQ(errorRequests.front(), nullptr);
}

TEST_F(CometdLoaderTest, ACancelledLoaderSendsAndCallsNothingMore) {
    makeLoader(100, 200);
    fake.setSplitPause(std::chrono::milliseconds(100));
    fake.splitNextStreamWritesAt({1});
    loader->startLoading();
    ASSERT_TRUE(receivedWithin(1));
    // Cancelled in the pause after page one, when the next request is still waiting for the clock.
    loader->cancel();
    advance(10.0);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(log.taken().size(), 1u);
    EXPECT_EQ(received.size(), 1u);
}

// A screen that starts its load over cancels and drops the loader from
// inside the loader's own page callback: the loader returns through it and
// asks for nothing more.
TEST_F(CometdLoaderTest, ATargetMayLetTheLoaderGoInItsPageCallback) {
    makeLoader(100, 200);
    loader->setTarget(this, HVResultSelector("page", [this](const Value& message, HVPlayer*) {
                          received.push_back(message);
                          // Cancel has to come before the reset, which empties the pointer it is
                          // called through. The loader's own code is still running further up the
                          // stack at this point.
                          loader->cancel();
                          loader.reset();
                      }),
                      HVErrorSelector("error", [](const std::string&, HVJSONRPCRequest*) {}));
    loader->startLoading();
    ASSERT_TRUE(receivedWithin(1));
    advance(10.0);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(log.taken().size(), 1u);
}

// A list asked for before the stream is subscribed (every list a start
// makes) goes out when the subscription is confirmed, the clock standing
// still; one cancelled meanwhile sends nothing, then or later.
TEST_F(CometdLoaderTest, ALoadWaitingForTheStreamGoesOutAsSoonAsItIsSubscribed) {
    // The cancelled round must come first: it expects an empty log, and the log is not cleared
    // between rounds.
    for (bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled ? "cancelled while waiting" : "waiting");
        server->notificationStream()->disconnect(true);
        makeLoader(100, 200);
        loader->startLoading();
        EXPECT_TRUE(loader->waitsForStream());
        if (cancelled) loader->cancel();
        server->notificationStream()->createStream();
        ASSERT_TRUE(runUntil([&] { return server->hasSubscription(); }));
        if (cancelled) {
            ASSERT_TRUE(quiet());
            // Passes the retry delay as well, in case the cancelled load had left a timer behind.
            advance(HVCometdLoader::kStreamRetryDelay);
            ASSERT_TRUE(quiet());
            EXPECT_TRUE(log.taken().empty());
            continue;
        }
        ASSERT_TRUE(receivedWithin(1));
        EXPECT_FALSE(loader->waitsForStream());
        EXPECT_EQ(log.taken().front(), (std::pair<int, int>{0, 100}));
    }
}

TEST_F(CometdLoaderTest, ARetriedPageStartsWhereItFailed) {
    total = 250;
    // The page at 100 is refused once, so 100 appears twice in the log. The retry goes out without
    // the clock moving, and the page after it is cut to the 50 rows left of 250.
    failAt = 100;
    makeLoader(100, 100);
    loader->startLoading();
    ASSERT_TRUE(receivedWithin(1));
    clock->advance(HVCometdLoader::kPageDelay);
    ASSERT_TRUE(runUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors, std::vector<std::string>{"[SERVER] Server returned Error: invalid request"});
    loader->retryPage();
    ASSERT_TRUE(receivedWithin(2));
    clock->advance(HVCometdLoader::kPageDelay);
    ASSERT_TRUE(receivedWithin(3));
    EXPECT_EQ(log.taken(), (std::vector<std::pair<int, int>>{{0, 100}, {100, 100}, {100, 100}, {200, 50}}));
    EXPECT_EQ(loader->hasRead(), 250);
}

// The same paging over JSON-RPC: each further page is asked for as soon as
// the reply before it arrived, with the start filled into its command.
class ListLoaderTest : public CometdLoaderTest {
protected:
    void makeListLoader() {
        listLoader = HVListLoader::initWithServer(server.get(), nullptr);
        // The loader fills the start into %d, but the size of 200 is fixed text and is not cut for
        // the last page.
        listLoader->setFirstCommand(R"(["items",0,100])", R"(["items",%d,200])");
        listLoader->setCountKey("count", "item_loop");
        listLoader->setTarget(
            this, HVResultSelector("page", [this](const Value& result, HVPlayer*) { received.push_back(result); }),
            HVErrorSelector("error", [this](const std::string& text, HVJSONRPCRequest*) { errors.push_back(text); }));
    }
    void TearDown() override {
        listLoader.reset();
        CometdLoaderTest::TearDown();
    }
    std::shared_ptr<HVListLoader> listLoader;
};

TEST_F(ListLoaderTest, PagesFollowEachOtherAtOnceUntilTheCountIsRead) {
    ASSERT_EQ(HVServer::currentServer(), server.get());
    makeListLoader();
    listLoader->startLoading();
    ASSERT_TRUE(receivedWithin(3));
    // The last request still says 200 although only 150 rows remain; hasRead counts the rows, 100
    // + 200 + 150.
    EXPECT_EQ(log.taken(), (std::vector<std::pair<int, int>>{{0, 100}, {100, 200}, {300, 200}}));
    EXPECT_EQ(listLoader->hasRead(), 450);
    EXPECT_EQ(received.back()["count"].intValue(), 450);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ListLoaderTest, AnEmptyPageEndsItAndAResultThatIsNoDictionaryIsAnError) {
    makeListLoader();
    emptyPages = true;
    listLoader->startLoading();
    ASSERT_TRUE(receivedWithin(1));
    ASSERT_TRUE(quiet());
    EXPECT_EQ(log.taken().size(), 1u);

    // The same loader is started a second time. The fake checks omitData before it builds rows, so
    // emptyPages no longer plays a part, and the single received page is the one from the first
    // load.
    omitData = true;
    listLoader->startLoading();
    ASSERT_TRUE(runUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors.front().rfind("[CONN] Unexpected response '", 0), 0u) << errors.front();
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(ListLoaderTest, APageWithNumbersNoListHasOrRowsThatAreNoArrayFailsTheLoad) {
    for (const HostilePage& page : hostilePages()) {
        count = page.count, offsetValue = page.offset, loop = page.loop;
        received.clear(), errors.clear(), log.pages.clear();
        LogCapture logged;
        makeListLoader();
        listLoader->startLoading();
        ASSERT_TRUE(runUntil([&] { return !errors.empty(); })) << page.name;
        // No clock is advanced here, since this loader asks for its next page at once; a moment of
        // real time is enough to reveal one.
        runUntil([] { return false; }, 0.1);
        EXPECT_EQ(log.taken().size(), 1u) << page.name;
        EXPECT_TRUE(received.empty()) << page.name;
        ASSERT_EQ(errors.size(), 1u) << page.name;
        EXPECT_EQ(errors[0].rfind("[LIST] ", 0), 0u) << errors[0];
        EXPECT_EQ(logged.count("List page refused"), 1u) << page.name;
    }
}

}  // namespace
}  // namespace hv
