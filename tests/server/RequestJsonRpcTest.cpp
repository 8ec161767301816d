/*
 * Sends JSON-RPC requests to a fake music server over HTTP and checks what is posted, which
 * callbacks a target gets and how long a request lives. A test first scripts the reply, then makes
 * a request, gives it a target and calls it; runUntil() waits for the outcome, and settle() lets
 * late deliveries arrive before a test claims that there were none. Requests from create() are
 * held by the test's own pointer. Those from RequestWithServer() come as bare pointers kept by the
 * class's heap, so their lifetime is watched through weak pointers.
 */
#include <gtest/gtest.h>

#include "Classes/JSON/NSString_ZBJSON.h"
#include "Classes/server/HVJSONRPCRequest.h"
#include "Classes/server/HVPlayer.h"
#include "RequestTestSupport.h"

namespace hv {
namespace {

// The expected body in the first test spells this id out again, so the two must change together.
constexpr const char* kKitchenId = "00:04:20:12:34:56";

// Adds nothing to the fixture but a suite name; the fake, the server object and the recorder are
// new for each test.
class JsonRpcRequestTest : public RequestTest {};

// The second request goes out only after the first has delivered, which fixes the order of both
// the posts and the results compared at the end.
TEST_F(JsonRpcRequestTest, PostsTheSlimRequestAndHandsTheResultAndPlayerToTheAction) {
    HVPlayer* player = HVPlayer::HVPlayerWithID(kKitchenId, server.get());
    fake.scriptCommandForPlayer(kKitchenId, {"mixer", "volume", "?"}, Value::dictionary({{"_volume", 30}}));
    fake.scriptCommand({"serverstatus"}, Value::dictionary({{"player count", 1}}));

    auto withPlayer = HVJSONRPCRequest::create(server.get(), player, Value::array({"mixer", "volume", "?"}), true);
    withPlayer->setTarget(&recorder, recorder.resultSelector(), recorder.errorSelector());
    withPlayer->call();
    // call() marks the request busy before it returns, without a turn of the main loop.
    EXPECT_TRUE(withPlayer->busy());
    ASSERT_TRUE(runUntil([&] { return recorder.results.size() == 1; }));

    // A command given as text goes in as it stands; no player sends "".
    HVJSONRPCRequest* textual = HVJSONRPCRequest::RequestWithServer(server.get(), nullptr, Value("[\"serverstatus\",0,1]"));
    textual->setTarget(&recorder, recorder.resultSelector(), recorder.errorSelector());
    textual->call();
    ASSERT_TRUE(runUntil([&] { return recorder.results.size() == 2; }));

    auto posts = requestsTo("/jsonrpc.js");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].method, "POST");
    // Compared as text, not as parsed JSON, so the order of the keys and the lack of spaces count
    // too.
    EXPECT_EQ(posts[0].body, R"({"id":1,"method":"slim.request","params":["00:04:20:12:34:56",["mixer","volume","?"]]})");
    EXPECT_EQ(posts[1].body, R"({"id":1,"method":"slim.request","params":["",["serverstatus",0,1]]})");
    EXPECT_EQ(recorder.results[0].value["_volume"], Value(30));
    EXPECT_EQ(recorder.results[0].player, player);
    EXPECT_EQ(recorder.results[1].value["player count"], Value(1));
    EXPECT_EQ(recorder.results[1].player, nullptr);
    EXPECT_TRUE(recorder.errors.empty());
    // The test still owns this request and may ask it after delivery; the textual one belongs to
    // the heap and is not touched again.
    EXPECT_FALSE(withPlayer->busy());
}

TEST_F(JsonRpcRequestTest, QuotesInWordsAndPlayerIdsStayInsideTheirStrings) {
    // A name with a quote would otherwise end its string and add words of its own.
    const std::string word = "search:a\",\"delete";
    // The quote in the id tests the first parameter, as the one in the word tests the second.
    // Pasted in unescaped, the word would turn ["search:a","delete"] into a list of two words
    // where one was given.
    HVPlayer* player = HVPlayer::HVPlayerWithID("odd\"id", server.get());
    fake.scriptCommand({"search:a\",\"delete"}, Value::dictionary({{"count", 0}}));
    auto request = HVJSONRPCRequest::create(server.get(), player, Value::array({word}), false);
    request->setTarget(&recorder, recorder.resultSelector(), recorder.errorSelector());
    request->call();
    ASSERT_TRUE(runUntil([&] { return recorder.calls() == 1; }));

    auto posts = requestsTo("/jsonrpc.js");
    ASSERT_EQ(posts.size(), 1u);
    // The body is parsed before it is compared, so what counts is that the strings come back
    // whole, not how their quotes were escaped.
    Value params = posts[0].json["params"];
    EXPECT_EQ(params.objectAtIndex(0), Value("odd\"id"));
    EXPECT_EQ(params.objectAtIndex(1), Value::array({word}));
    // The one call counted above was a result, not an error.
    EXPECT_EQ(recorder.results.size(), 1u);
}

