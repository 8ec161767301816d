/*
 * Checks links that no pattern decides at the start, so that a probe must ask the server. The fake
 * web is scripted with an answer, a redirect chain or a failure, checkQueued runs the check to its
 * verdict, and the tests compare the record, the requests the server saw and what the cache now
 * holds. The last test works on the cache alone and pins its limit of 100 entries and the order in
 * which they are dropped.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Classes/links/LinkCheckCache.h"
#include "Classes/links/LinkChecker.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Net/URLError.h"
#include "tests/links/LinkCheckerFixture.h"

namespace hv {
namespace {

class LinkProbeTest : public LinkCheckerFixture {
protected:
    static FakeProbeAnswer answering(int status, const std::string& type, std::optional<int64_t> length) {
        FakeProbeAnswer answer;
        answer.status = status;
        answer.contentType = type;
        answer.contentLength = length;
        return answer;
    }
    // True for an empty list as well, so the tests also check the number of requests.
    bool allHead() const {
        for (const FakeHttpRequest& request : web.requests())
            if (request.method != "HEAD") return false;
        return true;
    }
};

TEST_F(LinkProbeTest, TheLastAnswerIsJudgedByItsRawMimeTypeAndLength) {
    struct Case {
        const char* path;
        FakeProbeAnswer answer;
        bool music;
        int64_t length;
    };
    // The type counts without its parameters but with its case. A length is kept for music alone:
    // the 512-byte page gives 0, and music of unstated length gives -1. The value for /huge does
    // not fit in 32 bits, so it would expose a narrowing on the way. Error statuses are verdicts,
    // not failures: 404 and 500 mean "not music" with no checkError, and so does a 302 scripted
    // without a target, which leaves redirected false.
    const Case cases[] = {
        {"/stream", answering(200, "audio/mpeg", 4000), true, 4000},
        {"/shouting", answering(200, "audio/MPEG", 4000), false, 0},
        {"/vorbis", answering(200, "application/ogg; charset=binary", 123456), true, 123456},
        {"/unsized", answering(200, "audio/ogg", std::nullopt), true, -1},
        {"/huge", answering(200, "audio/mpeg", 9'000'000'000'000), true, 9'000'000'000'000},
        {"/page", answering(200, "text/html; charset=utf-8", 512), false, 0},
        {"/untyped", answering(200, "", 512), false, 0},
        {"/missing", answering(404, "", std::nullopt), false, 0},
        {"/failing", answering(500, "", std::nullopt), false, 0},
        {"/nowhere", answering(302, "", std::nullopt), false, 0},
    };
    for (const Case& c : cases) {
        web.answer(c.path, c.answer);
        auto result = checkQueued(web.url(c.path));
        EXPECT_TRUE(result->urlChecked()) << c.path;
        EXPECT_EQ(result->musicUrl(), c.music) << c.path;
        EXPECT_EQ(result->musicLength(), c.length) << c.path;
        EXPECT_EQ(result->finalUrl(), web.url(c.path)) << c.path;
        EXPECT_FALSE(result->redirected()) << c.path;
        EXPECT_EQ(result->checkError(), nullptr) << c.path;
    }
    EXPECT_EQ(web.requestCount(), std::size(cases));
    EXPECT_TRUE(allHead());
}

TEST_F(LinkProbeTest, AnAbsurdLengthEndsTheCheckWithoutHarm) {
    web.server().scriptRawResponse("/absurd", "HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\n"
                                              "Content-Length: 99999999999999999999999\r\n\r\n");
    auto result = checkQueued(web.url("/absurd"));
    EXPECT_TRUE(result->urlChecked());
    // Either 0 or -1 will do; what must not come out is a positive length made from the digits.
    EXPECT_LE(result->musicLength(), 0);
}

TEST_F(LinkProbeTest, ARedirectChainIsFollowedWithHeadToAnAnswerThatCounts) {
    web.redirectChain({"/short", "/via", "/list.pls"}, answering(200, "audio/x-scpls", 777));
    auto result = checkQueued(web.url("/short"));
    EXPECT_TRUE(result->redirected());
    EXPECT_TRUE(result->musicUrl());
    EXPECT_EQ(result->finalUrl(), web.url("/list.pls"));
    // /list.pls fits a pattern too, but as the last hop it gives an answer of its own, so the
    // length is its 777 and not the unknown -1.
    EXPECT_EQ(result->musicLength(), 777);
    EXPECT_EQ(result->contentUrl(), web.url("/short"));
    EXPECT_EQ(web.requestCount(), 3u);
    EXPECT_TRUE(allHead());
}

TEST_F(LinkProbeTest, ARedirectingHopThatPassesThePatternEndsTheProbe) {
    web.redirectChain({"/short", "/list.pls", "/beyond"}, answering(200, "text/html", 10));
    auto result = checkQueued(web.url("/short"));
    EXPECT_TRUE(result->redirected());
    EXPECT_TRUE(result->musicUrl());
    EXPECT_EQ(result->finalUrl(), web.url("/list.pls"));
    // /list.pls redirects onward here, and a hop that redirects is judged by its own address. The
    // pattern takes it, the probe stops before /beyond, and no answer has told a length.
    EXPECT_EQ(result->musicLength(), -1);
    EXPECT_TRUE(allProbesEnded());
    EXPECT_TRUE(web.requestsFor("/beyond").empty());
    EXPECT_EQ(web.requestCount(), 2u);
}

TEST_F(LinkProbeTest, AMusicLinkIsAnsweredAgainFromTheCacheWithoutTraffic) {
    web.redirectChain({"/short", "/list.pls"}, answering(200, "audio/x-scpls", 777));
    checkQueued(web.url("/short"));
    // Drops the two requests of the first check, so that the count at the end covers the second
    // one alone.
    web.clearRecords();

    auto again = checkQueued(web.url("/short"));
    EXPECT_TRUE(again->urlChecked());
    EXPECT_TRUE(again->musicUrl());
    // The cache passes on the verdict but not the way to it: finalUrl is the link itself, nothing
    // counts as redirected, and the length is -1 instead of the 777 found before.
    EXPECT_FALSE(again->redirected());
    EXPECT_EQ(again->finalUrl(), web.url("/short"));
    EXPECT_EQ(again->musicLength(), -1);
    EXPECT_TRUE(allProbesEnded());
    EXPECT_EQ(web.requestCount(), 0u);
}

TEST_F(LinkProbeTest, ALinkFoundNotToBeMusicIsProbedAgain) {
    web.page("/article", "<html><body>words</body></html>");
    checkQueued(web.url("/article"));
    // The negative verdict is in the cache, so the second request below shows that it is stored
    // but not used as an answer.
    ASSERT_NE(LinkCheckCache::shared().lookup(web.url("/article")), nullptr);
    auto again = checkQueued(web.url("/article"));
    EXPECT_FALSE(again->musicUrl());
    EXPECT_EQ(web.requestsFor("/article").size(), 2u);
}

TEST_F(LinkProbeTest, TransportFailuresComeBackAsErrorsAndAreNotStored) {
    web.loop("/ping", "/pong");
    LogCapture log;
    // The first link fails because /ping and /pong redirect to each other without end, the second
    // because nothing is expected to listen on port 1.
    const std::string failing[] = {web.url("/ping"), "http://127.0.0.1:1/refused"};
    for (const std::string& link : failing) {
        auto result = checkQueued(link);
        EXPECT_TRUE(result->urlChecked()) << link;
        EXPECT_FALSE(result->musicUrl()) << link;
        ASSERT_NE(result->checkError(), nullptr) << link;
        EXPECT_EQ(result->checkError()->domain(), URLError::Domain) << link;
        EXPECT_EQ(LinkCheckCache::shared().lookup(link), nullptr) << link;
    }
    EXPECT_EQ(log.count("with an error:"), 2u);
}

TEST(LinkCheckCacheTest, TheHundredAndFirstStoreDropsTheLeastRecentlyStored) {
    // This test runs without the fixture, so it clears the shared cache itself at both ends.
    LinkCheckCache::shared().clear();
    auto stored = [](const std::string& link) {
        auto entry = std::make_shared<LinkData>();
        entry->setContentUrl(link);
        LinkChecker::storeInMusicCache(entry);
        return entry;
    };
    auto first = stored("http://127.0.0.1:9/0");
    auto second = stored("http://127.0.0.1:9/1");
    for (int i = 2; i < 100; ++i) stored("http://127.0.0.1:9/" + std::to_string(i));
    stored("http://127.0.0.1:9/1");  // stored again: the most recent now
    EXPECT_EQ(LinkCheckCache::shared().size(), 100u);
    EXPECT_EQ(LinkCheckCache::shared().lookup("http://127.0.0.1:9/0"), first);

    // The cache is full with 100 entries, so this store pushes one out. It is /0, although it was
    // looked up just before: a lookup does not refresh an entry, a store does.
    stored("http://127.0.0.1:9/100");
    EXPECT_EQ(LinkCheckCache::shared().size(), 100u);
    EXPECT_EQ(LinkCheckCache::shared().lookup("http://127.0.0.1:9/0"), nullptr);
    EXPECT_NE(LinkCheckCache::shared().lookup("http://127.0.0.1:9/1"), nullptr);
    // The later record has replaced the earlier one. Holding on to second keeps its address from
    // being reused, which makes comparing the pointers meaningful.
    EXPECT_NE(LinkCheckCache::shared().lookup("http://127.0.0.1:9/1"), second);
    LinkCheckCache::shared().clear();
}

}  // namespace
}  // namespace hv
