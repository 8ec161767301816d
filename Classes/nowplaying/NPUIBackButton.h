#pragma once

#include "Platform/UI/Button.h"

namespace hv {

// The drawn back button a pushed now-playing screen shows as its left bar
// item: a stretchable arrow-shaped background (pressed look while
// highlighted) with the "left" arrow on it.
class NPUIBackButton : public Button {
public:
    explicit NPUIBackButton(const Rect& frame = {});
    std::string className() const override { return "NPUIBackButton"; }
};

}  // namespace hv
