#pragma once

#include <memory>
#include <vector>

#include "Platform/Foundation/Registration.h"

namespace hv {

class HVHBase;
class ViewController;

// The five tutorials, as the help page's buttons name them.
enum class Tutorial { NowPlaying, Context, Mode, Players, MainScreen };

// Where the tutorials are made and started. The help page starts any of
// them whatever its mark says; the layers below reach them through the
// hooks installHooks() puts in place. Main thread only.
class Tutorials {
public:
    // A new tutorial of that kind, which loads its own interface file.
    static std::shared_ptr<HVHBase> make(Tutorial which);
    // Presents a new one as a form sheet, animated, over the application's
    // tab controller; nullptr when there is no tab controller.
    static std::shared_ptr<HVHBase> present(Tutorial which);
    // Presents a new one as a form sheet, animated, over that screen.
    static std::shared_ptr<HVHBase> present(Tutorial which, ViewController& presenter);
    // Whether the tutorial was marked shown ("1.0" under its help key).
    static bool wasShown(Tutorial which);

    // The hooks of the layers below that show a tutorial on first use: the
    // list screens' context help (HVHContext). The track lists' play mode
    // (HVHMode, a library of this layer) and the players page's
    // (HVHMultiPlayer) the shell installs; the launch presents HVHPadMain
    // itself.
    [[nodiscard]] static std::vector<Registration> installHooks();
};

}  // namespace hv
