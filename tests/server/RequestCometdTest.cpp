/*
 * Checks how commands are gathered into a batch, posted to /cometd and answered, with a fake
 * server at the other end and a RequestRecorder collecting the callbacks. The first fixture works
 * without a stream, so its tests look at the messages built, the JSON received and the way the
 * POST's own reply is read. The second waits for a live stream first: there a command's result
 * arrives as a pushed message, while the POST's reply yields feedback or an error. Answers come
 * asynchronously, so the tests run the main loop until a condition holds before they compare
 * anything.
 */
#include <gtest/gtest.h>

#include <map>

#include "Classes/server/HVCometdRequest.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/appstate/AppDelegate.h"
#include "Classes/appstate/DeviceIdentity.h"
#include "Platform/Foundation/Log.h"
#include "RequestTestSupport.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

// The player's id goes out as the first element of a request, and it ends the response channel of
// a subscription made for that player.
constexpr const char* kKitchen = "00:04:20:12:34:56";
// Begins the response channels, as in "/c0ffee00/slim/request".
constexpr const char* kClient = "c0ffee00";

// Batches built and POSTed without a streaming connection (createInvalid):
// what the fake server receives, and how the POST's reply is read.
class CometdBatchTest : public RequestTest {
protected:
    // The base set-up goes first, because the id is set on the server it provides. No stream
    // supplies an id in this fixture, and the messages need one.
    void SetUp() override {
        RequestTest::SetUp();
        server->setClientId(kClient);
    }
    // The last argument lets the request be made although no stream is subscribed; with false,
    // create returns nullptr, as the first test shows.
    std::shared_ptr<HVCometdRequest> batch(HVPlayer* player = nullptr) {
        auto request = HVCometdRequest::create(server.get(), player, true, true);
        request->setTarget(&recorder, recorder.messageSelector(), recorder.feedbackSelector(),
                           recorder.errorSelector());
        return request;
    }
};

// Both ways of making a request give nullptr here, so a caller has to check the result before
// adding commands to it.
TEST_F(CometdBatchTest, WithoutASubscribedStreamNoRequestIsMade) {
    EXPECT_EQ(HVCometdRequest::create(server.get(), nullptr, true, false), nullptr);
    EXPECT_EQ(HVCometdRequest::RequestWithServer(server.get(), nullptr), nullptr);
}

// A command may be given as a Value array or as JSON text, and both end up as the same kind of
// message. The scripted reply names ids 1 and 2 whatever ids the batch was given, and each of its
// two messages still produces a feedback call.
TEST_F(CometdBatchTest, TwoCommandsGoInOnePostWithConsecutiveIds) {
    HVPlayer* player = HVPlayer::HVPlayerWithID(kKitchen, server.get());
    auto request = batch(player);
    int first = request->addRequestWithJSONFragment(Value::array({"mixer", "volume", "?"}));
    int second = request->addRequestWithJSONFragment(Value("[\"power\",\"?\"]"));
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(request->IDs(), Value::array({first, second}));
    answer("/cometd", R"([{"id":1,"successful":true},{"id":2,"successful":true}])");
    request->call();
    ASSERT_TRUE(runUntil([&] { return !request->busy(); }));

    auto posts = requestsTo("/cometd");
    // Fatal, since the next line takes the first element; one POST also shows that the commands
    // were not sent separately.
    ASSERT_EQ(posts.size(), 1u);
    const FakeHttpRequest& post = posts[0];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.header("Content-Type"), "text/json");
    EXPECT_EQ(post.header("User-Agent"), "Hovra/" + DeviceIdentity::bundleVersion());
    EXPECT_EQ(post.header("Accept-Language"), server->language());
    ASSERT_TRUE(post.json.isArray());
    ASSERT_EQ(post.json.count(), 2u);
    const std::string response = std::string("/") + kClient + "/slim/request";
    Value expected = Value::array(
        {Value::dictionary({{"id", first},
                            {"data", Value::dictionary({{"request", Value::array({kKitchen, Value::array({"mixer", "volume", "?"})})},
                                                        {"response", response}})},
                            {"channel", "/slim/request"},
                            {"clientId", kClient}}),
         Value::dictionary({{"id", second},
                            {"data", Value::dictionary({{"request", Value::array({kKitchen, Value::array({"power", "?"})})},
                                                        {"response", response}})},
                            {"channel", "/slim/request"},
                            {"clientId", kClient}})});
    // Compares the complete messages, so an extra or missing field fails as well. The request is a
    // pair, the player's id and then the command's words.
    EXPECT_EQ(post.json, expected);
    EXPECT_EQ(recorder.feedback.size(), 2u);
}

