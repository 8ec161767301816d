#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "Classes/server/HVBrowseArtworkLoader.h"
#include "Platform/Foundation/RunLoop.h"
#include "tests/support/Patience.h"

namespace hv {

// Turns the main loop until the artwork loader thread has run everything
// posted to it and the timers that were due when it was asked (the loader
// thread waits for the main thread whenever it answers). Two rounds: a turn
// runs what was posted before its timers. Each round answers with a call on
// the main loop, which wakes it.
inline void settleLoaderThread() {
    for (int round = 0; round < 2; ++round) {
        auto ran = std::make_shared<bool>(false);
        ASSERT_TRUE(HVBrowseArtworkLoader::postToLoaderThread(
            [ran] { RunLoop::performOnMain([ran] { *ran = true; }, false); }));
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return *ran; }, kPatience));
    }
}

}  // namespace hv
