/*
 * Converts a touch's window position to a view's coordinates; null keeps the window's.
 */
#include "Touch.h"

#include "View.h"

namespace hv {

Point Touch::locationInView(const View* v) const {
    return v ? v->convertPointFrom(locationInWindow, nullptr) : locationInWindow;
}

}  // namespace hv
