/*
 * Runs the Twitter engine against the fake service on loopback and checks both ends: what the
 * service received and which callbacks the delegate recorded. Starting a request returns an
 * identifier at once, or nothing if the request cannot be made; the callbacks follow from the run
 * loop under that identifier, with "finished" as the last. Most tests therefore log in, start a
 * request, wait for its end and then compare targets, bodies and event names. The service also
 * verifies signatures, and its count of rejections is expected to stay at zero. A few checks call
 * the engine's static text and query functions directly, without a request.
 */
#include <functional>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Net/URLError.h"
#include "tests/Twitter/TwitterEngineTestSupport.h"
#include "tests/support/UrlQueryFields.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

// The whole target, query included, of the latest request for a path. With no such request it is
// empty, so the caller's comparison fails instead of reading the back of an empty vector.
std::string lastTarget(const FakeTwitterService& service, const std::string& path) {
    std::vector<FakeHttpRequest> requests = service.requestsFor(path);
    return requests.empty() ? "" : requests.back().target;
}

TEST_F(TwitterEngineTest, TheHomeTimelineAsksEntitiesAndOnlyThePagingItIsGiven) {
    logIn();
    struct Case {
        int page;
        int count;
        const char* pageField;
        const char* countField;
    };
    for (const Case& c : {Case{1, 25, "1", "25"}, Case{0, 0, "<none>", "<none>"}, Case{3, 0, "3", "<none>"}}) {
        SCOPED_TRACE(c.page);
        ASSERT_TRUE(finishes(engine->getFollowedTimelineSinceID(0, c.page, c.count)));
        std::string target = lastTarget(service, FakeTwitterService::TimelinePath);
        EXPECT_EQ(queryField(target, "include_entities"), "true");
        EXPECT_EQ(queryField(target, "page"), c.pageField);
        EXPECT_EQ(queryField(target, "count"), c.countField);
        EXPECT_EQ(queryField(target, "since_id"), "<none>");
        EXPECT_EQ(queryField(target, "max_id"), "<none>");
    }
    EXPECT_EQ(service.rejectedSignatures(), 0u) << service.lastRejection();
}

TEST_F(TwitterEngineTest, ATimelinePageReachesTheDelegateUnderItsRequestsIdentifier) {
    logIn();
    service.addStatuses(30);
    // Both requests are under way together, so only the identifiers can tell their replies apart.
    // Of the 30 statuses, page 1 holds 25 and page 2 the remaining 5.
    std::optional<std::string> first = engine->getFollowedTimelineSinceID(0, 1, 25);
    std::optional<std::string> second = engine->getFollowedTimelineSinceID(0, 2, 25);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    ASSERT_TRUE(finishes(first) && finishes(second));
    for (const auto& [identifier, size] : {std::pair{*first, 25u}, std::pair{*second, 5u}}) {
        std::vector<std::string> names;
        for (const EngineEvent& event : delegate->events) {
            // Events of the two requests may be interleaved in the list, so the order of the
            // callbacks is checked for each identifier by itself.
            if (event.identifier != identifier) continue;
            names.push_back(event.name);
            if (event.name == "statuses") {
                EXPECT_EQ(event.payload.count(), size);
                Value status = event.payload.objectAtIndex(0);
                EXPECT_TRUE(status["user"]["profile_image_url"].isString());
                EXPECT_EQ(status["entities"]["urls"].objectAtIndex(0)["expanded_url"].stringValue().rfind("http://", 0), 0u);
            }
        }
        EXPECT_EQ(names, (std::vector<std::string>{"succeeded", "statuses", "finished"}));
    }
    // A request that has finished no longer counts as a connection of the engine.
    EXPECT_EQ(engine->numberOfConnections(), 0u);
}

