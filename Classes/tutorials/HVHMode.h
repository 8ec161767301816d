#pragma once

#include "HVHBase.h"

namespace hv {

// The tutorial of play modes: what PLAY, ADD and PLAY NEXT do with a song
// tapped in an album or playlist, and the icon that switches them. The
// track lists show it on first use. Whatever file it is given, it loads
// "HVHModePad".
class HVHMode : public HVHBase {
public:
    static constexpr const char* kHelpKey = "ModeHelp";

    HVHMode();
    std::string helpKey() const override { return kHelpKey; }
    static const TutorialScript& script();
};

}  // namespace hv
