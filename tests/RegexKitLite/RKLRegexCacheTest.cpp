/*
 * Checks that the regex functions share one cache of compiled patterns, that an entry remembers
 * its last search, and that the cache stays correct across threads and memory warnings. The cache
 * is a process-wide singleton, so the fixture empties it before each test. The compile and search
 * counters keep running, so tests take a reading first and compare differences. The memory warning
 * tests replace the clock and drive the main run loop by hand, which makes the retry timing exact
 * without sleeping.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "Classes/RegexKitLite/RKLCachedRegex.h"
#include "Classes/RegexKitLite/RKLLowMemoryWarningObserver.h"
#include "Classes/RegexKitLite/RKLRegexCache.h"
#include "Classes/RegexKitLite/RegexKitLite.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"

namespace hv {
namespace {

class RegexCache : public testing::Test {
protected:
    void SetUp() override { clearStringCache(); }
    RKLRegexCache& cache = RKLRegexCache::shared();
};

// The first call compiles and searches; the next two are answered from the stored result, because
// pattern and text are compared by content rather than by object. In "track id=42 here" the digits
// start at 9, hence the range {9, 2}.
TEST_F(RegexCache, ATestThenAnExtractionCompilesAndSearchesOnce) {
    uint64_t compiles = cache.compileCount();
    uint64_t searches = RKLCachedRegex::searchCount();
    Value text = "track id=42 here";
    ASSERT_TRUE(isMatchedByRegex(text, "id=(\\d+)"));
    // The same pattern and an equal text in other string objects.
    EXPECT_EQ(stringByMatching(Value(std::string("track id=42 here")), Value(std::string("id=(\\d+)")), 1).string(),
              "42");
    EXPECT_EQ(rangeOfRegex(text, "id=(\\d+)", 1), (Range{9, 2}));
    EXPECT_EQ(cache.compileCount() - compiles, 1u);
    EXPECT_EQ(RKLCachedRegex::searchCount() - searches, 1u);

    // Another text, or another range of it, is searched anew.
    EXPECT_EQ(stringByMatching("id=7", "id=(\\d+)", 1).string(), "7");
    // The range ends at 11, just past "42", so the match is the same as for the whole text, yet
    // the different range forces a third search.
    EXPECT_EQ(stringByMatching(text, "id=(\\d+)", Range{0, 11}).string(), "id=42");
    EXPECT_EQ(RKLCachedRegex::searchCount() - searches, 3u);
}

// Options are part of the key: the caseless call compiles a second entry, and the third call finds
// the first one again, unaffected by it.
TEST_F(RegexCache, OptionsMakeAnotherEntry) {
    uint64_t compiles = cache.compileCount();
    EXPECT_FALSE(isMatchedByRegex("ABC", "abc"));
    EXPECT_TRUE(isMatchedByRegex("ABC", "abc", RKLCaseless, Range::whole(), nullptr));
    EXPECT_FALSE(isMatchedByRegex("ABC", "abc"));
    EXPECT_EQ(cache.compileCount() - compiles, 2u);
    EXPECT_EQ(cache.count(), 2u);
}

TEST_F(RegexCache, TheLeastRecentlyUsedPatternMakesRoom) {
    auto pattern = [](int i) { return Value(std::string("p").append(std::to_string(i))); };
    // Fills the cache to its capacity of 52 with p0 to p51. Whether the patterns match does not
    // matter, since the lookup alone creates the entry.
    for (int i = 0; i < 52; ++i) isMatchedByRegex("text", pattern(i));
    isMatchedByRegex("text", pattern(0));  // p0 is now the most recent; p1 the least
    uint64_t compiles = cache.compileCount();
    isMatchedByRegex("text", pattern(52));
    EXPECT_EQ(cache.count(), 52u);
    // p0 has to be checked before p1, because looking up the evicted p1 compiles it again and
    // pushes out another entry.
    isMatchedByRegex("text", pattern(0));
    EXPECT_EQ(cache.compileCount() - compiles, 1u);  // p0 stayed
    isMatchedByRegex("text", pattern(1));
    EXPECT_EQ(cache.compileCount() - compiles, 2u);  // p1 was evicted
}

TEST_F(RegexCache, ClearAndFlush) {
    Value text = "abc";
    isMatchedByRegex(text, "b");
    uint64_t searches = RKLCachedRegex::searchCount();
    // Flushing goes by the text's content, so an equal string in another object is enough.
    flushCachedRegexData(Value("abc"));
    EXPECT_TRUE(isMatchedByRegex(text, "b"));
    EXPECT_EQ(RKLCachedRegex::searchCount() - searches, 1u);  // the text was forgotten, the pattern was not
    EXPECT_EQ(cache.count(), 1u);

    uint64_t compiles = cache.compileCount();
    clearStringCache();
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_TRUE(isMatchedByRegex(text, "b"));
    EXPECT_EQ(cache.compileCount() - compiles, 1u);
}

TEST_F(RegexCache, OperationsFromManyThreadsShareTheCache) {
    // Each result is built under the lock: an entry set to another thread's
    // text in between would give another thread's digits here.
    std::atomic<int> wrong{0};
    // Thread 2 at step 7 searches "t2 n=2007", which holds two digit runs, "2" and "2007". The
    // steps stay below 1000, so no two threads share a number and a mixed-up result shows.
    auto work = [&wrong](int thread) {
        for (int i = 0; i < 300; ++i) {
            std::string number = std::to_string(thread * 1000 + i);
            Value text = std::string("t").append(std::to_string(thread)).append(" n=").append(number);
            if (stringByMatching(text, "n=(\\d+)", 1).string() != number) ++wrong;
            if (componentsMatchedByRegex(text, "\\d+").count() != 2) ++wrong;
            std::string seen;
            // The block calls back into the cache from within an enumeration, while other threads
            // compete for the same lock.
            enumerateStringsMatchedByRegex(text, "n=(\\d+)", [&](size_t, const Value* s, const Range*, bool*) {
                seen = stringByMatching(s[0], "\\d+").string();
            });
            if (seen != number) ++wrong;
            // Clearing now and then makes the threads recompile while others are in the middle of
            // their work.
            if (i % 50 == 0) clearStringCache();
        }
    };
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread) threads.emplace_back(work, thread);
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Holds the cache's lock on another thread until released.
class LockHolder {
public:
    // Returns only once the other thread has the lock, so whatever the test does next is sure to
    // find it busy.
    LockHolder() {
        std::promise<void> locked;
        auto isLocked = locked.get_future();
        thread_ = std::thread([this, &locked] {
            auto held = RKLRegexCache::shared().lock();
            locked.set_value();
            release_.get_future().wait();
        });
        isLocked.wait();
    }
    ~LockHolder() { release(); }
    void release() {
        // May be called early and again by the destructor. After the first join the thread is no
        // longer joinable, which prevents a second set_value that would throw.
        if (!thread_.joinable()) return;
        release_.set_value();
        // The lock is a local of the thread's function, so it is free by the time join returns.
        thread_.join();
    }

private:
    std::promise<void> release_;
    std::thread thread_;
};

class RegexMemoryWarning : public RegexCache {
protected:
    void SetUp() override {
        RegexCache::SetUp();
        Clock::install(clock);
    }
    void TearDown() override {
        // A retry still waiting on the shared main loop would otherwise run during a later test.
        RunLoop::main().discardPending();
        Clock::install(nullptr);
    }
    void post() { NotificationCenter::defaultCenter().post("UIApplicationDidReceiveMemoryWarningNotification"); }
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    RunLoop& loop = RunLoop::main();
};

TEST_F(RegexMemoryWarning, ObserverIsRegisteredOnceAtFirstUse) {
    isMatchedByRegex("a", "a");
    isMatchedByRegex("b", "b");
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(RKLLowMemoryWarningObserver::kNotificationName), 1u);
}

TEST_F(RegexMemoryWarning, EmptiesTheCacheAtOnceWhenTheLockIsFree) {
    isMatchedByRegex("a", "a");
    // No clock step or loop drain follows: the cache must be emptied within the post itself.
    post();
    EXPECT_EQ(cache.count(), 0u);
}

TEST_F(RegexMemoryWarning, RetriesEveryTenthOfASecondWhileTheLockIsBusy) {
    // The entry goes in before the holder exists, since this call needs the lock too.
    isMatchedByRegex("a", "a");
    LockHolder holder;
    post();
    // The post finds the lock busy and sets a retry for 0.1 s. That one fails as well and sets the
    // next for 0.2 s. At 0.15 s the lock is free but nothing is due, so the entry is still there;
    // at 0.2 s the retry empties the cache.
    clock->advance(0.1);
    loop.drain();  // still busy: tries again later
    holder.release();
    clock->advance(0.05);
    loop.drain();
    EXPECT_EQ(cache.count(), 1u);
    clock->advance(0.05);
    loop.drain();
    EXPECT_EQ(cache.count(), 0u);
}

}  // namespace
}  // namespace hv