TEST_F(TwitterEngineTest, ATweetIsPostedAsASignedFormWithTheSourceToken) {
    logIn();
    std::optional<std::string> sent = engine->sendUpdate(std::string("Hello"));
    ASSERT_TRUE(finishes(sent));
    std::vector<FakeHttpRequest> posts = service.requestsFor(FakeTwitterService::UpdatePath);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    // The body is compared as a whole, so the order of the fields counts too: the text first, the
    // source token last.
    EXPECT_EQ(posts[0].body, "status=Hello&source=xttwitterengine");
    EXPECT_EQ(posts[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(service.rejectedSignatures(), 0u) << service.lastRejection();
    EXPECT_EQ(service.postedStatuses(), std::vector<std::string>{"Hello"});
    // The echo is one status, not a list: it succeeds and finishes, under the tweet's identifier.
    EXPECT_EQ(delegate->names(), (std::vector<std::string>{"succeeded", "finished"}));
    EXPECT_EQ(delegate->events.front().identifier, *sent);
}

TEST_F(TwitterEngineTest, ALongTweetKeepsItsFirst140UnitsAndNeverHalfACharacter) {
    std::string ascii140(140, 'a');
    std::string accented;
    for (int i = 0; i < 141; ++i) accented += "é";
    std::string smiley = "😀";
    struct Case {
        std::string text;
        std::string kept;
    };
    // The limit counts UTF-16 units while the strings are UTF-8. An "é" is one unit but two bytes,
    // so 141 of them are cut to 140, which is 280 bytes. The smiley takes two units: after 139
    // letters it would end at 141 and is dropped whole, leaving 139; after 138 it ends at exactly
    // 140 and stays, and only the "z" goes.
    const std::vector<Case> cases = {
        {ascii140 + "b", ascii140},
        {ascii140, ascii140},
        {accented, accented.substr(0, 280)},
        {std::string(139, 'a') + smiley, std::string(139, 'a')},
        {std::string(138, 'a') + smiley + "z", std::string(138, 'a') + smiley},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(XTTwitterEngine::textCutToUTF16Length(c.text, 140), c.kept) << c.text;

    // The cases above test the function alone; this shows that sendUpdate applies the same cut
    // before it posts.
    logIn();
    ASSERT_TRUE(finishes(engine->sendUpdate(ascii140 + "b")));
    EXPECT_EQ(service.postedStatuses(), std::vector<std::string>{ascii140});
}

TEST_F(TwitterEngineTest, NothingIsSentForAMissingText) {
    logIn();
    // A missing required text, be it the tweet, the recipient or the user, yields no identifier,
    // so the caller has nothing to wait for.
    EXPECT_EQ(engine->sendUpdate(std::nullopt), std::nullopt);
    EXPECT_EQ(engine->sendDirectMessage(std::string("hi"), std::nullopt), std::nullopt);
    EXPECT_EQ(engine->getUserInformationFor(std::nullopt), std::nullopt);
    EXPECT_EQ(engine->numberOfConnections(), 0u);
    // Waits first, so that a request sent by mistake would have reached the service before its
    // list is checked. The list must be empty as a whole, which means that the log-in sends
    // nothing either.
    EXPECT_TRUE(settled());
    EXPECT_TRUE(service.server().requests().empty());
    EXPECT_TRUE(delegate->events.empty());
}

TEST_F(TwitterEngineTest, EachKindOfReplyEndsInItsCallbacksAndFinishedComesLast) {
    logIn();
    service.addStatuses(3);
    struct Case {
        FakeTwitterReply reply;
        std::vector<std::string> names;
        // The HTTP status expected in the error. 0 means there is none to check: either the
        // request succeeds or it fails below HTTP, as a dropped connection does.
        int64_t errorCode;
    };
    // Success depends on the HTTP exchange and not on the content: an object, text that is not
    // JSON and an empty body all succeed, but bring no "statuses". An unchanged timeline counts as
    // success with an empty list.
    const std::vector<Case> cases = {
        {FakeTwitterReply::Usual, {"succeeded", "statuses", "finished"}, 0},
        {FakeTwitterReply::NotModified, {"succeeded", "statuses", "finished"}, 0},
        {FakeTwitterReply::Object, {"succeeded", "finished"}, 0},
        {FakeTwitterReply::NotJson, {"succeeded", "finished"}, 0},
        {FakeTwitterReply::Empty, {"succeeded", "finished"}, 0},
        {FakeTwitterReply::Unauthorized, {"failed", "finished"}, 401},
        {FakeTwitterReply::ServerError, {"failed", "finished"}, 500},
        {FakeTwitterReply::Dropped, {"failed", "finished"}, 0},
    };
    // One capture spans all the cases, so the line checked at the end may come from any reply that
    // is not a list.
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.reply));
        delegate->events.clear();
        service.scriptReply(FakeTwitterService::TimelinePath, c.reply);
        std::optional<std::string> identifier = engine->getFollowedTimelineSinceID(0, 1, 20);
        ASSERT_TRUE(finishes(identifier));
        EXPECT_EQ(delegate->names(), c.names);
        for (const EngineEvent& event : delegate->events) EXPECT_EQ(event.identifier, *identifier);
        const EngineEvent& first = delegate->events.front();
        if (c.errorCode) {
            EXPECT_EQ(first.errorDomain, "HTTP");
            EXPECT_EQ(first.errorCode, c.errorCode);
        } else if (first.name == "failed") {
            // A connection that broke off has no HTTP status, so its error carries the domain of
            // the URL loader.
            EXPECT_EQ(first.errorDomain, URLError::Domain);
        }
        // In these two replies the list is the second event: three statuses for the usual one,
        // none for an unchanged timeline.
        if (c.reply == FakeTwitterReply::NotModified || c.reply == FakeTwitterReply::Usual) {
            EXPECT_EQ(delegate->events[1].payload.count(), c.reply == FakeTwitterReply::Usual ? 3u : 0u);
        }
    }
    EXPECT_TRUE(log.contains("TWITTER: Response is not array: "));
}

