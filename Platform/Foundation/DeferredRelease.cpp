#include "DeferredRelease.h"

namespace hv {

DeferredRelease::DeferredRelease(RunLoop& loop)
    : release_(
          [this] {
              // Released outside the list: a destructor may hand over another object.
              std::vector<std::shared_ptr<const void>> released;
              released.swap(kept_);
          },
          loop) {}

DeferredRelease& DeferredRelease::onMainLoop() {
    static auto* release = new DeferredRelease(RunLoop::main());
    return *release;
}

void DeferredRelease::keep(std::shared_ptr<const void> object) {
    if (!object) return;
    kept_.push_back(std::move(object));
    release_.schedule();
}

}  // namespace hv
