#pragma once

#include <functional>

namespace hv {

// The platform's application main: marks the calling thread as the main
// thread, runs the launch function on the main run loop's first turn, then
// runs the main run loop until SIGINT or SIGTERM arrives (or stop() is
// called), and returns the exit status.
class Application {
public:
    static int run(const std::function<void()>& didFinishLaunching);
    static void stop();
};

}  // namespace hv
