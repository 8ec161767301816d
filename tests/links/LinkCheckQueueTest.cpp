/*
 * Drives queued link checks against the fake web server on loopback and watches the shared queue's
 * running and waiting counts. Entries go in through LinkChecker, the main run loop turns until the
 * fixture's callback has heard the verdicts, and the tests then read the verdict from the record
 * that was queued. The queue is shared by the whole process, so a check left running would show up
 * in the counts of a later test.
 */
#include <gtest/gtest.h>

#include <string>

#include "Classes/links/LinkCheckQueue.h"
#include "Classes/links/LinkChecker.h"
#include "Platform/Net/URLRequest.h"
#include "tests/links/LinkCheckerFixture.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

class LinkCheckQueueTest : public LinkCheckerFixture {};

TEST_F(LinkCheckQueueTest, LinksThatCannotBeProbedAreDeliveredAtOnce) {
    for (const std::string link : {"", "not a link", "ftp://127.0.0.1:9/notes.txt", "mailto:someone@example.org"}) {
        auto result = checkQueued(link);
        EXPECT_TRUE(result->urlChecked()) << link;
        EXPECT_FALSE(result->musicUrl()) << link;
        EXPECT_NE(result->checkError(), nullptr) << link;
    }
    // A null entry gives back no checker, unlike the unprobeable links above, for which
    // checkQueued expects one.
    EXPECT_EQ(LinkChecker::queuedLinkCheckerWithEntry(nullptr, callback), nullptr);
    EXPECT_EQ(LinkCheckQueue::shared().runningCount(), 0u);
    EXPECT_EQ(web.requestCount(), 0u);
}

TEST_F(LinkCheckQueueTest, AtMostFourProbesRunAndVerdictsArriveOnTheMainThread) {
    for (int i = 0; i < 6; ++i) {
        web.silence("/slow" + std::to_string(i));
        LinkChecker::queuedLinkCheckerWithEntry(record(web.url("/slow" + std::to_string(i))), callback);
    }
    EXPECT_EQ(LinkCheckQueue::shared().runningCount(), 0u) << "a check starts on a later turn";
    ASSERT_TRUE(web.waitForRequests(4));
    EXPECT_EQ(LinkCheckQueue::shared().runningCount(), 4u);
    EXPECT_EQ(LinkCheckQueue::shared().waitingCount(), 2u);
    EXPECT_EQ(web.requestCount(), 4u);

    // The request time-out ends the silent probes; the waiting two start.
    clock->advance(URLRequest::DefaultTimeoutInterval + 1);
    // Six links meet a limit of four: the first four time out and give four verdicts, which frees
    // places for the two waiting, so the server has then seen 4 + 2 = 6 requests.
    ASSERT_TRUE(waitForResults(4));
    ASSERT_TRUE(web.waitForRequests(6));
    // The last two probes started after the first advance and have their own full time-out to run.
    clock->advance(URLRequest::DefaultTimeoutInterval + 1);
    ASSERT_TRUE(waitForResults(6));

    for (size_t i = 0; i < callback->results.size(); ++i) {
        EXPECT_TRUE(callback->onMainThread[i]);
        EXPECT_EQ(callback->results[i]->theId().stringValue(), callback->results[i]->contentUrl());
        EXPECT_NE(callback->results[i]->checkError(), nullptr);
    }
    EXPECT_EQ(LinkCheckQueue::shared().runningCount(), 0u);
    EXPECT_EQ(LinkCheckQueue::shared().waitingCount(), 0u);
}

TEST_F(LinkCheckQueueTest, ACallbackGoneBeforeTheVerdictHearsNothing) {
    web.silence("/slow");
    auto entry = record(web.url("/slow"));
    LinkChecker::queuedLinkCheckerWithEntry(entry, callback);
    ASSERT_TRUE(web.waitForRequests(1));
    std::weak_ptr<RecordingLinkCallback> gone = callback;
    // The queue must not keep the callback alive: with the fixture's pointer dropped, expired()
    // below holds only if nobody else owns it.
    callback.reset();
    web.answerHeld("/slow", FakeProbeAnswer{});
    // With callback null, waitForResults would dereference a null pointer, so the running count
    // falling to 0 marks the end instead.
    ASSERT_TRUE(loop.runUntil([] { return LinkCheckQueue::shared().runningCount() == 0; }, kPatience));
    EXPECT_TRUE(entry->urlChecked());
    EXPECT_TRUE(gone.expired());
}

TEST_F(LinkCheckQueueTest, AQueuedFacebookLinkIsProbedUnwrappedAndKeepsItsLink) {
    FakeProbeAnswer audio;
    audio.contentType = "audio/mpeg";
    web.answer("/wrapped", audio);
    std::string outbound = "http://m.facebook.com/l.php?u=http%3A%2F%2F127.0.0.1%3A" + std::to_string(web.port()) +
                           "%2Fwrapped";
    auto result = checkQueued(outbound);
    // The record keeps the Facebook link it was queued with; finalUrl tells the unwrapped address
    // that was probed.
    EXPECT_EQ(result->contentUrl(), outbound);
    EXPECT_TRUE(result->musicUrl());
    EXPECT_EQ(result->finalUrl(), web.url("/wrapped"));
    EXPECT_EQ(web.requestsFor("/wrapped").size(), 1u);
}

}  // namespace
}  // namespace hv
