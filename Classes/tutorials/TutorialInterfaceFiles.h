#pragma once

#include "Platform/UI/Geometry.h"

namespace hv {

// The tutorials' interface files as code: "HVHContext", "HVHModePad",
// "HVHMultiPlayerPad", "HVHNowPlaying" and "HVHPadMain". Each is a sheet
// with a stage of 320 x 460 points at its top, where the pictures stand
// (their centres are the stage's), the texts one over the other in the
// band under it (a text that begins with empty lines goes on under the one
// before), and Skip Help, Back and Next along the bottom.
class TutorialInterfaceFiles {
public:
    static constexpr Rect kStageFrame{110, 0, 320, 460};
    // Registers every file once; later calls do nothing.
    static void registerAll();
};

}  // namespace hv