// A command can also be a dictionary: "cmd" holds the leading words and each entry of "params" is
// appended as "key:value", in the dictionary's order. Here ["status", "-", 1] gains "tags:a",
// "sort:new" and "from:5", while the null "menu" is left out. Params that are not a dictionary are
// ignored. Without a "cmd" array the command is refused.
TEST_F(CometdBatchTest, QueryDescriptionsBecomeWords) {
    struct Case {
        Value command;
        Value words;  // nil: refused with -1
    };
    Value ordered = Value::dictionary({{"tags", "a"}, {"menu", Value::null()}, {"sort", "new"}, {"from", 5}});
    const Case cases[] = {
        {Value::dictionary({{"cmd", Value::array({"status", "-", 1})}, {"params", ordered}}),
         Value::array({"status", "-", 1, "tags:a", "sort:new", "from:5"})},
        {Value::dictionary({{"cmd", Value::array({"albums", 0, 10})}, {"params", "ignored"}}),
         Value::array({"albums", 0, 10})},
        {Value::dictionary({{"params", ordered}}), Value()},
        {Value::dictionary({{"cmd", "status"}}), Value()},
        // Quotes in a param stay inside their word.
        {Value::dictionary({{"cmd", Value::array({"search"})}, {"params", Value::dictionary({{"term", "a\"],[\"x"}})}}),
         Value::array({"search", "term:a\"],[\"x"})},
    };
    auto request = batch();
    std::vector<Value> accepted;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.description());
        // One batch serves all the cases, so the count is taken before each to show that a refused
        // command leaves the batch as it was.
        size_t before = request->cmds().count();
        int cmdID = request->addRequestWithJSONFragment(c.command);
        if (!c.words) {
            EXPECT_EQ(cmdID, -1);
            EXPECT_EQ(request->cmds().count(), before);
        } else {
            // Kept in the order added, which is also the order of the messages in the POST: three
            // of the five cases get this far.
            accepted.push_back(c.words);
        }
    }
    // The server reads the very words, quotes and all.
    answer("/cometd", "[]");
    request->call();
    ASSERT_TRUE(runUntil([&] { return !request->busy(); }));
    auto posts = requestsTo("/cometd");
    ASSERT_EQ(posts.size(), 1u);
    // Must hold before the loop below may pair message i with accepted[i].
    ASSERT_EQ(posts[0].json.count(), accepted.size());
    for (size_t i = 0; i < accepted.size(); ++i)
        EXPECT_EQ(posts[0].json.objectAtIndex(i)["data"]["request"].objectAtIndex(1), accepted[i]);
}

