#pragma once

#include <memory>
#include <vector>

#include "DeferEvent.h"

namespace hv {

// Keeps objects alive until the loop's next turn. A registry that removes an
// object in the middle of a callback hands it here, so that the callers up
// the stack, which may still point at it, can return through it first. Its
// loop's thread only.
class DeferredRelease {
public:
    explicit DeferredRelease(RunLoop& loop = RunLoop::current());
    // The main loop's, for the registries of the main thread; it lives as
    // long as the process.
    static DeferredRelease& onMainLoop();

    void keep(std::shared_ptr<const void> object);

private:
    std::vector<std::shared_ptr<const void>> kept_;
    DeferEvent release_;
};

}  // namespace hv