TEST_F(JsonRpcRequestTest, RepliesAreReadAsTheirLayerSays) {
    struct Case {
        const char* reply;
        // Whether the request gets an error selector at all; the same reply can end differently
        // without one.
        bool errorSelector;
        std::vector<std::string> errors;
        size_t results;
        // Looked at only in rows that expect a result.
        Value result;
    };
    // A null "error" counts as no error, so the first row delivers its result, while any text
    // there turns the same result into "[ERR]". A reply that is JSON but no dictionary, such as
    // [1,2], is reported like one that cannot be parsed. The last row reaches nobody: without an
    // error selector, an unreadable reply is not passed to the action.
    const Case cases[] = {
        {R"({"result":{"a":1},"error":null})", true, {}, 1, Value::dictionary({{"a", 1}})},
        {R"({"result":{"a":1},"error":"bad"})", true, {"[ERR]"}, 0, Value()},
        // Without an error selector the error reply reaches the action, with
        // the "result" the reply has (usually none).
        {R"({"error":{"code":-1}})", false, {}, 1, Value()},
        {R"([1,2])", true, {"[CONN] Unexpected response '[1,2]'."}, 0, Value()},
        {R"(not json)", true, {"[CONN] Unexpected response 'not json'."}, 0, Value()},
        {R"(not json)", false, {}, 0, Value()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // A new recorder for each row, so its counts start at zero.
        RequestRecorder target;
        answer("/jsonrpc.js", c.reply);
        auto request = HVJSONRPCRequest::create(server.get(), nullptr, Value::array({"version", "?"}), true);
        request->setTarget(&target, target.resultSelector(), c.errorSelector ? target.errorSelector() : nullptr);
        request->call();
        // Waits for the request to end, not for a callback, since the last row makes none.
        ASSERT_TRUE(runUntil([&] { return !request->busy(); }));
        settle();
        EXPECT_EQ(target.errors, c.errors);
        // Errors found in the reply name the request that failed; in rows without errors this loop
        // has nothing to check.
        for (HVJSONRPCRequest* reported : target.errorRequests) EXPECT_EQ(reported, request.get());
        ASSERT_EQ(target.results.size(), c.results);
        if (c.results) {
            EXPECT_EQ(target.results[0].value, c.result);
        }
    }
}

// A status other than success and a refused connection both end in a single error and no result.
// The code is part of the text only when there was a response to take it from.
TEST_F(JsonRpcRequestTest, TransportFailuresGiveOneConnectError) {
    answer("/jsonrpc.js", "<html>gone</html>", 404);
    auto notFound = HVJSONRPCRequest::create(server.get(), nullptr, Value::array({"version", "?"}), true);
    notFound->setTarget(&recorder, recorder.resultSelector(), recorder.errorSelector());
    notFound->call();
    ASSERT_TRUE(runUntil([&] { return !notFound->busy(); }));
    settle();
    EXPECT_EQ(recorder.errors, std::vector<std::string>{"[CONN] Connect error, code 404."});
    EXPECT_EQ(recorder.errorRequests, std::vector<HVJSONRPCRequest*>{notFound.get()});

    // Nothing listens on port 1.
    auto closed = HVServer::dummyServer("127.0.0.1:1");
    // A second recorder keeps this error apart from the 404's.
    RequestRecorder refused;
    auto request = HVJSONRPCRequest::create(closed.get(), nullptr, Value::array({"version", "?"}), true);
    request->setTarget(&refused, refused.resultSelector(), refused.errorSelector());
    request->call();
    ASSERT_TRUE(runUntil([&] { return !request->busy(); }));
    settle();
    EXPECT_EQ(refused.errors, std::vector<std::string>{"[CONN] Connect error."});
    EXPECT_TRUE(refused.results.empty());
    // Asked last, this also shows that the 404's page was never handed on as a result.
    EXPECT_EQ(recorder.results.size(), 0u);
}

TEST_F(JsonRpcRequestTest, ACancelledRequestCallsNothingEvenWhenItsReplyArrives) {
    fake.scriptCommand({"version"}, Value::dictionary({{"_version", "7.9.1"}}));
    // The reply's first byte goes out at once, the rest a while later.
    fake.setSplitPause(std::chrono::milliseconds(200));
    // Splitting after byte 1 leaves the reply unfinished during the pause, so the cancel meets an
    // exchange that is under way.
    fake.splitNextWritesAt({1});
    auto request = HVJSONRPCRequest::create(server.get(), nullptr, Value::array({"version", "?"}), true);
    request->setTarget(&recorder, recorder.resultSelector(), recorder.errorSelector());
    request->call();
    // Without this wait the cancel could come before the request has reached the server, and no
    // reply would be on its way.
    ASSERT_TRUE(fake.waitForRequest([](const FakeHttpRequest& r) { return r.path == "/jsonrpc.js"; }));
    request->cancel();
    EXPECT_FALSE(request->busy());
    // The exchange is dropped, not left to finish unheard.
    ASSERT_TRUE(fake.waitFor([&] { return fake.openConnections() == 0; }));
    settle();
    EXPECT_EQ(recorder.calls(), 0u);

    // Called again, the same request delivers.
    request->call();
    // Cancelling leaves the target and its selectors in place, so they need not be set again.
    ASSERT_TRUE(runUntil([&] { return recorder.calls() == 1; }));
    EXPECT_EQ(recorder.results.size(), 1u);
}

// The action cancels its own target's requests while it is still being run by one of them. The
// request must survive that, call nothing more and then be released.
TEST_F(JsonRpcRequestTest, ARequestCancelledInsideItsOwnCallbackStopsThere) {
    answer("/jsonrpc.js", R"({"result":{}})");
    auto request = HVJSONRPCRequest::create(server.get(), nullptr, Value::array({"version", "?"}), false);
    std::weak_ptr<HVJSONRPCRequest> weak = request;
    int calls = 0;
    request->setTarget(&recorder,
                       HVResultSelector("cancelGarbage",
                                        [&](const Value&, HVPlayer*) {
                                            // Counted before the cancel, so the action uses
                                            // nothing it has captured once its request has been
                                            // cancelled.
                                            ++calls;
                                            HVJSONRPCRequest::cancelGarbage(&recorder);
                                        }),
                       recorder.errorSelector());
    // From here only what the class itself holds keeps the request alive; if it held nothing,
    // lock() would give null on the next line.
    request.reset();
    weak.lock()->call();
    ASSERT_TRUE(runUntil([&] { return calls == 1; }));
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(weak.expired());
}

// Three requests ask the same command and differ only in their target, so the target alone decides
// which are cancelled.
TEST_F(JsonRpcRequestTest, CancelGarbageCancelsOnlyTheTargetsRequestsInTheHeap) {
    RequestRecorder leaving;
    fake.scriptCommand({"version"}, Value::dictionary({{"_version", "7.9.1"}}));
    std::vector<std::weak_ptr<HVJSONRPCRequest>> leavers;
    for (int i = 0; i < 2; ++i) {
        HVJSONRPCRequest* request = HVJSONRPCRequest::RequestWithServer(server.get(), nullptr, Value::array({"version", "?"}));
        request->setTarget(&leaving, leaving.resultSelector(), leaving.errorSelector());
        request->call();
        // A weak pointer, so that the list does not itself keep the request alive and spoil the
        // check at the end.
        leavers.push_back(request->weak_from_this());
    }
    HVJSONRPCRequest* staying = HVJSONRPCRequest::RequestWithServer(server.get(), nullptr, Value::array({"version", "?"}));
    staying->setTarget(&recorder, recorder.resultSelector(), recorder.errorSelector());
    staying->call();

    HVJSONRPCRequest::cancelGarbage(&leaving);
    for (const auto& weak : leavers) {
        ASSERT_FALSE(weak.expired());  // to the end of this turn
        // The target is cleared at once, though the request itself lives a little longer.
        EXPECT_EQ(weak.lock()->target(), nullptr);
    }
    ASSERT_TRUE(runUntil([&] { return recorder.results.size() == 1; }));
    settle();
    EXPECT_EQ(leaving.calls(), 0u);
    for (const auto& weak : leavers) EXPECT_TRUE(weak.expired());
}

TEST_F(JsonRpcRequestTest, TheHeapKeepsARequestUntilItHasDelivered) {
    fake.scriptCommand({"version"}, Value::dictionary({{"_version", "7.9.1"}}));
    HVJSONRPCRequest* request = HVJSONRPCRequest::RequestWithServer(server.get(), nullptr, Value::array({"version", "?"}));
    std::weak_ptr<HVJSONRPCRequest> weak = request->weak_from_this();
    bool aliveInAction = false;
    // Wraps the recorder's own action to see, from inside the callback, whether the request still
    // exists.
    request->setTarget(&recorder,
                       HVResultSelector("result",
                                        [&](const Value& value, HVPlayer* player) {
                                            aliveInAction = !weak.expired();
                                            recorder.result(value, player);
                                        }),
                       recorder.errorSelector());
    request->call();
    // Emptying the heap does not stop a running exchange: its connection holds it.
    HVJSONRPCRequest::collect_garbage();
    ASSERT_FALSE(weak.expired());
    ASSERT_TRUE(runUntil([&] { return recorder.results.size() == 1; }));
    EXPECT_TRUE(aliveInAction);
    // The request may be let go only after its action has returned, so the main loop turns before
    // the weak pointer is asked.
    settle();
    EXPECT_TRUE(weak.expired());

    // One that is never called stays in the heap until it is emptied.
    std::weak_ptr<HVJSONRPCRequest> idle =
        HVJSONRPCRequest::RequestWithServer(server.get(), nullptr, Value::array({"version", "?"}))->weak_from_this();
    // Turning the main loop does not release an idle request; only emptying the heap does.
    settle();
    EXPECT_FALSE(idle.expired());
    HVJSONRPCRequest::collect_garbage();
    EXPECT_TRUE(idle.expired());
}

// Emptying the heap leaves a running exchange where its target's going away
// still reaches it: nothing is called back into a target that is gone.
TEST_F(JsonRpcRequestTest, ARunningRequestIsStillCancelledWithItsTargetAfterTheHeapIsEmptied) {
    fake.scriptCommand({"version"}, Value::dictionary({{"_version", "7.9.1"}}));
    HVJSONRPCRequest* request = HVJSONRPCRequest::RequestWithServer(server.get(), nullptr, Value::array({"version", "?"}));
    std::weak_ptr<HVJSONRPCRequest> weak = request->weak_from_this();
    request->setTarget(&recorder, recorder.resultSelector(), recorder.errorSelector());
    request->call();
    HVJSONRPCRequest::collect_garbage();
    // Must find the request although the heap was emptied just before; otherwise the answer would
    // still be delivered to the recorder.
    HVJSONRPCRequest::cancelGarbage(&recorder);
    settle();
    EXPECT_TRUE(weak.expired());
    // A later exchange's answer comes after the first one's would have.
    RequestRecorder later;
    HVJSONRPCRequest* next = HVJSONRPCRequest::RequestWithServer(server.get(), nullptr, Value::array({"version", "?"}));
    // A recorder of its own, so that any call counted on the first one can only come from the
    // cancelled request.
    next->setTarget(&later, later.resultSelector(), later.errorSelector());
    next->call();
    ASSERT_TRUE(runUntil([&] { return later.results.size() == 1; }));
    EXPECT_EQ(recorder.calls(), 0u);
}

TEST_F(JsonRpcRequestTest, APersistentRequestCanBeSentAgainAndSynchronously) {
    fake.scriptCommand({"version"}, Value::dictionary({{"_version", "7.9.1"}}));
    auto request = HVJSONRPCRequest::create(server.get(), nullptr, Value::array({"version", "?"}), true);
    request->setTarget(&recorder, recorder.resultSelector(), recorder.errorSelector());
    // Results add up over the rounds: one after the first, two after the second.
    for (size_t round = 1; round <= 2; ++round) {
        request->call();
        ASSERT_TRUE(runUntil([&] { return recorder.results.size() == round; }));
        EXPECT_FALSE(request->busy());
    }

    std::vector<uint8_t> body;
    // Gives back the response and the raw bytes of the body, which the test parses itself; the
    // target set above hears nothing of it.
    std::optional<URLResponse> response = request->syncCall(&body);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->statusCode(), 200);
    Value reply = JSONValue(std::string(body.begin(), body.end()));
    EXPECT_EQ(reply["result"]["_version"], Value("7.9.1"));
    settle();
    // Still the two results of the loop, while the server has seen three posts: two from call()
    // and one from syncCall().
    EXPECT_EQ(recorder.calls(), 2u);
    EXPECT_EQ(requestsTo("/jsonrpc.js").size(), 3u);
}

}  // namespace
}  // namespace hv
