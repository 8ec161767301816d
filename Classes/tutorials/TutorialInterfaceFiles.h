#pragma once

#include "Platform/UI/Geometry.h"

namespace hv {

// The tutorials' interface files as code: "HVHContext", "HVHModePad",
// "HVHMultiPlayerPad", "HVHNowPlaying" and "HVHPadMain". Each is a sheet
// with a stage at its top, where the pictures stand (their centres are the
// stage's, a 320-point-wide scene, shown enlarged to fill the sheet's
// width above the texts), the texts one over the other in the band under
// it (a text that begins with empty lines goes on under the one before),
// and Skip Help, Back and Next along the bottom.
class TutorialInterfaceFiles {
public:
    // Registers every file once; later calls do nothing.
    static void registerAll();
};

}  // namespace hv
