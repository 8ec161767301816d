#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/WorkerThreads.h"
#include "Platform/Net/HostResolver.h"
#include "tests/support/HeldNameServer.h"
#include "tests/support/Patience.h"
#include "tests/support/ProcessOfItsOwn.h"

namespace hv {
namespace {

// Where a completion's captures went: the thread that destroyed them.
class DestroyedOn {
public:
    // Held by the completion; records its thread as it goes.
    struct Witness {
        explicit Witness(std::shared_ptr<DestroyedOn> record) : record(std::move(record)) {}
        Witness(Witness&&) = default;
        Witness(const Witness& other) = default;
        ~Witness() {
            if (record) record->note();
        }
        std::shared_ptr<DestroyedOn> record;
    };

    std::optional<std::thread::id> thread() {
        std::lock_guard lock(mutex_);
        return thread_;
    }
    bool waitUntilDestroyed() {
        std::unique_lock lock(mutex_);
        return destroyed_.wait_for(lock, std::chrono::duration<double>(kPatience), [&] { return thread_.has_value(); });
    }

private:
    void note() {
        std::lock_guard lock(mutex_);
        thread_ = std::this_thread::get_id();
        destroyed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable destroyed_;
    std::optional<std::thread::id> thread_;
};

// The owner's cancel lets go of the completion, and of what it captured
// (often the owner itself), there and then, on the owner's thread: never
// later on the look-up's thread, which the name server may hold long after
// the owner has gone.
TEST(HostResolverTest, ACancelLetsGoOfTheCompletionOnTheOwnersThread) {
    HeldNameServer names;
    auto record = std::make_shared<DestroyedOn>();
    {
        HostResolver lookup("localhost", 9000,
                            [witness = DestroyedOn::Witness(record)](const std::vector<SocketAddress>&,
                                                                     const ErrorPtr&) {
                                ADD_FAILURE() << "a cancelled look-up answered";
                            });
        ASSERT_TRUE(names.asked());
    }
    EXPECT_EQ(record->thread(), std::this_thread::get_id()) << "the completion outlived the cancel";
    names.answer();
    EXPECT_TRUE(record->waitUntilDestroyed());
    RunLoop::current().drain();
}

// A look-up the name server answers after the program's end has begun
// hands nothing to its loop, the main loop of a program whose end has
// begun (tests/support/ProcessOfItsOwn.h).
TEST(HostResolverEndTest, ALookUpAnsweredAfterTheEndBeganAnswersNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto answerAfterTheEnd = [] {
        HeldNameServer names;
        bool answered = false;
        HostResolver lookup("localhost", 9000,
                            [&](const std::vector<SocketAddress>&, const ErrorPtr&) { answered = true; });
        if (!names.asked()) endTheProcess(false, "nothing was looked up");
        WorkerThreads::shared().end(0.0);
        names.answer();
        WorkerThreads::shared().waitForAll();
        RunLoop::current().drain();
        endTheProcess(!answered, answered ? "the look-up answered after the end" : "nothing answered");
    };
    EXPECT_EXIT(answerAfterTheEnd(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace hv
