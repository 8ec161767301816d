#pragma once

#include "Platform/Foundation/IndexPath.h"
#include "Platform/UI/Responder.h"

namespace hv {

// What a table screen's table tells its screen, beyond the table's own
// delegate: a touch began in it, a swipe wants to act (8 to the right: back;
// 4 to the left), a long press on a row, the swipe back; and where the
// screen builds its right bar button. Each does nothing unless overridden;
// willSwipe lets every swipe act.
class BVBaseDelegate {
public:
    static constexpr int kSwipeRight = 8;
    static constexpr int kSwipeLeft = 4;

    virtual ~BVBaseDelegate() = default;
    virtual void hitNotification(const TouchList&) {}
    virtual bool willSwipe(int /*code*/) { return true; }
    virtual void createRightBarButton() {}
    virtual void directPlayWithIndexPath(const IndexPath&) {}
    virtual void backOut() {}
};

}  // namespace hv
