/*
 * Sets up and takes down the state the link tests share: a hand-driven clock, the fake web server
 * and an empty result cache. The callback appends each verdict it hears, and the wait functions
 * turn the main loop until enough have come or kPatience runs out.
 */
#include "tests/links/LinkCheckerFixture.h"

#include "Classes/links/LinkCheckCache.h"
#include "Classes/links/LinkChecker.h"
#include "Platform/Net/URLConnection.h"
#include "tests/support/Patience.h"

namespace hv {

void RecordingLinkCallback::getLinkCheckResult(const std::shared_ptr<LinkData>& result) {
    results.push_back(result);
    // Both vectors grow together, so index i in each belongs to the same verdict.
    onMainThread.push_back(RunLoop::isMainThread());
}

void LinkCheckerFixture::SetUp() {
    Clock::install(clock);
    LinkCheckCache::shared().clear();
    ASSERT_TRUE(web.start());
}

void LinkCheckerFixture::TearDown() {
    web.stop();
    LinkCheckCache::shared().clear();
    Clock::install(nullptr);
}

std::shared_ptr<LinkData> LinkCheckerFixture::record(const std::string& link) {
    auto entry = std::make_shared<LinkData>();
    entry->setContentUrl(link);
    entry->setTheId(Value(link));
    return entry;
}

std::shared_ptr<LinkData> LinkCheckerFixture::checkQueued(const std::string& link) {
    auto entry = record(link);
    // Verdicts of earlier checks stay in results, so the wait is for one more than it holds now.
    size_t before = callback->results.size();
    EXPECT_NE(LinkChecker::queuedLinkCheckerWithEntry(entry, callback), nullptr);
    EXPECT_TRUE(waitForResults(before + 1)) << link;
    // Returns the entry made here, not the one delivered, so tests rely on the check filling in
    // the record it was given.
    return entry;
}

bool LinkCheckerFixture::waitForResults(size_t count) {
    return loop.runUntil([&] { return callback->results.size() >= count; }, kPatience);
}

bool LinkCheckerFixture::allProbesEnded() {
    return loop.runUntil([] { return URLConnection::unfinishedOnCurrentThread() == 0; }, kPatience);
}

}  // namespace hv