// The engine must bear being destroyed or having its request closed from inside its own callback.
// If it is dropped, nothing more may arrive, not even "finished". If the request is closed,
// "finished" is the only callback still to come, so closing at "succeeded" suppresses the
// "statuses" that would have followed.
TEST_F(TwitterEngineTest, ADelegateMayDropTheEngineOrCloseTheRequestInAnyOfItsCalls) {
    service.addStatuses(3);
    struct Case {
        FakeTwitterReply reply;
        const char* at;
        bool dropsEngine;  // else it closes the request
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {FakeTwitterReply::Usual, "succeeded", true, {"succeeded"}},
        {FakeTwitterReply::Usual, "statuses", true, {"succeeded", "statuses"}},
        {FakeTwitterReply::NotModified, "succeeded", true, {"succeeded"}},
        {FakeTwitterReply::NotModified, "statuses", true, {"succeeded", "statuses"}},
        {FakeTwitterReply::Unauthorized, "failed", true, {"failed"}},
        {FakeTwitterReply::Dropped, "failed", true, {"failed"}},
        {FakeTwitterReply::Usual, "succeeded", false, {"succeeded", "finished"}},
        {FakeTwitterReply::Usual, "statuses", false, {"succeeded", "statuses", "finished"}},
        {FakeTwitterReply::NotModified, "statuses", false, {"succeeded", "statuses", "finished"}},
        {FakeTwitterReply::Unauthorized, "failed", false, {"failed", "finished"}},
        {FakeTwitterReply::Dropped, "failed", false, {"failed", "finished"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.at) + (c.dropsEngine ? " drops the engine, reply " : " closes, reply ") +
                     std::to_string(int(c.reply)));
        // Each case makes its own engine, as the one before may have destroyed it.
        engine = std::make_unique<SA_OAuthTwitterEngine>(delegate);
        engine->setConsumerKey(FakeTwitterService::ConsumerKey);
        engine->setConsumerSecret(FakeTwitterService::ConsumerSecret);
        logIn();
        delegate->events.clear();
        // Limits the handler to one action for each case, and is also what the wait below watches.
        bool acted = false;
        delegate->onEvent = [&](const EngineEvent& event) {
            if (acted || event.name != c.at) return;
            acted = true;
            if (c.dropsEngine) {
                engine.reset();
            } else {
                engine->closeConnection(event.identifier);
            }
        };
        service.scriptReply(FakeTwitterService::TimelinePath, c.reply);
        ASSERT_TRUE(engine->getFollowedTimelineSinceID(0, 1, 20));
        // Waiting for "finished" would not do here, because a dropped engine never reports it.
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return acted; }, kPatience));
        // Lets the request end and the queued work run before the names are compared, so a
        // callback that came too late would be seen as an extra name.
        ASSERT_TRUE(settled());
        RunLoop::main().drain();
        EXPECT_EQ(delegate->names(), c.names);
        // In the cases that drop the engine there is none left to ask.
        if (engine) {
            EXPECT_EQ(engine->numberOfConnections(), 0u);
        }
        // The handler refers to variables of this pass of the loop, so it must not outlive the
        // pass.
        delegate->onEvent = nullptr;
    }
}

