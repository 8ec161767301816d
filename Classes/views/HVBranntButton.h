#pragma once

#include <memory>

#include "Platform/UI/Button.h"

namespace hv {

// The now-playing button of the main tab menu's navigation bars: a 59 x 32
// image button, labelled for accessibility from the string table. The
// caller adds the target and action.
class HVBranntButton : public Button {
public:
    static std::shared_ptr<HVBranntButton> createButton();
    std::string className() const override { return "HVBranntButton"; }
    static constexpr Rect kFrame{0, 0, 59, 32};

private:
    HVBranntButton();
};

}  // namespace hv
