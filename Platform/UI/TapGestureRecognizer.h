#pragma once

#include "GestureRecognizer.h"

namespace hv {

// One quick tap: lifted within 10 points of where it went down.
class TapGestureRecognizer : public GestureRecognizer {
public:
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
};

}  // namespace hv