// The request's time-out runs on the driven clock, which stands while a
// loaded machine makes and reads the long list.
TEST_F(TwitterEngineTest, TenThousandStatusesArriveAsOneList) {
    Clock::install(std::make_shared<ManualClock>());
    logIn();
    service.addStatuses(10000);
    // The result is kept and checked only after the usual clock is back. A failing ASSERT here
    // would leave the test with the manual clock still installed for those that follow.
    bool finished = finishes(engine->getFollowedTimelineSinceID(0, 1, 10000));
    Clock::install(nullptr);
    ASSERT_TRUE(finished);
    ASSERT_EQ(delegate->names(), (std::vector<std::string>{"succeeded", "statuses", "finished"}));
    EXPECT_EQ(delegate->events[1].payload.count(), 10000u);
}

TEST_F(TwitterEngineTest, AValueIsOneEscapedComponentAndItsNameStaysAsItIs) {
    EXPECT_EQ(XTTwitterEngine::encodeString("a b&c"), "a%20b%26c");
    // With true the base and a "?" come before the fields; without fields the base stays alone and
    // gets no "?". With false, as in the last case, the result begins with the fields themselves.
    EXPECT_EQ(XTTwitterEngine::queryString("search.json", {{"q", "a b&c"}, {"rpp", "5"}}, true),
              "search.json?q=a%20b%26c&rpp=5");
    EXPECT_EQ(XTTwitterEngine::queryString("base", {}, true), "base");
    EXPECT_EQ(XTTwitterEngine::queryString("", {{"status", "x=y;z/?"}}, false), "status=x%3Dy%3Bz%2F%3F");

    logIn();
    ASSERT_TRUE(finishes(engine->getSearchResultsForQuery(std::string("a b&c"))));
    // queryField gives the value as it was sent, still escaped. A value escaped twice would show
    // up here as "a%2520b%2526c".
    EXPECT_EQ(queryField(lastTarget(service, "/search.json"), "q"), "a%20b%26c");
    EXPECT_EQ(service.rejectedSignatures(), 0u) << service.lastRejection();
}

TEST_F(TwitterEngineTest, ClosingAConnectionTellsOnlyThatItFinished) {
    logIn();
    std::optional<std::string> closed = engine->getFollowedTimelineSinceID(0, 1, 20);
    ASSERT_TRUE(closed);
    // "finished" comes from within this call, as the names are checked without running the loop.
    // The unknown identifier after it is ignored without a callback.
    engine->closeConnection(*closed);
    engine->closeConnection("no-such-connection");
    EXPECT_EQ(delegate->names(), std::vector<std::string>{"finished"});
    EXPECT_EQ(delegate->events[0].identifier, *closed);

    engine->getFollowedTimelineSinceID(0, 1, 20);
    engine->sendUpdate(std::string("never heard of"));
    EXPECT_EQ(engine->numberOfConnections(), 2u);
    // Unlike closing a single request, closing all of them tells the delegate nothing, and neither
    // does destroying the engine with a request under way. That is why the final check still finds
    // just the one "finished" from above.
    engine->closeAllConnections();
    EXPECT_EQ(engine->numberOfConnections(), 0u);
    engine->getFollowedTimelineSinceID(0, 1, 20);
    engine.reset();
    EXPECT_TRUE(settled());
    EXPECT_EQ(delegate->names(), std::vector<std::string>{"finished"});
}

TEST_F(TwitterEngineTest, TheHostComesFromTheServiceAddressAndAnEmptyOneRestoresIt) {
    EXPECT_EQ(engine->APIDomain(), service.baseAddress().substr(std::string("http://").size()));
    EXPECT_FALSE(engine->usesSecureConnection());
    engine->setAPIDomain("example.org");
    EXPECT_EQ(engine->APIDomain(), "example.org");
    engine->setAPIDomain("");
    EXPECT_EQ(engine->APIDomain(), service.baseAddress().substr(std::string("http://").size()));
    EXPECT_EQ(engine->requestTokenURL()->absoluteString(), service.url("/oauth/request_token"));

    // Giving up the registration ends the replacement of the address. An engine made afterwards
    // has the built-in host and a secure connection.
    address = Registration();
    XTTwitterEngine builtIn(delegate);
    EXPECT_EQ(builtIn.APIDomain(), "api.twitter.com");
    EXPECT_TRUE(builtIn.usesSecureConnection());
}

