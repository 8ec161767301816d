#pragma once

#include "HVHBase.h"

namespace hv {

// The tutorial of the main screen: the header bar's two popovers (the
// players and the playlist), the current title's cover (the screen saver
// and its context menu) and the search field with its Global Search
// button. The launch shows it once, 0.2 s after a start.
class HVHPadMain : public HVHBase {
public:
    static constexpr const char* kHelpKey = "MainHelp";

    HVHPadMain();
    std::string helpKey() const override { return kHelpKey; }
    static const TutorialScript& script();
};

}  // namespace hv
