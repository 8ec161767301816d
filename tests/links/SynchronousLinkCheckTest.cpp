/*
 * Checks the synchronous way of judging a link, where the caller waits in performSynchronousCheck
 * while its run loop goes on turning. The same rules can be started with
 * checkWithSynchronousRules, which returns at once and answers through a callback, so the test can
 * drive the clock from its own thread. Where the caller does wait, helper threads must move the
 * clock and release the held answers. The tests cover the time limit, a check started inside
 * another, cancelling, and what reaches the cache.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "Classes/links/LinkCheckCache.h"
#include "Classes/links/LinkChecker.h"
#include "Classes/links/LinkDataWebView.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Net/URLError.h"
#include "Platform/Net/UDPSocket.h"
#include "Platform/UI/Window.h"
#include "tests/links/LinkCheckerFixture.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

class SynchronousLinkCheckTest : public LinkCheckerFixture {
protected:
    static FakeProbeAnswer audio() {
        FakeProbeAnswer answer;
        answer.contentType = "audio/mpeg";
        answer.contentLength = 2048;
        return answer;
    }
    // The host of the path answers once the driven clock has gone 5 s on,
    // and not before the condition holds (or a few real seconds passed:
    // a caller that blocks its loop never lets it hold).
    std::thread answerAfterFiveSeconds(const std::string& path, std::function<bool()> condition) {
        return std::thread([this, path, condition] {
            // Without a request there is nothing to answer; the thread ends so that the test's
            // join can return.
            if (!web.waitForRequests(1)) return;
            for (int waited = 0; waited < 3000 && !condition(); ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The 5 s must stay below LinkChecker::SynchronousCheckLimit, or the forced end would
            // decide before the answer does.
            clock->advance(5.0);
            web.answerHeld(path, audio());
        });
    }
};

TEST_F(SynchronousLinkCheckTest, APatternDecidesWithoutTrafficAndStoresNothing) {
    // The hovra: prefix lets a pattern decide, although the rest is an address on the fake server.
    LinkChecker checker("hovra:" + web.url("/page"), web.url("/parent"));
    auto result = checker.performSynchronousCheck();
    EXPECT_TRUE(result->urlChecked());
    EXPECT_TRUE(result->musicUrl());
    EXPECT_EQ(result->finalUrl(), "hovra:" + web.url("/page"));
    EXPECT_EQ(result->musicLength(), -1);
    // The record made by this constructor is a LinkDataWebView, which carries the second argument
    // as the parent's address.
    EXPECT_EQ(std::dynamic_pointer_cast<LinkDataWebView>(result)->parentUrl(), web.url("/parent"));
    EXPECT_EQ(LinkCheckCache::shared().size(), 0u);
    EXPECT_EQ(web.requestCount(), 0u);
}

TEST_F(SynchronousLinkCheckTest, ItReadsNoCacheButStoresItsProbe) {
    web.answer("/stream", audio());
    auto stale = record(web.url("/stream"));
    stale->setMusicUrl(false);
    // Puts a contrary verdict in the cache first; the check must reach its own answer and replace
    // this one.
    LinkChecker::storeInMusicCache(stale);

    LinkChecker checker(web.url("/stream"), "");
    auto result = checker.performSynchronousCheck();
    EXPECT_TRUE(result->musicUrl());
    EXPECT_EQ(result->musicLength(), 2048);
    EXPECT_EQ(web.requestsFor("/stream").size(), 1u);
    // The cache holds the very record that was returned, so a change to one is seen through the
    // other.
    EXPECT_EQ(LinkCheckCache::shared().lookup(web.url("/stream")), result);
}

TEST_F(SynchronousLinkCheckTest, AFacebookLinkIsCheckedAndStoredUnwrapped) {
    web.answer("/wrapped", audio());
    std::string outbound = "https://m.facebook.com/l.php?u=http%3A%2F%2F127.0.0.1%3A" + std::to_string(web.port()) +
                           "%2Fwrapped";
    LinkChecker checker(outbound, "https://m.facebook.com/home.php");
    // The constructor already unwraps the link, so the record and the cache know the target alone.
    // A queued check differs: its record keeps the outbound link.
    EXPECT_EQ(checker.theData()->contentUrl(), web.url("/wrapped"));
    auto result = checker.performSynchronousCheck();
    EXPECT_TRUE(result->musicUrl());
    EXPECT_NE(LinkCheckCache::shared().lookup(web.url("/wrapped")), nullptr);
    EXPECT_EQ(LinkCheckCache::shared().lookup(outbound), nullptr);
}

TEST_F(SynchronousLinkCheckTest, ASilentHostIsGivenUpAfterTwelveSecondsWhileTheCallerWaits) {
    web.silence("/silent");
    LogCapture log;
    // This thread is held in performSynchronousCheck, so another one has to move the clock. It
    // waits for the request first, so that the advance cannot come before the check has begun.
    std::thread advancer([&] {
        while (web.requestCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        clock->advance(LinkChecker::SynchronousCheckLimit);
    });
    LinkChecker checker(web.url("/silent"), "");
    auto result = checker.performSynchronousCheck();
    advancer.join();
    // urlChecked tells a forced end from a failed check: a transport failure comes back with
    // urlChecked true and an error.
    EXPECT_FALSE(result->urlChecked());
    EXPECT_FALSE(result->musicUrl());
    EXPECT_TRUE(log.contains("Link Checker: Force end of check for " + web.url("/silent")));
    EXPECT_TRUE(log.contains("Checking link " + web.url("/silent") + " synchronously"));
}

TEST_F(SynchronousLinkCheckTest, TheTimeLimitRunsOnTheDrivenClockWithoutBlocking) {
    web.silence("/silent");
    auto checker = std::make_shared<LinkChecker>(web.url("/silent"), "");
    std::shared_ptr<LinkData> answered;
    checker->checkWithSynchronousRules([&](const std::shared_ptr<LinkData>& result) { answered = result; });
    ASSERT_TRUE(web.waitForRequests(1));
    // Just short of the limit nothing may fire, even after a drain; the 0.1 s added below
    // completes it.
    clock->advance(LinkChecker::SynchronousCheckLimit - 0.1);
    loop.drain();
    EXPECT_EQ(answered, nullptr);
    clock->advance(0.1);
    ASSERT_TRUE(loop.runUntil([&] { return answered != nullptr; }, kPatience));
    EXPECT_FALSE(answered->urlChecked());
}

// While the check waits, the caller's loop goes on: a datagram that arrives
// is taken, and the redraw it asks for is drawn; the host's late answer
// still decides.
TEST_F(SynchronousLinkCheckTest, TheCallersLoopKeepsTurningWhileItWaits) {
    web.silence("/slow");
    bool waiting = false;
    std::atomic<bool> frameTaken = false;
    // Atomic because the host thread polls it while the window's display request sets it.
    std::atomic<bool> redrawn = false;
    Window window({0, 0, 64, 64});
    window.setBackgroundColor(Color::rgb255(0, 0, 255));
    // Draws once up front, so that the non-empty drawing looked for below comes from the redraw
    // the datagram asks for.
    window.display();
    window.setDisplayRequest([&] {
        if (!window.display().isEmpty() && waiting) redrawn = true;
    });
    UDPSocket listener;
    ASSERT_TRUE(listener.bind(0, "127.0.0.1"));
    listener.setReceiveHandler([&](const std::vector<uint8_t>&, const std::string&, int) {
        if (waiting) frameTaken = true;
        window.setNeedsDisplay();
    });
    // The steps depend on each other: the request reaches the server, the prober sends its
    // datagram, the receive handler asks for a redraw, the redraw sets redrawn, and then the host
    // answers. If the caller's loop stood still, the chain would stop at the datagram and both
    // flags would stay false.
    std::thread host = answerAfterFiveSeconds("/slow", [&] { return redrawn.load(); });
    std::thread prober([&] {
        // Sending once the request has arrived makes the datagram come while the check is waiting.
        if (!web.waitForRequests(1)) return;
        UDPSocket().sendTo("127.0.0.1", listener.localPort(), {'p', 'r', 'o', 'b', 'e'});
    });

    LinkChecker checker(web.url("/slow"), "");
    waiting = true;
    auto result = checker.performSynchronousCheck();
    waiting = false;
    // Both threads use locals of this test by reference, so they must end before it does.
    host.join();
    prober.join();
    EXPECT_TRUE(frameTaken);
    EXPECT_TRUE(redrawn);
    EXPECT_TRUE(result->musicUrl());
    EXPECT_EQ(result->musicLength(), 2048);
}

// A check started while another waits on the same thread would hold that
// one's return until its own: it is answered at once as failed instead,
// without traffic, unless a pattern decides it.
TEST_F(SynchronousLinkCheckTest, ACheckStartedWhileOneWaitsFailsAtOnce) {
    web.silence("/slow");
    web.answer("/other", audio());
    std::shared_ptr<LinkData> nested;
    std::shared_ptr<LinkData> byPattern;
    std::atomic<bool> nestedDone = false;
    // The task is posted before the outer check begins and runs when that check turns the loop, so
    // both inner checks start during its wait.
    loop.post([&] {
        // /other is scripted to answer with audio, so a probe would have said music; the false
        // verdict below shows that there was none.
        nested = LinkChecker(web.url("/other"), "").performSynchronousCheck();
        byPattern = LinkChecker(web.url("/other.mp3"), "").performSynchronousCheck();
        nestedDone = true;
    });
    std::thread host = answerAfterFiveSeconds("/slow", [&] { return nestedDone.load(); });
    auto result = LinkChecker(web.url("/slow"), "").performSynchronousCheck();
    host.join();
    loop.drain();
    EXPECT_TRUE(result->musicUrl());
    ASSERT_TRUE(nested && byPattern);
    EXPECT_TRUE(nested->urlChecked());
    EXPECT_FALSE(nested->musicUrl());
    ASSERT_NE(nested->checkError(), nullptr);
    EXPECT_EQ(nested->checkError()->code(), URLError::Cancelled);
    EXPECT_TRUE(web.requestsFor("/other").empty());
    EXPECT_TRUE(byPattern->musicUrl());
}

// A forced end stops the probe: a late answer changes neither the record
// nor the cache, and reaches no checker.
TEST_F(SynchronousLinkCheckTest, AForcedEndCancelsTheProbe) {
    web.silence("/late");
    auto checker = std::make_shared<LinkChecker>(web.url("/late"), "");
    std::shared_ptr<LinkData> answered;
    checker->checkWithSynchronousRules([&](const std::shared_ptr<LinkData>& result) { answered = result; });
    ASSERT_TRUE(web.waitForRequests(1));
    clock->advance(LinkChecker::SynchronousCheckLimit);
    ASSERT_TRUE(loop.runUntil([&] { return answered != nullptr; }, kPatience));
    ASSERT_TRUE(allProbesEnded());
    // The server may notice the closed connection later than the client ends it. Answering before
    // that could still find the request held.
    EXPECT_TRUE(web.server().waitFor([&] { return web.server().openConnections() == 0; }));

    // The 0 means that no held request was left to take the answer.
    EXPECT_EQ(web.answerHeld("/late", audio()), 0u);
    checker.reset();
    loop.drain();
    EXPECT_FALSE(answered->urlChecked());
    EXPECT_FALSE(answered->musicUrl());
    EXPECT_EQ(LinkCheckCache::shared().lookup(web.url("/late")), nullptr);
}

TEST_F(SynchronousLinkCheckTest, ACheckerGoneInFlightCancelsItsProbe) {
    web.silence("/late");
    auto checker = std::make_shared<LinkChecker>(web.url("/late"), "");
    bool answered = false;
    checker->checkWithSynchronousRules([&](const std::shared_ptr<LinkData>&) { answered = true; });
    ASSERT_TRUE(web.waitForRequests(1));
    // Keeps the record beyond its checker, to show that nothing writes to it afterwards.
    auto data = checker->theData();
    checker.reset();
    ASSERT_TRUE(allProbesEnded());
    web.answerHeld("/late", audio());
    // Both the late answer and the time limit come after the checker is gone, and neither may call
    // back.
    clock->advance(LinkChecker::SynchronousCheckLimit);
    loop.drain();
    EXPECT_FALSE(answered);
    EXPECT_FALSE(data->urlChecked());
}

}  // namespace
}  // namespace hv
