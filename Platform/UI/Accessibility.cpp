/*
 * Keeps one process-wide count that each posted layout change raises by one and nothing resets.
 */
#include "Accessibility.h"

namespace hv {

namespace {

int& accessibilityLayoutChanges() {
    static int count = 0;
    return count;
}

}  // namespace

void Accessibility::postLayoutChanged() { ++accessibilityLayoutChanges(); }

int Accessibility::layoutChangedCount() { return accessibilityLayoutChanges(); }

}  // namespace hv
