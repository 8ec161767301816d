#pragma once

namespace hv {

// The Twitter side's interface files as code: "LoginView" (the set-up
// pages' scrolling form), "ProgressView" (the overlay over a page while
// it waits), "TimelineCellPad" (a tweet's row) and "TweetViewPad" (the
// composer). The controllers that load them register them first.
class TwitterInterfaceFiles {
public:
    static constexpr double kTimelineRowHeight = 88;

    // Registers every file once; later calls do nothing.
    static void registerAll();
};

}  // namespace hv