// The kind selects the channel a message is sent on and, with the player, the channel its answers
// come back on. A subscription to "/slim/playerstatus" for the player is answered on
// "/c0ffee00/slim/playerstatus/00:04:20:12:34:56"; without a player the last part is absent. A
// plain command is answered on the client's "/slim/request" with or without a player, so there its
// answer is told apart by id and not by channel.
TEST_F(CometdBatchTest, ChannelsAndResponseChannelsByKind) {
    HVPlayer* player = HVPlayer::HVPlayerWithID(kKitchen, server.get());
    struct Case {
        HVCometdRequest::Kind kind;
        const char* channel;
        bool withPlayer;
        const char* messageChannel;
        std::string response;
    };
    const std::string client = std::string("/") + kClient;
    // The last row is a kind outside the three named ones: the message is still added and gets an
    // id, but both its channels are empty.
    const Case cases[] = {
        {HVCometdRequest::KindCommand, "", false, "/slim/request", client + "/slim/request"},
        {HVCometdRequest::KindCommand, "", true, "/slim/request", client + "/slim/request"},
        {HVCometdRequest::KindSubscription, "/slim/playerstatus", true, "/slim/subscribe",
         client + "/slim/playerstatus/" + kKitchen},
        {HVCometdRequest::KindSubscription, "/slim/menustatus", false, "/slim/subscribe", client + "/slim/menustatus"},
        {HVCometdRequest::KindUnsubscription, "/slim/playerstatus", true, "/slim/unsubscribe",
         client + "/slim/playerstatus/" + kKitchen},
        {HVCometdRequest::Kind(7), "/slim/playerstatus", true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.channel);
        auto request = batch(c.withPlayer ? player : nullptr);
        // The batch is new for each case, so message 0 is the one just added. Adding returns a
        // positive id, against -1 for a refusal.
        ASSERT_GT(request->addCommand(c.kind, Value::array({"status", "-", 1, "subscribe:60"}), c.channel), 0);
        Value message = request->cmds().objectAtIndex(0);
        EXPECT_EQ(message["channel"], Value(c.messageChannel));
        EXPECT_EQ(message["data"]["response"], Value(c.response));
        // Without a player the first element is an empty string and is not left out, so the
        // command's words stay at index 1.
        EXPECT_EQ(message["data"]["request"].objectAtIndex(0), Value(c.withPlayer ? kKitchen : ""));
    }
}

// IDs() and cmds() describe the same messages and must stay in step, so both are looked at after
// each change.
TEST_F(CometdBatchTest, RemovingAndRecyclingMessages) {
    auto request = batch();
    int first = request->addRequestWithJSONFragment(Value::array({"a"}));
    int second = request->addRequestWithJSONFragment(Value::array({"b"}));
    request->removeCommandWithID(first);
    // An id the batch does not hold is ignored.
    request->removeCommandWithID(12345);
    EXPECT_EQ(request->IDs(), Value::array({second}));
    ASSERT_EQ(request->cmds().count(), 1u);
    EXPECT_EQ(request->cmds().objectAtIndex(0)["data"]["request"].objectAtIndex(1), Value::array({"b"}));

    // Recycling keeps the message and gives it the next id. If the two commands had ids 5 and 6,
    // the one left would go from 6 to 7; the removed 5 is not used again.
    int fresh = request->recycleSingleRequest();
    EXPECT_EQ(fresh, second + 1);
    EXPECT_EQ(request->IDs(), Value::array({fresh}));
    EXPECT_EQ(request->cmds().objectAtIndex(0)["id"], Value(fresh));
    request->removeCommandWithID(fresh);
    // With no message left there is nothing to renumber, and -1 says so.
    EXPECT_EQ(request->recycleSingleRequest(), -1);
}

