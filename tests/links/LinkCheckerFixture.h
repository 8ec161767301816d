#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/links/LinkCheckerCallback.h"
#include "Classes/links/LinkData.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "tests/support/FakeWebServices.h"

namespace hv {

// Hears the verdicts of queued checks, and on which thread they came.
class RecordingLinkCallback : public LinkCheckerCallback {
public:
    void getLinkCheckResult(const std::shared_ptr<LinkData>& result) override;

    std::vector<std::shared_ptr<LinkData>> results;
    std::vector<bool> onMainThread;
};

// The fake web on loopback, the driven clock and an empty result cache.
class LinkCheckerFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A record for the link, tagged with the link itself.
    static std::shared_ptr<LinkData> record(const std::string& link);
    // Queues a check of the link and waits for its verdict.
    std::shared_ptr<LinkData> checkQueued(const std::string& link);
    // Waits until the callback has heard `count` verdicts in all.
    bool waitForResults(size_t count);
    // Nothing the checks started is still on the wire.
    bool allProbesEnded();

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    RunLoop& loop = RunLoop::main();
    FakeWebServices web;
    std::shared_ptr<RecordingLinkCallback> callback = std::make_shared<RecordingLinkCallback>();
};

}  // namespace hv