TEST_F(TwitterEngineTest, TheOtherOperationsAskTheirPathsWithTheirParametersSigned) {
    logIn();
    using Call = std::function<std::optional<std::string>(SA_OAuthTwitterEngine&)>;
    // Each call receives the engine when it is run, so one logged-in engine serves the whole
    // table. Targets and bodies are full strings, which makes the order of the fields part of what
    // is expected.
    struct Case {
        Call call;
        const char* method;
        const char* target;
        const char* body;
    };
    // Zeros and missing optional values leave their fields out, and a user's name goes into the
    // path: user_timeline.json for no name, user_timeline/bob.json for "bob". The delivery method
    // is an exception, as a missing one is sent as device=none.
    const std::vector<Case> cases = {
        {[](auto& e) { return e.getPublicTimeline(); }, "GET", "/statuses/public_timeline.json", ""},
        {[](auto& e) { return e.getFollowedTimelineSinceID(7, 9, 2, 5); }, "GET",
         "/statuses/home_timeline.json?since_id=7&max_id=9&page=2&count=5&include_entities=true", ""},
        {[](auto& e) { return e.getUserTimelineFor(std::nullopt, 0, 1, 0); }, "GET", "/statuses/user_timeline.json?page=1", ""},
        {[](auto& e) { return e.getUserTimelineFor(std::string("bob"), 3, 0, 0); }, "GET",
         "/statuses/user_timeline/bob.json?since_id=3", ""},
        {[](auto& e) { return e.getUpdate(42); }, "GET", "/statuses/show/42.json", ""},
        {[](auto& e) { return e.sendUpdate(std::string("Re"), 42); }, "POST", "/statuses/update.json",
         "status=Re&in_reply_to_status_id=42&source=xttwitterengine"},
        {[](auto& e) { return e.getRepliesStartingAtPage(2); }, "GET", "/statuses/replies.json?page=2", ""},
        {[](auto& e) { return e.deleteUpdate(42); }, "POST", "/statuses/destroy/42.json", "?source=xttwitterengine"},
        {[](auto& e) { return e.getFeaturedUsers(); }, "GET", "/statuses/featured.json", ""},
        {[](auto& e) { return e.getRecentlyUpdatedFriendsFor(std::string("bob"), 2); }, "GET",
         "/statuses/friends/bob.json?page=2", ""},
        {[](auto& e) { return e.getFollowersIncludingCurrentStatus(false); }, "GET", "/statuses/followers.json?lite=true", ""},
        {[](auto& e) { return e.getUserInformationFor(std::string("bob")); }, "GET", "/users/show/bob.json", ""},
        {[](auto& e) { return e.getUserInformationForEmail(std::string("b@x.org")); }, "GET",
         "/users/show.json?email=b%40x.org", ""},
        {[](auto& e) { return e.getDirectMessagesSinceID(5, 1); }, "GET", "/direct_messages.json?since_id=5&page=1", ""},
        {[](auto& e) { return e.getSentDirectMessagesSinceID(0, 2); }, "GET", "/direct_messages/sent.json?page=2", ""},
        {[](auto& e) { return e.sendDirectMessage(std::string("hi there"), std::string("bob")); }, "POST",
         "/direct_messages/new.json?text=hi%20there&user=bob", "text=hi%20there&user=bob&source=xttwitterengine"},
        {[](auto& e) { return e.deleteDirectMessage(8); }, "POST", "/direct_messages/destroy/8.json", "?source=xttwitterengine"},
        {[](auto& e) { return e.enableUpdatesFor(std::string("bob")); }, "POST", "/friendships/create/bob.json", "?source=xttwitterengine"},
        {[](auto& e) { return e.disableUpdatesFor(std::string("bob")); }, "POST", "/friendships/destroy/bob.json", "?source=xttwitterengine"},
        {[](auto& e) { return e.isUser(std::string("a"), std::string("b")); }, "GET", "/friendships/exists.json?user_a=a&user_b=b", ""},
        {[](auto& e) { return e.checkUserCredentials(); }, "GET", "/account/verify_credentials.json", ""},
        {[](auto& e) { return e.endUserSession(); }, "GET", "/account/end_session", ""},
        {[](auto& e) { return e.setLocation(std::string("Berlin")); }, "POST", "/account/update_location.json?location=Berlin",
         "location=Berlin&source=xttwitterengine"},
        {[](auto& e) { return e.setNotificationsDeliveryMethod(std::nullopt); }, "POST",
         "/account/update_delivery_device.json?device=none", "?source=xttwitterengine"},
        {[](auto& e) { return e.getRateLimitStatus(); }, "GET", "/account/rate_limit_status.json", ""},
        {[](auto& e) { return e.getFavoriteUpdatesFor(std::nullopt, 0); }, "GET", "/favorites.json", ""},
        {[](auto& e) { return e.markUpdate(42, true); }, "POST", "/favorites/create/42.json", "?source=xttwitterengine"},
        {[](auto& e) { return e.markUpdate(42, false); }, "POST", "/favorites/destroy/42.json", "?source=xttwitterengine"},
        {[](auto& e) { return e.enableNotificationsFor(std::string("bob")); }, "POST", "/notifications/follow/bob.json", "?source=xttwitterengine"},
        {[](auto& e) { return e.disableNotificationsFor(std::string("bob")); }, "POST", "/notifications/leave/bob.json", "?source=xttwitterengine"},
        {[](auto& e) { return e.block(std::string("bob")); }, "POST", "/blocks/create/bob.json", "?source=xttwitterengine"},
        {[](auto& e) { return e.unblock(std::string("bob")); }, "POST", "/blocks/destroy/bob.json", "?source=xttwitterengine"},
        {[](auto& e) { return e.testService(); }, "GET", "/help/test.json", ""},
        {[](auto& e) { return e.getDowntimeSchedule(); }, "GET", "/help/downtime_schedule.json", ""},
        {[](auto& e) { return e.getSearchResultsForQuery(std::string("x"), 4, 2, 10, std::string("1,2,3km")); }, "GET",
         "/search.json?q=x&since_id=4&page=2&rpp=10&geocode=1%2C2%2C3km", ""},
        {[](auto& e) { return e.getCurrentTrends(); }, "GET", "/trends/current.json", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // Exactly one more request than before must have arrived, which makes the last one in the
        // list the request of this call.
        size_t before = service.server().requests().size();
        ASSERT_TRUE(finishes(c.call(*engine)));
        std::vector<FakeHttpRequest> requests = service.server().requests();
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().method, c.method);
        EXPECT_EQ(requests.back().target, c.target);
        EXPECT_EQ(requests.back().body, c.body);
    }
    // One check covers the whole table, since the service counts rejected signatures over all
    // requests; the text names the latest.
    EXPECT_EQ(service.rejectedSignatures(), 0u) << service.lastRejection();
}