// Each message in the reply ends as an error, as feedback or as nothing. It is an error if
// "successful" is false or if an "error" text is present, even beside a true "successful" as with
// id 8; a missing text is reported as "(null)". A "successful" that is a string, as with id 3,
// counts like a missing one and the message is skipped. A single dictionary outside an array is
// read as one message, and text that is not JSON gives a connection error quoting it.
TEST_F(CometdBatchTest, ThePostsReplyIsReadMessageByMessage) {
    struct Case {
        const char* reply;
        bool errorSelector;
        std::vector<std::string> errors;
        std::vector<int> feedbackIds;
    };
    const Case cases[] = {
        {R"([{"id":7,"successful":false,"error":"invalid"}])", true, {"[SERVER] Server returned Error: invalid"}, {}},
        // Without an error selector a failure goes to the feedback.
        {R"([{"id":7,"successful":false,"error":"invalid"}])", false, {}, {7}},
        {R"([{"id":8,"successful":true,"error":"odd"}])", true, {"[SERVER] Server returned Error: odd"}, {}},
        {R"([{"id":9,"successful":false}])", true, {"[SERVER] Server returned Error: (null)"}, {}},
        // A message without "successful", and anything but a dictionary, is skipped.
        {R"([{"id":1},5,{"id":2,"successful":true},{"id":3,"successful":"yes"}])", true, {}, {2}},
        {R"({"id":4,"successful":true})", true, {}, {4}},
        {R"(nonsense)", true, {"[CONN] Unexpected response 'nonsense'."}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // A recorder and a log capture for each case, so that nothing recorded for one reply is
        // counted for the next.
        RequestRecorder target;
        LogCapture log;
        answer("/cometd", c.reply);
        auto request = HVCometdRequest::create(server.get(), nullptr, true, true);
        // With no error selector, the second case expects the same failed message to come to the
        // feedback selector instead of being lost.
        request->setTarget(&target, target.messageSelector(), target.feedbackSelector(),
                           c.errorSelector ? target.errorSelector() : nullptr);
        request->addRequestWithJSONFragment(Value::array({"version", "?"}));
        request->call();
        ASSERT_TRUE(runUntil([&] { return !request->busy(); }));
        // The comparison waits until the loop has settled, so a callback that comes after the
        // request has ended is counted too.
        settle();
        EXPECT_EQ(target.errors, c.errors);
        for (HVJSONRPCRequest* reported : target.errorRequests) EXPECT_EQ(reported, request.get());
        std::vector<int> feedbackIds;
        for (const auto& feedback : target.feedback) {
            feedbackIds.push_back(feedback.value["id"].intValue());
            // The request was made without a player, and the feedback passes that on as nullptr.
            EXPECT_EQ(feedback.player, nullptr);
        }
        EXPECT_EQ(feedbackIds, c.feedbackIds);
        // Compares two truth values, so it also checks that replies which do parse do not log the
        // line.
        EXPECT_EQ(log.contains("no JSON value!"), std::string(c.reply) == "nonsense");
    }
}

// Batches on a server whose streaming connection is subscribed: results and
// pushes arrive through it, and the notifiers go when they should.
class CometdStreamTest : public testing::Test {
protected:
    // The manual clock is installed before the server is created, so the client runs on it from
    // the start. The fake has to be started before its base URL is used.
    void SetUp() override {
        Clock::install(clock);
        AppDelegate::resetClassStateForTesting();
        ASSERT_TRUE(fake.start());
        server = HVServer::initWithURLString(fake.baseURL());
        ASSERT_TRUE(server);
        // The client id is read only after this wait. The tests build channel names from it, so
        // the last check makes sure the client and the fake hold the same one.
        ASSERT_TRUE(runUntil([&] { return server->notificationStream()->sState() == 5; }));
        clientId = fake.lastClientId();
        ASSERT_EQ(server->clientId(), clientId);
    }
    // Runs even when an assertion in SetUp has failed, hence the checks for a missing server or
    // stream. The recorder's notifiers go first, while the stream still exists. Work left on the
    // main loop is then run or dropped before the fake stops, and the test's clock is taken out
    // last, so that this work still sees it.
    void TearDown() override {
        if (server && server->notificationStream()) server->notificationStream()->removeNotifiersForTarget(&recorder);
        HVServer::resetClassStateForTesting();
        HVJSONRPCRequest::collect_garbage();
        RunLoop::main().drain();
        RunLoop::main().discardPending();
        fake.stop();
        Clock::install(nullptr);
    }
    bool runUntil(const std::function<bool()>& condition) { return RunLoop::main().runUntil(condition, kPatience); }
    // Returns a plain pointer, where create() gives a shared one, so a test using this helper does
    // not itself keep the request alive. It depends on the subscribed stream from SetUp, without
    // which RequestWithServer returns nullptr.
    HVCometdRequest* request(RequestRecorder& target, bool withErrors = true) {
        HVCometdRequest* made = HVCometdRequest::RequestWithServer(server.get(), nullptr);
        made->setTarget(&target, target.messageSelector(), target.feedbackSelector(),
                        withErrors ? target.errorSelector() : nullptr);
        return made;
    }
    // Pushes a message on the stream and one more behind it; once the second
    // has arrived, the first has been handled.
    void pushAndSync(const Value& message) {
        // The second message goes to a recorder and a channel of its own, so it leaves no trace in
        // the test's recorder. The sync request is not called: adding the subscription is enough
        // to listen on the channel, and no POST is made.
        RequestRecorder marker;
        auto sync = HVCometdRequest::create(server.get(), nullptr, true, false);
        sync->setTarget(&marker, marker.messageSelector(), nullptr, nullptr);
        sync->addCommand(HVCometdRequest::KindSubscription, Value::array({"sync"}), "/test/sync");
        ASSERT_TRUE(fake.pushToClient(message));
        ASSERT_TRUE(fake.pushToClient(Value::dictionary({{"channel", "/" + clientId + "/test/sync"}, {"data", 1}})));
        ASSERT_TRUE(runUntil([&] { return marker.messages.size() == 1; }));
        // The marker lives only as long as this call, so the stream must let go of it before
        // returning.
        server->notificationStream()->removeNotifiersForTarget(&marker);
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    FakeMusicServer fake;
    std::shared_ptr<HVServer> server;
    std::string clientId;
    // Members are destroyed in reverse order, so the recorder goes before the server; by then
    // TearDown has taken its notifiers off the stream.
    RequestRecorder recorder;
};

// A command brings two callbacks by separate routes, feedback from the POST's reply and a message
// from the stream, so the wait asks for two of each.
TEST_F(CometdStreamTest, EachResultOfABatchReachesTheActionThroughTheStream) {
    fake.scriptCommand({"version"}, Value::dictionary({{"_version", "7.9.1"}}));
    fake.scriptCommand({"player", "count"}, Value::dictionary({{"_count", 2}}));
    HVCometdRequest* batch = request(recorder);
    int first = batch->addRequestWithJSONFragment(Value::array({"version", "?"}));
    int second = batch->addRequestWithJSONFragment(Value::array({"player", "count", "?"}));
    batch->call();
    ASSERT_TRUE(runUntil([&] { return recorder.messages.size() == 2 && recorder.feedback.size() == 2; }));
    // Results are looked up by id, so the test does not depend on the order in which they arrive.
    std::map<int, Value> byId;
    for (const Value& message : recorder.messages) byId[message["id"].intValue()] = message["data"];
    EXPECT_EQ(byId[first]["_version"], Value("7.9.1"));
    EXPECT_EQ(byId[second]["_count"], Value(2));
    EXPECT_TRUE(recorder.errors.empty());
}

// The subscription is sent once. Its first result comes with "menu" 1, and scripting a new answer
// makes the fake push again, so the second message arrives without another call from the client.
TEST_F(CometdStreamTest, ASubscriptionHearsEveryPushOnItsChannel) {
    fake.scriptCommand({"menustatus"}, Value::dictionary({{"menu", 1}}));
    HVCometdRequest* subscription = request(recorder);
    subscription->addCommand(HVCometdRequest::KindSubscription, Value::array({"menustatus", "subscribe:60"}),
                             "/slim/menustatus");
    subscription->call();
    ASSERT_TRUE(runUntil([&] { return recorder.messages.size() == 1; }));
    EXPECT_EQ(recorder.messages[0]["channel"], Value("/" + clientId + "/slim/menustatus"));
    fake.scriptCommand({"menustatus"}, Value::dictionary({{"menu", 2}}));
    ASSERT_TRUE(runUntil([&] { return recorder.messages.size() == 2; }));
    EXPECT_EQ(recorder.messages[1]["data"]["menu"], Value(2));
}

// A message refused in the POST's reply will get no result, so its notifier has to go as well. The
// test pushes a result under the refused id and expects it to be heard by nobody.
TEST_F(CometdStreamTest, AFailedMessageLeavesNothingWaitingForIt) {
    // Nothing scripted: the server refuses the command.
    HVCometdRequest* batch = request(recorder);
    int cmdID = batch->addRequestWithJSONFragment(Value::array({"nosuchcommand"}));
    batch->call();
    ASSERT_TRUE(runUntil([&] { return recorder.errors.size() == 1; }));
    EXPECT_EQ(recorder.errors[0], "[SERVER] Server returned Error: invalid request");
    // The push carries the id as text, unlike the number returned when the command was added.
    // pushAndSync makes the empty list below conclusive: the push has been handled by then and is
    // not merely still on its way.
    pushAndSync(Value::dictionary(
        {{"channel", "/" + clientId + "/slim/request"}, {"id", std::to_string(cmdID)}, {"data", Value::dictionary()}}));
    EXPECT_TRUE(recorder.messages.empty());
}

// Two ways for a batch to end without a result: cancelled before it was called, and refused with
// an HTTP error. Neither may leave a notifier on the stream that would still reach the recorder.
TEST_F(CometdStreamTest, ACancelledOrFailedBatchDropsItsNotifiers) {
    auto cancelled = HVCometdRequest::create(server.get(), nullptr, true, false);
    cancelled->setTarget(&recorder, recorder.messageSelector(), nullptr, recorder.errorSelector());
    int cancelledID = cancelled->addRequestWithJSONFragment(Value::array({"version", "?"}));
    cancelled->cancel();

    // A POST that fails at the transport leaves nothing behind either.
    fake.scriptRawResponse("/cometd", FakeMusicServer::httpResponse(500, "text/plain", "no"));
    auto failed = HVCometdRequest::create(server.get(), nullptr, true, false);
    failed->setTarget(&recorder, recorder.messageSelector(), nullptr, recorder.errorSelector());
    int failedID = failed->addRequestWithJSONFragment(Value::array({"version", "?"}));
    failed->call();
    ASSERT_TRUE(runUntil([&] { return recorder.errors.size() == 1; }));
    // The first error recorded is the failed POST's, so cancelling the other batch had not
    // reported one before it.
    EXPECT_EQ(recorder.errors[0], "[CONN] Connect error, code 500.");
    // The canned 500 is removed before the pushes that follow, so later requests to /cometd get
    // the fake's normal handling again.
    fake.clearRawResponses();

    // Both ids are tried on the shared command channel, where a notifier left behind for either
    // one would record a message.
    for (int cmdID : {cancelledID, failedID})
        pushAndSync(Value::dictionary(
            {{"channel", "/" + clientId + "/slim/request"}, {"id", std::to_string(cmdID)}, {"data", 1}}));
    EXPECT_TRUE(recorder.messages.empty());
}

// The same request is called twice, with a recycle in between that gives its one command a new id.
// The second result can only be heard if the notifier was registered again under that id, so this
// checks the listening side as well as the number in the message.
TEST_F(CometdStreamTest, ARecycledCommandIsAnsweredUnderItsNewId) {
    fake.scriptCommand({"rescan"}, Value::dictionary({{"_rescan", 1}}));
    auto progress = HVCometdRequest::create(server.get(), nullptr, true, false);
    progress->setTarget(&recorder, recorder.messageSelector(), nullptr, recorder.errorSelector());
    progress->addRequestWithJSONFragment(Value::array({"rescan", "?"}));
    progress->call();
    ASSERT_TRUE(runUntil([&] { return recorder.messages.size() == 1; }));
    int fresh = progress->recycleSingleRequest();
    progress->call();
    ASSERT_TRUE(runUntil([&] { return recorder.messages.size() == 2; }));
    EXPECT_EQ(recorder.messages[1]["id"].intValue(), fresh);
}

}  // namespace
}  // namespace hv