// A link with spaces is escaped as a URL's text before it is loaded.
TEST_F(TwitterEngineTest, APictureIsAPlainLoadDeliveredAsAnImage) {
    // Keeps the picture and also records the callback as an event, so that its place between
    // "succeeded" and "finished" can be checked.
    struct PictureRecord : RecordingEngineDelegate {
        void imageReceived(const std::shared_ptr<Image>& received, const std::string& identifier) override {
            image = received;
            record("image", identifier);
        }
        std::shared_ptr<Image> image;
    };
    const std::pair<const char*, const char*> pictures[] = {{"bob", "/pictures/bob.png"},
                                                            {"bob smith", "/pictures/bob%20smith.png"}};
    for (const auto& [name, sent] : pictures) {
        SCOPED_TRACE(name);
        auto delegate = std::make_shared<PictureRecord>();
        // The base engine, without keys or log-in, is enough for a picture. The request must
        // therefore carry no Authorization header.
        XTTwitterEngine plain(delegate);
        std::optional<std::string> identifier = plain.getImageAtURL(service.url(service.picturePath(name)));
        ASSERT_TRUE(identifier && RunLoop::main().runUntil([&] { return delegate->finished(*identifier); }, kPatience));
        EXPECT_EQ(delegate->names(), (std::vector<std::string>{"succeeded", "image", "finished"}));
        ASSERT_TRUE(delegate->image);
        EXPECT_EQ(delegate->image->width(), 48);
        // Looked up by the escaped path, so for "bob smith" this also proves that the space was
        // sent as %20.
        ASSERT_EQ(service.requestsFor(sent).size(), 1u);
        EXPECT_FALSE(service.requestsFor(sent)[0].hasHeader("Authorization"));
        // Text that is no URL is refused at once and gives no identifier.
        EXPECT_EQ(plain.getImageAtURL("not a link"), std::nullopt);
    }
}

}  // namespace
}  // namespace hv
